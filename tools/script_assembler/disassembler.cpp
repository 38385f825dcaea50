// The source form of an object: the header as directives, the name table as symbols, the code with a label at
// every jump target and handler definitions as on/end_on blocks where their bodies nest.

#include "engine/script/instructions/opcode_table.h"
#include "tools/script_assembler/object_layout.h"
#include "tools/script_assembler/script_assembler.h"
#include "tools/script_assembler/source_lexer.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <set>

namespace script_asm
{

namespace
{

// Puts the low byte first, so the bytes 34 12 (hexadecimal) with width 2 give 0x1234. Nothing is
// checked here: the caller must know that width bytes are readable at the pointer, and width may
// be at most 4.
uint32_t ReadLittleEndian(const uint8_t* at, int width)
{
    uint32_t value = 0;
    for (int i = 0; i < width; ++i)
        value |= static_cast<uint32_t>(at[i]) << (8 * i);
    return value;
}

std::string Hex(uint32_t value)
{
    char text[16];
    std::snprintf(text, sizeof(text), "0x%X", value);
    return text;
}

// Both the label line and the operands that refer to it are spelled here, so they match. 0x2A
// gives L002A; the end of a 65536-byte object gives the five-digit L10000.
std::string LabelAt(uint32_t ip)
{
    char text[16];
    std::snprintf(text, sizeof(text), "L%04X", ip);
    return text;
}

struct Name
{
    std::string symbol;
    std::string text;
    uint16_t flags;
    // False when the text was not taken over; text is then empty and the header lists the name
    // with a remark.
    bool readable;
};

// One decoded instruction, or a byte that starts none (an unknown opcode or a cut last instruction).
struct CodeItem
{
    // For a raw item only the ip in here may be relied on, so code that uses info or operands has
    // to test raw first.
    DecodedInstruction instruction;
    bool raw;
    uint8_t byte;
};

// Turns one object into source in fixed stages: the Read steps fill the fields, CheckLayout and
// PlanLabelsAndBlocks derive notes and markers from them, and the const Write steps only print.
// The bytes are borrowed and must outlive the reader.
class ObjectReader
{
  public:
    ObjectReader(const uint8_t* data, uint32_t size) : data_(data), size_(size) {}
    bool Run(std::string& text);

  private:
    bool ReadHeader(std::string& why);
    void ReadNames();
    void CheckLayout();
    void ReadCode();
    void PlanLabelsAndBlocks();
    std::string OperandText(const CodeItem& item, int index) const;
    void WriteHeader(std::string& out) const;
    void WriteCode(std::string& out) const;

    const uint8_t* data_;
    uint32_t size_;

    uint8_t kind_ = 0;
    uint32_t mask_ = 0;
    uint16_t headerWord_ = 0;
    uint32_t codeStart_ = 0;
    uint32_t nameTable_ = 0;
    uint32_t nameCount_ = 0;
    // Counted from the start of the name table, not from the start of the object, as the text
    // offsets in the name entries are.
    uint32_t slotOffset_ = 0;
    uint32_t slotSize_ = 0;
    std::vector<Name> names_;
    std::vector<std::string> layoutNotes_;

