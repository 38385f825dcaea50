#include "launcher/image_file.h"

#include "platform/path.h"

#include <wx/image.h>
#include <wx/log.h>

namespace Setup
{

wxBitmap LoadArtwork(const wxString& file)
{
    const wxScopedCharBuffer name = file.utf8_str();
    if (file.empty() || !platform::PathExists(name.data()))
    {
        return wxBitmap();
    }
    const wxLogNull quiet;
    wxImage image;
    if (!image.LoadFile(wxString::FromUTF8(platform::ResolvePath(name.data())), wxBITMAP_TYPE_ANY))
    {
        return wxBitmap();
    }
    return wxBitmap(image);
}

} // namespace Setup
