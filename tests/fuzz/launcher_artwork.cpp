// The launcher's artwork loading: the bytes are written to an image file, which LoadArtwork finds by a name
// written with "\" and another letter case and reads with the image handlers the launcher registers (the
// toolkit's others, which the launcher never uses, stay out: its PCX handler crashes on a cut header). A
// bitmap it hands back must have a size.

#include "launcher/image_file.h"
#include "tests/platform/temp_folder.h"

#include <wx/image.h>
#include <wx/init.h>

#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static wxInitializer toolkit;
    static const bool handlers = (Setup::RegisterArtworkHandlers(), true);
    static TempFolder folder;
    (void)handlers;
    if (!toolkit.IsOk())
        return 0;
    folder.Write("Setup/English/Artwork.png", std::string(reinterpret_cast<const char*>(data), size));
    const wxBitmap bitmap =
        Setup::LoadArtwork(wxString::FromUTF8(folder.Path() + "\\setup\\ENGLISH\\artwork.PNG"));
    if (bitmap.IsOk() && (bitmap.GetWidth() <= 0 || bitmap.GetHeight() <= 0))
        __builtin_trap();
    return 0;
}
