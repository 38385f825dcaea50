#pragma once

// The bytes of one pack: a file, or a block in memory (tests, fuzzing). Reads are positioned and whole: a
// read that cannot deliver every byte asked for fails.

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
    // Null when the source cannot lend them (the caller then reads them into a block of its own).
    virtual char* LendAt(uint64_t offset, size_t count)
    {
        (void)offset;
        (void)count;
        return nullptr;
    }
};

// A pack file, read through a private mapping of it: a large entry is lent where the system's file cache
// holds it, so that its bytes are not copied at all, and small reads are copied straight from there, without
// a system call each. A file that cannot be mapped is read with positioned reads instead.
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
    // Large pieces are lent from the mapping. A small one is not: its terminator would make the system copy
    // the page it falls in, which costs more than copying the piece.
    char* LendAt(uint64_t offset, size_t count) override;

  private:
    // count bytes at offset straight from the file.
    bool ReadFromFile(uint64_t offset, void* dest, size_t count);
    // Has the mapping's pages of [offset, offset + count) present, a stretch ahead at a time for small reads.
    void Prepare(uint64_t offset, size_t count);
    // Gives the bytes around the last lent piece back to every reader.
    void Unguard();

    FILE* file_;
    uint64_t size_;
    uint64_t position_; // where the file stands, to leave out seeks to it
    std::unique_ptr<platform::FileMapping> mapping_;
    uint64_t prepared_start_;
    uint64_t prepared_end_;
    // Under AddressSanitizer the bytes just before and after the last lent piece are marked unreadable until
    // the next call, so that a reader that runs past its piece is still caught.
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
