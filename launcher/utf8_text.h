#pragma once

#include <wx/string.h>

namespace Setup
{

// A text of the settings files as the toolkit's wide string. Bytes that are not UTF-8 are read as Latin-1, so
// that a file saved in the wrong encoding still shows its texts rather than empty ones. A null text gives "".
wxString DecodeUtf8(const char* text);

} // namespace Setup
