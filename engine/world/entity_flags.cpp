// Entity flags and their consequences: presence, activity and shown, inherited down the tree; the render
// group node, the present list and the packs that follow presence.

#include "engine/world/entity.h"

#include "engine/host/services/core_render.h"
#include "engine/world/entity_layout.h"
#include "engine/world/world.h"

using namespace entity_layout;

namespace
{

// Size of the buffer in ApplyPresence. GetPacks stops there, so loading and unloading both reach
// the 64 newest memberships at most.
const int MAX_PRESENCE_PACKS = 64;
// Bits 0 and 6 of the first flag byte: 0x01 + 0x40.
const uint8_t PRESENT_OR_CAMERA_CHAIN = 0x41;

} // namespace

// Settings that have an inherited kind are answered by the world. Other flags, and
// FLAG_CAMERA_CHAIN, are true when the entity and its ancestors all have the flag, found by
// walking upwards.
bool Entity::GetInheritedFlag(int flag) const
{
    const int kind = InheritedKindOfSetting(flag);
    if (kind >= 0 && flag != FLAG_CAMERA_CHAIN)
    {
        return world_.InheritedFlag(*this, kind);
    }
    // Any other flag up the parent chain; the step limit keeps a damaged chain from looping.
    const Entity* entity = this;
    for (uint32_t steps = 0; entity != nullptr && steps <= 0xFFFF; ++steps)
    {
        if (!entity->GetFlag(flag))
        {
            return false;
        }
        entity = entity->GetParent();
    }
    return true;
}

bool Entity::HasOwnSetting(int kind) const
{
    switch (kind)
    {
    case INHERITED_PRESENCE:
        // Either of the two flags counts as the entity's own presence setting.
        return (View().U8(FLAGS) & PRESENT_OR_CAMERA_CHAIN) != 0;
    case INHERITED_ACTIVITY:
        return GetFlag(FLAG_ACTIVE);
    case INHERITED_SHOWN:
        return GetFlag(FLAG_SHOW);
    default:
        return false;
    }
}

// Sets a bit in byte 2 of the record, where bit 0 stands for the entity's own settings and bit
// slot + 1 for a component. Higher bits are clamped to 7, which slot 6 therefore shares with all
// later slots.
void Entity::MarkComponentChanged(int bit)
{
    bit = bit < 0 ? 0 : (bit > 7 ? 7 : bit);
    RecordView view = View();
    view.SetU8(2, static_cast<uint8_t>(view.U8(2) | (1u << bit)));
}

void Entity::SetFlag(int flag, bool value)
{
    // 24 flags fill the three bytes in front of PARENT; a higher number would change the parent
    // field.
    if (flag < 0 || flag > 23)
    {
        return;
    }
    if (GetFlag(flag) != value)
    {
        RecordView view = View();
        // Values that come from a build being read are not marked as changes.
        if ((flag == FLAG_PRESENT || flag == FLAG_ACTIVE || flag == FLAG_SHOW) && !world_.IsBuildReading())
        {
            view.SetU8(2, static_cast<uint8_t>(view.U8(2) | 1u));
        }
        const uint8_t bit = static_cast<uint8_t>(1u << (flag % 8));
        // The flag is known to differ here, so flipping its bit sets the wanted value. Flag 10 is
        // bit 2 of the second byte, mask 4.
        view.SetU8(FLAGS + flag / 8, static_cast<uint8_t>(view.U8(FLAGS + flag / 8) ^ bit));
        if (InheritedKindOfSetting(flag) >= 0)
        {
            world_.NoteSettingChange(*this, InheritedKindOfSetting(flag));
        }
        else if (value && InheritedKindOfFlag(flag) >= 0)
        {
            world_.NoteInheritedFlagRaised(*this, InheritedKindOfFlag(flag));
        }
    }
    else if (flag != FLAG_PRESENT_INHERITED || value == (node_ != 0))
    {
        // Presence with all ancestors alone is applied again, when the render node disagrees with it.
        return;
    }
    // Reached after a real change, or when FLAG_PRESENT_INHERITED is repeated while the node does
    // not match it.
    switch (flag)
    {
    case FLAG_PRESENT:
        world_.SendEntityEvent(this, ENTITY_EVENT_PRESENCE);
        break;
    case FLAG_ACTIVE:
        world_.SendEntityEvent(this, ENTITY_EVENT_ACTIVITY);
        break;
    case FLAG_SHOW:
        world_.SendEntityEvent(this, ENTITY_EVENT_SHOWN);
        break;
    case FLAG_SHOW_INHERITED:
        // Without a node there is nothing to switch: ApplyPresence reads this flag when it makes
        // one.
        if (node_ != 0)
        {
            setNodeActivation(node_, value);
        }
        break;
    case FLAG_PRESENT_INHERITED:
        ApplyPresence(value);
        break;
    default:
        break;
    }
}

void Entity::ApplyPresence(bool present)
{
    if (world_.IsLoading())
    {
        // While a file is read, nodes, packs and events wait for the reader's closing steps.
        SetComponentsChanged(true);
        return;
    }
    CoreRender* core = world_.GetCore();
    uint8_t packs[MAX_PRESENCE_PACKS];
    if (present && node_ == 0)
    {
        Entity* parent = GetParent();
        NodeHandle parent_node = 0;
        if (parent != nullptr)
        {
            parent_node = parent->GetNode();
        }
        else if (this == world_.GetRoot() && core != nullptr)
        {
            parent_node = core->GetSceneRoot();
        }
        // A group node needs a parent node. Without one node_ stays 0, and the entity gets no
        // place in the present list, no packs and no event.
        node_ = parent_node != 0 ? addGroupNode(parent_node, nullptr) : 0;
        if (node_ != 0)
        {
            setNodeActivation(node_, GetFlag(FLAG_SHOW_INHERITED));
            world_.AddPresent(GetHandle());
            const int count = GetPacks(packs, MAX_PRESENCE_PACKS);
            for (int i = 0; core != nullptr && i < count; ++i)
            {
                core->LoadPack(packs[i], false);
            }
            const LentEvent event(world_.GetSpareEvents(), EVENT_PRESENT, GetHandle());
            world_.PostEvent(event.Get());
        }
    }
    // Decided before the unpresent event runs. An invalid node is not removed again, yet the
    // present list and the packs are still cleaned up.
    const bool valid = node_ != 0 && isNodeValid(node_);
    if (!present && node_ != 0)
    {
        // The unpresent event comes while the node still exists.
        const LentEvent event(world_.GetSpareEvents(), EVENT_UNPRESENT, GetHandle());
        world_.PostEvent(event.Get());
        if (valid)
        {
            removeNode(node_);
        }
        world_.RemovePresent(GetHandle());
        const int count = GetPacks(packs, MAX_PRESENCE_PACKS);
        for (int i = 0; core != nullptr && i < count; ++i)
        {
            core->UnloadPack(packs[i], false);
        }
        node_ = 0;
    }
    // A node that has gone invalid is forgotten, so that setting FLAG_PRESENT_INHERITED to true
    // again finds node_ at 0 and builds a new one.
    if (!valid)
    {
        node_ = 0;
    }
    SetComponentsChanged(true);
}
