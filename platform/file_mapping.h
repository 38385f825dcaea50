#pragma once

// A file's bytes mapped into memory, private to the process: a reader that takes a large part of a file in
// one piece finds it where the system's file cache holds it, instead of having it copied into a buffer of
// its own. Bytes written into the mapping go to a private copy of their page and never reach the file.

#include <cstdint>
#include <cstdio>

namespace platform
{

class FileMapping
{
  public:
    // The first size bytes of the open file, which stays open and the caller's. Bytes() is null when the
    // file cannot be mapped (not a regular file, no room in the address space, size 0).
    FileMapping(FILE* file, uint64_t size);
    ~FileMapping();

    FileMapping(const FileMapping&) = delete;
    FileMapping& operator=(const FileMapping&) = delete;

    uint8_t* Bytes() const { return bytes_; }
    // How many bytes from the start may be read and written: the file's, and the zeros after them to the end
    // of the file's last page. Zero when not mapped.
    uint64_t WritableSize() const { return writable_; }
    // Has the pages of [offset, offset + count) entered in the mapping now, in one call, rather than one
    // fault at a time as they are first read; nothing for a range outside the mapping.
    void Prepare(uint64_t offset, uint64_t count) const;
    // The file's size as it stands now: another program may cut the file short while it is mapped, and a
    // page past its new end can no longer be read (the read would stop the process). 0 when not mapped.
    uint64_t FileSizeNow() const;

  private:
    int fd_;
    uint8_t* bytes_;
    uint64_t size_;
    uint64_t writable_;
};

} // namespace platform
