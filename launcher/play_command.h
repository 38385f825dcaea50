#pragma once

// The play command of "Setup/Setup.config": a command line such as "Run.exe" or "bin\velmoth Demo.eb5",
// started as a program with its arguments, never through a shell.

#include <string>
#include <vector>
#include <wx/string.h>

namespace Setup
{

// Splits a command line into words the way the game's command lines have always been read: blanks and tabs
// separate words; double quotes group blanks into a word and are dropped; backslashes are plain characters
// except before a double quote, where each pair gives one backslash and an odd one makes the quote a plain
// character.
std::vector<std::string> SplitCommandWords(const std::string& command);

// The file to run for the command's first word: a word with a folder in it names a file (with "\" and letter
// case resolved); a bare word names a file of the current folder when one exists, and is else looked up in
// PATH.
std::string ResolveProgramWord(const std::string& word);

// Starts the command asynchronously, inheriting the current folder and the environment, and does not wait for
// it. False, with the text to show the player in *failure, when nothing could be started: an empty command,
// or a program that cannot be run.
bool StartPlayCommand(const wxString& command, wxString* failure);

// Opens the address in the desktop's browser through its opener (xdg-open), or through the toolkit's own ways
// when there is no opener. False, with the text to show the player in *failure, when nothing could be
// started.
bool OpenWebsite(const wxString& address, wxString* failure);

} // namespace Setup
