// Entity records: creation and destruction, the tree, names and the resizing every edit rests on.

#include "engine/world/entity.h"

#include "engine/host/base/engine_log.h"
#include "engine/world/entity_layout.h"
#include "engine/world/entity_pool.h"
#include "engine/world/entity_walk.h"
#include "engine/world/world.h"

#include <cstring>
#include <new>

using namespace entity_layout;

namespace
{

// Before each entity: the pool its block belongs to, null for a heap block; 16 bytes keep the entity aligned
// as new would.
const size_t BLOCK_HEADER = 16;

void* PlaceInBlock(void* block, EntityPool* pool)
{
    std::memcpy(block, &pool, sizeof pool);
    return static_cast<unsigned char*>(block) + BLOCK_HEADER;
}

// Where the child list of a record starts and its count, cut to the slots the record holds (as
// ChildListOffset and ListedChildCount find them); -1 and 0 without one. One look at the bytes: AddChild
// asks twice for every entity a build makes.
int ChildListIn(const uint8_t* bytes, size_t size, uint32_t& count)
{
    count = 0;
    if (size == 0 || (bytes[FLAGS] & (1u << FLAG_HAS_CHILD_LIST)) == 0)
    {
        return -1;
    }
    const size_t field = 12 + 4 * static_cast<size_t>(size > COMPONENT_COUNT ? bytes[COMPONENT_COUNT] : 0);
    const size_t at = field + 2 <= size ? static_cast<size_t>(bytes[field] | (bytes[field + 1] << 8)) : 0;
    if (at + 2 > size)
    {
        return -1;
    }
    // The count word is stored high byte first.
    const uint32_t stored = ((static_cast<uint32_t>(bytes[at]) << 8) | bytes[at + 1]) & 0x7FFFu;
    const uint32_t room = static_cast<uint32_t>((size - at - 2) / 2);
    count = stored < room ? stored : room;
    return static_cast<int>(at);
}

// The refusal of a record that would grow past its limit, apart: every edit of a record passes the test,
// and the log line's set-up kept registers busy in the common path.
__attribute__((noinline, cold)) bool RefuseRecord(const Entity& entity, int new_length)
{
    EngineLog(0, "Entity %s: record of %d bytes refused (at most %u)", entity.GetName().CStr(), new_length,
              MAX_RECORD_LENGTH);
    return false;
}

} // namespace

void* Entity::operator new(size_t size)
{
    return PlaceInBlock(::operator new(size + BLOCK_HEADER), nullptr);
}

void* Entity::operator new(size_t size, EntityPool& pool)
{
    (void)size; // the pool's blocks are PoolBlockSize() bytes
    return PlaceInBlock(pool.Allocate(), &pool);
}

void Entity::operator delete(void* entity)
{
    if (entity == nullptr)
    {
        return;
    }
    unsigned char* block = static_cast<unsigned char*>(entity) - BLOCK_HEADER;
    EntityPool* pool = nullptr;
    std::memcpy(&pool, block, sizeof pool);
    if (pool != nullptr)
    {
        pool->Release(block);
    }
    else
    {
        ::operator delete(block);
    }
}

void Entity::operator delete(void* entity, EntityPool& pool)
{
    (void)pool;
    operator delete(entity);
}

size_t Entity::PoolBlockSize()
{
    return sizeof(Entity) + BLOCK_HEADER;
}

Entity::Entity(World& world, const char* name, Entity* parent)
    : Entity(world, name, name ? std::strlen(name) : 0, parent)
{
}

