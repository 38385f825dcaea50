#pragma once

// "Setup/Setup.config": the launcher's texts by language.
//     <Setup><Language name="English"/>
//       <LanguageVersions><Version name="English"><Setup name="..."/><Resolution name="..." tip="..."/>...
// The document element's name is not checked; of several children with one name only the first counts.

#include "common/xml/xml_node.h"
#include "launcher/setup_texts.h"

namespace Setup
{

// The file's name, relative to the current folder.
extern const char kSetupConfigFile[];

// Replaces each text that the chosen Version gives. Stops, keeping what the texts hold, at the first look-up
// that finds nothing: no document element, no Language, no LanguageVersions or no Version at all.
void ApplySetupConfig(const XmlNode& parsed, SetupTextTable& texts);

// Reads kSetupConfigFile, when there is one, into the texts.
void LoadSetupConfig(SetupTextTable& texts);

} // namespace Setup
