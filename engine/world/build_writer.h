#pragma once

// Writes the build record format (build_record.h): the one encoder of every record, shared by the build
// writer tool and the save-game and node-file writers. Each field goes through Write: while counting only
// the position advances; in memory mode the bytes are stored while they fit; otherwise they go to the open
// file, or are dropped.

#include "engine/host/base/engine_string.h"
#include "engine/world/build_record.h"

#include <cstdint>
#include <cstdio>
#include <vector>

class BuildWriter
{
  public:
    BuildWriter() = default;
    ~BuildWriter();

    BuildWriter(const BuildWriter&) = delete;
    BuildWriter& operator=(const BuildWriter&) = delete;

    // Modes: counting (nothing stored), a memory block of size bytes, or a file created or truncated with
    // "wb+" (false when it cannot be opened: every write is then dropped).
    void StartCounting();
    void StartMemory(uint32_t size);
    bool OpenFile(const EngineString& path);
    // Closes the file (false when a write to it failed).
    bool CloseFile();

    void Write(const void* bytes, uint32_t n);
    void WriteU8(uint8_t value);
    void WriteU16(uint16_t value);
    void WriteU32(uint32_t value);
    void WriteFloat(float value);
    // A text longer than 65535 bytes is cut there: the count must fit its 16 bits.
    void WriteStr16(const std::string& text);
    void WriteStr32(const std::vector<uint8_t>& bytes);

    // A value of the type byte as records carry it (nothing for types without a stream value), and one
    // array element of the element type.
    void WriteValue(uint8_t type, const BuildValue& value);
    void WriteElement(uint8_t element_type, const BuildValue& value);
    // A whole record with the fields of its tag; editor_mode 1 adds the ".ebb" editor fields.
    void WriteRecord(const BuildRecord& record, uint8_t editor_mode);

    uint32_t GetPosition() const { return position_; }
    const std::vector<uint8_t>& GetMemory() const { return memory_; }
    bool IsCounting() const { return count_only_; }

  private:
    void WritePackIds(const std::vector<uint8_t>& ids);
    // Exactly size bytes: the given ones, then zeros.
    void CopyPadded(const std::vector<uint8_t>& bytes, size_t size);

    std::vector<uint8_t> memory_;
    uint32_t position_ = 0;
    FILE* file_ = nullptr;
    bool count_only_ = false;
    bool memory_mode_ = false;
    bool write_failed_ = false;
};