Entity::Entity(World& world, const char* name, size_t name_length, Entity* parent) : world_(world), node_(0)
{
    if (name_length > MAX_NAME_LENGTH)
    {
        EngineLog(0, "Entity name of %zu bytes cut to %u: %.32s...", name_length, MAX_NAME_LENGTH, name);
        name_length = MAX_NAME_LENGTH;
    }
    const size_t length = HEADER_SIZE + name_length;
    // The fresh record holds the whole header and the name, so its fields are written in place without the
    // view's bounds checks: every entity of a build passes here.
    // Every byte is written here: the header's 13 and the name length as two cleared words (the room inside
    // the entity always holds 16), then the name and its NUL.
    record_.ResizeForOverwrite(length);
    uint8_t* bytes = record_.Data();
    const uint64_t zero = 0;
    std::memcpy(bytes, &zero, 8);
    std::memcpy(bytes + 8, &zero, 8);
    bytes[length - 1] = 0;
    const uint16_t parent_slot = parent ? static_cast<uint16_t>(parent->GetHandle() >> 16) : 0;
    bytes[PARENT] = static_cast<uint8_t>(parent_slot);
    bytes[PARENT + 1] = static_cast<uint8_t>(parent_slot >> 8);
    bytes[LENGTH] = static_cast<uint8_t>(length);
    bytes[LENGTH + 1] = static_cast<uint8_t>(length >> 8);
    bytes[COMPONENTS] = static_cast<uint8_t>(name_length);
    record_.Write(COMPONENTS + 1, name, name_length);
    // The top-level list starts empty where the record ends.
    top_list_end_ = static_cast<uint16_t>(length);
    const EntityHandle handle = world_.RegisterEntity(this);
    std::memcpy(record_.Data() + HANDLE, &handle, sizeof handle);
    if (handle == 0)
    {
        return;
    }
    // A new entity is present, shown and active.
    if (world_.IsLoading())
    {
        StartFlagsWhileLoading();
        return;
    }
    SetFlag(FLAG_PRESENT, true);
    SetFlag(FLAG_SHOW, true);
    SetFlag(FLAG_ACTIVE, true);
}

void Entity::StartFlagsWhileLoading()
{
    // While a file is read, the three flags of an entity that has no node, no component and no child yet
    // have no consequence beyond its own record: the events that SetFlag sends only copy each flag, anded
    // with its ancestors', into the inherited flag, and presence waits for the reader's closing steps. So
    // the bytes are written as those calls leave them, without the walks.
    // The record was just made: its header is there to write in place.
    uint8_t* bytes = record_.Data();
    const uint8_t own = (1u << FLAG_PRESENT) | (1u << FLAG_SHOW) | (1u << FLAG_ACTIVE);
    bytes[FLAGS] = static_cast<uint8_t>(bytes[FLAGS] | own);
    if (!world_.IsBuildReading())
    {
        bytes[2] = static_cast<uint8_t>(bytes[2] | 1u);
    }
    // The entity has all three settings, so each inherited flag is its parent's.
    const Entity* parent = GetParent();
    uint8_t inherited = 0;
    for (int kind = 0; kind < INHERITED_KIND_COUNT; ++kind)
    {
        const bool value = parent == nullptr || world_.InheritedFlag(*parent, kind);
        world_.KeepInheritedFlag(*this, kind, value);
        inherited = static_cast<uint8_t>(inherited | (value ? 1u << InheritedFlagOfKind(kind) : 0));
    }
    bytes[FLAGS] = static_cast<uint8_t>(bytes[FLAGS] | inherited);
    for (int kind = 0; kind < INHERITED_KIND_COUNT; ++kind)
    {
        if ((inherited >> InheritedFlagOfKind(kind) & 1u) != 0)
        {
            world_.NoteInheritedFlagRaised(*this, kind);
        }
    }
}

