#include "engine/world/world.h"

#include "engine/host/core_render.h"
#include "engine/host/keyboard_input.h"
#include "platform/clock.h"

World* g_world = nullptr;
uint8_t g_debug_lines = 0;
uint8_t g_debug_skeletons = 0;

namespace
{

// The entity table grows by this many empty slots at a time.
const size_t TABLE_GROWTH = 256;

} // namespace

World::World(void* window, int width, int height, int shader_level, EngineString base_folder,
             EngineString data_folder, int use_pack_files, EngineString loading_image)
    : running_(false), paused_(false), frame_camera_(0), previous_camera_(0), core_(nullptr), window_(window),
      entity_generation_(0), root_(nullptr), time_scale_(1.0f), clock_offset_(0), pause_start_(0),
      game_time_(0), game_step_(0), base_folder_(base_folder), data_folder_(data_folder),
      dubbing_folder_("Dubbing"), last_frame_time_(0), average_rate_(0.0f), ring_index_(0),
      tick_count_at_start_(0), last_elapsed_count_(0), counter_start_(0), counter_frequency_(1),
      key_input_(false), mouse_moved_(false)
{
    g_world = this;
    for (int i = 0; i < VIEWPORT_COUNT; ++i)
    {
        viewport_cameras_[i] = 0;
        viewport_entities_[i] = 0;
    }
    for (float& rate : rate_ring_)
    {
        rate = 20.0f;
    }
    counter_frequency_ = static_cast<uint64_t>(platform::CounterFrequency());
    counter_start_ = static_cast<uint64_t>(platform::CounterValue());
    tick_count_at_start_ = platform::TickCountMs();

    core_ = new CoreRender(this, width, height, shader_level, use_pack_files != 0, loading_image);
    root_ = new Entity("Root", nullptr);
}

World::~World()
{
    Stop(false);
    delete root_;
    root_ = nullptr;
    entities_.clear();
    if (core_ != nullptr)
    {
        core_->ClearGameResources();
        core_->ClearTexts();
    }
    delete core_;
    core_ = nullptr;
}

EntityHandle World::RegisterEntity(Entity* entity)
{
    entity_generation_ = (entity_generation_ + 1) & 0xFFFF;
    size_t slot = 1;
    while (slot < entities_.size() && entities_[slot] != nullptr)
    {
        ++slot;
    }
    if (slot >= entities_.size())
    {
        entities_.resize(entities_.size() + TABLE_GROWTH, nullptr);
    }
    if (slot > 0xFFFF)
    {
        return 0;
    }
    entities_[slot] = entity;
    return static_cast<EntityHandle>(slot << 16) | entity_generation_;
}

void World::UnregisterEntity(EntityHandle handle)
{
    size_t slot = handle >> 16;
    if (slot != 0 && slot < entities_.size())
    {
        entities_[slot] = nullptr;
    }
}

Entity* World::GetEntity(EntityHandle handle) const
{
    size_t slot = handle >> 16;
    return slot < entities_.size() ? entities_[slot] : nullptr;
}

KeyState World::GetKeyState(uint32_t scan_code) const
{
    KeyboardInput* keyboard = core_ ? core_->GetKeyboard() : nullptr;
    return keyboard ? keyboard->GetKeyState(scan_code) : KEY_STATE_UP;
}

EntityHandle World::GetViewportEntity(int code) const
{
    int index = code - VIEWPORT_PRIMARY;
    return index >= 0 && index < VIEWPORT_COUNT ? viewport_entities_[index] : 0;
}

int World::GetVariable(EntityHandle entity, const char* name, void* out)
{
    (void)out;
    if (GetEntity(entity) == nullptr || name == nullptr)
    {
        return 1;
    }
    // Entities carry no attributes yet, so no name resolves.
    return 1;
}

void World::SendEntityEvent(EntityHandle entity, int code, int argument)
{
    (void)argument;
    Entity* target = GetEntity(entity);
    if (target == nullptr)
    {
        return;
    }
    // No component kind is registered yet, so no event code changes an entity: the walk only visits the
    // subtree, children after their parent, for the kinds to come.
    for (size_t slot = 1; slot < entities_.size(); ++slot)
    {
        Entity* child = entities_[slot];
        if (child != nullptr && child != target && child->GetParent() == target)
        {
            SendEntityEvent(child->GetHandle(), code, argument);
        }
    }
}

void World::SetPackVariant(const EngineString& match, const EngineString& prefix)
{
    if (core_ != nullptr)
    {
        core_->SetPackVariant(match, prefix);
    }
}
