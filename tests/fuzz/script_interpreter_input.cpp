/*
 * Turns fuzzer bytes into the script objects, run settings and byte rewrites that the interpreter
 * target plays. ReadInput takes two setting bytes, then one length-prefixed body for each object,
 * then rewrites until the input runs out. WrapCode puts a header, a fixed name table and, for
 * handlers, a slot table before a body, so that arbitrary instructions arrive in a well-formed
 * object; raw objects skip this and keep their bytes as given. ApplyRewrite later changes an
 * object's bytes, and the way chosen decides whether their storage stays in place or is replaced.
 */
#include "tests/fuzz/script_interpreter_input.h"

#include "engine/script/instructions/opcode_list.h"

#include <algorithm>
#include <cstring>

namespace fuzz_script
{
namespace
{

const uint16_t LITERAL = 0x8000;
const uint16_t MEMBER = 0x80;
const uint16_t RELATIVE = 0;
// A slot for each of the 17 handler kinds.
const uint32_t EVERY_KIND = 0x40000;
// 8 bytes for each kind, 136 in all, which WrapCode leaves zero.
const uint32_t SLOT_TABLE_SIZE = 17 * 8;
const size_t HEADER_SIZE = 18;

struct NameEntry
{
    const char* text;
    uint16_t flags;
};

// The objects' own names first (functions of Game, then the handler entities), then locals, entity
// variables of every type the host keeps, a format, names relative to the running function and a member.
const NameEntry NAMES[] = {
    {"Game.f0", LITERAL},   {"Game.f1", LITERAL},    {"Game.f2", LITERAL},     {"Game.f3", LITERAL},
    {"E0", LITERAL},        {"E1", LITERAL},         {"E2", LITERAL},          {"E3", LITERAL},
    {"a", LITERAL},         {"b", LITERAL},          {"c", LITERAL},           {"i", LITERAL},
    {"sum", LITERAL},       {"Game.score", LITERAL}, {"Game.result", LITERAL}, {"Game.ratio", LITERAL},
    {"Game.flag", LITERAL}, {"Game.title", LITERAL}, {"%d %d\n", LITERAL},     {"arr", LITERAL},
    {"..f1", RELATIVE},     {"..f2", RELATIVE},      {".pos", MEMBER},         {"Game.missing", LITERAL},
};
const size_t NAME_COUNT = sizeof(NAMES) / sizeof(NAMES[0]);

void Put16(std::vector<uint8_t>& bytes, size_t at, uint32_t value)
{
    bytes[at] = static_cast<uint8_t>(value);
    bytes[at + 1] = static_cast<uint8_t>(value >> 8);
}

void Put32(std::vector<uint8_t>& bytes, size_t at, uint32_t value)
{
    Put16(bytes, at, value & 0xFFFF);
    Put16(bytes, at + 2, value >> 16);
}

} // namespace

// Builds header, name entries, texts, slots and code in that order, filling the header last
// because its offsets are known only then.
Object WrapCode(bool handler, const uint8_t* code, size_t size)
{
    Object object;
    object.place = handler ? WRAPPED_HANDLER : WRAPPED_FUNCTION;
    std::vector<uint8_t>& bytes = object.bytes;
    bytes.assign(HEADER_SIZE + 4 * NAME_COUNT, 0);
    for (size_t k = 0; k < NAME_COUNT; ++k)
    {
        // Offsets count from the start of the entry table, and a text begins where the bytes now
        // end: the 24 entries take 96 bytes, so the first text is at 96 and the second, after
        // "Game.f0" and its NUL, at 104.
        Put16(bytes, HEADER_SIZE + 4 * k, static_cast<uint32_t>(bytes.size() - HEADER_SIZE));
        Put16(bytes, HEADER_SIZE + 4 * k + 2, NAMES[k].flags);
        bytes.insert(bytes.end(), NAMES[k].text, NAMES[k].text + std::strlen(NAMES[k].text) + 1);
    }
    const size_t slots = bytes.size() - HEADER_SIZE;
    const uint32_t slot_size = handler ? SLOT_TABLE_SIZE : 0;
    bytes.resize(bytes.size() + slot_size, 0);
    object.code_start = bytes.size();
    bytes[0] = opcode::HEADER_SKIP;
    // The skip distance is counted from byte 5, so it lands on the first instruction.
    Put16(bytes, 3, static_cast<uint32_t>(object.code_start - 5));
    bytes[5] = handler ? 0 : 1;
    Put32(bytes, 6, handler ? EVERY_KIND : 0);
    Put16(bytes, 10, HEADER_SIZE);
    Put16(bytes, 12, NAME_COUNT);
    Put16(bytes, 14, static_cast<uint32_t>(slots));
    Put16(bytes, 16, slot_size);
    bytes.insert(bytes.end(), code, code + size);
    return object;
}

namespace
{

// Reads the input front to back; every read past its end gives 0 and nothing.
class Reader
{
  public:
    Reader(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    bool AtEnd() const { return at_ >= size_; }
    uint32_t Byte() { return at_ < size_ ? data_[at_++] : 0; }
    uint32_t Word()
    {
        // Read in its own statement, since the operands of | have no fixed order and the low byte
        // must come first.
        const uint32_t low = Byte();
        return low | Byte() << 8;
    }
    // Up to count bytes, fewer at the input's end.
    std::pair<const uint8_t*, size_t> Bytes(size_t count)
    {
        // A length larger than what is left is cut, not refused. The pointer returned leads into
        // the input itself, so callers copy the bytes out.
        const size_t taken = std::min(count, size_ - std::min(at_, size_));
        const uint8_t* start = data_ + std::min(at_, size_);
        at_ += taken;
        return {start, taken};
    }

  private:
    const uint8_t* data_;
    size_t size_;
    size_t at_ = 0;
};

} // namespace

Input ReadInput(const uint8_t* data, size_t size)
{
    Input input;
    Reader reader(data, size);
    const uint32_t shape = reader.Byte();
    const uint32_t places = reader.Byte();
    // Shape 0x05 gives 2 objects and 2 rounds with the three machine features on, because their
    // bits switch them off.
    const int objects = 1 + static_cast<int>(shape & 3);
    input.rounds = 1 + static_cast<int>(shape >> 2 & 3);
    input.decoded_forms = (shape & 0x10) == 0;
    input.leaf_calls = (shape & 0x20) == 0;
    input.deferred_blocks = (shape & 0x40) == 0;
    input.register_again = (shape & 0x80) != 0;
    for (int k = 0; k < objects; ++k)
    {
        const ObjectPlace place = static_cast<ObjectPlace>(places >> (2 * k) & 3);
        const auto bytes = reader.Bytes(reader.Word());
        Object object;
        if (place == WRAPPED_FUNCTION || place == WRAPPED_HANDLER)
            object = WrapCode(place == WRAPPED_HANDLER, bytes.first, bytes.second);
        else
            object.bytes.assign(bytes.first, bytes.first + bytes.second);
        // Needed for raw objects, whose place WrapCode has not set.
        object.place = place;
        input.objects.push_back(std::move(object));
    }
    // Each turn takes at least one byte, so the loop ends; a rewrite cut short gets zeros and less
    // data.
    while (!reader.AtEnd())
    {
        Rewrite rewrite;
        const uint32_t what = reader.Byte();
        // The remainder keeps the index valid: with 3 objects, 3 becomes 0.
        rewrite.object = static_cast<int>(what & 3) % objects;
        rewrite.way = static_cast<RewriteWay>(what >> 2 & 3);
        rewrite.at_write = (what & 0x10) != 0;
        rewrite.when = reader.Byte();
        rewrite.offset = reader.Word();
        const auto bytes = reader.Bytes(reader.Byte());
        rewrite.data.assign(bytes.first, bytes.first + bytes.second);
        input.rewrites.push_back(std::move(rewrite));
    }
    return input;
}

void ApplyRewrite(const Rewrite& rewrite, size_t code_start, std::vector<uint8_t>& bytes)
{
    // An empty object would make the remainder below divide by zero, so its position is 0.
    const size_t size = bytes.size();
    // The offset counts from the instructions of a wrapped object and wraps round its length.
    const size_t at = size == 0 ? 0 : (code_start + rewrite.offset) % size;
    // Everything from the position on is replaced, so the length may change: 10 bytes cut at 4
    // with 3 new ones leave 7. The swap frees the old storage on return.
    if (rewrite.way == RESIZE)
    {
        std::vector<uint8_t> fresh(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(at));
        fresh.insert(fresh.end(), rewrite.data.begin(), rewrite.data.end());
        bytes.swap(fresh);
        return;
    }
    std::vector<uint8_t> fresh = rewrite.way == POKE ? std::vector<uint8_t>() : bytes;
    std::vector<uint8_t>& target = rewrite.way == POKE ? bytes : fresh;
    // The other ways keep the length: at position 8 of 10, only 2 of 5 data bytes are written.
    const size_t count = std::min(rewrite.data.size(), size - at);
    if (count > 0)
        std::memcpy(target.data() + at, rewrite.data.data(), count);
    // Assigning an equal length reuses the storage, so the address stays; swapping takes the
    // copy's storage and frees the old.
    if (rewrite.way == ASSIGN)
        bytes = fresh;
    else if (rewrite.way == MOVE)
        bytes.swap(fresh);
}

} // namespace fuzz_script
