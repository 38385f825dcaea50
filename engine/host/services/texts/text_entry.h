#pragma once

// One text of the game: its id, a spare 32-bit word and one blob that holds the ids of the packs that brought
// it (newest first) and the text's twelve columns:
//   byte 0       n, the number of pack ids
//   bytes 1..n   the pack ids
//   then         twelve NUL-terminated columns, 0 to 11, back to back
// Blobs come from build and pack data, so every walk through one stops at the blob's end.

#include <cstddef>
#include <cstdint>
#include <vector>

class TextEntry
{
  public:
    static constexpr int COLUMN_COUNT = 12;
    static constexpr int MAX_PACKS = 255;
    static constexpr uint32_t NONE = 0x0FFFFFFF;

    // An empty blob (no pack ids, twelve empty columns) stands in for an empty one given.
    TextEntry(uint32_t id, std::vector<uint8_t> blob);

    uint32_t GetId() const { return id_; }
    uint32_t GetValue() const { return value_; }
    void SetValue(uint32_t value) { value_ = value; }

    // Column 0 to 11 ("" when the blob ends before it); null for 12 or more. Valid until the blob changes.
    const char* GetColumn(int column) const;
    // Rebuilds the blob with one column replaced; 12 or more is ignored.
    void SetColumn(int column, const char* text);

    uint32_t GetPackCount() const;
    // NONE when index is not below the count.
    uint32_t GetPack(uint32_t index) const;
    // The position of the id in the list, NONE when absent.
    uint32_t FindPack(uint32_t pack_id) const;
    // Inserts the id first; ignored when present or when 255 ids are held.
    void AddPack(uint32_t pack_id);
    // Ignored when index is not below the count; the columns stay as they are.
    void RemovePackAt(uint32_t index);

    const std::vector<uint8_t>& GetBlob() const { return blob_; }

  private:
    // Where the columns start.
    size_t ColumnsOffset() const { return 1 + GetPackCount(); }
    // The blob offset of a column, blob size when the blob ends before it.
    size_t ColumnOffset(int column) const;

    uint32_t id_;
    uint32_t value_;
    std::vector<uint8_t> blob_;
};
