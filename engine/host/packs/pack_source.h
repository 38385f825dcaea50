#pragma once

// The bytes of one pack: a file, or a block in memory (tests, fuzzing). Reads are positioned and whole: a
// read that cannot deliver every byte asked for fails.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>

class PackSource
{
  public:
    virtual ~PackSource() {}
    virtual uint64_t Size() const = 0;
    virtual bool ReadAt(uint64_t offset, void* dest, size_t count) = 0;
    // The count bytes at offset where the source already holds them, with one more byte after them that the
    // caller may overwrite for a terminator as long as it puts the byte back; valid until the next call.
    // Null when the source cannot lend them (the caller then reads them into a block of its own).
    virtual char* LendAt(uint64_t offset, size_t count)
    {
        (void)offset;
        (void)count;
        return nullptr;
    }
};

// Packs hold thousands of small entries one after the other: small reads are served from a window of the
// file read in one go, so that each entry does not cost a seek and a read of its own. Large reads go
// straight into the caller's block.
class FilePackSource : public PackSource
{
  public:
    // Takes the open file and closes it at the end.
    explicit FilePackSource(FILE* file);
    ~FilePackSource() override;

    FilePackSource(const FilePackSource&) = delete;
    FilePackSource& operator=(const FilePackSource&) = delete;

    uint64_t Size() const override { return size_; }
    bool ReadAt(uint64_t offset, void* dest, size_t count) override;
    // Small entries are lent from the window, so that their bytes are not copied once more.
    char* LendAt(uint64_t offset, size_t count) override;

  private:
    // count bytes at offset straight from the file.
    bool ReadFromFile(uint64_t offset, void* dest, size_t count);
    // Makes the window hold [offset, offset + count); count is at most kLargestWindowRead.
    bool Cover(uint64_t offset, size_t count);

    FILE* file_;
    uint64_t size_;
    uint64_t position_; // where the file stands, to leave out seeks to it
    std::unique_ptr<uint8_t[]> storage_;
    // Inside storage_, page-aligned; one byte more than it is filled with, for a lent terminator.
    uint8_t* window_;
    uint64_t window_start_; // a multiple of the page size
    size_t window_fill_;
};

class MemoryPackSource : public PackSource
{
  public:
    MemoryPackSource(const uint8_t* data, size_t size) : data_(data), size_(size) {}

    uint64_t Size() const override { return size_; }
    bool ReadAt(uint64_t offset, void* dest, size_t count) override;

  private:
    const uint8_t* data_;
    size_t size_;
};
