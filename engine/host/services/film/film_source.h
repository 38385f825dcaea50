#pragma once

// Where a film's bytes come from: a file read from an offset to its end (a loose film from its start, a
// packed film from its entry's offset to the end of the pack file), or a buffer in memory.

#include <cstddef>
#include <cstdint>
#include <cstdio>

class FilmSource
{
  public:
    virtual ~FilmSource() = default;
    // Up to count bytes into to; 0 at the end.
    virtual size_t Read(uint8_t* to, size_t count) = 0;
};

class FileFilmSource : public FilmSource
{
  public:
    FileFilmSource() = default;
    ~FileFilmSource() override;
    FileFilmSource(const FileFilmSource&) = delete;
    FileFilmSource& operator=(const FileFilmSource&) = delete;

    // Opens the game-side name ("rb") and moves to the offset; false when either fails.
    bool Open(const char* path, uint64_t offset);
    void Close();
    size_t Read(uint8_t* to, size_t count) override;

  private:
    FILE* file_ = nullptr;
};

class MemoryFilmSource : public FilmSource
{
  public:
    MemoryFilmSource(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    size_t Read(uint8_t* to, size_t count) override;

  private:
    const uint8_t* data_;
    size_t size_;
    size_t position_ = 0;
};
