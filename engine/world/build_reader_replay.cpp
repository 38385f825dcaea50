// A new entity's run of records taken as the run before it was: the bytes before each value are compared
// with the kept run's, and each record does what the same record did there.

#include "engine/world/build_reader.h"

#include "engine/world/build_reader_bytes.h"
#include "engine/world/packed_value.h"
#include "engine/world/world.h"

#include <algorithm>
#include <cstring>

using namespace build_reader_bytes;

namespace
{

void AppendName(std::vector<uint8_t>& bytes, const uint8_t* name, uint32_t size)
{
    bytes.push_back(static_cast<uint8_t>(size));
    bytes.push_back(static_cast<uint8_t>(size >> 8));
    bytes.insert(bytes.end(), name, name + size);
}

} // namespace

// Called with the steps PlanEntityRun found: each step's kind, target and name are those of this run.
void BuildReader::KeepReplay(uint32_t steps)
{
    replay_steps_ = 0;
    if (replay_.size() < steps)
    {
        replay_.resize(steps);
    }
    replay_bytes_.clear();
    replay_packs_.clear();
    replay_kinds_.clear();
    uint32_t components = 0;
    uint32_t list_bytes = 0;
    for (uint32_t i = 0; i < steps; ++i)
    {
        const RunStep& step = run_[i];
        const RecordView& view = step.view;
        ReplayStep& replay = replay_[i];
        replay = ReplayStep();
        replay.prefix_at = static_cast<uint32_t>(replay_bytes_.size());
        replay_bytes_.push_back(view.tag);
        switch (view.tag)
        {
        case TAG_ENTITY_PACKS:
            // The ids are part of the pattern, so the run's list of packs is the kept one.
            replay_bytes_.push_back(static_cast<uint8_t>(view.ids.size));
            replay_bytes_.insert(replay_bytes_.end(), view.ids.bytes, view.ids.bytes + view.ids.size);
            list_bytes += 2 * view.ids.size;
            for (uint32_t id = 0; id < view.ids.size; ++id)
            {
                if (std::find(replay_packs_.begin(), replay_packs_.end(), view.ids.bytes[id]) ==
                    replay_packs_.end())
                {
                    replay_packs_.push_back(view.ids.bytes[id]);
                }
            }
            break;
        case TAG_ADD_COMPONENT:
            // A kind no one knows is noted by each record: such runs take the general way.
            if (step.kind == nullptr)
            {
                return;
            }
            AppendName(replay_bytes_, view.name.bytes, view.name.size);
            replay.action = REPLAY_COMPONENT;
            replay.kind = step.kind;
            replay_kinds_.push_back(step.kind);
            ++components;
            break;
        case TAG_COMPONENT_VALUE:
        case TAG_ENTITY_ATTRIBUTE:
        {
            const uint32_t type = view.type & VARIABLE_TYPE_MASK;
            // Only the values the run reads in place (no container, script code or value-less type).
            if (!HasStreamValue(view.type) || type == VARIABLE_SCRIPT_CODE)
            {
                return;
            }
            AppendName(replay_bytes_, view.name.bytes, view.name.size);
            replay_bytes_.push_back(view.type);
            replay.type = static_cast<uint8_t>(type);
            replay.text = IsTextType(view.type);
            if (view.tag == TAG_ENTITY_ATTRIBUTE)
            {
                replay.action = REPLAY_ATTRIBUTE;
                replay.name_length = step.name_length;
                list_bytes += Entity::BuiltAttributeSize(type, step.name_length);
            }
            else if (step.target != nullptr && IsPlainPackedType(step.target->Type()))
            {
                replay.action = REPLAY_PLAIN;
                replay.offset = step.target->offset;
                replay.value_size = static_cast<uint8_t>(FixedValueSize(view.type));
            }
            else if (step.target != nullptr)
            {
                replay.action = REPLAY_VALUE;
                replay.kind = step.kind;
                replay.variable = step.variable;
            }
            break;
        }
        default:
            return;
        }
        replay.prefix_size = static_cast<uint32_t>(replay_bytes_.size()) - replay.prefix_at;
    }
    KeepSegments(steps);
    // The list bytes the run appends, as the one edit lays them out.
    std::vector<Entity::BuiltAttribute> attributes;
    for (uint32_t i = 0; i < steps; ++i)
    {
        const ReplayStep& replay = replay_[i];
        if (replay.action == REPLAY_ATTRIBUTE)
        {
            attributes.push_back({reinterpret_cast<const char*>(replay_bytes_.data() + replay.prefix_at + 3),
                                  replay.name_length, replay.type, nullptr, 0});
        }
    }
    const uint32_t count = static_cast<uint32_t>(attributes.size());
    const uint8_t* packs = replay_packs_.data();
    const uint32_t pack_count = static_cast<uint32_t>(replay_packs_.size());
    replay_offsets_.resize(count);
    replay_image_.assign(Entity::LayOutBuiltList(nullptr, nullptr, packs, pack_count, attributes.data(), count,
                                                 replay_offsets_.data()),
                         0);
    Entity::LayOutBuiltList(replay_image_.data(), nullptr, packs, pack_count, attributes.data(), count, nullptr);
    replay_components_ = components;
    replay_list_bytes_ = list_bytes;
    replay_generation_ = kind_generation_;
    replay_steps_ = steps;
}

