#pragma once

// Writes the build record format (build_record.h): the one encoder of every record, shared by the build
// writer tool and the save-game and node-file writers. Each field goes through Write: while counting only
// the position advances; in memory mode the bytes are stored while they fit; otherwise they go to the open
// file, or are dropped.

#include "engine/host/base/engine_string.h"
#include "engine/world/build_record.h"

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

class Entity;
class World;
typedef uint32_t VariableCode;

// The steps of writing a save game or node file, in order. A step hook that returns false stops the writer
// right after that step as a killed process would stop (tests use it to prove that the old file survives).
enum class WriteStep
{
    kCounted,     // the counting pass is done
    kBuilt,       // the whole file is in memory
    kTempWritten, // the bytes are in the temporary file beside the target, flushed to the disk
    kReplaced,    // the temporary file has been renamed over the target
};

class BuildWriter
{
  public:
    BuildWriter() = default;
    // The writer of save games needs the World whose entities and thumbnail it writes.
    explicit BuildWriter(World* world) : world_(world) {}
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

    // Records of live entities, for save games and node files. Values are read from the entity.
    void WriteSelect(Entity* entity);
    void WriteFlags(Entity* entity);
    // A value record with that tag; a null name takes the variable's own name.
    void WriteValue(Entity* entity, VariableCode code, const char* name, uint8_t tag);
    void WriteArray(Entity* entity, VariableCode code);
    // The records of the entity and its subtree: flags and every component variable and attribute
    // (no end tag).
    void WriteNodeTree(Entity* entity);
    // A save game of the World's changed state. count_only produces the file twice (counting, then into one
    // memory block of the padded size); otherwise size gives that block. The file is replaced only when it
    // was written whole: false (nothing changed on disk) when it could not be.
    bool WriteGame(const EngineString& path, const EngineString& title, bool count_only, uint32_t size);
    // A node file: the subtree's records and the end tag, no header, no padding; replaced like a save.
    bool WriteNodeFile(const EngineString& path, Entity* entity, bool count_only, uint32_t size);
    void SetStepHook(std::function<bool(WriteStep)> hook) { step_hook_ = std::move(hook); }

    // Why the last file could not be replaced, in the system's words ("" when it was, or nothing was tried).
    const std::string& GetFailure() const { return failure_; }

    uint32_t GetPosition() const { return position_; }
    const std::vector<uint8_t>& GetMemory() const { return memory_; }
    bool IsCounting() const { return count_only_; }

  private:
    void WriteGameRecords(const EngineString& title);
    void WriteChangedEntity(Entity* entity);
    void WriteComponentVariables(Entity* entity, uint32_t slot);
    void WriteAttributes(Entity* entity, bool all);
    // Replaces the file at path by the memory block, through a temporary file; false when it failed.
    bool CommitMemory(const EngineString& path);
    bool Step(WriteStep step) const { return !step_hook_ || step_hook_(step); }
    void WritePackIds(const std::vector<uint8_t>& ids);
    // After the counting pass of a save or node file: false, with the failure, when a text had to be cut (an
    // entity path cut short would name another entity when the file is read).
    bool NothingCut();
    // Exactly size bytes: the given ones, then zeros.
    void CopyPadded(const std::vector<uint8_t>& bytes, size_t size);

    std::vector<uint8_t> memory_;
    uint32_t position_ = 0;
    FILE* file_ = nullptr;
    bool count_only_ = false;
    bool memory_mode_ = false;
    bool write_failed_ = false;
    // A text longer than a record's 16-bit length was cut since the last counting began (WriteStr16).
    bool text_cut_ = false;
    World* world_ = nullptr;
    std::function<bool(WriteStep)> step_hook_;
    std::string failure_;
};
