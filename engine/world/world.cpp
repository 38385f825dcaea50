#include "engine/world/world.h"

#include "engine/host/base/engine_log.h"
#include "engine/host/services/core_render.h"
#include "engine/host/services/input/keyboard_input.h"

#include <algorithm>
#include <cstring>

namespace
{

// The entity table grows by this many empty slots at a time.
const size_t TABLE_GROWTH = 256;
const size_t MAX_SLOTS = 0x10000;

// The pack types of the game's own resources, removed when the World goes.
const int GAME_PACK_TYPES[] = {10, 12, 13, 14, 15};

const uint32_t THUMBNAIL_SIZE = 4;

} // namespace

World::World(void* window, int width, int height, int shader_level, EngineString base_folder,
             EngineString data_folder, int use_pack_files, EngineString loading_image,
             std::unique_ptr<WorldClock> clock)
    : frame_camera_(0), previous_camera_(0), clock_(std::move(clock)), window_(window), entity_generation_(0),
      save_file_count_(0), save_first_index_(0), save_maximum_count_(0),
      thumbnail_(THUMBNAIL_SIZE * THUMBNAIL_SIZE * 4, 0), thumbnail_width_(THUMBNAIL_SIZE),
      thumbnail_height_(THUMBNAIL_SIZE), time_scale_(1.0f), clock_offset_(0), pause_start_(0), game_time_(0),
      game_step_(0), base_folder_(base_folder), data_folder_(data_folder), dubbing_folder_("Dubbing"),
      last_frame_time_(0), average_rate_(0.0f), ring_index_(0), tick_count_at_start_(0),
      last_elapsed_count_(0), counter_start_(0), counter_frequency_(1), key_input_(false), mouse_moved_(false)
{
    for (int i = 0; i < VIEWPORT_COUNT; ++i)
    {
        viewport_cameras_[i] = 0;
        viewport_entities_[i] = 0;
    }
    for (float& rate : rate_ring_)
    {
        rate = 20.0f;
    }
    RegisterBuiltInKinds();
    if (!clock_)
    {
        clock_.reset(new SystemClock());
    }
    counter_frequency_ = clock_->CounterFrequency();
    if (counter_frequency_ == 0)
    {
        counter_frequency_ = 1;
    }
    counter_start_ = clock_->CounterValue();
    tick_count_at_start_ = clock_->TickCountMs();
    core_.reset(new CoreRender(this, width, height, shader_level, use_pack_files != 0, loading_image));
    root_.reset(new Entity(*this, "Root", nullptr));
    task_player_.reset(new TaskPlayer(*this));
    CreateGameShell();
}

World::~World()
{
    Stop(false);
    DestroyGameShell();
    DestroyTree();
    while (!kinds_.empty())
    {
        DestroyComponentType(kinds_.front().get());
    }
    if (core_)
    {
        core_->ClearTexts();
    }
    RemoveGameResources();
    update_order_.clear();
    entities_.clear();
    present_.clear();
    task_player_.reset();
    core_.reset();
    save_slots_.clear();
}

void World::DestroyTree()
{
    // Removing instances one by one would move every later instance down and renumber its owner each time:
    // quadratic in a big build. The handlers still hear of each removal in tree order.
    destroying_tree_ = true;
    root_.reset();
    destroying_tree_ = false;
    // Kept: only an entity that a handler created while the tree went (its handle names it still).
    present_.erase(std::remove_if(present_.begin(), present_.end(),
                                  [this](EntityHandle handle)
                                  {
                                      const Entity* entity = GetEntity(handle);
                                      return entity == nullptr || entity->GetHandle() != handle;
                                  }),
                   present_.end());
    for (const std::unique_ptr<ComponentType>& kind : kinds_)
    {
        kind->DropDestroyedInstances();
    }
}

void World::ReplaceRoot()
{
    DestroyTree();
    root_.reset(new Entity(*this, "Root", nullptr));
}