void BuildReader::KeepSegments(uint32_t steps)
{
    replay_segments_.clear();
    replay_pattern_.clear();
    replay_mask_.clear();
    ReplaySegment segment;
    for (uint32_t i = 0; i < steps; ++i)
    {
        ReplayStep& replay = replay_[i];
        const uint8_t* prefix = replay_bytes_.data() + replay.prefix_at;
        replay_pattern_.insert(replay_pattern_.end(), prefix, prefix + replay.prefix_size);
        replay_mask_.insert(replay_mask_.end(), replay.prefix_size, 0xFF);
        replay.segment = static_cast<uint32_t>(replay_segments_.size());
        replay.value_at = static_cast<uint32_t>(replay_pattern_.size()) - segment.at;
        const uint32_t value_size = replay.text ? 2 : FixedValueSize(replay.type);
        replay_pattern_.insert(replay_pattern_.end(), value_size, 0);
        replay_mask_.insert(replay_mask_.end(), value_size, 0);
        segment.size = static_cast<uint32_t>(replay_pattern_.size()) - segment.at;
        if (replay.text)
        {
            segment.text = true;
            replay_segments_.push_back(segment);
            segment = ReplaySegment();
            segment.at = static_cast<uint32_t>(replay_pattern_.size());
        }
    }
    if (segment.size > 0)
    {
        replay_segments_.push_back(segment);
    }
    replay_bases_.resize(replay_segments_.size());
}

// What follows a run is mostly the next entity's EntityBegin: read in place when it lies whole in memory.
bool BuildReader::ReadEntityBegin(RecordView& view)
{
    const uint8_t* at = next_;
    const size_t left = static_cast<size_t>(end_ - at);
    if (editor_mode_ != 0 || left < 4 || at[0] != TAG_ENTITY_BEGIN)
    {
        return false;
    }
    const uint32_t length = static_cast<uint32_t>(at[1] | at[2] << 8);
    if (left - 4 < length)
    {
        return false;
    }
    view.tag = TAG_ENTITY_BEGIN;
    view.name.bytes = at + 3;
    view.name.size = length;
    view.byte = at[3 + length];
    next_ = at + 4 + length;
    return true;
}

