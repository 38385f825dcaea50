#pragma once

// Splits one line of assembler source into words, numbers and quoted texts. A ';' outside a text starts a
// comment; commas separate like spaces.

#include <string>
#include <vector>

namespace script_asm
{

struct Token
{
    enum Kind
    {
        Word,   // a mnemonic, directive, label, symbol or kind name; may start with '.'
        Number, // starts with a digit, '-', '+' or '.' followed by a digit
        Text,   // a quoted text, escapes already replaced
    };
    Kind kind;
    std::string text;
};

// The tokens of line and, when the line starts with "label:", that label. False with a message in error for
// an unterminated text, a bad escape or a character that starts no token.
bool SplitLine(const std::string& line, std::vector<Token>& tokens, std::string& label, std::string& error);

// The source form of a text: quoted, with \" \\ \n \r \t and \xNN for other bytes outside printable ASCII.
std::string QuoteText(const std::string& text);

bool IsWordStart(char c);
bool IsWordChar(char c);

} // namespace script_asm
