#pragma once

// The start-up menu: a borderless window made only of pictures. The main picture on the left; on the right,
// between a top and a bottom picture, the Play, Setup, Website and Close buttons, each with a hover image.
// Dragging any of the three pictures moves the window.

#include <wx/bmpbuttn.h>
#include <wx/dialog.h>

namespace Setup
{

enum StartupButtonId
{
    ID_STARTUP_PLAY = 1000,
    ID_STARTUP_SETUP = 1001,
    ID_STARTUP_WEBSITE = 1002,
    ID_STARTUP_CLOSE = 1003,
};

class SetupStartup : public wxDialog
{
  public:
    SetupStartup(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& position,
                 const wxSize& size, long style);
    ~SetupStartup() override;

    // Starts the play command; a command that cannot be started is told in a message box.
    void Play();
    // Shows the graphics options modally over this window.
    void ShowOptions();

    void OnPlay(wxCommandEvent& event);
    void OnSetup(wxCommandEvent& event);
    void OnWebsite(wxCommandEvent& event);
    void OnClose(wxCommandEvent& event);
    void OnMotion(wxMouseEvent& event);

  private:
    wxBitmapButton* mainPicture_;
    wxBitmapButton* rightTopPicture_;
    wxBitmapButton* playButton_;
    wxBitmapButton* setupButton_;
    wxBitmapButton* websiteButton_;
    wxBitmapButton* closeButton_;
    wxBitmapButton* rightBottomPicture_;
    int lastPointerX_;
    int lastPointerY_;
};

} // namespace Setup
