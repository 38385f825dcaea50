#pragma once

// The launcher's one application object. It holds the 30 texts that both launcher windows read through the
// toolkit's application pointer, and runs the whole launcher from OnInit, which always answers false so that
// the toolkit never enters a main loop of its own: the launcher ends when its modal window closes.

#include "launcher/setup_texts.h"

#include <wx/app.h>

namespace Setup
{

class SetupApplication : public wxApp
{
  public:
    SetupApplication() = default;
    ~SetupApplication() override;

    bool OnInit() override;

    const wxString& GetText(SetupText text) const { return texts_[text]; }
    SetupTextTable& Texts() { return texts_; }

    // The defaults, then what "Setup/Setup.config" gives.
    void LoadTexts();

  private:
    SetupTextTable texts_;
};

// The texts of the running application; the defaults when no SetupApplication runs.
const wxString& GetSetupText(SetupText text);

} // namespace Setup

// The toolkit's application factory: checks that the toolkit was built as this program expects.
wxAppConsole* CreateSetupApplication();
