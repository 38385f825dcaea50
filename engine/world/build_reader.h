#pragma once

// Reads a stream of build records (build_record.h) from memory or from an open file and applies each whole
// record to the World at once: entities below the root, their flags, packs, components, values and
// attributes, packs, resources, texts, script-defined kinds and a save's thumbnail.
//
// A cut or lying stream ends at the first read that fails; the record being read is then not applied, and
// a record that ends exactly at the end of the data is. Records whose target is missing are read in full and
// dropped, so the stream stays in step; the components of unknown kinds among them are noted for the loader
// to report. Nothing is logged but "Process end".

#include "engine/host/base/engine_string.h"
#include "engine/world/build_record.h"
#include "engine/world/component_type.h"
#include "engine/world/dropped_components.h"
#include "engine/world/entity.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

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
    // Whether the last Parse stopped at the end tag; false when the records ran out before it (a stream cut
    // short, whose last record may be missing a field).
    bool EndedAtEndTag() const { return ended_at_end_tag_; }
    // The components the last Parse dropped because no kind has their record's name.
    const DroppedComponents& GetDroppedComponents() const { return dropped_; }

    // Frees the stacks and the pack list; the memory data and the file stay the owner's.
    void Close();

    // The whole file read into memory and parsed; false when it is missing or empty.
    bool ParseFile(const EngineString& path);
    // The file parsed as it is read; false when it cannot be opened.
    bool ParseFileDirect(const EngineString& path);

  private:
    // A run of the record's bytes: in memory mode a view of the data, from a file the reader's buffer of that
    // field (NUL-terminated). Valid until the next record is read.
    struct ByteRun
    {
        const uint8_t* bytes = nullptr;
        uint32_t size = 0;
    };
    // One value as the stream holds it (BuildValue without the copies).
    struct ValueView
    {
        int32_t integer = 0;
        float floats[4] = {0, 0, 0, 0};
        ByteRun text;
        ByteRun bytes;
    };
    // The record being read; only the fields of its tag are meaningful, the others are empty. The elements of
    // an array are decoded into elements_.
    struct RecordView
    {
        uint8_t tag = TAG_END;
        uint8_t byte = 0;
        uint8_t type = 0;
        uint8_t editor_byte = 0;
        uint32_t number = 0;
        uint16_t width = 0, height = 0;
        ByteRun name;
        ByteRun editor_text;
        ByteRun ids;
        ByteRun data;
        ValueView value;
    };
    // The file-mode buffers, one per field that can be read while another is still in use.
    enum FileBuffer
    {
        FILE_NAME,
        FILE_EDITOR_TEXT,
        FILE_BYTES,
        FILE_VALUE_TEXT,
        FILE_VALUE_BYTES,
        FILE_BUFFER_COUNT
    };
    // The name bytes of a record, kept by the reader's look-up tables (KindVariable, RecordKind): names
    // longer than the room are looked up each time.
    static const uint32_t KEPT_NAME = 38;
    struct KeptName
    {
        uint8_t size = 0;
        uint8_t bytes[KEPT_NAME] = {};

        static bool Fits(const ByteRun& name) { return name.size <= KEPT_NAME; }
        bool Matches(const ByteRun& name) const
        {
            return size == name.size && (size == 0 || std::memcmp(bytes, name.bytes, size) == 0);
        }
        void Keep(const ByteRun& name)
        {
            size = static_cast<uint8_t>(name.size);
            if (size > 0)
            {
                std::memcpy(bytes, name.bytes, size);
            }
        }
    };
    // The entry a table of capacity entries fills next: the next unused one, and in turn when all are used.
    static uint32_t NextTableEntry(uint32_t& count, uint32_t& next, uint32_t capacity);
    // A kind's variable found by name (KindVariable).
    static const uint32_t KIND_VARIABLES = 64;
    struct KindVariableEntry
    {
        const ComponentType* kind = nullptr;
        uint32_t variable = 0;
        uint32_t name_key = 0; // the descriptor's, checked on each hit
        uint8_t next = 0;      // the entry asked for after this one the last time
        KeptName name;
    };
    // A kind found by the name of an AddComponent record (RecordKind).
    static const uint32_t RECORD_KINDS = 8;
    struct RecordKindEntry
    {
        const ComponentType* kind = nullptr;
        uint32_t kind_index = 0;
        uint32_t name_key = 0; // the kind's, checked on each hit
        KeptName name;
    };
    bool ReadU8(uint8_t& value);
    bool ReadU16(uint16_t& value);
    bool ReadU32(uint32_t& value);
    bool ReadRun(ByteRun& run, uint64_t count, FileBuffer buffer);
    bool ReadRunSlow(ByteRun& run, uint64_t count, FileBuffer buffer);
    bool ReadStr16(ByteRun& run, FileBuffer buffer);
    bool ReadValue(uint8_t type, ValueView& value);
    bool ReadElement(uint8_t element_type, BuildValue& value);
    bool ReadEditorFields(RecordView& view, bool with_byte);
    bool ReadRecordFields(RecordView& view);
    // The next record into view; false at the end tag and at the first read that fails.
    bool ReadView(RecordView& view);
    // The next record into view when it is an entity's run record (EntityPacks, AddComponent, a component
    // value or an attribute of a number or text) lying whole in memory; false, nothing consumed, for any
    // other, which ReadView then reads. Only the fields the record's tag and type use are written.
    bool ReadRunRecord(RecordView& view);
    // The value of the type byte at at, whose bytes RunValueSize (build_reader_bytes.h) found in place.
    static void DecodeRunValue(uint8_t type, const uint8_t* at, ValueView& value);
    uint64_t Remaining() const;
    // The run as a C string (cut at its first NUL, as the world reads names): from a file the buffer itself,
    // from memory a copy in scratch.
    const char* TextOf(const ByteRun& run, std::vector<char>& scratch) const;
    const char* NameText() { return TextOf(view_.name, name_text_); }

    void Apply();
    void ApplyEntityBegin();
    void ApplySelectEntity();
    void ApplyEntityFlags(uint8_t flags);
    void ApplyComponentValue();
    void ApplyValue();
    void ApplyComponentArray();
    void ApplyScriptKind();
    void ApplyPack();
    void ApplyResource();
    void ApplyText();
    void ResetNested();
    Entity* CurrentEntity() const;
    // Whether the current component is the current entity's, in a slot a code can address; fills the
    // checked_ fields.
    bool CheckCurrentComponent();
    const VariableDescriptor* CurrentComponentVariable(Entity*& entity, uint32_t& slot, uint32_t& variable);
    VariableCode CurrentComponentCode();
    const VariableDescriptor* KindVariable(const ComponentType& kind, const ByteRun& name,
                                           uint32_t& variable);
    ComponentType* RecordKind(const ByteRun& name);
    // Calls use with the value in the buffer form of type (variable_value.h).
    template <typename Use> void WithValue(uint32_t type, const ValueView& value, Use use);
    // The value into the current component's variable of kind (Entity::SetFoundComponentValue).
    void SetFoundValue(Entity& entity, ComponentType& kind, uint32_t variable, uint32_t type,
                       const ValueView& value);
    // The records that follow a new entity's EntityBegin up to the first of another kind, read ahead and
    // applied at once (ReadEntityRun); false when the stream ends among them, else true with the record
    // that ended the run, not yet counted or applied, in view_.
    bool ReadEntityRun();
    // Whether the run's records fit the one edit of Entity::TakeBuiltRun; fills their steps' targets.
    bool PlanEntityRun(Entity& entity, uint32_t steps);
    // Whether the step finds what it found in the last run: the same tag and name after the same kind.
    struct RunStep;
    bool FoundLastRun(const RunStep& step, const ComponentType* kind) const;
    void ApplyEntityRun(uint32_t steps);
    // The run that follows when its records are those of the last run kept (KeepReplay) up to their values,
    // applied as that run was; false, nothing read or applied, when it is not. With read, whether a record
    // after the run was read into view_ (false at the end of the stream).
    bool ReplayEntityRun(bool& read);
    // The next record into view when it is an EntityBegin lying whole in memory outside editor mode; false,
    // nothing consumed, for any other.
    bool ReadEntityBegin(RecordView& view);
    // The run's first steps as the pattern for the next runs, when every step has a form the pattern holds.
    void KeepReplay(uint32_t steps);
    // The kept run's segments (replay_segments_) from its steps' bytes.
    void KeepSegments(uint32_t steps);
    void ForgetKindVariables();
    VariableCode NestedContainer() const;

    World* world_;
    // The memory: the start, the next byte to read and the end (all null from a file).
    const uint8_t* data_ = nullptr;
    const uint8_t* next_ = nullptr;
    const uint8_t* end_ = nullptr;
    FILE* file_ = nullptr;
    uint64_t file_size_ = 0;
    uint8_t editor_mode_ = 0;
    uint8_t header_tag_[4] = {0, 0, 0, 0};
    uint16_t header_numbers_[2] = {0, 0};
    uint32_t record_count_ = 0;
    bool first_known_ = false;
    bool ended_at_end_tag_ = false;
    DroppedComponents dropped_;

    // Entities are held by handle and fetched again for each record: handlers that run while flags are set
    // may change the entity table.
    EntityHandle entity_ = 0;
    std::vector<EntityHandle> entity_stack_;
    std::vector<uint32_t> pack_ids_;
    uint32_t parse_pack_count_ = 0;
    ComponentHandle component_ = COMPONENT_NONE;
    // An AddComponent named no kind: component_ is none from then on until a known kind's, and what
    // follows it is that lost component's, not to be found by name in the entity as a save's arrays are.
    bool component_dropped_ = false;
    uint32_t component_slot_ = 0; // where component_ was added, checked before each use
    bool component_checked_ = false;
    Entity* checked_entity_ = nullptr;
    ComponentType* checked_kind_ = nullptr;
    VariableCode nested_code_ = 0;
    std::vector<VariableCode> nested_stack_;
    ComponentType* script_kind_ = nullptr;

    RecordView view_;
    // One record of an entity's run and what it reaches (PlanEntityRun).
    struct RunStep
    {
        RecordView view;
        ComponentType* kind = nullptr;              // AddComponent: the kind, null when none has the name
        const VariableDescriptor* target = nullptr; // ComponentValue: the variable, null when dropped
        const VariableDescriptor* found = nullptr;  // ComponentValue: the kind's variable of the name
        uint32_t variable = 0;
        uint32_t name_length = 0; // EntityAttribute: the name's bytes up to its first NUL
        uint8_t boolean = 0;      // EntityAttribute: a boolean's buffer
        // What the step was found for the last time: a build's entities are mostly alike, so the step
        // of the same place in the next run names the same kind or variable, which is then taken again
        // while the kinds stay as they were (the generation of the reader's tables).
        uint8_t seen_tag = TAG_END;
        ByteRun seen_name;
        const ComponentType* seen_kind = nullptr;
        uint32_t seen_generation = 0;
    };
    // A run is applied in pieces of at most this many records: what is read ahead stays small.
    static const uint32_t MAX_RUN_STEPS = 256;
    std::vector<RunStep> run_;
    uint32_t run_capacity_ = 0; // run_.size(), without the division by a step's size
    std::vector<ComponentHandle> run_handles_;
    std::vector<uint8_t> run_packs_;
    std::vector<Entity::BuiltAttribute> run_attributes_;
    std::vector<BuildValue> elements_;
    // The last run kept for replay: a build's entities mostly repeat the records of the one before with
    // other values, so the bytes before each value are compared with that run's and what each record
    // reached is taken again while the kinds stay as they were (replay_generation_).
    enum ReplayAction : uint8_t
    {
        REPLAY_SKIP,      // packs (the run's list is kept whole) and values that reach nothing
        REPLAY_COMPONENT, // a component of the step's kind
        REPLAY_PLAIN,     // a number into the new instance at offset
        REPLAY_VALUE,     // a component value through Entity::SetFoundComponentValue
        REPLAY_ATTRIBUTE  // a top-level attribute of name_length bytes of name
    };
    struct ReplayStep
    {
        uint8_t action = REPLAY_SKIP;
        uint8_t type = 0;         // the record's value type, masked; 0 without a value
        uint8_t value_size = 0;   // REPLAY_PLAIN: the number's bytes
        bool text = false;        // the value is a Str16, whose length ends its segment
        uint32_t prefix_at = 0;   // the record's bytes up to its value, in replay_bytes_
        uint32_t prefix_size = 0;
        uint32_t segment = 0; // the segment that holds the value, and where in it the value starts
        uint32_t value_at = 0;
        ComponentType* kind = nullptr;
        uint32_t variable = 0;
        uint32_t offset = 0;
        uint32_t name_length = 0;
    };
    std::vector<ReplayStep> replay_;
    uint32_t replay_steps_ = 0; // 0: nothing kept
    uint32_t replay_generation_ = 0;
    uint32_t replay_components_ = 0;
    uint32_t replay_list_bytes_ = 0;
    std::vector<uint8_t> replay_bytes_;
    std::vector<uint8_t> replay_packs_;
    std::vector<ComponentType*> replay_kinds_; // of the components in their order
    std::vector<uint8_t> replay_image_;        // the list bytes the run appends, values zero
    std::vector<uint32_t> replay_offsets_;     // of each attribute's entry in the image
    // The kept run's bytes as segments of a fixed layout: each runs up to a text's length field (its text,
    // of any length, follows it) or to the run's end. A segment is matched at once against its pattern,
    // the bytes before each value, the value bytes masked out.
    struct ReplaySegment
    {
        uint32_t at = 0; // in replay_pattern_ and replay_mask_
        uint32_t size = 0;
        bool text = false; // ends with a text's length field
    };
    std::vector<ReplaySegment> replay_segments_;
    std::vector<uint8_t> replay_pattern_;
    std::vector<uint8_t> replay_mask_;
    std::vector<const uint8_t*> replay_bases_; // where each segment lies in the run being replayed
    std::vector<uint8_t> file_buffers_[FILE_BUFFER_COUNT];
    std::vector<char> name_text_;
    std::vector<char> value_text_;
    BuildValue apply_value_;
    KindVariableEntry kind_variables_[KIND_VARIABLES];
    RecordKindEntry record_kinds_[RECORD_KINDS];
    uint32_t record_kind_count_ = 0;
    uint32_t next_record_kind_ = 0;
    uint32_t kind_variable_count_ = 0;
    uint32_t last_kind_variable_ = 0;
    uint32_t next_kind_variable_slot_ = 0;
    uint32_t kind_count_ = 0;
    uint32_t kind_generation_ = 0; // counts ForgetKindVariables: what a run step found stays good within one
};
