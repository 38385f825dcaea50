// Two passes over the source: the first reads directives, names, labels and instructions and places every
// instruction; the second, once the header block's size is known, writes the header, the name table, the
// empty slot table and the code with every label resolved.

#include "engine/script/instructions/opcode_table.h"
#include "tools/script_assembler/object_layout.h"
#include "tools/script_assembler/script_assembler.h"
#include "tools/script_assembler/source_lexer.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <map>
#include <sstream>

namespace script_asm
{

namespace
{

// A row of the object's name table. The text is held without its NUL, which WriteHeader adds and
// HeaderBlockSize counts.
struct NameEntry
{
    std::string text;
    uint16_t flags;
};

// One instruction or run of raw bytes, at offset bytes from the start of the code.
struct Statement
{
    int line;
    const OpcodeInfo* info; // null for raw bytes
    // Operands stay as tokens until the second pass, because a jump may use a label that is
    // defined further down.
    std::vector<Token> operands;
    std::vector<uint8_t> raw;
    uint32_t offset;
};

// The offset counts from the start of the code, like Statement::offset; the line is kept for the
// message about a second definition.
struct LabelDefinition
{
    uint32_t offset;
    int line;
};

// An 'on' still waiting for its 'end_on', with the generated label that the 'end_on' will define.
struct OpenBlock
{
    std::string label;
    int line;
};

// "end_on" labels use a character that source labels cannot contain.
std::string BlockLabel(int number)
{
    return "end_on#" + std::to_string(number);
}

// Takes an optional sign, then decimal or 0x digits, so "-0x10" gives -16. The base is set
// explicitly, which makes "010" ten and not eight. On failure value is left alone.
bool ParseInteger(const std::string& text, int64_t& value)
{
    size_t at = 0;
    bool negative = false;
    if (at < text.size() && (text[at] == '-' || text[at] == '+'))
        negative = text[at++] == '-';
    int base = 10;
    if (text.size() > at + 1 && text[at] == '0' && (text[at + 1] == 'x' || text[at + 1] == 'X'))
    {
        base = 16;
        at += 2;
    }
    if (at >= text.size())
        return false;
    errno = 0;
    char* end = nullptr;
    const unsigned long long magnitude = std::strtoull(text.c_str() + at, &end, base);
    // strtoull would accept a sign of its own, so a second one, as in "--5", is refused here. The
    // limit of 2^40 is far above any 32-bit operand yet keeps the conversion and the negation
    // within int64_t; FitsType does the exact range check later.
    if (errno != 0 || *end != '\0' || text[at] == '-' || text[at] == '+' || magnitude > (1ull << 40))
        return false;
    value = negative ? -static_cast<int64_t>(magnitude) : static_cast<int64_t>(magnitude);
    return true;
}

bool FitsType(int64_t value, OperandType type)
{
    switch (type)
    {
    case OperandType::S8:
        return value >= -128 && value <= 127;
    case OperandType::U8:
        return value >= 0 && value <= 255;
    case OperandType::S16:
        return value >= -32768 && value <= 32767;
    case OperandType::U16:
        return value >= 0 && value <= 65535;
    case OperandType::S32:
        return value >= INT32_MIN && value <= INT32_MAX;
    case OperandType::U32:
    // A float is checked as its 32 raw bits, not as a number.
    case OperandType::F32:
        return value >= 0 && value <= UINT32_MAX;
    }
    return false;
}

// The article is part of the text because the message in OperandValue goes on as "does not fit in
// a signed 8-bit operand".
const char* TypeText(OperandType type)
{
    switch (type)
    {
    case OperandType::S8:
        return "a signed 8-bit";
    case OperandType::U8:
        return "an unsigned 8-bit";
    case OperandType::S16:
        return "a signed 16-bit";
    case OperandType::U16:
        return "an unsigned 16-bit";
    case OperandType::S32:
        return "a signed 32-bit";
    case OperandType::U32:
        return "an unsigned 32-bit";
    case OperandType::F32:
        return "a float";
    }
    return "an";
}

// Writes the low width bytes, lowest first, and drops the rest. A negative value arrives in two's
// complement, so -2 with width 2 becomes FE FF. Callers check the range beforehand where it
// matters.
void PutLittleEndian(std::vector<uint8_t>& out, uint64_t value, int width)
{
    for (int i = 0; i < width; ++i)
        out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

// Holds the state of one assembly. The first pass fills the names, labels, statements and
// settings; HeaderBlockSize can only be trusted once that is finished, as each name and a late
// '.mask' or '.kind' may change it. The second pass then reads this state and adds nothing but
// errors.
class SourceAssembler
{
  public:
    bool Run(const std::string& source, std::vector<uint8_t>& bytes, std::string& errors);

  private:
    void Error(int line, const std::string& message);
    void ReadLine(int line, const std::vector<Token>& tokens);
    void ReadDirective(int line, const std::vector<Token>& tokens);
    void ReadName(int line, const std::vector<Token>& tokens, uint16_t flags);
    void ReadMask(int line, const std::vector<Token>& tokens);
    bool ReadSmallNumber(int line, const std::vector<Token>& tokens, int64_t maximum, int64_t& value);
    void ReadBlockStart(int line, const std::vector<Token>& tokens);
    void ReadBlockEnd(int line, const std::vector<Token>& tokens);
    void DefineLabel(int line, const std::string& label);
    void AddInstruction(int line, const OpcodeInfo* info, std::vector<Token> operands);
    void CheckOperandCount(const Statement& statement);

    // The mask given, else for a handler object the kinds it defines; a function object has none.
    uint32_t Mask() const { return maskGiven_ ? mask_ : (kind_ == kFunctionKind ? 0 : definedKinds_); }
    uint32_t HeaderBlockSize() const;
    void WriteHeader(std::vector<uint8_t>& out, uint32_t codeStart) const;
    void WriteCode(std::vector<uint8_t>& out, uint32_t codeStart);
    void WriteOperand(std::vector<uint8_t>& out, const Statement& statement, int index, uint32_t ipAfter);
    bool OperandValue(const Statement& statement, int index, uint32_t ipAfter, int64_t& value);

    // names_ keeps source order, and a symbol's place in it is the number written for a name
    // operand. nameIndex_ finds that place, while nameLine_ serves the message about duplicates.
    std::vector<NameEntry> names_;
    std::map<std::string, size_t> nameIndex_;
    std::map<std::string, int> nameLine_;
    std::vector<Statement> statements_;
    std::map<std::string, LabelDefinition> labels_;
    std::vector<OpenBlock> openBlocks_;
    int blockCount_ = 0;
    // The size of the code read so far, which is also the offset of the next statement or label.
    uint32_t codeSize_ = 0;
    // Set by Run between the passes, for the jump distances in OperandValue.
    uint32_t codeStart_ = 0;

    uint8_t kind_ = kFunctionKind;
    bool maskGiven_ = false;
    uint32_t mask_ = 0;
    // The handlerKind bits of every instruction added, used as the mask when no '.mask' is given.
    uint32_t definedKinds_ = 0;
    uint16_t headerWord_ = 0;
    // Kept apart from the size so that an explicit 0 differs from no directive at all.
    bool slotSizeGiven_ = false;
    uint32_t slotSize_ = 0;

    std::string errors_;
};

// Recording an error does not stop the work; Run fails at the end if errors_ holds anything.
void SourceAssembler::Error(int line, const std::string& message)
{
    errors_ += "line " + std::to_string(line) + ": " + message + "\n";
}

// On failure bytes is emptied and errors holds a line for each fault; on success errors is set to
// an empty text.
bool SourceAssembler::Run(const std::string& source, std::vector<uint8_t>& bytes, std::string& errors)
{
    std::istringstream lines(source);
    std::string text;
    int line = 0;
    std::vector<Token> tokens;
    std::string label;
    std::string error;
    while (std::getline(lines, text))
    {
        ++line;
        if (!SplitLine(text, tokens, label, error))
        {
            Error(line, error);
            continue;
        }
        // The label goes first because codeSize_ has not moved yet: a label on the same line as an
        // instruction marks that instruction's first byte.
        if (!label.empty())
            DefineLabel(line, label);
        if (!tokens.empty())
            ReadLine(line, tokens);
    }
    for (const OpenBlock& block : openBlocks_)
        Error(block.line, "'on' without its 'end_on'");

    const uint32_t codeStart = HeaderBlockSize();
    codeStart_ = codeStart;
    // The distance goes into a two-byte field and is kept within the positive range of a signed
    // 16-bit value.
    if (codeStart - kSkipBase > 32767)
        Error(line, "the header block of " + std::to_string(codeStart) +
                        " bytes is too large for the header's skip distance");
    // The sum is made in 64 bits so that a huge source cannot wrap round and pass the size check.
    const uint64_t total = static_cast<uint64_t>(codeStart) + codeSize_;
    if (total > kMaxObjectSize)
        Error(line, "the object would be " + std::to_string(total) + " bytes, more than the " +
                        std::to_string(kMaxObjectSize) + " an ip can address");

    // The second pass runs even after faults, so every fault of the source is reported at once.
    std::vector<uint8_t> out;
    WriteHeader(out, codeStart);
    WriteCode(out, codeStart);
    errors = errors_;
    if (!errors_.empty())
    {
        bytes.clear();
        return false;
    }
    bytes.swap(out);
    return true;
}

// The label marks the current end of the code, so one on the last line points just past the final
// statement. After a duplicate the first definition stays in force.
void SourceAssembler::DefineLabel(int line, const std::string& label)
{
    const auto found = labels_.find(label);
    if (found != labels_.end())
    {
        Error(line, "label '" + label + "' is defined twice (first on line " +
                        std::to_string(found->second.line) + ")");
        return;
    }
    labels_[label] = LabelDefinition{codeSize_, line};
}

void SourceAssembler::ReadLine(int line, const std::vector<Token>& tokens)
{
    if (tokens[0].kind != Token::Word)
    {
        Error(line, "a line starts with a mnemonic, a directive or a label");
        return;
    }
    const std::string& word = tokens[0].text;
    if (word[0] == '.')
    {
        ReadDirective(line, tokens);
        return;
    }
    // 'on' and 'end_on' are block syntax and are handled before the mnemonic lookup; 'on' chooses
    // its opcode from the handler kind.
    if (word == "on")
    {
        ReadBlockStart(line, tokens);
        return;
    }
    if (word == "end_on")
    {
        ReadBlockEnd(line, tokens);
        return;
    }
    const OpcodeInfo* info = FindOpcodeByMnemonic(word.c_str());
    if (!info)
    {
        Error(line, "unknown mnemonic '" + word + "'");
        return;
    }
    AddInstruction(line, info, std::vector<Token>(tokens.begin() + 1, tokens.end()));
}

// Places an instruction at the current end of the code. It is added even when the operand count is
// wrong, so that later offsets and labels stay consistent and further faults can still be found.
void SourceAssembler::AddInstruction(int line, const OpcodeInfo* info, std::vector<Token> operands)
{
    Statement statement{line, info, std::move(operands), {}, codeSize_};
    if (info->handlerKind)
        definedKinds_ |= info->handlerKind;
    CheckOperandCount(statement);
    // The length comes from the opcode's table entry and not from the operands given; WriteOperand
    // fills the same widths.
    codeSize_ += static_cast<uint32_t>(InstructionLength(*info));
    statements_.push_back(std::move(statement));
}

void SourceAssembler::CheckOperandCount(const Statement& statement)
{
    const size_t wanted = statement.info->operandCount;
    if (statement.operands.size() != wanted)
    {
        Error(statement.line, std::string("'") + statement.info->mnemonic + "' takes " +
                                  std::to_string(wanted) + (wanted == 1 ? " operand, " : " operands, ") +
                                  std::to_string(statement.operands.size()) + " given");
    }
}

// An 'on' line becomes the instruction that defines a handler of that kind. Its single operand is
// a generated label, which the matching 'end_on' places after the body.
void SourceAssembler::ReadBlockStart(int line, const std::vector<Token>& tokens)
{
    const uint32_t kind = tokens.size() == 2 && tokens[1].kind == Token::Word
                              ? HandlerKindFromLabel(tokens[1].text.c_str())
                              : 0;
    const OpcodeInfo* definition = FindHandlerDefinition(kind);
    if (!definition)
    {
        Error(line, "'on' takes one handler kind (RUN, STOP, USE, ... MOUSEOUT)");
        return;
    }
    // The counter only goes up, so nested and successive blocks get different labels: end_on#1,
    // then end_on#2.
    const std::string label = BlockLabel(++blockCount_);
    openBlocks_.push_back(OpenBlock{label, line});
    AddInstruction(line, definition, {Token{Token::Word, label}});
}

// Closes the innermost open block, as the last one opened is at the back. Surplus operands are
// reported but the block is still closed, which avoids a second error about a missing 'end_on'.
void SourceAssembler::ReadBlockEnd(int line, const std::vector<Token>& tokens)
{
    if (tokens.size() != 1)
        Error(line, "'end_on' takes no operands");
    if (openBlocks_.empty())
    {
        Error(line, "'end_on' without an 'on'");
        return;
    }
    DefineLabel(line, openBlocks_.back().label);
    openBlocks_.pop_back();
}

// Settings such as '.kind' may come anywhere in the source, since they are used only after the
// last line; a repeated one replaces the earlier value. '.bytes' is different: it adds to the code
// at the point where it stands.
void SourceAssembler::ReadDirective(int line, const std::vector<Token>& tokens)
{
    const std::string& directive = tokens[0].text;
    int64_t value = 0;
    if (directive == ".kind")
    {
        if (tokens.size() == 2 && tokens[1].kind == Token::Word && tokens[1].text == "function")
            kind_ = kFunctionKind;
        else if (tokens.size() == 2 && tokens[1].kind == Token::Word && tokens[1].text == "handler")
            kind_ = kHandlerKind;
        else if (ReadSmallNumber(line, tokens, 255, value))
            kind_ = static_cast<uint8_t>(value);
    }
    else if (directive == ".mask")
    {
        ReadMask(line, tokens);
    }
    else if (directive == ".header_word")
    {
        if (ReadSmallNumber(line, tokens, 65535, value))
            headerWord_ = static_cast<uint16_t>(value);
    }
    else if (directive == ".slot_table_size")
    {
        if (ReadSmallNumber(line, tokens, 65535, value))
        {
            slotSizeGiven_ = true;
            slotSize_ = static_cast<uint32_t>(value);
        }
    }
    else if (directive == ".name")
    {
        ReadName(line, tokens, 0);
    }
    else if (directive == ".member")
    {
        ReadName(line, tokens, kMemberFlags);
    }
    else if (directive == ".literal")
    {
        ReadName(line, tokens, kLiteralFlags);
    }
    else if (directive == ".bytes")
    {
        // The null info marks raw bytes for WriteCode. The offset is taken before codeSize_ grows,
        // as for an instruction.
        Statement statement{line, nullptr, {}, {}, codeSize_};
        for (size_t i = 1; i < tokens.size(); ++i)
        {
            if (tokens[i].kind != Token::Number || !ParseInteger(tokens[i].text, value) || value < 0 ||
                value > 255)
            {
                Error(line, "'.bytes' takes numbers from 0 to 255, not '" + tokens[i].text + "'");
                // Leaving here drops the whole line: neither codeSize_ nor statements_ has changed
                // yet.
                return;
            }
            statement.raw.push_back(static_cast<uint8_t>(value));
        }
        if (statement.raw.empty())
            Error(line, "'.bytes' takes at least one number");
        codeSize_ += static_cast<uint32_t>(statement.raw.size());
        statements_.push_back(std::move(statement));
    }
    else
    {
        Error(line, "unknown directive '" + directive + "'");
    }
}

// Needs exactly one number after the directive and reports anything else itself. value may have
// been changed even when the result is false, so callers use it only after true.
bool SourceAssembler::ReadSmallNumber(int line, const std::vector<Token>& tokens, int64_t maximum,
                                      int64_t& value)
{
    if (tokens.size() == 2 && tokens[1].kind == Token::Number && ParseInteger(tokens[1].text, value) &&
        value >= 0 && value <= maximum)
        return true;
    Error(line, "'" + tokens[0].text + "' takes one number from 0 to " + std::to_string(maximum));
    return false;
}

// Combines all the operands with OR, so names and numbers can be mixed. A bad operand is reported
// and the others are still read.
void SourceAssembler::ReadMask(int line, const std::vector<Token>& tokens)
{
    if (tokens.size() < 2)
        Error(line, "'.mask' takes handler kinds, ALL or numbers");
    uint32_t mask = 0;
    for (size_t i = 1; i < tokens.size(); ++i)
    {
        const Token& token = tokens[i];
        int64_t value = 0;
        if (token.kind == Token::Word && token.text == "ALL")
            mask |= kAllKindsMask;
        else if (token.kind == Token::Word && HandlerKindFromLabel(token.text.c_str()))
            mask |= HandlerKindFromLabel(token.text.c_str());
        else if (token.kind == Token::Number && ParseInteger(token.text, value) &&
                 FitsType(value, OperandType::U32))
            mask |= static_cast<uint32_t>(value);
        else
            Error(line, "'" + token.text + "' is no handler kind for '.mask'");
    }
    // Set even for a mask of 0, so '.mask 0' overrides the kinds gathered from the code.
    maskGiven_ = true;
    mask_ = mask;
}

// Serves '.name', '.member' and '.literal'. The flags passed in are the default for the directive;
// only '.name' accepts a fourth token that replaces them.
void SourceAssembler::ReadName(int line, const std::vector<Token>& tokens, uint16_t flags)
{
    const std::string& directive = tokens[0].text;
    const bool flagsAllowed = directive == ".name";
    if (tokens.size() < 3 || tokens.size() > (flagsAllowed ? 4u : 3u) || tokens[1].kind != Token::Word ||
        tokens[1].text[0] == '.' || tokens[2].kind != Token::Text)
    {
        Error(line,
              "'" + directive + "' takes a symbol and a quoted text" + (flagsAllowed ? " [flags]" : ""));
        return;
    }
    if (tokens.size() == 4)
    {
        int64_t value = 0;
        if (tokens[3].kind != Token::Number || !ParseInteger(tokens[3].text, value) ||
            !FitsType(value, OperandType::U16))
        {
            Error(line, "name flags are a number from 0 to 0xFFFF");
            return;
        }
        flags = static_cast<uint16_t>(value);
    }
    const std::string& symbol = tokens[1].text;
    const auto previous = nameLine_.find(symbol);
    if (previous != nameLine_.end())
    {
        Error(line, "name '" + symbol + "' is defined twice (first on line " +
                        std::to_string(previous->second) + ")");
        return;
    }
    nameLine_[symbol] = line;
    // Taken before push_back, so the first name gets index 0.
    nameIndex_[symbol] = names_.size();
    names_.push_back(NameEntry{tokens[2].text, flags});
}

// The bytes before the code: fixed header, name entries, texts with their NULs, and slot table.
// WriteHeader has to lay out the same parts, because each jump and the skip distance rest on this
// sum.
uint32_t SourceAssembler::HeaderBlockSize() const
{
    uint32_t size = kHeaderSize + kNameEntrySize * static_cast<uint32_t>(names_.size());
    for (const NameEntry& name : names_)
        size += static_cast<uint32_t>(name.text.size()) + 1;
    const uint32_t mask = Mask();
    // A given size wins, even 0. Otherwise a function object has no slot table and any other kind
    // gets the size that belongs to its mask.
    const uint32_t slots =
        slotSizeGiven_ ? slotSize_ : (kind_ == kFunctionKind ? 0 : SlotTableSizeForMask(mask));
    return size + slots;
}

// Writes the fields in their fixed order. The sizes are worked out again from names_, which must
// not have changed since codeStart was computed.
void SourceAssembler::WriteHeader(std::vector<uint8_t>& out, uint32_t codeStart) const
{
    const uint32_t mask = Mask();
    uint32_t textsSize = 0;
    for (const NameEntry& name : names_)
        textsSize += static_cast<uint32_t>(name.text.size()) + 1;
    const uint32_t entriesSize = kNameEntrySize * static_cast<uint32_t>(names_.size());

    out.push_back(opcode::HEADER_SKIP);
    PutLittleEndian(out, headerWord_, 2);
    PutLittleEndian(out, codeStart - kSkipBase, 2);
    out.push_back(kind_);
    PutLittleEndian(out, mask, 4);
    PutLittleEndian(out, kHeaderSize, 2);
    PutLittleEndian(out, names_.size(), 2);
    PutLittleEndian(out, entriesSize + textsSize, 2);
    // What is left of the header block after the header, entries and texts is the size of the slot
    // table.
    PutLittleEndian(out, codeStart - kHeaderSize - entriesSize - textsSize, 2);

    // Text offsets count from the first entry.
    uint32_t textOffset = entriesSize;
    for (const NameEntry& name : names_)
    {
        PutLittleEndian(out, textOffset, 2);
        PutLittleEndian(out, name.flags, 2);
        textOffset += static_cast<uint32_t>(name.text.size()) + 1;
    }
    for (const NameEntry& name : names_)
    {
        out.insert(out.end(), name.text.begin(), name.text.end());
        out.push_back(0);
    }
    // Fills the slot table with zeros and brings the output to exactly codeStart, where the first
    // statement belongs.
    out.resize(codeStart, 0);
}

// Statements follow each other without gaps in source order, so each one lands at codeStart plus
// its offset as long as every operand is written at its full width.
void SourceAssembler::WriteCode(std::vector<uint8_t>& out, uint32_t codeStart)
{
    for (const Statement& statement : statements_)
    {
        if (!statement.info)
        {
            out.insert(out.end(), statement.raw.begin(), statement.raw.end());
            continue;
        }
        // The address just past the whole instruction, from which jumps are measured. With
        // codeStart 40, offset 10 and a length of 3 it is 53.
        const uint32_t ipAfter = codeStart + statement.offset + InstructionLength(*statement.info);
        out.push_back(statement.info->number);
        for (int i = 0; i < statement.info->operandCount; ++i)
            WriteOperand(out, statement, i, ipAfter);
    }
}

// A missing or faulty operand is written as zeros of the same width, so the following bytes keep
// their places. The output is dropped in the end, because an error has been recorded by then.
void SourceAssembler::WriteOperand(std::vector<uint8_t>& out, const Statement& statement, int index,
                                   uint32_t ipAfter)
{
    const OperandType type = statement.info->operands[index].type;
    const int width = OperandWidth(type);
    int64_t value = 0;
    if (static_cast<size_t>(index) < statement.operands.size() &&
        OperandValue(statement, index, ipAfter, value))
    {
        PutLittleEndian(out, static_cast<uint64_t>(value), width);
        return;
    }
    PutLittleEndian(out, 0, width);
}

// Turns a token into the number to store, according to the operand's type and role. Plain numbers
// are accepted for every role, so a jump may be given as a raw distance and a name as an index.
// Except for floats written as numbers, the result goes through the range check at the end.
bool SourceAssembler::OperandValue(const Statement& statement, int index, uint32_t ipAfter, int64_t& value)
{
    const OperandShape shape = statement.info->operands[index];
    const Token& token = statement.operands[index];
    const std::string where =
        std::string("operand ") + std::to_string(index + 1) + " of '" + statement.info->mnemonic + "'";
    if (token.kind == Token::Text)
    {
        Error(statement.line,
              where + " cannot be a quoted text; define it with '.literal' and use its symbol");
        return false;
    }
    if (token.kind == Token::Number && shape.type == OperandType::F32)
    {
        // A hexadecimal number gives the float's raw bits, so every value (NaNs included) can be written.
        if (token.text.size() > 2 && token.text[0] == '0' && (token.text[1] == 'x' || token.text[1] == 'X') &&
            ParseInteger(token.text, value) && FitsType(value, OperandType::U32))
            return true;
        char* end = nullptr;
        const float real = std::strtof(token.text.c_str(), &end);
        if (*end != '\0')
        {
            Error(statement.line, where + ": '" + token.text + "' is no float");
            return false;
        }
        uint32_t bits = 0;
        // Copies the bit pattern and not the number: 1.0 is stored as 0x3F800000.
        std::memcpy(&bits, &real, sizeof(bits));
        value = bits;
        return true;
    }
    if (token.kind == Token::Number)
    {
        if (!ParseInteger(token.text, value))
        {
            Error(statement.line, where + ": '" + token.text + "' is no integer");
            return false;
        }
    }
    else if (shape.role == OperandRole::Jump)
    {
        const auto label = labels_.find(token.text);
        if (label == labels_.end())
        {
            Error(statement.line, "undefined label '" + token.text + "'");
            return false;
        }
        // The distance from the end of this instruction to the label, worked out in 64 bits so
        // that a backward jump comes out negative. With codeStart_ 40, a label at offset 4 and
        // ipAfter 53 it is 44 - 53 = -9.
        value = static_cast<int64_t>(codeStart_) + label->second.offset - ipAfter;
    }
    else if (shape.role == OperandRole::Name)
    {
        const auto name = nameIndex_.find(token.text);
        if (name == nameIndex_.end())
        {
            Error(statement.line, "undefined name '" + token.text + "'");
            return false;
        }
        value = static_cast<int64_t>(name->second);
    }
    else if (shape.role == OperandRole::Kind && HandlerKindFromLabel(token.text.c_str()))
    {
        value = HandlerKindFromLabel(token.text.c_str());
    }
    else
    {
        Error(statement.line, where + " takes a number, not '" + token.text + "'");
        return false;
    }
    // This also catches jumps that are too far, such as a distance of 200 in a signed 8-bit
    // operand.
    if (!FitsType(value, shape.type))
    {
        Error(statement.line,
              where + ": " + std::to_string(value) + " does not fit in " + TypeText(shape.type) + " operand");
        return false;
    }
    return true;
}

} // namespace

// Each call uses a new assembler, so no names, labels or errors carry over from an earlier source.
bool Assemble(const std::string& source, std::vector<uint8_t>& bytes, std::string& errors)
{
    SourceAssembler assembler;
    return assembler.Run(source, bytes, errors);
}

} // namespace script_asm
