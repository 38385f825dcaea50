#pragma once

// Modal dialogs of the engine: the file chooser that asks for a build and the error message box.
// With VELMOTH_NO_DIALOGS=1 in the environment (tests, scripted runs) no dialog is shown: the text goes to
// standard error and the dialog answers at once, the file chooser with cancel.

#include <string>

namespace platform
{

// One filter of a file chooser: the name shown and its patterns separated by ';' ("*.eb5;*.ebt").
struct FileFilter
{
    const char* name;
    const char* patterns;
};

// Asks for an existing file to open. True and the chosen file's absolute path in *path; false when the player
// cancels, when there is no display (a line on standard error says so) or when dialogs are switched off.
bool OpenFileDialog(const char* title, const FileFilter* filters, int filter_count, std::string* path);

// Shows text in a modal message box with the caption and an OK button. The text always also goes to standard
// error, so that it is seen without a display.
void ShowMessageBox(const char* caption, const char* text);

// Whether VELMOTH_NO_DIALOGS=1 switches the dialogs off.
bool DialogsDisabled();

} // namespace platform
