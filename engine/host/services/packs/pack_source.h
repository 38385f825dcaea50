#pragma once

// The bytes of one pack: a file, or a block in memory (tests, fuzzing). Reads are positioned and whole: a
// read that cannot deliver every byte asked for fails.

#include "engine/host/services/packs/memory_poisoning.h"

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
// lent from there. Larger reads go straight into the caller's block. Every byte handed on is a copy of the
// source's own: another program may cut the file short or write it anew while the engine plays (a game
// maker packing again before a reload), and such a change must neither stop the engine nor alter bytes a
// reader already holds, as it would through a mapping of the file, whose pages follow the file. Copied,
// entries of 1, 4 and 16 MB took 0.9, 0.9 and 1.2 times a plain read of their file in 128 KB pieces, with
// both sides looking at every byte (lent from a private mapping, those of 4 and 16 MB had taken 0.7 and 0.6
// times): the plain read adds up each piece while it is in the cache, a loader its whole block after.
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
    // Small entries are lent from the window, so that their bytes are not copied once more.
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

  private:
    // LendAt of a piece the window does not hold yet; null for one too large for it.
    char* LendElsewhere(uint64_t offset, size_t count);
    // Under AddressSanitizer, marks the window's bytes around a piece lent from it unreadable: the whole
    // window the first time after it was filled, then only the piece lent before, so that a lend does not
    // mark the whole window anew.
    void MarkLent(uint8_t* lent, size_t count);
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
    size_t window_bytes_;   // kWindowBytes, or the file's size when that is smaller
    uint64_t window_start_; // a multiple of the page size
    size_t window_fill_;
    // Under AddressSanitizer, the bytes of the window left readable by the last lend (with the lent
    // terminator); null while the whole window is readable.
    uint8_t* marked_lent_;
    size_t marked_lent_size_;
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
