/*
 * Makes a button image out of the button's name, which is cut from its configuration element,
 * measured and then drawn. Measuring and drawing must use the same NameFont, or the text would no
 * longer fit its box.
 */
#include "launcher/named_button_image.h"

#include <wx/dcmemory.h>
#include <wx/font.h>
#include <wx/settings.h>

namespace Setup
{
namespace
{

const int kMargin = 12;

wxFont NameFont()
{
    return wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT).Bold();
}

} // namespace

wxString ButtonName(SetupText image)
{
    wxString name = wxString::FromUTF8(kSetupTextSources[image].element);
    // The name is replaced only when the prefix or suffix matches, so other text stays whole.
    name.StartsWith("Startup", &name);
    if (!name.EndsWith("Off", &name))
    {
        name.EndsWith("On", &name);
    }
    return name;
}

wxSize ButtonNameSize(const wxString& name)
{
    // A memory context needs a bitmap selected before it can measure text; one pixel is enough.
    wxBitmap scratch(1, 1);
    wxMemoryDC dc(scratch);
    dc.SetFont(NameFont());
    const wxSize text = dc.GetTextExtent(name);
    // Once centred, the text has 12 pixels free at each side and 6 above and below.
    return wxSize(text.x + 2 * kMargin, text.y + kMargin);
}

wxBitmap DrawButtonName(const wxString& name, const wxSize& size, bool highlighted)
{
    wxBitmap image(size.x, size.y, 24);
    wxMemoryDC dc(image);
    dc.SetBackground(wxBrush(highlighted ? wxColour(96, 96, 104) : wxColour(48, 48, 52)));
    dc.Clear();
    dc.SetPen(wxPen(wxColour(150, 150, 160)));
    dc.SetBrush(*wxTRANSPARENT_BRUSH);
    dc.DrawRectangle(0, 0, size.x, size.y);
    dc.SetFont(NameFont());
    dc.SetTextForeground(highlighted ? wxColour(255, 255, 255) : wxColour(225, 225, 230));
    const wxSize text = dc.GetTextExtent(name);
    dc.DrawText(name, (size.x - text.x) / 2, (size.y - text.y) / 2);
    // The bitmap is released from the context before it is handed out for use elsewhere.
    dc.SelectObject(wxNullBitmap);
    return image;
}

} // namespace Setup
