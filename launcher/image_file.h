#pragma once

#include <wx/bitmap.h>
#include <wx/string.h>

namespace Setup
{

// Registers the image handlers the launcher reads its artwork with: PNG, then TGA, beside the toolkit's own
// BMP handler.
void RegisterArtworkHandlers();

// The image of an artwork file (a path relative to the current folder, "\" and letter case resolved), of any
// type that the registered handlers read; an invalid bitmap when the file is missing or unreadable. Nothing
// is shown or logged about a failed load.
wxBitmap LoadArtwork(const wxString& file);

} // namespace Setup
