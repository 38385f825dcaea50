/*
 * Turns decoded records into stream bytes and sends them to one of three sinks: a bare count, a
 * memory block of fixed size, or a file. Every byte goes through one method that picks the sink,
 * so the same record calls yield the same layout in each mode. A counting pass can therefore
 * measure what a memory pass will need. Failures are gathered in flags while writing goes on and
 * are reported at the end, by closing the file and by asking whether a text was cut.
 */
#include "engine/world/build_writer.h"

#include "engine/world/variable_type.h"
#include "platform/path.h"

#include <algorithm>
#include <cstring>

BuildWriter::~BuildWriter()
{
    CloseFile();
}

// Of the three starts, only this one clears text_cut_, so a cut noted while counting is still
// known after StartMemory or OpenFile.
void BuildWriter::StartCounting()
{
    CloseFile();
    memory_.clear();
    memory_mode_ = false;
    count_only_ = true;
    position_ = 0;
    text_cut_ = false;
}

// The size must be known beforehand, since Write does not grow the block; bytes that nothing is
// written to stay zero.
void BuildWriter::StartMemory(uint32_t size)
{
    CloseFile();
    memory_.assign(size, 0);
    memory_mode_ = true;
    count_only_ = false;
    position_ = 0;
}

bool BuildWriter::OpenFile(const EngineString& path)
{
    CloseFile();
    memory_.clear();
    memory_mode_ = false;
    count_only_ = false;
    position_ = 0;
    write_failed_ = false;
    file_ = platform::OpenFile(path.CStr(), "wb+");
    return file_ != nullptr;
}

// Closing flushes what stdio still buffers, so a full disk may show up only here, and both fclose
// and the earlier writes count towards the result. With no file open it returns true, which lets
// the starts and the destructor call it freely.
bool BuildWriter::CloseFile()
{
    if (file_ == nullptr)
    {
        return true;
    }
    const bool closed = std::fclose(file_) == 0;
    file_ = nullptr;
    return closed && !write_failed_;
}

void BuildWriter::Write(const void* bytes, uint32_t n)
{
    if (n == 0)
    {
        return;
    }
    if (count_only_)
    {
        position_ += n;
        return;
    }
    if (memory_mode_)
    {
        // The sum is taken in 64 bits so that it cannot wrap around and pass the test. A write
        // that does not fit whole is dropped and position_ stays where it was.
        if (static_cast<uint64_t>(position_) + n <= memory_.size())
        {
            std::memcpy(memory_.data() + position_, bytes, n);
            position_ += n;
        }
        return;
    }
    if (file_ != nullptr)
    {
        if (std::fwrite(bytes, 1, n, file_) != n)
        {
            write_failed_ = true;
        }
        // Counts the bytes asked for even after a short write; the failure is kept in
        // write_failed_ until CloseFile.
        position_ += n;
    }
}

void BuildWriter::WriteU8(uint8_t value)
{
    Write(&value, 1);
}

void BuildWriter::WriteU16(uint16_t value)
{
    // Split by shifts, so the low byte comes first on any host: 0x1234 goes out as 34 12.
    const uint8_t bytes[2] = {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8)};
    Write(bytes, 2);
}

void BuildWriter::WriteU32(uint32_t value)
{
    const uint8_t bytes[4] = {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8),
                              static_cast<uint8_t>(value >> 16), static_cast<uint8_t>(value >> 24)};
    Write(bytes, 4);
}

void BuildWriter::WriteFloat(float value)
{
    uint32_t bits;
    // Copied as bits, since reading a float through an integer pointer is undefined; WriteU32 then
    // sets the byte order.
    std::memcpy(&bits, &value, sizeof bits);
    WriteU32(bits);
}

void BuildWriter::WriteStr16(const std::string& text)
{
    // The flag sticks once set, so one long text among many records is still known at the end. A
    // text of 70000 bytes is written as length 65535 and that many bytes, which keeps the
    // following fields in place.
    text_cut_ = text_cut_ || text.size() > 0xFFFF;
    const uint16_t length = static_cast<uint16_t>(text.size() > 0xFFFF ? 0xFFFF : text.size());
    WriteU16(length);
    Write(text.data(), length);
}

void BuildWriter::WriteStr32(const std::vector<uint8_t>& bytes)
{
    WriteU32(static_cast<uint32_t>(bytes.size()));
    Write(bytes.data(), static_cast<uint32_t>(bytes.size()));
}

void BuildWriter::WritePackIds(const std::vector<uint8_t>& ids)
{
    // The count is one byte: a longer list is cut so that count and ids agree.
    const uint8_t count = static_cast<uint8_t>(std::min<size_t>(ids.size(), 255));
    WriteU8(count);
    Write(ids.data(), count);
}

// Writes exactly size bytes: longer input is cut and shorter input is filled up with zeros, so 2
// bytes given for a block of 6 are followed by 4 zeros.
void BuildWriter::CopyPadded(const std::vector<uint8_t>& bytes, size_t size)
{
    std::vector<uint8_t> block(size, 0);
    if (!bytes.empty())
    {
        std::memcpy(block.data(), bytes.data(), std::min(size, bytes.size()));
    }
    Write(block.data(), static_cast<uint32_t>(size));
}

