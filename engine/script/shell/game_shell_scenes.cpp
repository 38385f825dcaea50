// The scene call stack, the switch to a requested scene, and the presentation of the scene shown.

#include "engine/script/shell/game_shell.h"

#include "engine/script/shell/game_shell_walker.h"
#include "engine/world/entity.h"
#include "engine/world/variable_value.h"
#include "engine/world/world.h"

#include <cstring>

const char* GameShell::SceneAt(int index) const
{
    // Checks the array bounds, not the stack's top: a slot above the top can still hold a name
    // that ReturnScene took.
    return index >= 0 && index < SCENE_STACK_SIZE ? scene_stack_[index] : nullptr;
}

bool GameShell::PushScene(const char* name)
{
    // With ten slots the stack is full at top index 9. An eleventh push drops the whole stack, not
    // just the new name.
    if (scene_top_ >= SCENE_STACK_SIZE - 1)
    {
        ScriptPrint("Call Scene Stack Overflow.\n");
        ClearSceneStack();
        return false;
    }
    ++scene_top_;
    // ReturnScene lowers the top without freeing, so the slot may still own an old name.
    machine_.Memory().Free(scene_stack_[scene_top_]);
    const char* text = name != nullptr ? name : "";
    const size_t length = std::strlen(text);
    char* copy = static_cast<char*>(machine_.Memory().Alloc(static_cast<int32_t>(length + 1)));
    if (copy != nullptr)
        std::memcpy(copy, text, length + 1);
    scene_stack_[scene_top_] = copy;
    return true;
}

void GameShell::ClearSceneStack()
{
    // Goes through all the slots, not only up to the top, to release the names left by ReturnScene
    // as well.
    for (char*& name : scene_stack_)
    {
        machine_.Memory().Free(name);
        name = nullptr;
    }
    scene_top_ = -1;
}

const EngineString& GameShell::CurrentSceneName()
{
    // The returned reference is to this member, which every call rewrites; a caller that needs the
    // name for longer must copy it.
    current_scene_ = "";
    const EntityHandle camera = world_.GetViewportCamera(VIEWPORT_PRIMARY);
    const EntityHandle scene = camera != 0 && world_.GetEntity(camera) != nullptr ? world_.GetParent(camera) : 0;
    if (scene != 0)
        current_scene_ = world_.GetEntityPath(scene);
    return current_scene_;
}

// Only records the request; SwitchPendingScene carries it out later. System input is off from here
// until something enables it again, as PresentAll does.
void GameShell::EnterScene(const char* name)
{
    ClearSceneStack();
    pending_scene_ = name != nullptr ? name : "";
    input_.DisableSystemInput();
}

void GameShell::CallScene(const char* name)
{
    // The current name is copied first: the push may report an overflow, and the call still switches.
    const EngineString current = CurrentSceneName();
    PushScene(current.CStr());
    pending_scene_ = name != nullptr ? name : "";
    input_.DisableSystemInput();
}

bool GameShell::ReturnScene(bool to_bottom)
{
    // With A, B and C stacked, a plain return takes C and leaves the top at 1, while to_bottom
    // takes A and empties the stack. The slot keeps ownership of the name, and pending_scene_ gets
    // its own copy.
    const char* taken = nullptr;
    if (scene_top_ >= 0)
    {
        if (to_bottom)
        {
            taken = scene_stack_[0];
            scene_top_ = -1;
        }
        else
        {
            taken = scene_stack_[scene_top_--];
        }
    }
    if (taken != nullptr)
    {
        pending_scene_ = taken;
        input_.DisableSystemInput();
        return true;
    }
    const EngineString current = CurrentSceneName();
    ScriptPrintLevel(0, "Cannot return to previous Scene of %s.\n", current.CStr());
    return false;
}

bool GameShell::SwitchPendingScene()
{
    if (pending_scene_.IsEmpty())
    {
        switch_count_ = 0;
        return false;
    }
    // The first poll comes at the 100th switch in a row. The count then restarts at 1, so the next
    // comes 99 switches later; a call with nothing pending sets it to 0.
    if (++switch_count_ >= SWITCH_POLL_COUNT)
    {
        if (host_.IsF12Down())
            machine_.ToggleInterpreterStop();
        switch_count_ = 1;
    }
    const EngineString scene = pending_scene_;
    // Cleared before the camera is set, so a scene requested from then on stays pending for the
    // next call.
    pending_scene_ = "";
    EntityIdValue camera;
    // For a scene "Town" the path is "Town.EditorCamera". If no such entity exists the path is
    // still written, with handle 0.
    camera.path = EngineString::Format("%s.EditorCamera", scene.CStr());
    Entity* found = world_.FindEntityByPath(camera.path.CStr());
    camera.handle = found != nullptr ? found->GetHandle() : 0;
    if (Entity* root = world_.GetRoot())
        world_.SetVariable(root->GetHandle(), "camera", &camera);
    return true;
}

EntityHandle GameShell::SceneEntity()
{
    if (world_.GetRoot() == nullptr)
        return 0;
    const EngineString name = CurrentSceneName();
    Entity* scene = world_.FindEntityByPath(name.CStr());
    return scene != nullptr ? scene->GetHandle() : 0;
}

void GameShell::PresentAll()
{
    const EntityHandle scene = SceneEntity();
    if (scene == 0)
        return;
    // Cleared before any handler runs, because HandleEvent drops presence events while it is set.
    unpresented_ = false;
    // The scene's run handler is planned first, then those of the other entities. The walk starts
    // at the root and meets the scene too, hence the test against a second spawn.
    machine_.SpawnEntityHandler(scene, HANDLER_RUN, false);
    EntityWalker walker(world_);
    for (EntityHandle entity = walker.Begin(world_.GetRoot()->GetHandle(), false); entity != 0;
         entity = walker.Next(false))
    {
        if (entity != scene)
            machine_.SpawnEntityHandler(entity, HANDLER_RUN, false);
    }
    machine_.ExecutePlannedProcesses();
    input_.EnableSystemInput();
}

// Mirrors PresentAll in reverse: the scene's stop handler is planned last, after those of the
// other entities. A second call does nothing.
void GameShell::UnpresentAll()
{
    if (unpresented_)
        return;
    const EntityHandle scene = SceneEntity();
    if (scene == 0)
        return;
    EntityWalker walker(world_);
    for (EntityHandle entity = walker.Begin(world_.GetRoot()->GetHandle(), false); entity != 0;
         entity = walker.Next(false))
    {
        if (entity != scene)
            machine_.SpawnEntityHandler(entity, HANDLER_STOP, false);
    }
    machine_.SpawnEntityHandler(scene, HANDLER_STOP, false);
    machine_.ExecutePlannedProcesses();
    // Must follow the execution, or the planned stop handlers would be cleared before they ran.
    machine_.ResetProcessTable();
    unpresented_ = true;
}
