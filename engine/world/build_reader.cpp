// The input side of the build reader: memory and file reads and the decoding of whole records.

#include "engine/world/build_reader.h"

#include "engine/host/base/engine_log.h"
#include "engine/world/build_reader_bytes.h"
#include "engine/world/variable_type.h"
#include "platform/path.h"
#include "platform/read_whole_file.h"

#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>

using namespace build_reader_bytes;

BuildReader::BuildReader(World* world) : world_(world) {}

BuildReader::~BuildReader()
{
    Close();
}

// The data is borrowed, not copied, so it must outlive every read and every view taken from it.
// Null data clears all three pointers, and reads then turn to the file.
void BuildReader::SetMemory(const uint8_t* data, uint32_t size)
{
    data_ = data;
    next_ = data;
    end_ = data != nullptr ? data + size : nullptr;
}

void BuildReader::SetFile(FILE* file)
{
    file_ = file;
    // If the length cannot be found, the size stays 0. Remaining is then 0 too, and ReadRunSlow
    // refuses every block that is not empty.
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
        // The position is put back, so a file may be handed over at any point and not only at its
        // start.
        std::fseek(file, start, SEEK_SET);
    }
}

// Gives all n bytes or fails with the output cleared, so a caller never sees half a field. Memory
// takes precedence over the file whenever data_ is set.
bool BuildReader::Read(void* out, uint32_t n)
{
    if (n == 0)
    {
        return true;
    }
    if (data_ != nullptr)
    {
        // What is left is compared with n before any pointer moves, since next_ + n could point
        // past the end of the data. On failure next_ stays where it was.
        if (static_cast<uint64_t>(end_ - next_) < n)
        {
            std::memset(out, 0, n);
            return false;
        }
        std::memcpy(out, next_, n);
        next_ += n;
        return true;
    }
    std::memset(out, 0, n);
    if (file_ != nullptr)
    {
        if (std::fread(out, 1, n, file_) == n)
        {
            return true;
        }
        // fread may have stored some bytes before it ran out, so the output is cleared a second
        // time.
        std::memset(out, 0, n);
    }
    return false;
}

bool BuildReader::Seek(int32_t offset, int origin)
{
    if (data_ != nullptr)
    {
        const int64_t size = end_ - data_;
        int64_t target = offset;
        if (origin == 1)
        {
            target += next_ - data_;
        }
        else if (origin == 2)
        {
            target = size;
        }
        // The target is checked as a 64-bit number before it becomes a pointer. From position 10,
        // an offset of -11 with origin 1 gives -1 and is refused without moving, while a target
        // equal to the size is allowed and leaves nothing to read.
        if (target < 0 || target > size)
        {
            return false;
        }
        next_ = data_ + target;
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
        return static_cast<uint32_t>(next_ - data_);
    }
    if (file_ != nullptr)
    {
        const long position = std::ftell(file_);
        // ftell answers -1 on failure, which becomes 0 here instead of a huge unsigned position.
        return position > 0 ? static_cast<uint32_t>(position) : 0;
    }
    return 0;
}

uint64_t BuildReader::Remaining() const
{
    if (data_ != nullptr)
    {
        return static_cast<uint64_t>(end_ - next_);
    }
    const uint64_t position = Tell();
    // The sizes are compared before the subtraction, because a position past the end would
    // otherwise wrap to an enormous remainder.
    return file_ != nullptr && file_size_ > position ? file_size_ - position : 0;
}

bool BuildReader::ReadHeader()
{
    // Each field is read on its own, so that a short header keeps what could be read.
    uint8_t tag[4];
    // Read clears its output on failure, so the bytes go through a local and a short header leaves
    // the member as it was.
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
    // These four bytes are consumed but not used; without this step whatever follows the header
    // would be read four bytes too early.
    uint8_t skipped[4];
    Read(skipped, 4);
    return true;
}

// The fields of a build are read a few bytes at a time, and every one is checked against the end of the
// data here: in memory each read takes its bytes in place (from a file both ends are null), and a short read
// goes to Read, which fails (value 0, nothing consumed).
inline bool BuildReader::ReadU8(uint8_t& value)
{
    if (next_ != end_)
    {
        value = *next_++;
        return true;
    }
    return Read(&value, 1);
}