bool Entity::TakeStartFlags(bool present, bool shown, bool active)
{
    // A new entity has its own three flags and the inherited copies its ancestors give it, no camera-chain
    // flag, no node, component or child. While a file is read, SetFlag's consequences for it stop at its own
    // record: clearing a flag clears its inherited copy (the next bit), which the World then knows.
    const uint8_t own = (1u << FLAG_PRESENT) | (1u << FLAG_SHOW) | (1u << FLAG_ACTIVE);
    const uint8_t fresh_mask = own | (1u << FLAG_CAMERA_CHAIN) | (1u << FLAG_HAS_CHILD_LIST);
    uint8_t* bytes = record_.Data();
    if (!world_.IsLoading() || node_ != 0 || record_.Size() < HEADER_SIZE || bytes[COMPONENT_COUNT] != 0 ||
        (bytes[FLAGS] & fresh_mask) != own)
    {
        return false;
    }
    const uint8_t wanted =
        static_cast<uint8_t>((present ? 1u << FLAG_PRESENT : 0) | (shown ? 1u << FLAG_SHOW : 0) |
                             (active ? 1u << FLAG_ACTIVE : 0));
    const uint8_t cleared = static_cast<uint8_t>(own & ~wanted);
    if (cleared == 0)
    {
        return true;
    }
    bytes[FLAGS] = static_cast<uint8_t>(bytes[FLAGS] & ~cleared & ~(cleared << 1));
    if (!world_.IsBuildReading())
    {
        bytes[2] = static_cast<uint8_t>(bytes[2] | 1u);
    }
    // Without children, no other entity rests on its settings.
    for (int kind = 0; kind < INHERITED_KIND_COUNT; ++kind)
    {
        if ((cleared >> (2 * kind) & 1u) != 0)
        {
            world_.KeepInheritedFlag(*this, kind, false);
        }
    }
    return true;
}

Entity::~Entity()
{
    if (!released_)
    {
        // The subtree in the order of a destruction child by child: each entity releases its own things
        // before its children go, and leaves the table after them.
        ReleaseOwn();
        WalkEntityTree(
            world_, this,
            [this](Entity* entity)
            {
                if (entity != this)
                {
                    entity->ReleaseOwn();
                }
                return true;
            },
            [this](EntityHandle handle)
            {
                Entity* entity = world_.GetEntity(handle);
                if (entity != nullptr && entity != this)
                {
                    entity->released_ = true;
                    delete entity;
                }
            });
    }
    world_.UnregisterEntity(GetHandle());
}

void Entity::ReleaseOwn()
{
    SetFlag(FLAG_PRESENT_INHERITED, false);
    RemoveAllAttributes(0);
    for (uint32_t count = GetComponentCount(); count > 0; --count)
    {
        RemoveComponent(GetComponentHandle(0));
    }
}

EntityHandle Entity::HandleOf(const Entity* entity)
{
    return entity ? entity->GetHandle() : 0;
}

Entity* Entity::GetParent() const
{
    const uint16_t slot = View().U16(PARENT);
    return slot != 0 ? world_.GetEntity(static_cast<EntityHandle>(slot) << 16) : nullptr;
}

int Entity::ChildListOffset() const
{
    if (!GetFlag(FLAG_HAS_CHILD_LIST))
    {
        return -1;
    }
    const int at = View().U16(ChildListFieldOffset());
    return View().Contains(at, 2) ? at : -1;
}

int Entity::NameOffset() const
{
    return ChildListFieldOffset() + (GetFlag(FLAG_HAS_CHILD_LIST) ? 2 : 0);
}

int Entity::ListStart() const
{
    const int at = NameOffset();
    return at + 1 + View().U8(at) + 1;
}

uint32_t Entity::ListedChildCount() const
{
    return ListedChildCount(ChildListOffset());
}

uint32_t Entity::ListedChildCount(int at) const
{
    if (at < 0)
    {
        return 0;
    }
    // The count word is stored high byte first.
    const RecordView view = View();
    const uint32_t count = ((view.U8(at) << 8) | view.U8(at + 1)) & ~CHILD_COUNT_BIT;
    // A count that runs past the record is cut to the slots that are there.
    const uint32_t room = static_cast<uint32_t>((view.Size() - at - 2) / 2);
    return count < room ? count : room;
}

