/*
 * Builds the borderless start-up menu from pictures and carries out its buttons. The constructor
 * loads the images before it makes any button, because a button whose own image is missing may
 * take its size from another one. Play and ShowOptions stand behind the button handlers, and the
 * application also calls them directly without showing the menu. Dragging works through OnMotion,
 * which keeps the last pointer position between events.
 */
#include "launcher/setup_startup.h"

#include "launcher/image_file.h"
#include "launcher/launcher_error.h"
#include "launcher/named_button_image.h"
#include "launcher/play_command.h"
#include "launcher/setup_application.h"
#include "launcher/setup_options.h"

#include <wx/sizer.h>
#include <wx/utils.h>

namespace Setup
{
namespace
{

// A bitmap button exactly as large as its image. The toolkit's theme gives buttons a minimum size (24 pixels
// high under GTK 3), which would make a thin strip of artwork taller than drawn.
class ArtworkButton : public wxBitmapButton
{
  public:
    ArtworkButton(wxWindow* parent, wxWindowID id, const wxBitmap& image, long style)
        : wxBitmapButton(parent, id, image, wxDefaultPosition, wxDefaultSize, style, wxDefaultValidator,
                         "button")
    {
#ifdef __WXGTK3__
        // The order matters: the style lifts the theme's minimum, InvalidateBestSize drops the
        // size measured under it, and SetInitialSize then takes the new best size.
        GTKApplyCssStyle("* { min-width: 0; min-height: 0; padding: 0; }");
        InvalidateBestSize();
        SetInitialSize(wxDefaultSize);
#endif
    }
};

wxBitmapButton* MakePicture(wxWindow* parent, wxWindowID id, const wxBitmap& image, long style)
{
    return new ArtworkButton(parent, id, image, style);
}

// Ties a button's id to the texts that name its artwork files: image for the button at rest, hover
// for the pointer over it.
struct ButtonArtwork
{
    wxWindowID id;
    SetupText image;
    SetupText hover;
};

// The constructor assigns the buttons to their fields by position, Play first and Close last, so a
// row moved here must be moved there too.
const ButtonArtwork kButtons[] = {
    {ID_STARTUP_PLAY, TEXT_STARTUP_PLAY_OFF, TEXT_STARTUP_PLAY_ON},
    {ID_STARTUP_SETUP, TEXT_STARTUP_SETUP_OFF, TEXT_STARTUP_SETUP_ON},
    {ID_STARTUP_WEBSITE, TEXT_STARTUP_WEBSITE_OFF, TEXT_STARTUP_WEBSITE_ON},
    {ID_STARTUP_CLOSE, TEXT_STARTUP_CLOSE_OFF, TEXT_STARTUP_CLOSE_ON},
};
// Must equal the number of rows in kButtons: it sizes the image arrays and bounds the loops over
// them.
const int kButtonCount = 4;

// The size of a button drawn with its name: that of its own hover image, else of another button's image, so
// the layout of the artwork holds; without either, the name's own size, as wide as the column's pictures.
wxSize StandInSize(const wxString& name, const wxBitmap& hover, const wxBitmap* images, const wxBitmap& top,
                   const wxBitmap& bottom)
{
    if (hover.IsOk())
    {
        return hover.GetSize();
    }
    // The first loaded image in kButtons order wins. If only the Setup and Close images load, a
    // Play button without a hover image gets the size of the Setup image.
    for (int i = 0; i < kButtonCount; ++i)
    {
        if (images[i].IsOk())
        {
            return images[i].GetSize();
        }
    }
    // Only the width grows. A name 80 wide between pictures 200 and 180 wide becomes 200 wide and
    // keeps its height.
    wxSize size = ButtonNameSize(name);
    for (const wxBitmap* picture : {&top, &bottom})
    {
        if (picture->IsOk() && picture->GetWidth() > size.x)
        {
            size.x = picture->GetWidth();
        }
    }
    return size;
}

// A button whose image cannot be read still has to be seen and clicked: it shows its name instead.
wxBitmapButton* MakeButton(wxWindow* parent, wxWindowID id, const wxBitmap& image, const wxBitmap& hover,
                           const wxString& name, const wxSize& standIn)
{
    wxBitmapButton* button =
        MakePicture(parent, id, image.IsOk() ? image : DrawButtonName(name, standIn, false),
                    wxBORDER_NONE | wxCLIP_CHILDREN);
    // A loaded hover image is used even over a drawn name. With neither image, both states are
    // drawn; with only the normal image, no hover bitmap is set.
    if (hover.IsOk())
    {
        button->SetBitmapCurrent(hover);
    }
    else if (!image.IsOk())
    {
        button->SetBitmapCurrent(DrawButtonName(name, standIn, true));
    }
    return button;
}

// The images cover the whole window; painting a background under them would only flicker.
void IgnoreErase(wxEraseEvent&) {}

} // namespace

SetupStartup::SetupStartup(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& position,
                           const wxSize& size, long style)
    : wxDialog(parent, id, title, position, size, style | wxCLIP_CHILDREN, "dialog")
{
    SetTitle(GetSetupText(TEXT_SETUP_TITLE));
    SetSizeHints(wxDefaultSize, wxDefaultSize);

    const wxBitmap top = LoadArtwork(GetSetupText(TEXT_STARTUP_RIGHT_TOP));
    const wxBitmap bottom = LoadArtwork(GetSetupText(TEXT_STARTUP_RIGHT_BOTTOM));
    wxBitmap images[kButtonCount];
    wxBitmap hovers[kButtonCount];
    for (int i = 0; i < kButtonCount; ++i)
    {
        images[i] = LoadArtwork(GetSetupText(kButtons[i].image));
        hovers[i] = LoadArtwork(GetSetupText(kButtons[i].hover));
    }

    mainPicture_ = MakePicture(this, wxID_ANY, LoadArtwork(GetSetupText(TEXT_STARTUP_MAIN)), wxBORDER_NONE);
    rightTopPicture_ = MakePicture(this, wxID_ANY, top, wxBORDER_NONE | wxCLIP_CHILDREN);
    wxBitmapButton* buttons[kButtonCount];
    for (int i = 0; i < kButtonCount; ++i)
    {
        const wxString name = ButtonName(kButtons[i].image);
        // Worked out for each button, but MakeButton uses it only where the button's own image did
        // not load.
        const wxSize standIn = StandInSize(name, hovers[i], images, top, bottom);
        buttons[i] = MakeButton(this, kButtons[i].id, images[i], hovers[i], name, standIn);
    }
    playButton_ = buttons[0];
    setupButton_ = buttons[1];
    websiteButton_ = buttons[2];
    closeButton_ = buttons[3];
    rightBottomPicture_ = MakePicture(this, wxID_ANY, bottom, wxBORDER_NONE | wxCLIP_CHILDREN);

    // The items have neither border nor stretch, so the pictures keep their own sizes and join
    // without gaps.
    wxBoxSizer* outer = new wxBoxSizer(wxHORIZONTAL);
    wxBoxSizer* left = new wxBoxSizer(wxVERTICAL);
    left->Add(mainPicture_, 0, 0, 0);
    outer->Add(left, 0, 0, 0);
    wxBoxSizer* right = new wxBoxSizer(wxVERTICAL);
    for (wxBitmapButton* item :
         {rightTopPicture_, playButton_, setupButton_, websiteButton_, closeButton_, rightBottomPicture_})
    {
        right->Add(item, 0, 0, 0);
    }
    outer->Add(right, 0, 0, 0);
    SetSizer(outer);
    Layout();
    outer->Fit(this);

    // Placeholders until the first motion event, which records the real position whether or not a
    // button is down.
    lastPointerX_ = 0;
    lastPointerY_ = 0;

    Bind(wxEVT_BUTTON, &SetupStartup::OnPlay, this, ID_STARTUP_PLAY);
    Bind(wxEVT_BUTTON, &SetupStartup::OnSetup, this, ID_STARTUP_SETUP);
    Bind(wxEVT_BUTTON, &SetupStartup::OnWebsite, this, ID_STARTUP_WEBSITE);
    Bind(wxEVT_BUTTON, &SetupStartup::OnClose, this, ID_STARTUP_CLOSE);
    for (wxBitmapButton* picture : {mainPicture_, rightTopPicture_, rightBottomPicture_})
    {
        picture->Bind(wxEVT_MOTION, &SetupStartup::OnMotion, this);
    }
    Bind(wxEVT_ERASE_BACKGROUND, IgnoreErase);
    // Erase events do not travel up to the parent window, so each child needs its own binding.
    for (wxWindow* child : GetChildren())
    {
        child->Bind(wxEVT_ERASE_BACKGROUND, IgnoreErase);
    }
}

SetupStartup::~SetupStartup() = default;

void SetupStartup::Play()
{
    wxString failure;
    if (!StartPlayCommand(GetSetupText(TEXT_PLAY_COMMAND), &failure))
    {
        // Over the menu when it shows; with "/r" it is never shown, and the box stands alone.
        ReportLauncherError(IsShown() ? this : nullptr, failure);
    }
}

void SetupStartup::ShowOptions()
{
    SetupOptions options(this, wxID_ANY, "Setup", wxDefaultPosition, wxSize(-1, -1), wxDEFAULT_DIALOG_STYLE);
    // ShowModal returns only after the dialog has closed, so it can live on the stack. The result
    // is not needed, since OnOK has saved by then.
    options.ShowModal();
}

void SetupStartup::OnPlay(wxCommandEvent&)
{
    // The menu closes whether or not the command started; Play reports a failure before it
    // returns.
    Play();
    Close(true);
}

void SetupStartup::OnSetup(wxCommandEvent&)
{
    ShowOptions();
}

void SetupStartup::OnWebsite(wxCommandEvent&)
{
    wxString failure;
    bool opened = false;
    {
        // The inner block restores the normal pointer before a failure is reported.
        const wxBusyCursor busy;
        opened = OpenWebsite(GetSetupText(TEXT_WEBSITE), &failure);
    }
    if (!opened)
    {
        ReportLauncherError(this, failure);
    }
}

void SetupStartup::OnClose(wxCommandEvent&)
{
    // Closing a modal dialog ends its modal loop, so ShowModal in OnInit returns and the launcher
    // ends.
    Close(true);
}

void SetupStartup::OnMotion(wxMouseEvent&)
{
    // Screen coordinates are needed here: those of the event are relative to a picture that moves
    // along with the window, which would distort the differences.
    const wxMouseState state = wxGetMouseState();
    const int x = state.GetX();
    const int y = state.GetY();
    const int dx = x - lastPointerX_;
    const int dy = y - lastPointerY_;
    lastPointerX_ = x;
    lastPointerY_ = y;
    // From (500, 300) to (512, 295) the differences are 12 and -5, so a window at (100, 100) goes
    // to (112, 95). An event without a change of position moves nothing.
    if (state.LeftIsDown() && (dx != 0 || dy != 0))
    {
        const wxPoint position = GetPosition();
        Move(position.x + dx, position.y + dy);
    }
}

} // namespace Setup