bool BuildReader::ReplayEntityRun(bool& read)
{
    Entity* entity = CurrentEntity();
    if (entity == nullptr || replay_generation_ != kind_generation_ || !world_->IsBuildReading() ||
        kind_count_ != world_->GetComponentTypeCount())
    {
        return false;
    }
    // Matched whole before anything is applied: a run that differs anywhere goes the general way.
    const uint8_t* at = next_;
    const uint8_t* const bytes = replay_bytes_.data();
    const uint8_t* const pattern = replay_pattern_.data();
    const uint8_t* const mask = replay_mask_.data();
    // The tables are read through pointers held here: the stores of the apply below go through byte
    // pointers, after which the compiler would fetch each vector's start again.
    const uint32_t segments = static_cast<uint32_t>(replay_segments_.size());
    const ReplaySegment* const segment_table = replay_segments_.data();
    const uint8_t** const bases = replay_bases_.data();
    for (uint32_t s = 0; s < segments; ++s)
    {
        const ReplaySegment& segment = segment_table[s];
        if (static_cast<size_t>(end_ - at) < segment.size ||
            !MatchesMasked(at, pattern + segment.at, mask + segment.at, segment.size))
        {
            return false;
        }
        bases[s] = at;
        at += segment.size;
        if (segment.text)
        {
            const size_t size = static_cast<size_t>(at[-2] | at[-1] << 8);
            if (static_cast<size_t>(end_ - at) < size)
            {
                return false;
            }
            at += size;
        }
    }
    // As PlanEntityRun: each kind's instance table must take the run's components.
    for (size_t c = 0; c < replay_kinds_.size(); ++c)
    {
        if (replay_kinds_[c]->GetInstanceCount() + c + 1 >= 0xFFFF)
        {
            return false;
        }
    }
    // The run must end where the kept one did, and the record must take it.
    if ((at != end_ && IsRunTag(*at)) || !entity->TakesBuiltRun(replay_components_, replay_list_bytes_))
    {
        return false;
    }
    next_ = at;
    record_count_ += replay_steps_;
    uint32_t handles = 0;
    uint32_t attributes = 0;
    uint8_t* instance = nullptr;
    ValuePool& pool = world_->GetValuePool();
    const uint32_t steps = replay_steps_;
    const ReplayStep* const step_table = replay_.data();
    ComponentHandle* const handle_table = run_handles_.data();
    Entity::BuiltAttribute* const attribute_table = run_attributes_.data();
    for (uint32_t i = 0; i < steps; ++i)
    {
        const ReplayStep& replay = step_table[i];
        const uint8_t* value = bases[replay.segment] + replay.value_at;
        switch (replay.action)
        {
        case REPLAY_COMPONENT:
            component_ = replay.kind->GetKindIndex() << 16 | replay.kind->CreateInstance(entity);
            handle_table[handles++] = component_;
            // Its values follow before the kind makes another instance, which may move the block.
            instance = replay.kind->GetInstanceData(component_);
            component_slot_ = handles - 1;
            break;
        case REPLAY_PLAIN:
            // A number goes straight into the new instance, which CreateInstance marked changed.
            CopyLittleWords(instance + replay.offset, value, replay.value_size);
            break;
        case REPLAY_VALUE:
        {
            ValueView decoded;
            DecodeRunValue(replay.type, value, decoded);
            SetFoundValue(*entity, *replay.kind, replay.variable, replay.type, decoded);
            break;
        }
        case REPLAY_ATTRIBUTE:
        {
            // The run's step holds the decoded value until the record takes it.
            RunStep& step = run_[i];
            const char* name = reinterpret_cast<const char*>(bytes + replay.prefix_at + 3);
            Entity::BuiltAttribute attribute{name, replay.name_length, replay.type, nullptr, 0};
            if (OwnsStrings(replay.type))
            {
                // A text goes from the stream into the pool in one copy, up to a NUL among its bytes.
                const size_t size = static_cast<size_t>(value[0] | value[1] << 8);
                const size_t kept = TextLength(value + 2, static_cast<uint32_t>(size));
                attribute.text_id =
                    pool.SetText(0, kept > 0 ? reinterpret_cast<const char*>(value + 2) : "", kept);
            }
            else if (replay.type == VARIABLE_BOOLEAN)
            {
                step.boolean = value[0] != 0 ? 1 : 0;
                attribute.value = &step.boolean;
            }
            else
            {
                DecodeRunValue(replay.type, value, step.view.value);
                attribute.value = replay.type == VARIABLE_INTEGER || replay.type == VARIABLE_WORD
                                      ? static_cast<const void*>(&step.view.value.integer)
                                      : static_cast<const void*>(step.view.value.floats);
            }
            attribute_table[attributes++] = attribute;
            break;
        }
        default:
            break;
        }
    }
    const VariableCode code = entity->TakeBuiltImage(handle_table, handles, replay_image_.data(),
                                                     static_cast<uint32_t>(replay_image_.size()),
                                                     attribute_table, replay_offsets_.data(), attributes);
    if (attributes > 0)
    {
        nested_code_ = code;
    }
    component_checked_ = false;
    read = ReadEntityBegin(view_) || ReadView(view_);
    return true;
}