inline bool BuildReader::ReadU16(uint16_t& value)
{
    if (end_ - next_ >= 2)
    {
        // The low byte comes first, so the bytes 0x34 0x12 give 0x1234.
        value = static_cast<uint16_t>(next_[0] | next_[1] << 8);
        next_ += 2;
        return true;
    }
    uint8_t bytes[2];
    const bool ok = Read(bytes, 2);
    value = static_cast<uint16_t>(bytes[0] | bytes[1] << 8);
    return ok;
}

inline bool BuildReader::ReadU32(uint32_t& value)
{
    if (end_ - next_ >= 4)
    {
        // Each byte is widened to unsigned before the shift, because a byte of 0x80 or more
        // shifted by 24 does not fit a signed int.
        value = static_cast<uint32_t>(next_[0]) | static_cast<uint32_t>(next_[1]) << 8 |
                static_cast<uint32_t>(next_[2]) << 16 | static_cast<uint32_t>(next_[3]) << 24;
        next_ += 4;
        return true;
    }
    uint8_t bytes[4];
    const bool ok = Read(bytes, 4);
    value = static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
            static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24;
    return ok;
}

// Names and byte blocks make up most of a build: in memory they are taken as views of the data, not copied.
inline bool BuildReader::ReadRun(ByteRun& run, uint64_t count, FileBuffer buffer)
{
    // The count stays 64 bits wide for this comparison, and the cast below loses nothing because
    // data in memory is at most a uint32_t long. From a file both pointers are null, so only a
    // count of 0 passes, giving an empty run with null bytes.
    if (count <= static_cast<uint64_t>(end_ - next_))
    {
        run.bytes = next_;
        run.size = static_cast<uint32_t>(count);
        next_ += count;
        return true;
    }
    return ReadRunSlow(run, count, buffer);
}

bool BuildReader::ReadRunSlow(ByteRun& run, uint64_t count, FileBuffer buffer)
{
    // Emptied first, so that a refused or failed read leaves no view of an earlier field.
    run = ByteRun();
    // A count beyond what is left is a lie: refused before anything is allocated (in memory, always so here).
    if (count > Remaining() || count > std::numeric_limits<uint32_t>::max())
    {
        return false;
    }
    if (count == 0)
    {
        return true;
    }
    // A file's field is read whole into its growing buffer; the NUL after it makes a text a C string.
    std::vector<uint8_t>& bytes = file_buffers_[buffer];
    bytes.resize(static_cast<size_t>(count) + 1);
    bytes[static_cast<size_t>(count)] = 0;
    if (!Read(bytes.data(), static_cast<uint32_t>(count)))
    {
        return false;
    }
    // The run points into the chosen buffer and holds only until the next field is read into that
    // same buffer. Fields that stand together in one record therefore need different FileBuffer
    // values.
    run.bytes = bytes.data();
    run.size = static_cast<uint32_t>(count);
    return true;
}

inline bool BuildReader::ReadStr16(ByteRun& run, FileBuffer buffer)
{
    // A text is a 16-bit length followed by that many bytes with no terminator: 03 00 61 62 63 is
    // "abc".
    uint16_t length = 0;
    return ReadU16(length) && ReadRun(run, length, buffer);
}

const char* BuildReader::TextOf(const ByteRun& run, std::vector<char>& scratch) const
{
    // Runs read from a file already end in a NUL, added by ReadRunSlow. In memory the byte after a
    // run belongs to the next field, so the text has to be copied out to be terminated.
    if (data_ == nullptr)
    {
        return run.bytes != nullptr ? reinterpret_cast<const char*>(run.bytes) : "";
    }
    // Equal sizes must grow too: a text of 8 bytes needs 9 with its NUL.
    if (scratch.size() <= run.size)
    {
        scratch.resize(static_cast<size_t>(run.size) + 1);
    }
    // An empty run can have null bytes, which memcpy must not be given even for a size of 0.
    if (run.size > 0)
    {
        std::memcpy(scratch.data(), run.bytes, run.size);
    }
    scratch[run.size] = '\0';
    return scratch.data();
}