Entity* Entity::GetChild(uint32_t index) const
{
    Entity* child = nullptr;
    ListedChild(index, child);
    return child;
}

bool Entity::ListedChild(uint32_t index, Entity*& child) const
{
    child = nullptr;
    uint16_t slot = 0;
    if (!ListedChildSlot(index, slot))
    {
        return false;
    }
    child = slot != 0 ? world_.GetEntity(static_cast<EntityHandle>(slot) << 16) : nullptr;
    return true;
}

EngineString Entity::GetName() const
{
    const int at = NameOffset();
    const RecordView view = View();
    const size_t length = view.U8(at);
    const uint8_t* name = view.Area(at + 1, length);
    EngineString text;
    if (name == nullptr)
    {
        return text;
    }
    text.Reserve(length);
    std::memcpy(text.Data(), name, length);
    text.Data()[length] = '\0';
    return text;
}

bool Entity::NameEquals(const char* name) const
{
    const int at = NameOffset();
    const RecordView view = View();
    const size_t length = name ? std::strlen(name) : 0;
    if (length != view.U8(at))
    {
        return false;
    }
    const uint8_t* own = view.Area(at + 1, length);
    return length == 0 || (own != nullptr && std::memcmp(own, name, length) == 0);
}

Entity* Entity::FindChild(const char* name) const
{
    if (name == nullptr || name[0] == '\0')
    {
        return nullptr;
    }
    const uint32_t count = GetChildCount();
    for (uint32_t i = 0; i < count; ++i)
    {
        Entity* child = GetChild(i);
        if (child != nullptr && child->NameEquals(name))
        {
            return child;
        }
    }
    return nullptr;
}

Entity* Entity::FindChildByPath(const char* path) const
{
    if (path == nullptr || path[0] == '\0')
    {
        return nullptr;
    }
    const Entity* current = this;
    EngineString step;
    const char* start = path;
    while (current != nullptr)
    {
        const char* dot = std::strchr(start, '.');
        const size_t length = dot ? static_cast<size_t>(dot - start) : std::strlen(start);
        if (length == 0)
        {
            return nullptr;
        }
        step.Reserve(length);
        std::memcpy(step.Data(), start, length);
        step.Data()[length] = '\0';
        current = current->FindChild(step.CStr());
        if (dot == nullptr)
        {
            break;
        }
        start = dot + 1;
    }
    return const_cast<Entity*>(current);
}

Entity* Entity::AddChild(const char* name)
{
    return AddChild(name, name ? std::strlen(name) : 0);
}

