#pragma once

#include <memory>
#include <wx/string.h>

namespace Setup
{

// The whole text of a file, NUL-terminated, with each CR LF pair read as one LF (the text mode the settings
// files were written for); null when the file does not open, is empty or cannot be sized.
std::unique_ptr<char[]> ReadFileToBuffer(const wxString& path);

} // namespace Setup