namespace
{

float FloatOf(uint32_t bits)
{
    float value;
    // The bits are copied, not converted: 0x3F800000 becomes 1.0f.
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

void AssignRun(std::vector<uint8_t>& bytes, const uint8_t* run, uint32_t size)
{
    bytes.assign(run, run + size);
}

void AssignRun(std::string& text, const uint8_t* run, uint32_t size)
{
    text.assign(reinterpret_cast<const char*>(run), size);
}

void CopyValue(const uint8_t* text, uint32_t text_size, const uint8_t* bytes, uint32_t bytes_size,
               const int32_t integer, const float* floats, BuildValue& value)
{
    value.integer = integer;
    std::memcpy(value.floats, floats, sizeof value.floats);
    // From here the value owns its text and bytes, and no longer depends on the data or buffers
    // the views point into.
    AssignRun(value.text, text, text_size);
    AssignRun(value.bytes, bytes, bytes_size);
}

} // namespace

bool BuildReader::ReadValue(uint8_t type, ValueView& value)
{
    value = ValueView();
    uint32_t bits = 0;
    switch (type & VARIABLE_TYPE_MASK)
    {
    case VARIABLE_INTEGER:
    case VARIABLE_WORD:
    {
        const bool ok = ReadU32(bits);
        value.integer = static_cast<int32_t>(bits);
        return ok;
    }
    case VARIABLE_BOOLEAN:
    {
        uint8_t b = 0;
        const bool ok = ReadU8(b);
        value.integer = b;
        return ok;
    }
    case VARIABLE_FLOAT:
    case VARIABLE_VECTOR2:
    case VARIABLE_VECTOR3:
    case VARIABLE_VECTOR4:
        // The number of floats comes from the distance to VARIABLE_FLOAT, which needs the four
        // types to be consecutive: FLOAT gives 1 and VECTOR4 gives 4. If the data runs out, the
        // floats already read stay in the value.
        for (uint32_t i = 0; i < (type & VARIABLE_TYPE_MASK) - VARIABLE_FLOAT + 1; ++i)
        {
            if (!ReadU32(bits))
            {
                return false;
            }
            value.floats[i] = FloatOf(bits);
        }
        return true;
    case VARIABLE_STRING:
    case VARIABLE_ENTITY_ID:
    case VARIABLE_RESOURCE_ID:
        return ReadStr16(value.text, FILE_VALUE_TEXT);
    case VARIABLE_SCRIPT_CODE:
        // Script code has a 32-bit length where texts have 16 bits; ReadRun checks it against what
        // is left before anything is allocated.
        return ReadU32(bits) && ReadRun(value.bytes, bits, FILE_VALUE_BYTES);
    default:
        // Types without a value in the stream (none, struct, arrays, 13 to 15).
        return true;
    }
}

bool BuildReader::ReadElement(uint8_t element_type, BuildValue& value)
{
    const uint32_t t = element_type & 0x0F;
    ValueView element;
    // Struct and script code elements are raw blocks of a size that follows from the element type,
    // with no length in front. Sending script code through ReadValue would take its first four
    // bytes for a length.
    const bool ok = t == VARIABLE_STRUCT || t == VARIABLE_SCRIPT_CODE
                        ? ReadRun(element.bytes, FixedElementSize(element_type), FILE_VALUE_BYTES)
                        : ReadValue(static_cast<uint8_t>(t), element);
    // Taken at once: the next element reuses a file's buffers.
    CopyValue(element.text.bytes, element.text.size, element.bytes.bytes, element.bytes.size, element.integer,
              element.floats, value);
    return ok;
}

bool BuildReader::ReadEditorFields(RecordView& view, bool with_byte)
{
    // Editor fields are in the stream only in editor mode 1. In other modes nothing is consumed
    // and the read succeeds; a mode that does not match the data would shift every field after
    // this one.
    if (editor_mode_ != 1)
    {
        return true;
    }
    if (with_byte && !ReadU8(view.editor_byte))
    {
        return false;
    }
    return ReadStr16(view.editor_text, FILE_EDITOR_TEXT);
}

// Each field the tag has is written by its read (cleared when the read fails), and only those are used.
bool BuildReader::ReadView(RecordView& view)
{
    uint8_t tag = TAG_END;
    if (!ReadU8(tag))
    {
        return false;
    }
    if (tag == TAG_END)
    {
        // False is returned both at the end tag and when the data runs out, and this flag tells
        // the two apart.
        ended_at_end_tag_ = true;
        return false;
    }
    view.tag = tag;
    return ReadRecordFields(view);
}

// Nothing is checked against the end of the data here, so the caller must have sized the value
// first. Types not named in the switch are taken as one to four floats, and only the members of
// the given type are written.
void BuildReader::DecodeRunValue(uint8_t type, const uint8_t* at, ValueView& value)
{
    switch (type & VARIABLE_TYPE_MASK)
    {
    case VARIABLE_INTEGER:
    case VARIABLE_WORD:
        value.integer = static_cast<int32_t>(LoadLittle32(at));
        break;
    case VARIABLE_BOOLEAN:
        value.integer = at[0];
        break;
    case VARIABLE_STRING:
    case VARIABLE_ENTITY_ID:
    case VARIABLE_RESOURCE_ID:
        value.text.bytes = at + 2;
        value.text.size = static_cast<uint32_t>(at[0] | at[1] << 8);
        break;
    default:
    {
        const uint32_t count = (type & VARIABLE_TYPE_MASK) - VARIABLE_FLOAT + 1;
        for (uint32_t i = 0; i < count; ++i, at += 4)
        {
            const uint32_t bits = LoadLittle32(at);
            std::memcpy(&value.floats[i], &bits, 4);
        }
        break;
    }
    }
}

// Reads a record of a few frequent shapes in one go from memory. False means that neither next_
// nor the view has changed, so the same record can still be read field by field through ReadView.
// That is also the answer when reading from a file, where both pointers are null. Fields the tag
// lacks are not cleared.
bool BuildReader::ReadRunRecord(RecordView& view)
{
    const uint8_t* at = next_;
    const size_t left = static_cast<size_t>(end_ - at);
    if (left < 2)
    {
        return false;
    }
    const uint8_t tag = at[0];
    if (tag == TAG_ENTITY_PACKS)
    {
        const uint32_t count = at[1];
        // The subtraction cannot wrap, since at least 2 bytes are known to be left; the later
        // checks are ordered for the same reason.
        if (left - 2 < count)
        {
            return false;
        }
        view.tag = tag;
        view.ids.bytes = at + 2;
        view.ids.size = count;
        next_ = at + 2 + count;
        return true;
    }
    if ((tag != TAG_ADD_COMPONENT && tag != TAG_COMPONENT_VALUE && tag != TAG_ENTITY_ATTRIBUTE) || left < 3)
    {
        return false;
    }
    const uint32_t length = static_cast<uint32_t>(at[1] | at[2] << 8);
    if (left - 3 < length)
    {
        return false;
    }
    // The name starts after the tag and its 2-byte length. For a name of 5 bytes the type stands
    // at offset 8 and the value begins at offset 9.
    const uint8_t* field = at + 3 + length;
    if (tag == TAG_ADD_COMPONENT)
    {
        view.tag = tag;
        view.name.bytes = at + 3;
        view.name.size = length;
        next_ = field;
        return true;
    }
    const size_t rest = left - 3 - length;
    if (rest < 1)
    {
        return false;
    }
    const uint8_t type = field[0];
    // The size is settled before decoding because DecodeRunValue relies on all the bytes being
    // there.
    const size_t size = RunValueSize(type, field + 1, rest - 1);
    if (size == NO_RUN_VALUE)
    {
        return false;
    }
    DecodeRunValue(type, field + 1, view.value);
    view.tag = tag;
    view.name.bytes = at + 3;
    view.name.size = length;
    view.type = type;
    // The position moves only now, when the whole record is known to fit.
    next_ = field + 1 + size;
    return true;
}

bool BuildReader::ReadRecord(BuildRecord& record)
{
    // The fields the tag lacks are taken empty, as a record of that tag holds them.
    view_ = RecordView();
    const bool read = ReadView(view_);
    // The record is filled even when the read failed, with the fields that were reached, so the
    // caller has to look at the result as well.
    record.Clear();
    const RecordView& view = view_;
    record.tag = view.tag;
    AssignRun(record.name, view.name.bytes, view.name.size);
    AssignRun(record.editor_text, view.editor_text.bytes, view.editor_text.size);
    record.editor_byte = view.editor_byte;
    record.byte = view.byte;
    record.type = view.type;
    record.number = view.number;
    record.width = view.width;
    record.height = view.height;
    AssignRun(record.ids, view.ids.bytes, view.ids.size);
    AssignRun(record.data, view.data.bytes, view.data.size);
    CopyValue(view.value.text.bytes, view.value.text.size, view.value.bytes.bytes, view.value.bytes.size,
              view.value.integer, view.value.floats, record.value);
    if (view.tag == TAG_COMPONENT_ARRAY)
    {
        // Copied for this tag alone, because elements_ still holds the elements of the last array
        // record when other tags are read.
        record.elements = elements_;
    }
    return read;
}

// The order inside each && chain is the order of the fields in the stream, and the chain stops at
// the first field that fails. Swapping two reads would misread the record.
bool BuildReader::ReadRecordFields(RecordView& view)
{
    switch (view.tag)
    {
    case TAG_ENTITY_BEGIN:
        return ReadStr16(view.name, FILE_NAME) && ReadEditorFields(view, false) && ReadU8(view.byte);
    case TAG_SELECT_ENTITY:
    case TAG_ADD_COMPONENT:
    case TAG_TEXTS_FILE:
        return ReadStr16(view.name, FILE_NAME);
    case TAG_ENTITY_PACKS:
    {
        uint8_t count = 0;
        return ReadU8(count) && ReadRun(view.ids, count, FILE_BYTES);
    }
    case TAG_ENTITY_FLAGS:
    case TAG_IGNORE_PACK_FILES:
        return ReadU8(view.byte);
    case TAG_ENTITY_VALUE:
    case TAG_COMPONENT_VALUE:
    case TAG_ENTITY_ATTRIBUTE:
    case TAG_SCRIPT_KIND_VARIABLE:
        return ReadStr16(view.name, FILE_NAME) && ReadU8(view.type) && ReadValue(view.type, view.value);
    case TAG_COMPONENT_ARRAY:
    {
        // Cleared before the name is read, so that a record failing early does not show the
        // elements of the array before it.
        elements_.clear();
        uint16_t count = 0;
        if (!ReadStr16(view.name, FILE_NAME) || !ReadU16(count) || !ReadU8(view.type))
        {
            return false;
        }
        view.number = count;
        // Elements without stream bytes (types 0 and 13 to 15) hold no value: only their count is kept, so
        // that a short record cannot claim thousands of them.
        if (!HasStreamValue(view.type & 0x0F) && (view.type & 0x0F) != VARIABLE_STRUCT)
        {
            return true;
        }
        for (uint32_t i = 0; i < count; ++i)
        {
            // The element is added before it is read, so a failed one stays at the end of the
            // list.
            elements_.emplace_back();
            if (!ReadElement(view.type, elements_.back()))
            {
                return false;
            }
        }
        return true;
    }
    case TAG_SCRIPT_KIND:
        return ReadStr16(view.name, FILE_NAME) && ReadU8(view.byte) && ReadU32(view.number) &&
               ReadEditorFields(view, true);
    case TAG_PACK:
        return ReadStr16(view.name, FILE_NAME) && ReadU8(view.byte) && ReadEditorFields(view, true);
    case TAG_RESOURCE:
    {
        uint8_t count = 0;
        return ReadStr16(view.name, FILE_NAME) && ReadU8(view.byte) && ReadU8(view.type) && ReadU8(count) &&
               ReadRun(view.ids, count, FILE_BYTES);
    }
    case TAG_TEXT:
    {
        uint16_t length = 0;
        return ReadStr16(view.name, FILE_NAME) && ReadU32(view.number) && ReadU16(length) &&
               ReadRun(view.data, length, FILE_BYTES);
    }
    // A pixel takes 4 bytes, so 65535 by 65535 claims 17179344900 bytes. That would wrap in 32
    // bits, but as it stands ReadRun refuses it.
    case TAG_SAVE_HEADER:
        // The pixel count is computed in 64 bits, so a lying size can neither wrap nor reach past the data.
        return ReadStr16(view.name, FILE_NAME) && ReadU16(view.width) && ReadU16(view.height) &&
               ReadRun(view.data, uint64_t(view.width) * view.height * 4, FILE_BYTES);
    default:
        // Tags without fields (10, 13, 21 to 23 and above 26) and the child and nesting markers.
        return true;
    }
}

// Shrinking after clear gives the memory back, which clear alone does not do. A file given to
// SetFile is not closed here; that is left to its opener.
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
    // The reader lets go of the data before text frees it on return.
    SetMemory(nullptr, 0);
    // True says that the file could be read, not that its records were complete.
    return true;
}

bool BuildReader::ParseFileDirect(const EngineString& path)
{
    FILE* file = platform::OpenFile(path.CStr(), "rb");
    if (file == nullptr)
    {
        return false;
    }
    // This works only while no memory is set, since Read would prefer it; ParseFile clears its own
    // when done.
    SetFile(file);
    Parse();
    // Detached before fclose, so that the reader is not left with a closed file.
    SetFile(nullptr);
    std::fclose(file);
    return true;
}
