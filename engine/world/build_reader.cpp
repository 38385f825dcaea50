// The input side of the build reader: memory and file reads and the decoding of whole records.

#include "engine/world/build_reader.h"

#include "engine/host/base/engine_log.h"
#include "engine/world/variable_type.h"
#include "platform/path.h"
#include "platform/read_whole_file.h"

#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>

BuildReader::BuildReader(World* world) : world_(world) {}

BuildReader::~BuildReader()
{
    Close();
}

void BuildReader::SetMemory(const uint8_t* data, uint32_t size)
{
    data_ = data;
    cursor_ = formats::ByteCursor(data, data ? size : 0);
}

void BuildReader::SetFile(FILE* file)
{
    file_ = file;
    file_size_ = 0;
    if (file == nullptr)
    {
        return;
    }
    // The file's length bounds every count the stream claims (script code, thumbnails).
    const long start = std::ftell(file);
    if (start >= 0 && std::fseek(file, 0, SEEK_END) == 0)
    {
        const long end = std::ftell(file);
        file_size_ = end > 0 ? static_cast<uint64_t>(end) : 0;
        std::fseek(file, start, SEEK_SET);
    }
}

bool BuildReader::Read(void* out, uint32_t n)
{
    if (n == 0)
    {
        return true;
    }
    if (data_ != nullptr)
    {
        if (cursor_.failed() || cursor_.remaining() < n)
        {
            std::memset(out, 0, n);
            return false;
        }
        std::memcpy(out, cursor_.current(), n);
        cursor_.skip(n);
        return true;
    }
    std::memset(out, 0, n);
    if (file_ != nullptr)
    {
        if (std::fread(out, 1, n, file_) == n)
        {
            return true;
        }
        std::memset(out, 0, n);
    }
    return false;
}

bool BuildReader::Seek(int32_t offset, int origin)
{
    if (data_ != nullptr)
    {
        const int64_t size = static_cast<int64_t>(cursor_.position() + cursor_.remaining());
        int64_t target = offset;
        if (origin == 1)
        {
            target += static_cast<int64_t>(cursor_.position());
        }
        else if (origin == 2)
        {
            target = size;
        }
        if (target < 0 || target > size)
        {
            return false;
        }
        cursor_ = formats::ByteCursor(data_, static_cast<uint64_t>(size));
        cursor_.skip(static_cast<uint64_t>(target));
        return true;
    }
    if (file_ != nullptr)
    {
        const int whence = origin == 1 ? SEEK_CUR : origin == 2 ? SEEK_END : SEEK_SET;
        return std::fseek(file_, offset, whence) == 0;
    }
    return false;
}

uint32_t BuildReader::Tell() const
{
    if (data_ != nullptr)
    {
        return static_cast<uint32_t>(cursor_.position());
    }
    if (file_ != nullptr)
    {
        const long position = std::ftell(file_);
        return position > 0 ? static_cast<uint32_t>(position) : 0;
    }
    return 0;
}

uint64_t BuildReader::Remaining() const
{
    if (data_ != nullptr)
    {
        return cursor_.remaining();
    }
    const uint64_t position = Tell();
    return file_ != nullptr && file_size_ > position ? file_size_ - position : 0;
}

bool BuildReader::ReadHeader()
{
    // Each field is read on its own, so that a short header keeps what could be read.
    uint8_t tag[4];
    if (Read(tag, 4))
    {
        std::memcpy(header_tag_, tag, 4);
    }
    for (uint16_t& number : header_numbers_)
    {
        uint16_t value = 0;
        if (ReadU16(value))
        {
            number = value;
        }
    }
    uint8_t skipped[4];
    Read(skipped, 4);
    return true;
}

bool BuildReader::HasInMemory(uint32_t n) const
{
    return data_ != nullptr && !cursor_.failed() && cursor_.remaining() >= n;
}

// The fields of a build are read a few bytes at a time: in memory the cursor reads them itself, without the
// general copy, and a short read fails as Read does (value 0, nothing consumed).
bool BuildReader::ReadU8(uint8_t& value)
{
    if (HasInMemory(1))
    {
        value = cursor_.readU8();
        return true;
    }
    return Read(&value, 1);
}

