/*
 * Starts the game from its command line and opens the website, giving the caller a text to show on
 * failure. The play command is split into words, the first word is resolved to a program file, and
 * the list goes to the process start. The failure text is set only when the result is false.
 */
#include "launcher/play_command.h"

#include "platform/path.h"
#include "platform/process_start.h"

#include <wx/log.h>
#include <wx/utils.h>

namespace Setup
{

// Blanks separate words except inside quotes, and the quotes themselves are removed: "C:\My
// Games\a.exe" /x gives C:\My Games\a.exe and /x. An unclosed quote runs to the end of the
// command, and an empty pair of quotes still yields an empty word.
std::vector<std::string> SplitCommandWords(const std::string& command)
{
    std::vector<std::string> words;
    size_t i = 0;
    const size_t length = command.size();
    for (;;)
    {
        while (i < length && (command[i] == ' ' || command[i] == '\t'))
        {
            ++i;
        }
        if (i >= length)
        {
            return words;
        }
        std::string word;
        bool quoted = false;
        while (i < length && (quoted || (command[i] != ' ' && command[i] != '\t')))
        {
            if (command[i] == '\\')
            {
                size_t slashes = 0;
                while (i < length && command[i] == '\\')
                {
                    ++slashes;
                    ++i;
                }
                if (i < length && command[i] == '"')
                {
                    // Backslashes are special only before a quote, where each pair becomes one.
                    // Three and a quote give one backslash and a literal quote; two and a quote
                    // give one backslash, and the quote stays unread to switch quoting in the next
                    // round.
                    word.append(slashes / 2, '\\');
                    if (slashes % 2 == 1)
                    {
                        word += '"';
                        ++i;
                    }
                }
                else
                {
                    word.append(slashes, '\\');
                }
                // The index is already past the backslashes, so the step at the end of the loop
                // must be skipped.
                continue;
            }
            if (command[i] == '"')
            {
                quoted = !quoted;
            }
            else
            {
                word += command[i];
            }
            ++i;
        }
        words.push_back(word);
    }
}

std::string ResolveProgramWord(const std::string& word)
{
    if (word.find('/') != std::string::npos || word.find('\\') != std::string::npos)
    {
        return platform::ResolvePath(word.c_str());
    }
    if (platform::PathExists(word.c_str()))
    {
        // The "./" marks a file in the current folder as a path; a bare name not found there is
        // passed on unchanged.
        return "./" + platform::ResolvePath(word.c_str());
    }
    return word;
}

bool StartPlayCommand(const wxString& command, wxString* failure)
{
    std::vector<std::string> words = SplitCommandWords(command.utf8_string());
    if (words.empty())
    {
        *failure = "The game cannot be started: the play command is empty.";
        return false;
    }
    // Keeps the program as the command spelled it, for the failure text.
    const std::string program = words[0];
    words[0] = ResolveProgramWord(words[0]);
    std::string cause;
    if (!platform::StartProgram(words, &cause))
    {
        *failure = wxString::Format("The game cannot be started: %s cannot be run (%s).",
                                    wxString::FromUTF8(program), wxString::FromUTF8(cause));
        return false;
    }
    return true;
}

bool OpenWebsite(const wxString& address, wxString* failure)
{
    std::string cause;
    bool missing = false;
    // The address travels as one argument and is not split at blanks.
    if (platform::StartProgram({"xdg-open", address.utf8_string()}, &cause, &missing))
    {
        return true;
    }
    // A desktop without the opener may still have a browser that the toolkit knows how to reach (it would
    // show an error box of its own, which the one of the caller replaces). An opener that is there but cannot
    // run is told as it is: the toolkit would start it too, and not learn that it failed.
    if (missing)
    {
        const wxLogNull quiet;
        if (wxLaunchDefaultBrowser(address))
        {
            return true;
        }
    }
    *failure = wxString::Format("The website %s cannot be opened: xdg-open cannot be run (%s).", address,
                                wxString::FromUTF8(cause));
    return false;
}

} // namespace Setup
