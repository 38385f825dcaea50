#pragma once

// The bytes of one pack: a file, or a block in memory (tests, fuzzing). Reads are positioned and whole: a
// read that cannot deliver every byte asked for fails.

#include "engine/host/services/packs/memory_poisoning.h"
#include "platform/file_mapping.h"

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
    // Null when the source cannot lend them (the caller then reads them into a block of its own), and always
    // for bytes that do not lie inside the source's Size().
    virtual char* LendAt(uint64_t offset, size_t count)
    {
        (void)offset;
        (void)count;
        return nullptr;
    }
};

// Packs hold thousands of small entries one after the other: small reads are served from a window of the
// file read in one go, so that each entry does not cost a seek and a read of its own, and small entries are
// lent from there. An entry of many megabytes is lent from a private mapping of the file, where the system's
// file cache holds it, so that its bytes are not copied at all; other large reads go straight into the
// caller's block. Entering the file cache's pages in the mapping costs more than copying them does, page for
// page: entries of 1 MB took 4.4 times a plain read of their file lent from the mapping and 0.85 times read
// into a block, entries of 4 MB 1.7 and 0.8 times; only for entries of 16 MB, most of whose bytes a reader
// may never touch, was the mapping ahead (0.5 against 0.9 times).
class FilePackSource final : public PackSource
{
  public:
    // Takes the open file and closes it at the end.
    explicit FilePackSource(FILE* file);
    ~FilePackSource() override;

    FilePackSource(const FilePackSource&) = delete;
    FilePackSource& operator=(const FilePackSource&) = delete;

    uint64_t Size() const override { return size_; }
    bool ReadAt(uint64_t offset, void* dest, size_t count) override;
    // Small entries are lent from the window and the largest from the mapping, so that their bytes are not
    // copied once more.
    char* LendAt(uint64_t offset, size_t count) override
    {
        // Most entries of a pack of small ones lie in the window as it stands: lent here, inline. The byte
        // after the entry may be the one past the window's fill, which the window keeps for a terminator.
        if (window_ != nullptr && count <= kLargestWindowRead && offset >= window_start_ &&
            offset - window_start_ + count <= window_fill_)
        {
            uint8_t* lent = window_ + (offset - window_start_);
#if defined(VELMOTH_POISONING)
            MarkLent(lent, count);
#endif
            return reinterpret_cast<char*>(lent);
        }
        return LendElsewhere(offset, count);
    }

    // The window's size, and the largest read it serves: larger ones would be copied twice for nothing. Each
    // read of the file costs something besides its bytes (the call into the system and back), so the window
    // is not made small; but the system's copy into it runs at the speed of the cache it lands in, and the
    // entries lent from it are touched after it. A window that, with the entries' bookkeeping beside it,
    // stays in the second-level cache of one core (512 KB here) reads fastest: a pack of 20,000 entries of
    // 4 KB took 1.32 times a plain read of its file in 128 KB pieces through a window of 192 KB, 1.33
    // through one of 128 KB, 1.37 through one of 256 KB or 512 KB and 1.40 through one of 1 MB (medians of
    // five alternating runs).
    static constexpr size_t kWindowBytes = 192 * 1024;
    static constexpr size_t kLargestWindowRead = 64 * 1024;
    // The smallest piece lent from the mapping; those between the two are read into a block. Entering the
    // file cache's pages into the mapping costs more than copying them for small pieces and less for large
    // ones: a pack of 1 MB entries read in two thirds of the time copied than lent, one of 4 MB entries in
    // two thirds of the time lent than copied.
    static constexpr size_t kSmallestMappedRead = 2 * 1024 * 1024;

  private:
    // LendAt of a piece the window does not hold yet, or too large for it.
    char* LendElsewhere(uint64_t offset, size_t count);
    // Under AddressSanitizer, marks the window's bytes around a piece lent from it unreadable: the whole
    // window the first time after it was filled, then only the piece lent before, so that a lend does not
    // mark the whole window anew.
    void MarkLent(uint8_t* lent, size_t count);
    // count bytes at offset straight from the file.
    bool ReadFromFile(uint64_t offset, void* dest, size_t count);
    // Makes the window hold [offset, offset + count); count is at most kLargestWindowRead.
    bool Cover(uint64_t offset, size_t count);
    // A piece of at least kSmallestMappedRead from the mapping (made at the first), or null when the file
    // cannot be mapped or the byte after the piece lies past the mapping.
    char* LendFromMapping(uint64_t offset, size_t count);
    // Gives the bytes around the last piece lent from the mapping back to every reader.
    void Unguard();

    FILE* file_;
    uint64_t size_;
    uint64_t position_; // where the file stands, to leave out seeks to it
    std::unique_ptr<uint8_t[]> storage_;
    // Inside storage_, page-aligned; one byte more than it is filled with, for a lent terminator.
    uint8_t* window_;
    size_t window_bytes_;   // kWindowBytes, or the file's size when that is smaller
    uint64_t window_start_; // a multiple of the page size
    size_t window_fill_;
    // Under AddressSanitizer, the bytes of the window left readable by the last lend (with the lent
    // terminator); null while the whole window is readable.
    uint8_t* marked_lent_;
    size_t marked_lent_size_;
    std::unique_ptr<platform::FileMapping> mapping_;
    bool mapping_tried_;
    // Under AddressSanitizer the bytes just before and after the last piece lent from the mapping are marked
    // unreadable until the next call, so that a reader that runs past its piece is still caught.
    uint8_t* guarded_;
    size_t guarded_size_;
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
