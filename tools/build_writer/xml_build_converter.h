#pragma once

// Turns an XML build into the records of its binary twin (".ebr", or ".ebb" with empty editor texts), so that
// the engine builds the same world from either. The XML is walked as the engine's XML build reader walks it;
// what the record format cannot say (a second definition of a kind, a component of a kind the engine does not
// know, an array of a component other than the last one added, the data and dubbing folders) is left out with
// one warning each.

#include "engine/world/build_record.h"

#include <string>
#include <vector>

struct XmlBuildConversion
{
    std::vector<BuildRecord> records; // the end tag not included
    std::vector<std::string> warnings;
};

// False (and nothing converted) when the text holds no XML element.
bool ConvertXmlBuild(const char* xml_text, XmlBuildConversion& conversion);

// The records and the end tag as bytes; editor_mode 1 writes the ".ebb" form.
std::vector<uint8_t> EncodeBuild(const std::vector<BuildRecord>& records, uint8_t editor_mode);
