#include "launcher/image_file.h"

#include "platform/path.h"

#include <stb/stb_image.h>

#include <wx/image.h>
#include <wx/log.h>
#include <wx/wfstream.h>

#include <cstdint>
#include <cstdio>
#include <string>

namespace Setup
{
namespace
{

// The toolkit's image handlers allocate and clear whatever size a header names: a run-length TGA header of a
// few bytes naming 6144 x 33024 took 600 MB and half a minute, and turning an image of 1800 x 8448 into a
// bitmap seconds more. Artwork is a few hundred texels wide and never larger than a screen, so a size the
// image decoder reads from the header beyond these is refused before the toolkit reads the file.
const int kLargestSide = 4096;
const uint64_t kLargestTexels = 4ull * 1024 * 1024;

// Whether the toolkit takes the file for a TGA image: its TGA handler accepts image types the decoder does
// not know, so their size is read from the TGA header itself.
bool ToolkitReadsAsTga(const std::string& path)
{
    wxFileInputStream stream(wxString::FromUTF8(path));
    if (!stream.IsOk())
    {
        return false;
    }
    for (wxList::compatibility_iterator node = wxImage::GetHandlers().GetFirst(); node;
         node = node->GetNext())
    {
        wxImageHandler* handler = static_cast<wxImageHandler*>(node->GetData());
        if (handler->CanRead(stream))
        {
            return handler->GetType() == wxBITMAP_TYPE_TGA;
        }
    }
    return false;
}

// The width and height fields of a TGA header (bytes 12 to 15, little-endian).
bool ReadTgaSize(const std::string& path, int* width, int* height)
{
    FILE* file = platform::OpenFile(path.c_str(), "rb");
    if (file == nullptr)
    {
        return false;
    }
    unsigned char header[18] = {};
    const bool read = std::fread(header, 1, sizeof(header), file) == sizeof(header);
    std::fclose(file);
    *width = header[12] | (header[13] << 8);
    *height = header[14] | (header[15] << 8);
    return read;
}

// Whether the file must not reach the toolkit: its header names a size beyond artwork's, or it is a TGA file
// cut inside its 18-byte header, from which the toolkit would still take a size (17 bytes named 65288 x 8225
// texels, and allocating them took a minute).
bool RefusedBeforeDecoding(const std::string& path)
{
    int width = 0;
    int height = 0;
    int channels = 0;
    if (!stbi_info(path.c_str(), &width, &height, &channels))
    {
        if (!ToolkitReadsAsTga(path))
        {
            return false; // a format the decoder does not know: the toolkit's handlers decide
        }
        if (!ReadTgaSize(path, &width, &height))
        {
            return true;
        }
    }
    return width > kLargestSide || height > kLargestSide ||
           static_cast<uint64_t>(width) * static_cast<uint64_t>(height) > kLargestTexels;
}

} // namespace

void RegisterArtworkHandlers()
{
    wxImage::AddHandler(new wxPNGHandler);
    wxImage::AddHandler(new wxTGAHandler);
}

wxBitmap LoadArtwork(const wxString& file)
{
    const wxScopedCharBuffer name = file.utf8_str();
    if (file.empty() || !platform::PathExists(name.data()))
    {
        return wxBitmap();
    }
    const std::string path = platform::ResolvePath(name.data());
    if (RefusedBeforeDecoding(path))
    {
        return wxBitmap();
    }
    const wxLogNull quiet;
    wxImage image;
    if (!image.LoadFile(wxString::FromUTF8(path), wxBITMAP_TYPE_ANY))
    {
        return wxBitmap();
    }
    return wxBitmap(image);
}

} // namespace Setup