void World::RemoveGameResources()
{
    for (int pack_type : GAME_PACK_TYPES)
    {
        for (ResourceHandle resource = getNextResourceOfPackType(pack_type, 0); resource != 0;
             resource = getNextResourceOfPackType(pack_type, resource))
        {
            removeResource(resource);
        }
    }
}

EntityHandle World::RegisterEntity(Entity* entity)
{
    NoteNameChange();
    // The first free slot from 1; none below the hint is free.
    size_t slot = first_free_slot_;
    while (slot < entities_.size() && entities_[slot] != nullptr)
    {
        ++slot;
    }
    if (slot >= MAX_SLOTS)
    {
        EngineLog(0, "Entity table full: %zu entities", MAX_SLOTS - 1);
        return 0;
    }
    if (slot >= entities_.size())
    {
        slot = entities_.empty() ? 1 : entities_.size();
        entities_.resize(entities_.size() + TABLE_GROWTH, nullptr);
    }
    entity_generation_ = (entity_generation_ + 1) & 0xFFFF;
    entities_[slot] = entity;
    inherited_.Enter(static_cast<uint32_t>(slot));
    first_free_slot_ = slot + 1;
    return static_cast<EntityHandle>(slot << 16) | entity_generation_;
}

void World::UnregisterEntity(EntityHandle handle)
{
    NoteNameChange();
    const size_t slot = handle >> 16;
    if (slot != 0 && slot < entities_.size())
    {
        entities_[slot] = nullptr;
        first_free_slot_ = slot < first_free_slot_ ? slot : first_free_slot_;
    }
}

EngineString World::BuildEntityPath(const Entity* entity) const
{
    // The names from the entity up to the root's child, joined from the top once: a path built by putting
    // each ancestor in front would copy it again at every level, and a formatted one would be cut at its
    // first 1023 bytes, naming an ancestor of a deep entity instead of the entity. The step limit keeps a
    // damaged parent chain from looping.
    std::vector<EngineString> names;
    size_t length = 0;
    for (const Entity* at = entity; at != nullptr && at->GetParent() != nullptr && names.size() <= 0xFFFF;
         at = at->GetParent())
    {
        names.push_back(at->GetName());
        length += names.back().Length() + (names.size() > 1 ? 1 : 0);
    }
    EngineString path;
    if (names.empty())
    {
        return path;
    }
    path.Reserve(length);
    char* out = path.Data();
    for (auto name = names.rbegin(); name != names.rend(); ++name)
    {
        if (name != names.rbegin())
        {
            *out++ = '.';
        }
        std::memcpy(out, name->CStr(), name->Length());
        out += name->Length();
    }
    *out = '\0';
    return path;
}

Entity* World::FindEntityByPath(const char* path) const
{
    if (root_ == nullptr)
    {
        return nullptr;
    }
    // The empty path is the root itself, as the build readers and the entity-id fix-up read it.
    if (path == nullptr || path[0] == '\0')
    {
        return root_.get();
    }
    return root_->FindChildByPath(path);
}

KeyState World::GetKeyState(uint32_t scan_code) const
{
    KeyboardInput* keyboard = core_ ? core_->GetKeyboard() : nullptr;
    return keyboard ? keyboard->GetKeyState(scan_code) : KEY_STATE_UP;
}

void World::SetPackVariant(const EngineString& match, const EngineString& prefix)
{
    if (core_)
    {
        core_->SetPackVariant(match, prefix);
    }
}

void World::CreateGameShell()
{
    game_shell_.reset(new GameShellLink());
}

void World::StartGameShell(bool was_paused)
{
    if (game_shell_)
    {
        game_shell_->Start(was_paused);
    }
}

void World::ResetGameShell()
{
    if (game_shell_)
    {
        game_shell_->Reset();
    }
}

void World::PostToGameShell(WorldEvent* event)
{
    if (event != nullptr && running_ && game_shell_)
    {
        game_shell_->HandleEvent(*event);
    }
}

void World::TickGameShell()
{
    if (game_shell_)
    {
        game_shell_->Tick();
    }
}

void World::DestroyGameShell()
{
    if (game_shell_)
    {
        game_shell_->Shutdown();
        game_shell_.reset();
    }
}
