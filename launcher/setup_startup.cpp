#include "launcher/setup_startup.h"

#include "launcher/image_file.h"
#include "launcher/play_command.h"
#include "launcher/setup_application.h"
#include "launcher/setup_options.h"

#include <wx/log.h>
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
        GTKApplyCssStyle("* { min-width: 0; min-height: 0; padding: 0; }");
        InvalidateBestSize();
        SetInitialSize(wxDefaultSize);
#endif
    }
};

wxBitmapButton* MakePicture(wxWindow* parent, wxWindowID id, SetupText image, long style)
{
    return new ArtworkButton(parent, id, LoadArtwork(GetSetupText(image)), style);
}

wxBitmapButton* MakeButton(wxWindow* parent, wxWindowID id, SetupText image, SetupText hover)
{
    wxBitmapButton* button = MakePicture(parent, id, image, wxBORDER_NONE | wxCLIP_CHILDREN);
    const wxBitmap hoverImage = LoadArtwork(GetSetupText(hover));
    if (hoverImage.IsOk())
    {
        button->SetBitmapCurrent(hoverImage);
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

    mainPicture_ = MakePicture(this, wxID_ANY, TEXT_STARTUP_MAIN, wxBORDER_NONE);
    rightTopPicture_ = MakePicture(this, wxID_ANY, TEXT_STARTUP_RIGHT_TOP, wxBORDER_NONE | wxCLIP_CHILDREN);
    playButton_ = MakeButton(this, ID_STARTUP_PLAY, TEXT_STARTUP_PLAY_OFF, TEXT_STARTUP_PLAY_ON);
    setupButton_ = MakeButton(this, ID_STARTUP_SETUP, TEXT_STARTUP_SETUP_OFF, TEXT_STARTUP_SETUP_ON);
    websiteButton_ = MakeButton(this, ID_STARTUP_WEBSITE, TEXT_STARTUP_WEBSITE_OFF, TEXT_STARTUP_WEBSITE_ON);
    closeButton_ = MakeButton(this, ID_STARTUP_CLOSE, TEXT_STARTUP_CLOSE_OFF, TEXT_STARTUP_CLOSE_ON);
    rightBottomPicture_ =
        MakePicture(this, wxID_ANY, TEXT_STARTUP_RIGHT_BOTTOM, wxBORDER_NONE | wxCLIP_CHILDREN);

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
    for (wxWindow* child : GetChildren())
    {
        child->Bind(wxEVT_ERASE_BACKGROUND, IgnoreErase);
    }
}

SetupStartup::~SetupStartup() = default;

void SetupStartup::Play()
{
    StartPlayCommand(GetSetupText(TEXT_PLAY_COMMAND));
}

void SetupStartup::ShowOptions()
{
    SetupOptions options(this, wxID_ANY, "Setup", wxDefaultPosition, wxSize(-1, -1), wxDEFAULT_DIALOG_STYLE);
    options.ShowModal();
}

void SetupStartup::OnPlay(wxCommandEvent&)
{
    Play();
    Close(true);
}

void SetupStartup::OnSetup(wxCommandEvent&)
{
    ShowOptions();
}

void SetupStartup::OnWebsite(wxCommandEvent&)
{
    const wxBusyCursor busy;
    // The launcher reports no failure: without a browser the toolkit would otherwise show an error box.
    const wxLogNull quiet;
    wxLaunchDefaultBrowser(GetSetupText(TEXT_WEBSITE));
}

void SetupStartup::OnClose(wxCommandEvent&)
{
    Close(true);
}

void SetupStartup::OnMotion(wxMouseEvent&)
{
    const wxMouseState state = wxGetMouseState();
    const int x = state.GetX();
    const int y = state.GetY();
    const int dx = x - lastPointerX_;
    const int dy = y - lastPointerY_;
    lastPointerX_ = x;
    lastPointerY_ = y;
    if (state.LeftIsDown() && (dx != 0 || dy != 0))
    {
        const wxPoint position = GetPosition();
        Move(position.x + dx, position.y + dy);
    }
}

} // namespace Setup