Entity* Entity::AddChild(const char* name, size_t name_length)
{
    uint32_t listed = 0;
    const int listed_at = ChildListIn(record_.Data(), record_.Size(), listed);
    if (listed >= MAX_CHILDREN)
    {
        EngineLog(0, "Entity %s: no more than %u children", GetName().CStr(), MAX_CHILDREN);
        return nullptr;
    }
    if (GetRecordLength() + 4u > MAX_RECORD_LENGTH)
    {
        EngineLog(0, "Entity %s: record full, child %.*s not added", GetName().CStr(),
                  static_cast<int>(name ? name_length : 0), name ? name : "");
        return nullptr;
    }
    // While a file is read a new entity runs no handler (its flags are written in place), so the list
    // found above still holds.
    const bool loading = world_.IsLoading();
    Entity* child = world_.NewEntity(name, name ? name_length : 0, this);
    const uint16_t slot = static_cast<uint16_t>(child->GetHandle() >> 16);
    if (slot == 0)
    {
        delete child;
        return nullptr;
    }
    // The child's creation ran handlers that may have edited this record: offsets are taken only now.
    uint32_t current = listed;
    int at = loading ? listed_at : ChildListIn(record_.Data(), record_.Size(), current);
    if (at >= 0)
    {
        const int end = at + 2 + 2 * static_cast<int>(current);
        const size_t size = record_.Size();
        // The child list is mostly the record's last part (a build's parent gains its children after its
        // own entries): two bytes at the very end move no byte and no stored offset, so ResizeRecord's
        // walks are skipped; what it leaves is the same.
        if (static_cast<size_t>(end) == size && !holds_containers_ && top_list_end_ < end &&
            size + 2 <= MAX_RECORD_LENGTH)
        {
            world_.NoteNameChange();
            record_.Resize(size + 2);
            View().SetU16(LENGTH, static_cast<uint16_t>(size + 2));
        }
        else if (!ResizeRecord(end, 2, 0))
        {
            delete child;
            return nullptr;
        }
        // The two bytes went in after the count word, so the list stays where it was and the record now
        // holds the new slot: both are written in place.
        uint8_t* bytes = record_.Data();
        const uint16_t word = static_cast<uint16_t>(CHILD_COUNT_BIT | (current + 1));
        bytes[at] = static_cast<uint8_t>(word >> 8);
        bytes[at + 1] = static_cast<uint8_t>(word);
        bytes[end] = static_cast<uint8_t>(slot);
        bytes[end + 1] = static_cast<uint8_t>(slot >> 8);
        return child;
    }
    const int old_length = GetRecordLength();
    if (!ResizeRecord(ChildListFieldOffset(), 2, 4))
    {
        delete child;
        return nullptr;
    }
    at = old_length + 2;
    RecordView view = View();
    view.SetU16(ChildListFieldOffset(), static_cast<uint16_t>(at));
    view.SetU8(at, 0x80);
    view.SetU8(at + 1, 0x01);
    view.SetU16(at + 2, slot);
    SetFlag(FLAG_HAS_CHILD_LIST, true);
    return child;
}

bool Entity::ResizeRecord(int offset, int delta, int extra)
{
    if (delta == 0 && extra == 0)
    {
        return true;
    }
    const int length = static_cast<int>(record_.Size());
    const int new_length = length + delta + extra;
    if (offset < 0 || offset > length || extra < 0 || (delta < 0 && offset - delta > length) ||
        new_length > static_cast<int>(MAX_RECORD_LENGTH))
    {
        return RefuseRecord(*this, new_length);
    }
    // Children, attributes and components live in the record: what a path names may change with it.
    world_.NoteNameChange();
    // The stored offsets at or past the edit move with it; they are corrected in the old record first.
    const bool has_child_list = GetFlag(FLAG_HAS_CHILD_LIST);
    if (has_child_list)
    {
        RecordView view = View();
        const int field = ChildListFieldOffset();
        const int child_list = view.U16(field);
        if (child_list >= offset)
        {
            view.SetU16(field, static_cast<uint16_t>(child_list + delta));
        }
    }
    if (holds_containers_)
    {
        CorrectOffsets(ListStart(), offset, delta, 0);
    }
    // An insertion at the end belongs to the list (a pack entry or an appended attribute); a removal there is of
    // what follows the list, so only one wholly before the end moves it.
    if (top_list_end_ != 0 && (delta > 0 ? offset <= top_list_end_ : offset - delta <= top_list_end_))
    {
        top_list_end_ = static_cast<uint16_t>(top_list_end_ + delta);
    }
    // Edited in place: the record keeps spare room, so a parent that gains thousands of children one by one
    // (a build's scene root) moves only the bytes after the edit, not the whole record each time.
    if (delta > 0)
    {
        record_.Insert(static_cast<size_t>(offset), static_cast<size_t>(delta));
    }
    else if (delta < 0)
    {
        record_.Erase(static_cast<size_t>(offset), static_cast<size_t>(-delta));
    }
    // The insertion or removal left length + delta bytes: only extra bytes at the end remain to be added.
    if (extra > 0)
    {
        record_.Resize(static_cast<size_t>(new_length));
    }
    View().SetU16(LENGTH, static_cast<uint16_t>(new_length));
    return true;
}
