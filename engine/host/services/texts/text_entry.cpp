/*
 * Keeps a text's pack ids and columns in one byte blob and finds everything by walking it, with no
 * stored offsets. The constructor makes sure that the id count fits the blob and that the last
 * byte is zero; the other methods rely on both and preserve them. Changing the packs or a column
 * moves bytes, so earlier column pointers become invalid.
 */
#include "engine/host/services/texts/text_entry.h"

#include <cstring>
#include <string>

namespace
{

// No pack ids, twelve empty columns and one spare byte.
const size_t EMPTY_BLOB_SIZE = 14;

} // namespace

TextEntry::TextEntry(uint32_t id, std::vector<uint8_t> blob) : id_(id), value_(0), blob_(std::move(blob))
{
    if (blob_.empty())
    {
        blob_.assign(EMPTY_BLOB_SIZE, 0);
    }
    // A count that claims more ids than the blob holds is cut to what is there.
    if (blob_[0] > blob_.size() - 1)
    {
        // A blob of 3 bytes that claims 9 ids is left with 2.
        blob_[0] = static_cast<uint8_t>(blob_.size() - 1);
    }
    // The last column must end inside the blob, so that GetColumn's text always has its terminator.
    if (blob_.back() != 0)
    {
        blob_.push_back(0);
    }
}

// Steps over one terminator per column. In the bytes 1, 7, 'A', 0, 'B', 0, column 0 starts at 2,
// column 1 at 4, and column 2 gives 6, the blob's size.
size_t TextEntry::ColumnOffset(int column) const
{
    size_t offset = ColumnsOffset();
    for (int i = 0; i < column && offset < blob_.size(); ++i)
    {
        const void* end = std::memchr(blob_.data() + offset, 0, blob_.size() - offset);
        if (end == nullptr)
        {
            return blob_.size();
        }
        offset = static_cast<size_t>(static_cast<const uint8_t*>(end) - blob_.data()) + 1;
    }
    return offset < blob_.size() ? offset : blob_.size();
}

const char* TextEntry::GetColumn(int column) const
{
    if (column < 0 || column >= COLUMN_COUNT)
    {
        return nullptr;
    }
    const size_t offset = ColumnOffset(column);
    if (offset >= blob_.size())
    {
        return "";
    }
    return reinterpret_cast<const char*>(blob_.data() + offset);
}

// Writes all twelve columns, so ones missing from a short blob become empty strings and bytes
// after the last column are dropped.
void TextEntry::SetColumn(int column, const char* text)
{
    if (column < 0 || column >= COLUMN_COUNT)
    {
        return;
    }
    std::vector<uint8_t> rebuilt(blob_.begin(), blob_.begin() + static_cast<std::ptrdiff_t>(ColumnsOffset()));
    for (int i = 0; i < COLUMN_COUNT; ++i)
    {
        const char* part = i == column ? (text != nullptr ? text : "") : GetColumn(i);
        rebuilt.insert(rebuilt.end(), part, part + std::strlen(part) + 1);
    }
    // The old blob stays intact until here, so the given text may itself point into it.
    blob_.swap(rebuilt);
}

uint32_t TextEntry::GetPackCount() const
{
    return blob_[0];
}

uint32_t TextEntry::GetPack(uint32_t index) const
{
    return index < GetPackCount() ? blob_[1 + index] : NONE;
}

uint32_t TextEntry::FindPack(uint32_t pack_id) const
{
    for (uint32_t i = 0; i < GetPackCount(); ++i)
    {
        if (blob_[1 + i] == pack_id)
        {
            return i;
        }
    }
    return NONE;
}

void TextEntry::AddPack(uint32_t pack_id)
{
    if (pack_id > 255 || FindPack(pack_id) != NONE || GetPackCount() >= MAX_PACKS)
    {
        return;
    }
    // The columns shift by one byte, and the count must rise with them because ColumnsOffset is
    // computed from it.
    blob_.insert(blob_.begin() + 1, static_cast<uint8_t>(pack_id));
    ++blob_[0];
}

void TextEntry::RemovePackAt(uint32_t index)
{
    if (index >= GetPackCount())
    {
        return;
    }
    blob_.erase(blob_.begin() + 1 + index);
    --blob_[0];
}
