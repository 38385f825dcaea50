// The scene a script stands in and its editor grid, as the World shows them: the ground points of screen
// positions and the scene's move region both start from here.

#include "engine/render/math/vec3.h"
#include "engine/script/shell/world_script_host.h"
#include "engine/world/entity.h"
#include "engine/world/world.h"


EngineString WorldScriptHost::CurrentSceneName()
{
    const EntityHandle camera = world_.GetViewportCamera(VIEWPORT_PRIMARY);
    const EntityHandle scene = camera ? world_.GetParent(camera) : 0;
    return scene ? world_.GetEntityPath(scene) : EngineString();
}

void WorldScriptHost::ScreenToEditorGrid(float out[3], float x, float y)
{
    out[0] = x;
    out[1] = y;
    out[2] = 0.0f;
    const EngineString grid = EngineString::Format("%s.EditorGrid", CurrentSceneName().CStr());
    Entity* entity = world_.FindEntityByPath(grid.CStr());
    if (entity == nullptr)
        return;
    Vec3 point;
    world_.ScreenToEntityPlane(&point, entity->GetHandle(), x, y);
    out[0] = point.x;
    out[1] = point.y;
    out[2] = point.z;
}
