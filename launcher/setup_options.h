#pragma once

// The graphics options dialog: resolution, shader level, antialiasing level, full screen and vertical sync.
// It opens with what "Engine.config" holds; OK writes the choice back, Reset puts the recommended values in
// the controls, Cancel closes without writing.

#include "launcher/engine_config.h"

#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/dialog.h>
#include <wx/stattext.h>

namespace Setup
{

enum OptionsButtonId
{
    ID_OPTIONS_OK = 1000,
    ID_OPTIONS_RESET = 1001,
    ID_OPTIONS_CANCEL = 1002,
};

class SetupOptions : public wxDialog
{
  public:
    SetupOptions(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& position,
                 const wxSize& size, long style);
    ~SetupOptions() override;

    void OnOK(wxCommandEvent& event);
    void OnReset(wxCommandEvent& event);
    void OnCancel(wxCommandEvent& event);

    // What the controls show, and setting them.
    GraphicsChoice GetChoice() const;
    void SetChoice(const GraphicsChoice& choice);

  private:
    wxStaticText* resolutionLabel_;
    wxChoice* resolutionChoice_;
    wxStaticText* shaderLabel_;
    wxChoice* shaderChoice_;
    wxStaticText* antialiasingLabel_;
    wxChoice* antialiasingChoice_;
    wxCheckBox* fullscreenCheck_;
    wxCheckBox* vsyncCheck_;
    wxButton* okButton_;
    wxButton* resetButton_;
    wxButton* cancelButton_;
};

} // namespace Setup