    std::vector<CodeItem> code_;
    // The ip of every item in code_, plus the object's end. A jump can get a label only if its
    // target is in this set.
    std::set<uint32_t> boundaries_;
    std::set<uint32_t> labels_;
    std::set<uint32_t> blockStarts_;
    // A multiset because nested blocks may end at the same ip, and each of them needs its own
    // end_on.
    std::multiset<uint32_t> blockEnds_;
};

// The order matters: CheckLayout measures the names that ReadNames found, and planning needs the
// complete boundary set from ReadCode because jumps may lead forward. Only a bad header makes this
// fail; later oddities become notes, plain numbers or .bytes lines.
bool ObjectReader::Run(std::string& text)
{
    std::string why;
    if (!ReadHeader(why))
    {
        text = "; not a script object: " + why + "\n";
        return false;
    }
    ReadNames();
    CheckLayout();
    ReadCode();
    PlanLabelsAndBlocks();
    text.clear();
    WriteHeader(text);
    WriteCode(text);
    return true;
}

bool ObjectReader::ReadHeader(std::string& why)
{
    // Must come first: the fixed-offset reads below are in range only because the whole header is
    // known to be there.
    if (size_ < kHeaderSize)
    {
        why = std::to_string(size_) + " bytes are fewer than the header's " + std::to_string(kHeaderSize);
        return false;
    }
    if (data_[0] != opcode::HEADER_SKIP)
    {
        why = "it does not begin with the header-skip instruction (" + std::to_string(opcode::HEADER_SKIP) +
              ")";
        return false;
    }
    // The distance is signed, so a negative one yields a start below the header and is refused
    // below instead of appearing as a huge offset.
    const int skip = static_cast<int16_t>(ReadLittleEndian(data_ + kOffsetSkip, 2));
    const int codeStart = static_cast<int>(kSkipBase) + skip;
    // A distance of 13 gives 5 + 13 = 18, the lowest start accepted, right behind the header. A
    // start equal to the size is accepted too and means an object with no code.
    if (codeStart < static_cast<int>(kHeaderSize) || codeStart > static_cast<int>(size_))
    {
        why = "its code would start at " + std::to_string(codeStart) + ", outside " +
              std::to_string(kHeaderSize) + " to " + std::to_string(size_);
        return false;
    }
    codeStart_ = static_cast<uint32_t>(codeStart);
    headerWord_ = static_cast<uint16_t>(ReadLittleEndian(data_ + kOffsetHeaderWord, 2));
    kind_ = data_[kOffsetKind];
    mask_ = ReadLittleEndian(data_ + kOffsetMask, 4);
    nameTable_ = ReadLittleEndian(data_ + kOffsetNameTable, 2);
    nameCount_ = ReadLittleEndian(data_ + kOffsetNameCount, 2);
    slotOffset_ = ReadLittleEndian(data_ + kOffsetSlotTable, 2);
    slotSize_ = ReadLittleEndian(data_ + kOffsetSlotTableSize, 2);
    return true;
}

// Makes a symbol the lexer reads as one word: at most 24 characters of the text are kept, and
// whatever is not a letter, digit or underscore turns into an underscore. "2nd.val" becomes
// n_2nd_val, and an empty text gives n_. Different texts can give the same symbol, so ReadNames
// has to make them unique.
std::string SymbolFor(const std::string& text)
{
    std::string symbol;
    for (const char c : text)
    {
        if (symbol.size() >= 24)
            break;
        symbol += IsWordChar(c) && c != '.' ? c : '_';
    }
    if (symbol.empty() || !IsWordStart(symbol[0]))
        symbol = "n_" + symbol;
    return symbol;
}

void ObjectReader::ReadNames()
{
    std::set<std::string> used;
    size_t textsListed = 0;
    for (uint32_t i = 0; i < nameCount_; ++i)
    {
        Name name{"", "", 0, false};
        const uint64_t entry = static_cast<uint64_t>(nameTable_) + kNameEntrySize * i;
        if (entry + kNameEntrySize > size_)
        {
            // The entries from here on lie past the end; they are not listed.
            layoutNotes_.push_back("names " + std::to_string(i) + " to " + std::to_string(nameCount_ - 1) +
                                   " lie outside the object");
            break;
        }
        // Text offsets count from the name table, hence the sum, which may lie past the object and
        // is compared with the size before use.
        const uint32_t textAt = nameTable_ + ReadLittleEndian(data_ + entry, 2);
        name.flags = static_cast<uint16_t>(ReadLittleEndian(data_ + entry + 2, 2));
        // The search stops at the object's end, so a text without a terminating NUL counts as
        // unreadable instead of being read beyond the buffer.
        const void* end = textAt < size_ ? std::memchr(data_ + textAt, 0, size_ - textAt) : nullptr;
        const size_t length = end ? static_cast<const uint8_t*>(end) - (data_ + textAt) : 0;
        // Entries that share texts could otherwise list far more text than the object holds.
        if (end && textsListed + length < size_)
        {
            name.text.assign(reinterpret_cast<const char*>(data_ + textAt), length);
            name.readable = true;
            textsListed += length + 1;
        }
        name.symbol = SymbolFor(name.text);
        const std::string base = name.symbol;
        // The first suffix tried is the entry's own index, and it climbs until the symbol is free.
        // With the texts x, x_2 and x, the third entry finds both x and x_2 taken and becomes x_3.
        for (uint32_t suffix = i; !used.insert(name.symbol).second; ++suffix)
            name.symbol = base + "_" + std::to_string(suffix);
        // Unreadable entries are added as well, so a position in names_ stays equal to the entry's
        // index, which OperandText uses to look up name operands.
        names_.push_back(name);
    }
}

// Walks the tables as the assembler would lay them out and notes each departure. Nothing is
// rejected; the notes end up as comments at the top of the source.
void ObjectReader::CheckLayout()
{
    const uint32_t entriesSize = kNameEntrySize * nameCount_;
    if (nameTable_ != kHeaderSize)
        layoutNotes_.push_back("the name table is at " + std::to_string(nameTable_) +
                               ", not right after the header");
    // Running offset of the next expected text, from the name table's start. For the names ab and
    // c the entries take 8 bytes, the texts are expected at 8 and 11, and the slot table at 13.
    uint32_t textOffset = entriesSize;
    bool packed = true;
    for (uint32_t i = 0; i < names_.size(); ++i)
    {
        const uint64_t entry = static_cast<uint64_t>(nameTable_) + kNameEntrySize * i;
        if (!names_[i].readable)
        {
            layoutNotes_.push_back("the text of name " + std::to_string(i) +
                                   " is not listed (it lies outside the object or overlaps others)");
            packed = false;
            continue;
        }
        // This read is in range because ReadNames listed only entries that lie wholly inside the
        // object.
        if (ReadLittleEndian(data_ + entry, 2) != textOffset)
            packed = false;
        textOffset += static_cast<uint32_t>(names_[i].text.size()) + 1;
    }
    if (!packed)
        layoutNotes_.push_back("the name texts are not packed in entry order");
    if (slotOffset_ != textOffset)
        layoutNotes_.push_back("the slot table does not follow the name texts");
    const uint64_t slotEnd = static_cast<uint64_t>(nameTable_) + slotOffset_ + slotSize_;
    if (slotEnd != codeStart_)
        layoutNotes_.push_back("the code does not start right after the slot table");
    // The size is tested beside slotEnd because the table may claim to run past the object. One
    // nonzero byte is enough for the note, since the source form gives the table's size but not
    // its contents.
    for (uint64_t at = static_cast<uint64_t>(nameTable_) + slotOffset_; at < slotEnd && at < size_; ++at)
    {
        if (data_[at] != 0)
        {
            layoutNotes_.push_back("the slot table holds registered handlers");
            break;
        }
    }
    if (slotEnd > size_)
        layoutNotes_.push_back("the slot table runs past the end of the object");
}

// Decodes straight through from the code start without following jumps. A byte that does not
// decode is kept as a raw item and reading resumes at the next one, so no code byte is lost. The
// loop ends only if a decoded instruction has a length above zero.
void ObjectReader::ReadCode()
{
    uint32_t ip = codeStart_;
    while (ip < size_)
    {
        CodeItem item{};
        boundaries_.insert(ip);
        if (DecodeInstruction(data_, size_, ip, item.instruction))
        {
            item.raw = false;
            ip += item.instruction.length;
        }
        else
        {
            item.raw = true;
            item.byte = data_[ip];
            item.instruction.ip = ip;
            ++ip;
        }
        code_.push_back(item);
    }
    // Lets a jump or a handler body end exactly at the end of the object, where no item starts.
    boundaries_.insert(size_);
}

// The target of a jump operand when it lies on an instruction boundary of the code (or at its end), else -1.
int64_t JumpTarget(const DecodedInstruction& instruction, int index, const std::set<uint32_t>& boundaries)
{
    // Distances count from the end of the instruction: at ip 0x20 with length 3, an operand of -5
    // leads to 0x1E.
    const int64_t target =
        static_cast<int64_t>(instruction.ip) + instruction.length + instruction.operands[index];
    // The range is tested before the cast; otherwise a negative target could wrap round and match
    // a boundary by accident.
    if (target < 0 || target > UINT32_MAX || !boundaries.count(static_cast<uint32_t>(target)))
        return -1;
    return target;
}

void ObjectReader::PlanLabelsAndBlocks()
{
    // A definition becomes a block when its end lies ahead of its operand and inside every block around it.
    std::vector<uint32_t> open;
    for (const CodeItem& item : code_)
    {
        const DecodedInstruction& in = item.instruction;
        // Closes every block that ends here before the item is looked at, raw items included. Ends
        // are boundaries and the stack has the innermost on top, so each end before the object's
        // end is met exactly.
        while (!open.empty() && open.back() == in.ip)
            open.pop_back();
        if (item.raw)
            continue;
        for (int i = 0; i < in.info->operandCount; ++i)
        {
            if (in.info->operands[i].role != OperandRole::Jump)
                continue;
            const int64_t target = JumpTarget(in, i, boundaries_);
            if (target < 0)
                continue;
            const uint32_t end = static_cast<uint32_t>(target);
            // An end equal to the next ip is an empty block and is allowed. If the block around
            // ends at 0x60, a definition ending at 0x80 would cross it; it stays an ordinary
            // instruction and its end becomes a label.
            if (in.info->handlerKind && end >= in.ip + in.length && (open.empty() || end <= open.back()))
            {
                open.push_back(end);
                blockStarts_.insert(in.ip);
                blockEnds_.insert(end);
            }
            else
            {
                labels_.insert(end);
            }
        }
    }
}

// Gives an operand its symbolic spelling where one exists and otherwise falls through to the plain
// number, so an index outside the name table or a jump into the middle of an instruction still
// keeps its value.
std::string ObjectReader::OperandText(const CodeItem& item, int index) const
{
    const DecodedInstruction& in = item.instruction;
    const OperandShape shape = in.info->operands[index];
    const int64_t value = in.operands[index];
    if (shape.type == OperandType::F32)
    {
        // Infinities and NaNs have no decimal spelling the lexer would take as a number, so the
        // operand's integer value is written in hexadecimal.
        if (!std::isfinite(in.real))
            return Hex(static_cast<uint32_t>(value));
        char text[32];
        // Nine significant digits are enough to get any 32-bit float back exactly; 0.1 is written
        // as 0.100000001.
        std::snprintf(text, sizeof(text), "%.9g", in.real);
        return text;
    }
    switch (shape.role)
    {
    case OperandRole::Name:
        if (value >= 0 && value < static_cast<int64_t>(names_.size()))
            return names_[static_cast<size_t>(value)].symbol;
        break;
    case OperandRole::Jump:
    {
        const int64_t target = JumpTarget(in, index, boundaries_);
        if (target >= 0 && labels_.count(static_cast<uint32_t>(target)))
            return LabelAt(static_cast<uint32_t>(target));
        break;
    }
    case OperandRole::Kind:
        if (HandlerKindLabel(static_cast<uint32_t>(value)))
            return HandlerKindLabel(static_cast<uint32_t>(value));
        break;
    default:
        break;
    }
    return std::to_string(value);
}

void ObjectReader::WriteHeader(std::string& out) const
{
    out += "; script object of " + std::to_string(size_) + " bytes\n";
    for (const std::string& note : layoutNotes_)
        out += "; layout: " + note + "\n";
    if (!layoutNotes_.empty())
        out += "; assembled again, the tables take the assembler's layout and the bytes differ\n";
    if (kind_ == kFunctionKind)
        out += ".kind function\n";
    else if (kind_ == kHandlerKind)
        out += ".kind handler\n";
    else
        out += ".kind " + std::to_string(kind_) + "\n";
    if (headerWord_ != 0)
        out += ".header_word " + std::to_string(headerWord_) + "\n";
    // Only a function with an empty mask goes without the directive; a mask on a function is
    // unusual but must not be dropped.
    if (kind_ != kFunctionKind || mask_ != 0)
    {
        out += ".mask";
        // Collects the bits that have no name, so that they are still written. The mask 0x40005
        // gives the names of bits 0 and 2 and then ALL, while 0x20000 lies between the kinds and
        // the ALL bit and is written as a number.
        uint32_t rest = mask_;
        for (int bit = 0; bit < kHandlerKindCount; ++bit)
        {
            if (mask_ & (1u << bit))
                out += std::string(" ") + HandlerKindBitName(bit);
        }
        rest &= ~((1u << kHandlerKindCount) - 1);
        if (rest & kAllKindsMask)
            out += " ALL";
        rest &= ~kAllKindsMask;
        // An empty mask is written as 0x0, so the directive is not left without a value.
        if (rest != 0 || mask_ == 0)
            out += " " + Hex(rest);
        out += "\n";
    }
    // The size follows from kind and mask, so it is written only when it differs. A handler with
    // mask 0x5 has two slots of 8 bytes and needs no directive at 16.
    const uint32_t usualSlots = kind_ == kFunctionKind ? 0 : SlotTableSizeForMask(mask_);
    if (slotSize_ != usualSlots)
        out += ".slot_table_size " + std::to_string(slotSize_) + "\n";
    // Keep the table's order: the code refers to names by index.
    for (const Name& name : names_)
    {
        const std::string rest = name.symbol + " " + QuoteText(name.text);
        if (name.flags == kLiteralFlags)
            out += ".literal " + rest;
        else if (name.flags == kMemberFlags)
            out += ".member " + rest;
        else if (name.flags == 0)
            out += ".name " + rest;
        else
            out += ".name " + rest + " " + Hex(name.flags);
        out += name.readable ? "\n" : " ; its text is not listed\n";
    }
    out += "\n";
}

// Prints the items in ip order. At each ip the raw bytes gathered so far come first, then the
// end_on lines and label for that ip, then the item itself.
void ObjectReader::WriteCode(std::string& out) const
{
    int depth = 0;
    auto indent = [&depth]() { return std::string(4 * (depth + 1), ' '); };
    // Closes the blocks that end at ip and writes the label there.
    auto markers = [&](uint32_t ip)
    {
        // All blocks ending here are closed before the label is written, so the label stands
        // outside them. The depth drops first, which aligns end_on with its on.
        for (size_t n = blockEnds_.count(ip); n > 0; --n)
        {
            --depth;
            out += indent() + "end_on\n";
        }
        if (labels_.count(ip))
            out += LabelAt(ip) + ":\n";
    };
    // Gathers neighbouring raw bytes so that they share .bytes lines of up to 16 values; 20 bytes
    // give a line of 16 and one of 4.
    std::vector<uint8_t> pending;
    auto flushRaw = [&]()
    {
        for (size_t start = 0; start < pending.size(); start += 16)
        {
            out += indent() + ".bytes";
            for (size_t i = start; i < pending.size() && i < start + 16; ++i)
                out += " " + std::to_string(pending[i]);
            out += "\n";
        }
        pending.clear();
    };
    for (const CodeItem& item : code_)
    {
        const DecodedInstruction& in = item.instruction;
        // A marker splits a run of raw bytes. Without this flush, bytes from before the ip would
        // be printed after its label or end_on.
        if (blockEnds_.count(in.ip) || labels_.count(in.ip))
            flushRaw();
        markers(in.ip);
        if (item.raw)
        {
            pending.push_back(item.byte);
            continue;
        }
        flushRaw();
        // The on line replaces the whole instruction. Its jump operand is not printed because the
        // matching end_on marks the target.
        if (blockStarts_.count(in.ip))
        {
            out += indent() + "on " + HandlerKindLabel(in.info->handlerKind) + "\n";
            ++depth;
            continue;
        }
        out += indent() + in.info->mnemonic;
        for (int i = 0; i < in.info->operandCount; ++i)
            out += (i == 0 ? " " : ", ") + OperandText(item, i);
        out += "\n";
    }
    // Needed after the loop for raw bytes at the very end and for blocks and labels at the
    // object's end, which no item reaches.
    flushRaw();
    markers(size_);
}

} // namespace

bool Disassemble(const uint8_t* data, size_t size, std::string& text)
{
    // A null pointer is treated as an empty object and so gets the message about the short header.
    if (!data)
        size = 0;
    // Checked before the size is narrowed to 32 bits, so a larger size cannot be cut to a small
    // one.
    if (size > kMaxObjectSize)
    {
        text = "; not a script object: " + std::to_string(size) + " bytes are more than an ip can address\n";
        return false;
    }
    ObjectReader reader(data, static_cast<uint32_t>(size));
    return reader.Run(text);
}

std::string EncodeBase64(const uint8_t* data, size_t size)
{
    static const char kSymbols[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string text;
    text.reserve((size + 2) / 3 * 4);
    for (size_t i = 0; i < size; i += 3)
    {
        // Bytes missing from the last group count as zero and their symbols become padding. The
        // single byte 0xFF gives the group 0xFF0000, the indices 63 and 48, and the text /w==.
        const uint32_t group = static_cast<uint32_t>(data[i]) << 16 |
                               (i + 1 < size ? static_cast<uint32_t>(data[i + 1]) << 8 : 0) |
                               (i + 2 < size ? data[i + 2] : 0);
        text += kSymbols[group >> 18 & 63];
        text += kSymbols[group >> 12 & 63];
        text += i + 1 < size ? kSymbols[group >> 6 & 63] : '=';
        text += i + 2 < size ? kSymbols[group & 63] : '=';
    }
    return text;
}

} // namespace script_asm
