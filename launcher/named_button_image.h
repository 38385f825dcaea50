#pragma once

// The stand-in image of a start-up button whose artwork cannot be read: the button's name drawn on a plain
// box. The menu has no border, so without it a missing Close image would leave the player no way out.

#include "launcher/setup_texts.h"

#include <wx/bitmap.h>
#include <wx/gdicmn.h>
#include <wx/string.h>

namespace Setup
{

// The name of the button whose image a text names, taken from that text's Setup.config element
// ("StartupCloseOff" gives "Close").
wxString ButtonName(SetupText image);

// The size that name needs when drawn, with a margin around it.
wxSize ButtonNameSize(const wxString& name);

// The name drawn centred in a box of that size; the highlighted form is the hover image.
wxBitmap DrawButtonName(const wxString& name, const wxSize& size, bool highlighted);

} // namespace Setup
