/*
 * Builds the graphics dialog and moves a GraphicsChoice between its controls and the engine's
 * settings. The lists are filled in the order of their tables, so a selected position is also an
 * index into the table. The controls themselves hold the player's edits: SetChoice fills them,
 * GetChoice reads them back, and nothing reaches the file until OnOK saves.
 */
#include "launcher/setup_options.h"

#include "launcher/settings_save_report.h"
#include "launcher/setup_application.h"

#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/statbox.h>

namespace Setup
{
namespace
{

wxStaticText* MakeLabel(wxWindow* parent, SetupText text, SetupText tip)
{
    wxStaticText* label = new wxStaticText(parent, wxID_ANY, GetSetupText(text), wxDefaultPosition,
                                           wxDefaultSize, 0, "staticText");
    // A width of -1 turns wrapping off, so only line breaks within the text split the label.
    label->Wrap(-1);
    label->SetToolTip(GetSetupText(tip));
    return label;
}

wxChoice* MakeChoice(wxWindow* parent, const wxArrayString& entries)
{
    return new wxChoice(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, entries, 0, wxDefaultValidator,
                        "choice");
}

wxCheckBox* MakeCheck(wxWindow* parent, SetupText text, SetupText tip)
{
    wxCheckBox* check = new wxCheckBox(parent, wxID_ANY, GetSetupText(text), wxDefaultPosition, wxDefaultSize,
                                       0, wxDefaultValidator, "check");
    check->SetToolTip(GetSetupText(tip));
    return check;
}

// The label keeps its own width and the choice takes the rest of the row. Rows have proportion 1
// in the group, so they share spare height equally.
void AddRow(wxSizer* group, wxStaticText* label, wxChoice* choice)
{
    wxBoxSizer* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(label, 0, wxALL | wxALIGN_CENTER_VERTICAL, 5);
    row->Add(choice, 1, wxALL | wxEXPAND, 5);
    group->Add(row, 1, wxEXPAND, 0);
}

wxArrayString Texts(const char* const* texts, int count)
{
    wxArrayString entries;
    for (int i = 0; i < count; ++i)
    {
        entries.Add(wxString::FromUTF8(texts[i]));
    }
    return entries;
}

// An entry without a shown text is the autodetect one and takes its wording from the loaded
// language. It is added in its place rather than skipped, which keeps list positions equal to
// indices in kResolutions.
wxArrayString ResolutionTexts()
{
    wxArrayString entries;
    for (const ResolutionEntry& entry : kResolutions)
    {
        entries.Add(entry.shown != nullptr ? wxString::FromUTF8(entry.shown) : GetSetupText(TEXT_AUTODETECT));
    }
    return entries;
}

} // namespace

SetupOptions::SetupOptions(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& position,
                           const wxSize& size, long style)
    : wxDialog(parent, id, title, position, size, style, "dialog")
{
    // Overrides the title argument, which is a fixed word in ShowOptions, with the loaded text.
    SetTitle(GetSetupText(TEXT_SETUP_TITLE));
    SetSizeHints(wxDefaultSize, wxDefaultSize);

    wxBoxSizer* outer = new wxBoxSizer(wxVERTICAL);
    // The labels, lists and check boxes are made children of this box, not of the dialog, as the
    // toolkit recommends for the contents of a wxStaticBoxSizer.
    wxStaticBox* box = new wxStaticBox(this, wxID_ANY, GetSetupText(TEXT_GRAPHICS_LABEL), wxDefaultPosition,
                                       wxDefaultSize, 0, "groupBox");
    wxStaticBoxSizer* group = new wxStaticBoxSizer(box, wxVERTICAL);

    resolutionLabel_ = MakeLabel(box, TEXT_RESOLUTION_LABEL, TEXT_RESOLUTION_TIP);
    resolutionChoice_ = MakeChoice(box, ResolutionTexts());
    shaderLabel_ = MakeLabel(box, TEXT_SHADER_LABEL, TEXT_SHADER_TIP);
    shaderChoice_ = MakeChoice(box, Texts(kShaderLevels, kShaderLevelCount));
    antialiasingLabel_ = MakeLabel(box, TEXT_ANTIALIASING_LABEL, TEXT_ANTIALIASING_TIP);
    antialiasingChoice_ = MakeChoice(box, Texts(kAntialiasingLevels, kAntialiasingCount));
    fullscreenCheck_ = MakeCheck(box, TEXT_FULLSCREEN_LABEL, TEXT_FULLSCREEN_TIP);
    vsyncCheck_ = MakeCheck(box, TEXT_VSYNC_LABEL, TEXT_VSYNC_TIP);

    AddRow(group, resolutionLabel_, resolutionChoice_);
    AddRow(group, shaderLabel_, shaderChoice_);
    AddRow(group, antialiasingLabel_, antialiasingChoice_);
    // Vertical centring means nothing in a vertical box (the toolkit rejects the flag there).
    group->Add(fullscreenCheck_, 0, wxALL, 5);
    group->Add(vsyncCheck_, 0, wxALL, 5);
    outer->Add(group, 1, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, 5);

    okButton_ = new wxButton(this, ID_OPTIONS_OK, GetSetupText(TEXT_OK), wxDefaultPosition, wxDefaultSize, 0,
                             wxDefaultValidator, "button");
    resetButton_ = new wxButton(this, ID_OPTIONS_RESET, GetSetupText(TEXT_RESET), wxDefaultPosition,
                                wxDefaultSize, 0, wxDefaultValidator, "button");
    cancelButton_ = new wxButton(this, ID_OPTIONS_CANCEL, GetSetupText(TEXT_CANCEL), wxDefaultPosition,
                                 wxDefaultSize, 0, wxDefaultValidator, "button");
    wxBoxSizer* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->Add(okButton_, 1, wxALL, 5);
    buttons->Add(resetButton_, 1, wxALL, 5);
    buttons->Add(cancelButton_, 1, wxALL, 5);
    outer->Add(buttons, 0, wxEXPAND | wxTOP, 5);

    // Gives each control a value, so that the GetChoice call further down starts from
    // kInitialGraphics.
    SetChoice(kInitialGraphics);

    SetSizer(outer);
    Layout();
    outer->Fit(this);

    // The start-up menu uses the numbers 1000 to 1002 for its own buttons. A wxDialog does not
    // pass command events on to its parent, so a click here does not reach the menu's handlers.
    Bind(wxEVT_BUTTON, &SetupOptions::OnOK, this, ID_OPTIONS_OK);
    Bind(wxEVT_BUTTON, &SetupOptions::OnReset, this, ID_OPTIONS_RESET);
    Bind(wxEVT_BUTTON, &SetupOptions::OnCancel, this, ID_OPTIONS_CANCEL);

    // LoadEngineConfig gets a choice that is already filled, so a field it leaves alone keeps its
    // initial value.
    GraphicsChoice stored = GetChoice();
    LoadEngineConfig(stored);
    SetChoice(stored);
}

SetupOptions::~SetupOptions() = default;

// The list fields are zero-based positions: the second entry gives 1, and a list with nothing
// selected gives wxNOT_FOUND, which is -1.
GraphicsChoice SetupOptions::GetChoice() const
{
    GraphicsChoice choice;
    choice.resolution = resolutionChoice_->GetSelection();
    choice.shader = shaderChoice_->GetSelection();
    choice.antialiasing = antialiasingChoice_->GetSelection();
    choice.fullscreen = fullscreenCheck_->GetValue();
    choice.vsync = vsyncCheck_->GetValue();
    return choice;
}

// The positions go to the lists unchecked, so they must lie within them. These setters send no
// selection or check box events.
void SetupOptions::SetChoice(const GraphicsChoice& choice)
{
    resolutionChoice_->SetSelection(choice.resolution);
    shaderChoice_->SetSelection(choice.shader);
    antialiasingChoice_->SetSelection(choice.antialiasing);
    fullscreenCheck_->SetValue(choice.fullscreen);
    vsyncCheck_->SetValue(choice.vsync);
}

void SetupOptions::OnOK(wxCommandEvent&)
{
    // A file that cannot be written is told to the player, and the dialog closes all the same.
    SaveEngineConfigOrReport(this, GetChoice());
    EndModal(wxID_OK);
}

void SetupOptions::OnReset(wxCommandEvent&)
{
    // Changes the controls only, so Cancel after Reset still leaves the file as it was.
    SetChoice(kResetGraphics);
}

void SetupOptions::OnCancel(wxCommandEvent&)
{
    EndModal(wxID_CANCEL);
}

} // namespace Setup
