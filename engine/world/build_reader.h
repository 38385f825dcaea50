#pragma once

// Reads a stream of build records (build_record.h) from memory or from an open file and applies each whole
// record to the World at once: entities below the root, their flags, packs, components, values and
// attributes, packs, resources, texts, script-defined kinds and a save's thumbnail.
//
// A cut or lying stream ends at the first read that fails; the record being read is then not applied, and
// a record that ends exactly at the end of the data is. Records whose target is missing are read in full and
// dropped, so the stream stays in step. Nothing is logged but "Process end".

#include "engine/host/base/byte_cursor.h"
#include "engine/host/base/engine_string.h"
#include "engine/world/build_record.h"
#include "engine/world/component_type.h"

#include <cstdint>
#include <cstdio>
#include <vector>

class Entity;
class World;
typedef uint32_t VariableCode;
typedef uint32_t EntityHandle;

class BuildReader
{
  public:
    // Records are applied to world; without one they are read and dropped (the stream is only checked).
    explicit BuildReader(World* world = nullptr);
    ~BuildReader();

    BuildReader(const BuildReader&) = delete;
    BuildReader& operator=(const BuildReader&) = delete;

    // Input: memory (not owned, size bytes from position 0) or an open file in binary read mode (not
    // closed here). Memory mode wins when both are set.
    void SetMemory(const uint8_t* data, uint32_t size);
    void SetFile(FILE* file);
    // 1 for ".ebb" streams, whose entity, script-kind and pack records carry editor fields.
    void SetEditorMode(uint8_t mode) { editor_mode_ = mode; }
    // Texts read by this parse belong to these packs.
    void AddPackId(uint32_t pack_id) { pack_ids_.push_back(pack_id); }

    // Exactly n bytes into out, or false (out zeroed, nothing consumed in memory mode). n = 0 succeeds.
    bool Read(void* out, uint32_t n);
    // origin 0 from the start, 1 from the current position, 2 to the end; memory mode stays within the data.
    bool Seek(int32_t offset, int origin);
    uint32_t Tell() const;

    // The 12-byte header of binary texts: tag bytes, two numbers, one skipped word. Unchecked; true.
    bool ReadHeader();
    const uint8_t* GetHeaderTag() const { return header_tag_; }
    uint16_t GetHeaderNumber(int i) const { return header_numbers_[i & 1]; }

    // The next whole record; false at the end tag and at the first read that fails.
    bool ReadRecord(BuildRecord& record);

    // Applies every record up to the end tag (or the first failed read). Sets the World's loading flag and
    // leaves it set (the fix-up or the caller clears it). True.
    bool Parse();
    // The number of records the last Parse applied (the end tag not counted), and whether the first of them
    // has a tag the format defines: a stream without one is no build.
    uint32_t GetRecordCount() const { return record_count_; }
    bool StartsWithKnownRecord() const { return first_known_; }

    // Frees the stacks and the pack list; the memory data and the file stay the owner's.
    void Close();

    // The whole file read into memory and parsed; false when it is missing or empty.
    bool ParseFile(const EngineString& path);
    // The file parsed as it is read; false when it cannot be opened.
    bool ParseFileDirect(const EngineString& path);

  private:
    bool HasInMemory(uint32_t n) const;
    bool ReadU8(uint8_t& value);
    bool ReadU16(uint16_t& value);
    bool ReadU32(uint32_t& value);
    bool ReadStr16(std::string& text);
    bool ReadStr32(std::vector<uint8_t>& bytes);
    bool ReadBytes(std::vector<uint8_t>& bytes, uint64_t count);
    bool ReadValue(uint8_t type, BuildValue& value);
    bool ReadElement(uint8_t element_type, BuildValue& value);
    bool ReadEditorFields(BuildRecord& record, bool with_byte);
    bool ReadRecordFields(BuildRecord& record);
    uint64_t Remaining() const;

    void Apply(const BuildRecord& record);
    void ApplyEntityBegin(const BuildRecord& record);
    void ApplySelectEntity(const BuildRecord& record);
    void ApplyEntityFlags(uint8_t flags);
    void ApplyValue(const BuildRecord& record);
    void ApplyComponentArray(const BuildRecord& record);
    void ApplyScriptKind(const BuildRecord& record);
    void ApplyPack(const BuildRecord& record);
    void ApplyResource(const BuildRecord& record);
    void ApplyText(const BuildRecord& record);
    void ApplySaveHeader(const BuildRecord& record);
    void ResetNested();
    Entity* CurrentEntity() const;
    VariableCode CurrentComponentCode(const std::string& name) const;
    VariableCode NestedContainer() const;

    World* world_;
    const uint8_t* data_ = nullptr;
    formats::ByteCursor cursor_{nullptr, 0};
    FILE* file_ = nullptr;
    uint64_t file_size_ = 0;
    uint8_t editor_mode_ = 0;
    uint8_t header_tag_[4] = {0, 0, 0, 0};
    uint16_t header_numbers_[2] = {0, 0};
    uint32_t record_count_ = 0;
    bool first_known_ = false;

    // Entities are held by handle and fetched again for each record: handlers that run while flags are set
    // may change the entity table.
    EntityHandle entity_ = 0;
    std::vector<EntityHandle> entity_stack_;
    std::vector<uint32_t> pack_ids_;
    uint32_t parse_pack_count_ = 0;
    ComponentHandle component_ = COMPONENT_NONE;
    VariableCode nested_code_ = 0;
    std::vector<VariableCode> nested_stack_;
    ComponentType* script_kind_ = nullptr;
};
