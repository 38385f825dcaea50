#include "launcher/play_command.h"

#include "platform/path.h"

#include <wx/utils.h>

namespace Setup
{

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
        return "./" + platform::ResolvePath(word.c_str());
    }
    return word;
}

long StartPlayCommand(const wxString& command)
{
    std::vector<std::string> words = SplitCommandWords(command.utf8_string());
    if (words.empty())
    {
        return 0;
    }
    words[0] = ResolveProgramWord(words[0]);
    std::vector<const char*> argv;
    for (const std::string& word : words)
    {
        argv.push_back(word.c_str());
    }
    argv.push_back(nullptr);
    return wxExecute(argv.data(), wxEXEC_ASYNC);
}

} // namespace Setup
