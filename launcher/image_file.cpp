#include "launcher/image_file.h"

#include "platform/path.h"

#include <stb/stb_image.h>

#include <wx/image.h>
#include <wx/log.h>

#include <cstdint>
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

bool NamesHugeSize(const std::string& path)
{
    int width = 0;
    int height = 0;
    int channels = 0;
    if (!stbi_info(path.c_str(), &width, &height, &channels))
        return false; // a format the decoder does not know: the toolkit's handlers decide
    return width > kLargestSide || height > kLargestSide ||
           static_cast<uint64_t>(width) * static_cast<uint64_t>(height) > kLargestTexels;
}

} // namespace

wxBitmap LoadArtwork(const wxString& file)
{
    const wxScopedCharBuffer name = file.utf8_str();
    if (file.empty() || !platform::PathExists(name.data()))
    {
        return wxBitmap();
    }
    const std::string path = platform::ResolvePath(name.data());
    if (NamesHugeSize(path))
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
