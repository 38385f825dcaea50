/*
 * Splits a line of assembler source into words, numbers and quoted texts, with a leading label
 * kept apart, and turns text back into its quoted form. SplitLine chooses by the first character
 * of each piece and tries numbers before words, because both may begin with a point. Tokens carry
 * the spelling as written, except that quoted text has its escapes resolved; number values are not
 * checked here. QuoteText undoes what ReadText does for any text without a NUL byte. Nothing is
 * kept between calls.
 */
#include "tools/script_assembler/source_lexer.h"

#include <cctype>
#include <cstdio>

namespace script_asm
{

bool IsWordStart(char c)
{
    // The cast matters: the character functions are undefined for negative values, which a plain
    // char above 0x7F can have.
    return std::isalpha(static_cast<unsigned char>(c)) || c == '_' || c == '.';
}

bool IsWordChar(char c)
{
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '.';
}

namespace
{

// Expects at to lie inside the line. It takes .5 and -3 as numbers but leaves .kind to the word
// branch; a sign followed by a point also counts, which admits -.5.
bool StartsNumber(const std::string& line, size_t at)
{
    const char c = line[at];
    if (std::isdigit(static_cast<unsigned char>(c)))
        return true;
    if ((c == '-' || c == '+' || c == '.') && at + 1 < line.size())
        return std::isdigit(static_cast<unsigned char>(line[at + 1])) || (c != '.' && line[at + 1] == '.');
    return false;
}

int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Reads the quoted text that starts at line[at]; at ends after the closing quote.
bool ReadText(const std::string& line, size_t& at, std::string& text, std::string& error)
{
    ++at;
    while (at < line.size() && line[at] != '"')
    {
        char c = line[at++];
        if (c != '\\')
        {
            text += c;
            continue;
        }
        // A backslash as the last character leaves the loop and is reported below as unterminated
        // text.
        if (at >= line.size())
            break;
        const char escape = line[at++];
        switch (escape)
        {
        case 'n':
            text += '\n';
            break;
        case 'r':
            text += '\r';
            break;
        case 't':
            text += '\t';
            break;
        case '\\':
        case '"':
            text += escape;
            break;
        case 'x':
        {
            // Exactly two digits are read, each only if the line is long enough; \x41 gives 4 * 16
            // + 1 = 65, the letter A. Zero is refused because a NUL ends a name's text in the
            // object.
            const int high = at < line.size() ? HexDigit(line[at]) : -1;
            const int low = at + 1 < line.size() ? HexDigit(line[at + 1]) : -1;
            if (high < 0 || low < 0 || (high == 0 && low == 0))
            {
                error = "\\x needs two hexadecimal digits and cannot give a NUL byte";
                return false;
            }
            text += static_cast<char>(high * 16 + low);
            at += 2;
            break;
        }
        default:
            error = std::string("unknown escape '\\") + escape + "' in text";
            return false;
        }
    }
    if (at >= line.size())
    {
        error = "unterminated text";
        return false;
    }
    ++at;
    return true;
}

} // namespace

// On failure tokens and label keep what was read before the fault, so callers should use them only
// when this returns true.
bool SplitLine(const std::string& line, std::vector<Token>& tokens, std::string& label, std::string& error)
{
    tokens.clear();
    label.clear();
    size_t at = 0;
    while (at < line.size())
    {
        const char c = line[at];
        // A semicolon inside quotes never gets here, because ReadText consumes the whole text.
        if (c == ';')
            break;
        // Commas count as blanks, so they separate operands but are never required or counted.
        if (std::isspace(static_cast<unsigned char>(c)) || c == ',')
        {
            ++at;
            continue;
        }
        if (c == '"')
        {
            Token token{Token::Text, {}};
            if (!ReadText(line, at, token.text, error))
                return false;
            tokens.push_back(token);
            continue;
        }
        if (StartsNumber(line, at))
        {
            const size_t start = at++;
            // A sign continues the number only right after an e: 1e-5 is one token, while 1-2
            // gives 1 and -2.
            while (at < line.size() &&
                   (IsWordChar(line[at]) ||
                    ((line[at] == '-' || line[at] == '+') && (line[at - 1] == 'e' || line[at - 1] == 'E'))))
                ++at;
            tokens.push_back(Token{Token::Number, line.substr(start, at - start)});
            continue;
        }
        if (IsWordStart(c))
        {
            const size_t start = at;
            while (at < line.size() && IsWordChar(line[at]))
                ++at;
            const std::string word = line.substr(start, at - start);
            // Only the first word of a line can be a label, and the colon must touch it. Any other
            // colon outside quotes ends in the error below.
            if (at < line.size() && line[at] == ':' && tokens.empty() && label.empty())
            {
                label = word;
                ++at;
                continue;
            }
            tokens.push_back(Token{Token::Word, word});
            continue;
        }
        error = std::string("unexpected character '") + c + "'";
        return false;
    }
    return true;
}

std::string QuoteText(const std::string& text)
{
    std::string quoted = "\"";
    for (const char c : text)
    {
        const unsigned char byte = static_cast<unsigned char>(c);
        switch (c)
        {
        case '"':
            quoted += "\\\"";
            break;
        case '\\':
            quoted += "\\\\";
            break;
        case '\n':
            quoted += "\\n";
            break;
        case '\r':
            quoted += "\\r";
            break;
        case '\t':
            quoted += "\\t";
            break;
        default:
            // Bytes outside printable ASCII get two digits without exception, so a hexadecimal
            // letter that follows is not absorbed: byte 1 and then A gives \x01A, which reads back
            // as the same two characters.
            if (byte >= 0x20 && byte < 0x7F)
            {
                quoted += c;
            }
            else
            {
                char escape[5];
                std::snprintf(escape, sizeof(escape), "\\x%02X", byte);
                quoted += escape;
            }
        }
    }
    return quoted + "\"";
}

} // namespace script_asm
