#include "engine/world/handlers/film_kind.h"

#include "engine/host/base/name_id.h"
#include "engine/host/base/path_helpers.h"
#include "engine/host/services/core_render.h"
#include "engine/host/services/film/film_player.h"
#include "engine/world/entity.h"
#include "engine/world/handlers/resource_binding.h"
#include "engine/world/playback_status.h"
#include "engine/world/world.h"

namespace
{
// Films are found among the resources of the font pack type.
const int PACK_TYPE_FILM = 17;
} // namespace

FilmKind::FilmKind(World& world, const char* name, uint32_t code) : KindHandler(world, name, code) {}

void FilmKind::OnMessage(int message, ComponentHandle handle, WorldEvent* event)
{
    const int kind = EventKindOf(event);
    if (kind != EVENT_NOTICE && kind != EVENT_PRESENT && kind != EVENT_UNPRESENT)
    {
        KindHandler::OnMessage(message, handle, event);
        return;
    }
    // A film waits for its status, not for a change: every notice looks at it, and the changed bit is
    // cleared after each.
    Entity* owner = GetInstanceOwner(handle);
    uint8_t* data = GetInstanceData(handle);
    if (kind != EVENT_UNPRESENT && owner != nullptr && data != nullptr && owner->GetNode() != 0)
    {
        Apply(message, kind, handle, *owner, data);
    }
    SetChanged(handle, false);
}

void FilmKind::Apply(int message, int event_kind, ComponentHandle handle, Entity& owner, uint8_t* data)
{
    (void)message;
    (void)event_kind;
    World& world = GetWorld();
    const int32_t status = ReadInt(data, "status");
    CoreRender* core = world.GetCore();
    if (!world.IsRunning() || status < STATUS_PLAY || status > STATUS_PLAYING_LOOP || core == nullptr)
    {
        return;
    }
    const ResourceHandle film = core->FindResourceById(HashName(ReadText(data, "film")), PACK_TYPE_FILM);
    const char* film_name = film != 0 ? getResourceName(film) : "";
    // The name comes from the build: one that climbs out of the films folder plays nothing.
    if (film == 0 || !IsContainedName(film_name))
    {
        return;
    }
    WriteInt(data, "@render_resource",
             BindResource(*core, ReadText(data, "font"), ReadInt(data, "@render_resource"), PACK_TYPE_FONT));

    FilmPlayer player;
    player.SetCore(core);
    player.SetClock(film_clock_);
    const NodeHandle camera = core->GetActiveCamera();
    const int saved = getNodeParami(camera, CAMERA_PARAM_PIPELINE);
    setNodeParami(camera, CAMERA_PARAM_PIPELINE, core->GetCoreResource(CORE_NOCAMERA_PIPELINE));
    const ResourceHandle material = createOverlayMaterial("_TORV_Movie_", "core\\NoResource.dds", true);
    const EngineString path = EngineString::Format("%s\\%s\\films\\%s", world.GetBaseFolder().CStr(),
                                                   world.GetDataFolder().CStr(), film_name);
    player.Play(path, material, owner.GetHandle());
    world.UpdateGameTime();
    world.UpdateGameTime();
    setNodeParami(camera, CAMERA_PARAM_PIPELINE, saved);
    // The instance may have moved while the film played.
    if (uint8_t* after = GetInstanceData(handle))
    {
        WriteInt(after, "status", STATUS_FINISHED);
    }
}