void BuildWriter::WriteValue(uint8_t type, const BuildValue& value)
{
    // The caller has already written the type byte; for a type without a value nothing may follow
    // it.
    if (!HasStreamValue(type))
    {
        return;
    }
    const uint32_t t = type & VARIABLE_TYPE_MASK;
    if (IsTextType(type))
    {
        WriteStr16(value.text);
    }
    else if (t == VARIABLE_SCRIPT_CODE)
    {
        WriteStr32(value.bytes);
    }
    else if (t == VARIABLE_BOOLEAN)
    {
        WriteU8(value.integer != 0 ? 1 : 0);
    }
    else if (t == VARIABLE_INTEGER || t == VARIABLE_WORD)
    {
        WriteU32(static_cast<uint32_t>(value.integer));
    }
    else
    {
        // The size in bytes gives the number of floats: a VARIABLE_VECTOR3 has 12, so three are
        // written.
        for (uint32_t i = 0; i < FixedValueSize(type) / 4; ++i)
        {
            WriteFloat(value.floats[i]);
        }
    }
}

void BuildWriter::WriteElement(uint8_t element_type, const BuildValue& value)
{
    const uint32_t t = element_type & 0x0F;
    // Must come before WriteValue, which would write nothing for a struct and a counted Str32 for
    // script code, where an array holds blocks of 1 and 6 bytes.
    if (t == VARIABLE_STRUCT || t == VARIABLE_SCRIPT_CODE)
    {
        // Raw blocks of a fixed size: missing bytes are zeros.
        CopyPadded(value.bytes, FixedElementSize(element_type));
        return;
    }
    WriteValue(static_cast<uint8_t>(t), value);
}

void BuildWriter::WriteRecord(const BuildRecord& record, uint8_t editor_mode)
{
    WriteU8(record.tag);
    // Only mode 1 adds the editor fields; any other value writes the plain form.
    const bool editor = editor_mode == 1;
    switch (record.tag)
    {
    case TAG_ENTITY_BEGIN:
        WriteStr16(record.name);
        if (editor)
        {
            WriteStr16(record.editor_text);
        }
        WriteU8(record.byte);
        break;
    case TAG_SELECT_ENTITY:
    case TAG_ADD_COMPONENT:
    case TAG_TEXTS_FILE:
        WriteStr16(record.name);
        break;
    case TAG_ENTITY_PACKS:
        WritePackIds(record.ids);
        break;
    case TAG_ENTITY_FLAGS:
    case TAG_IGNORE_PACK_FILES:
        WriteU8(record.byte);
        break;
    case TAG_ENTITY_VALUE:
    case TAG_COMPONENT_VALUE:
    case TAG_ENTITY_ATTRIBUTE:
    case TAG_SCRIPT_KIND_VARIABLE:
        WriteStr16(record.name);
        WriteU8(record.type);
        WriteValue(record.type, record.value);
        break;
    case TAG_COMPONENT_ARRAY:
    {
        // Elements without stream bytes are only counted (record.number), as the reader keeps them.
        const bool valued = HasStreamValue(record.type & 0x0F) || (record.type & 0x0F) == VARIABLE_STRUCT;
        // An array of VARIABLE_NONE with number 5 writes a count of 5 and no elements. For valued
        // types the count comes from the elements themselves and number is ignored, so the loop
        // cannot index past the vector.
        const size_t elements = valued ? record.elements.size() : record.number;
        const uint16_t count = static_cast<uint16_t>(std::min<size_t>(elements, 0xFFFF));
        WriteStr16(record.name);
        WriteU16(count);
        WriteU8(record.type);
        for (uint16_t i = 0; valued && i < count; ++i)
        {
            WriteElement(record.type, record.elements[i]);
        }
        break;
    }
    case TAG_SCRIPT_KIND:
        WriteStr16(record.name);
        WriteU8(record.byte);
        WriteU32(record.number);
        if (editor)
        {
            WriteU8(record.editor_byte);
            WriteStr16(record.editor_text);
        }
        break;
    case TAG_PACK:
        WriteStr16(record.name);
        WriteU8(record.byte);
        if (editor)
        {
            WriteU8(record.editor_byte);
            WriteStr16(record.editor_text);
        }
        break;
    case TAG_RESOURCE:
        WriteStr16(record.name);
        WriteU8(record.byte);
        WriteU8(record.type);
        WritePackIds(record.ids);
        break;
    case TAG_TEXT:
    {
        // The limit is applied before the count is written, so the count and the bytes after it
        // agree.
        const uint16_t length = static_cast<uint16_t>(std::min<size_t>(record.data.size(), 0xFFFF));
        WriteStr16(record.name);
        WriteU32(record.number);
        WriteU16(length);
        Write(record.data.data(), length);
        break;
    }
    case TAG_SAVE_HEADER:
    {
        WriteStr16(record.name);
        WriteU16(record.width);
        WriteU16(record.height);
        // Exactly the pixels the size announces, zeros for any the caller did not give.
        CopyPadded(record.data, size_t(record.width) * record.height * 4);
        break;
    }
    // Tags without fields, such as TAG_END and the children and nested marks, are complete with
    // the tag byte.
    default:
        break;
    }
}

// Speaks for Str16 texts only, as WriteStr16 alone sets the flag. failure_ is touched only when a
// text was cut, so an earlier message survives a true result.
bool BuildWriter::NothingCut()
{
    if (!text_cut_)
    {
        return true;
    }
    failure_ = "an entity path or a text is longer than the 65535 bytes a record holds";
    return false;
}