bool BuildReader::ReadU16(uint16_t& value)
{
    if (HasInMemory(2))
    {
        value = cursor_.readU16();
        return true;
    }
    uint8_t bytes[2];
    const bool ok = Read(bytes, 2);
    value = static_cast<uint16_t>(bytes[0] | bytes[1] << 8);
    return ok;
}

bool BuildReader::ReadU32(uint32_t& value)
{
    if (HasInMemory(4))
    {
        value = cursor_.readU32();
        return true;
    }
    uint8_t bytes[4];
    const bool ok = Read(bytes, 4);
    value = static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
            static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24;
    return ok;
}

bool BuildReader::ReadBytes(std::vector<uint8_t>& bytes, uint64_t count)
{
    bytes.clear();
    // A count beyond what is left is a lie: refused before anything is allocated.
    if (count > Remaining())
    {
        return false;
    }
    bytes.resize(static_cast<size_t>(count));
    return count == 0 || Read(bytes.data(), static_cast<uint32_t>(count));
}

bool BuildReader::ReadStr16(std::string& text)
{
    text.clear();
    uint16_t length = 0;
    if (!ReadU16(length) || length > Remaining())
    {
        return false;
    }
    if (HasInMemory(length))
    {
        // Names make up most of a build's bytes: taken straight from the data, not zero-filled and copied.
        text.assign(reinterpret_cast<const char*>(cursor_.current()), length);
        cursor_.skip(length);
        return true;
    }
    text.resize(length);
    return length == 0 || Read(&text[0], length);
}

bool BuildReader::ReadStr32(std::vector<uint8_t>& bytes)
{
    uint32_t length = 0;
    return ReadU32(length) && ReadBytes(bytes, length);
}

