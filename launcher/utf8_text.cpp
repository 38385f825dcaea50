/*
 * Tries UTF-8 first; FromUTF8 gives an empty string for invalid bytes, which is the sign to use
 * Latin-1.
 */
#include "launcher/utf8_text.h"

namespace Setup
{

wxString DecodeUtf8(const char* text)
{
    if (text == nullptr || *text == '\0')
    {
        return wxString();
    }
    wxString decoded = wxString::FromUTF8(text);
    if (decoded.empty())
    {
        decoded = wxString(text, wxConvISO8859_1);
    }
    return decoded;
}

} // namespace Setup