namespace
{

float FloatOf(uint32_t bits)
{
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

} // namespace

bool BuildReader::ReadValue(uint8_t type, BuildValue& value)
{
    value.Clear();
    if (!HasStreamValue(type))
    {
        return true;
    }
    const uint32_t t = type & VARIABLE_TYPE_MASK;
    if (IsTextType(type))
    {
        return ReadStr16(value.text);
    }
    if (t == VARIABLE_SCRIPT_CODE)
    {
        return ReadStr32(value.bytes);
    }
    if (t == VARIABLE_BOOLEAN)
    {
        uint8_t b = 0;
        const bool ok = ReadU8(b);
        value.integer = b;
        return ok;
    }
    if (t == VARIABLE_INTEGER || t == VARIABLE_WORD)
    {
        uint32_t bits = 0;
        const bool ok = ReadU32(bits);
        value.integer = static_cast<int32_t>(bits);
        return ok;
    }
    for (uint32_t i = 0; i < FixedValueSize(type) / 4; ++i)
    {
        uint32_t bits = 0;
        if (!ReadU32(bits))
        {
            return false;
        }
        value.floats[i] = FloatOf(bits);
    }
    return true;
}

bool BuildReader::ReadElement(uint8_t element_type, BuildValue& value)
{
    const uint32_t t = element_type & 0x0F;
    if (t == VARIABLE_STRUCT || t == VARIABLE_SCRIPT_CODE)
    {
        value.Clear();
        return ReadBytes(value.bytes, FixedElementSize(element_type));
    }
    return ReadValue(static_cast<uint8_t>(t), value);
}

bool BuildReader::ReadEditorFields(BuildRecord& record, bool with_byte)
{
    if (editor_mode_ != 1)
    {
        return true;
    }
    if (with_byte && !ReadU8(record.editor_byte))
    {
        return false;
    }
    return ReadStr16(record.editor_text);
}

bool BuildReader::ReadRecord(BuildRecord& record)
{
    record.Clear();
    uint8_t tag = TAG_END;
    if (!ReadU8(tag) || tag == TAG_END)
    {
        return false;
    }
    record.tag = tag;
    return ReadRecordFields(record);
}

bool BuildReader::ReadRecordFields(BuildRecord& record)
{
    switch (record.tag)
    {
    case TAG_ENTITY_BEGIN:
        return ReadStr16(record.name) && ReadEditorFields(record, false) && ReadU8(record.byte);
    case TAG_SELECT_ENTITY:
    case TAG_ADD_COMPONENT:
    case TAG_TEXTS_FILE:
        return ReadStr16(record.name);
    case TAG_ENTITY_PACKS:
    {
        uint8_t count = 0;
        return ReadU8(count) && ReadBytes(record.ids, count);
    }
    case TAG_ENTITY_FLAGS:
    case TAG_IGNORE_PACK_FILES:
        return ReadU8(record.byte);
    case TAG_ENTITY_VALUE:
    case TAG_COMPONENT_VALUE:
    case TAG_ENTITY_ATTRIBUTE:
    case TAG_SCRIPT_KIND_VARIABLE:
        return ReadStr16(record.name) && ReadU8(record.type) && ReadValue(record.type, record.value);
    case TAG_COMPONENT_ARRAY:
    {
        uint16_t count = 0;
        if (!ReadStr16(record.name) || !ReadU16(count) || !ReadU8(record.type))
        {
            return false;
        }
        record.number = count;
        // Elements without stream bytes (types 0 and 13 to 15) hold no value: only their count is kept, so
        // that a short record cannot claim thousands of them.
        if (!HasStreamValue(record.type & 0x0F) && (record.type & 0x0F) != VARIABLE_STRUCT)
        {
            return true;
        }
        for (uint32_t i = 0; i < count; ++i)
        {
            record.elements.emplace_back();
            if (!ReadElement(record.type, record.elements.back()))
            {
                return false;
            }
        }
        return true;
    }
    case TAG_SCRIPT_KIND:
        return ReadStr16(record.name) && ReadU8(record.byte) && ReadU32(record.number) &&
               ReadEditorFields(record, true);
    case TAG_PACK:
        return ReadStr16(record.name) && ReadU8(record.byte) && ReadEditorFields(record, true);
    case TAG_RESOURCE:
    {
        uint8_t count = 0;
        return ReadStr16(record.name) && ReadU8(record.byte) && ReadU8(record.type) && ReadU8(count) &&
               ReadBytes(record.ids, count);
    }
    case TAG_TEXT:
    {
        uint16_t length = 0;
        return ReadStr16(record.name) && ReadU32(record.number) && ReadU16(length) &&
               ReadBytes(record.data, length);
    }
    case TAG_SAVE_HEADER:
        // The pixel count is computed in 64 bits, so a lying size can neither wrap nor reach past the data.
        return ReadStr16(record.name) && ReadU16(record.width) && ReadU16(record.height) &&
               ReadBytes(record.data, uint64_t(record.width) * record.height * 4);
    default:
        // Tags without fields (10, 13, 21 to 23 and above 26) and the child and nesting markers.
        return true;
    }
}

void BuildReader::Close()
{
    entity_stack_.clear();
    entity_stack_.shrink_to_fit();
    nested_stack_.clear();
    nested_stack_.shrink_to_fit();
    pack_ids_.clear();
    pack_ids_.shrink_to_fit();
}

bool BuildReader::ParseFile(const EngineString& path)
{
    size_t size = 0;
    std::unique_ptr<char[]> text = platform::ReadWholeFile(path.CStr(), &size);
    if (text == nullptr)
    {
        return false;
    }
    // Records beyond 4 GB cannot be addressed by the format; such a file is read up to there.
    const uint32_t limit = static_cast<uint32_t>(
        size > std::numeric_limits<uint32_t>::max() ? std::numeric_limits<uint32_t>::max() : size);
    SetMemory(reinterpret_cast<const uint8_t*>(text.get()), limit);
    Parse();
    SetMemory(nullptr, 0);
    return true;
}

bool BuildReader::ParseFileDirect(const EngineString& path)
{
    FILE* file = platform::OpenFile(path.CStr(), "rb");
    if (file == nullptr)
    {
        return false;
    }
    SetFile(file);
    Parse();
    SetFile(nullptr);
    std::fclose(file);
    return true;
}
