// One frame of the world.

#include "engine/world/world.h"

#include "engine/host/base/engine_log.h"
#include "engine/host/base/engine_trace.h"
#include "engine/host/services/core_render.h"
#include "engine/host/services/input/key_state.h"
#include "engine/host/services/input/keyboard_input.h"
#include "engine/host/services/input/mouse_input.h"
#include "engine/render/api/render_api.h"
#include "engine/world/handlers/viewport_kind.h"

namespace
{

// Render statistics 100 to 102: the per-frame counters.
const int STAT_FIRST_PER_FRAME = 100;
const int STAT_LAST_PER_FRAME = 102;

} // namespace

// Fills input_text_, mouse_moved_ and key_input_, which Frame and RunPass read later in the same
// frame. A missing device leaves empty texts, so that input from an earlier frame is not delivered
// again.
void World::TakeFrameInput()
{
    MouseInput* mouse = core_ ? core_->GetMouse() : nullptr;
    EngineString previous_mouse_text = input_text_.mouse_text;
    mouse_moved_ = false;
    if (mouse != nullptr)
    {
        mouse->Update();
        input_text_.mouse_text = mouse->GetEventText();
        input_text_.button_text = mouse->GetButtonText();
        float dx = 0.0f;
        float dy = 0.0f;
        mouse->GetDelta(&dx, &dy);
        // The cast drops the fraction: a delta of 0.6 counts as no movement, one of -1.2 as
        // movement.
        mouse_moved_ = static_cast<int>(dx) != 0 || static_cast<int>(dy) != 0;
        if (game_shell_ && running_)
        {
            game_shell_->UpdateCursor();
        }
    }
    else
    {
        input_text_.mouse_text = "";
        input_text_.button_text = "";
    }
    // The cursor update may have run scripts: the core's devices are fetched again.
    KeyboardInput* keyboard = core_ ? core_->GetKeyboard() : nullptr;
    if (keyboard != nullptr)
    {
        keyboard->Update();
        input_text_.key_text = keyboard->GetEventText();
    }
    else
    {
        input_text_.key_text = "";
    }
    // Mouse buttons count as key input too, so kinds that listen for keys also receive button
    // events.
    key_input_ = !input_text_.key_text.IsEmpty() || !input_text_.button_text.IsEmpty();
    if (key_input_ || input_text_.mouse_text != previous_mouse_text)
    {
        // The process clock lets a driving test space its presses by the engine's own time (two releases
        // closer than the double-click time are one double click), without a clock of its own.
        TraceLine("input keys='%s' buttons='%s' mouse='%s' ms=%d", input_text_.key_text.CStr(),
                  input_text_.button_text.CStr(), input_text_.mouse_text.CStr(), ProcessClockMs());
    }
}

// Sends the message to each instance of one kind, with no event attached. The kind is fetched
// again after every call, and the loop ends if it has gone.
void World::MessageAllInstances(uint32_t kind_index, int message)
{
    ComponentType* kind = GetComponentType(kind_index);
    // The count is read again after every call: a handler may add or remove instances.
    for (uint32_t i = 0; kind != nullptr && i < kind->GetInstanceCount(); ++i)
    {
        kind->OnMessage(message, (kind_index << 16) | i, nullptr);
        kind = GetComponentType(kind_index);
    }
}

void World::CheckPrimaryCamera()
{
    // Assigned before the marking, because MarkCameraChain compares its argument with
    // frame_camera_ to decide between setting and clearing.
    frame_camera_ = viewport_cameras_[0];
    if (frame_camera_ == previous_camera_)
    {
        return;
    }
    // The old chain is cleared before the new one is set. If cameras A and B share the parent P,
    // the first call clears A and P and the second sets B and P; the other way round P would end
    // up unmarked.
    MarkCameraChain(previous_camera_);
    MarkCameraChain(frame_camera_);
    // Every entity that lost its presence loses its node, then the tree is presented again.
    SweepEntities(5);
    SendEntityEvent(root_.get(), ENTITY_EVENT_PRESENCE);
    previous_camera_ = frame_camera_;
}

// Needs a core, which Frame checks before calling. The default camera counts as having none, and
// camera_watch_ decides in which frame the message is logged.
void World::WatchFrameCamera()
{
    const bool has_camera = core_->GetActiveCamera() != core_->GetDefaultCamera();
    if (camera_watch_.Frame(running_, has_camera, game_time_))
    {
        EngineLog(-1, "World: no camera to present: %s", DescribeMissingCamera(*this).CStr());
    }
}

// Gives the frame's events to the kinds whose render bit matches the pass. Each kind gets key
// input first, then mouse movement, both once per instance, and last the frame event, once for the
// whole kind with COMPONENT_NONE as its handle.
void World::RunPass(bool render_pass, WorldEvent& frame, WorldEvent& key, WorldEvent& mouse)
{
    // By index, each kind fetched again: handlers may register kinds or change orders.
    for (size_t k = 0; k < update_order_.size(); ++k)
    {
        ComponentType* kind = update_order_[k];
        if (((kind->GetKindCode() & KIND_RENDER) != 0) != render_pass)
        {
            continue;
        }
        const uint32_t index = kind->GetKindIndex();
        if (kind->TestEventFlag(EVENT_FLAG_KEY) && key_input_)
        {
            // The kind is looked up by index before each instance, so the loop ends cleanly when a
            // handler removes the kind or shortens its instance list.
            for (uint32_t i = 0; (kind = GetComponentType(index)) != nullptr && i < kind->GetInstanceCount();
                 ++i)
            {
                kind->OnMessage(MSG_NOTICE, (index << 16) | i, &key);
            }
        }
        kind = GetComponentType(index);
        if (kind != nullptr && kind->TestEventFlag(EVENT_FLAG_MOUSE) && mouse_moved_)
        {
            for (uint32_t i = 0; (kind = GetComponentType(index)) != nullptr && i < kind->GetInstanceCount();
                 ++i)
            {
                kind->OnMessage(MSG_NOTICE, (index << 16) | i, &mouse);
            }
        }
        kind = GetComponentType(index);
        if (kind != nullptr && kind->TestEventFlag(EVENT_FLAG_FRAME))
        {
            kind->OnMessage(MSG_NOTICE, COMPONENT_NONE, &frame);
        }
    }
}

void World::Frame(bool no_render)
{
    // The render statistics count one frame.
    for (int stat = STAT_FIRST_PER_FRAME; stat <= STAT_LAST_PER_FRAME; ++stat)
    {
        getStat(stat, true);
    }
    SortComponentPasses();
    if (running_ && task_player_)
    {
        task_player_->Step();
    }
    // The viewports are refreshed before the camera check reads viewport_cameras_, and the camera
    // is settled before input and the passes.
    MessageAllInstances(KIND_INDEX_VIEWPORT, MSG_REFRESH);
    CheckPrimaryCamera();
    TakeFrameInput();
    WorldEvent frame(EVENT_CALL, "", "", 0, 0);
    // Empty parts keep their separating spaces: with no key and no mouse text, a button text "B"
    // gives " B ".
    WorldEvent key(EVENT_KEY, "",
                   EngineString::Format("%s %s %s", input_text_.key_text.CStr(),
                                        input_text_.button_text.CStr(), input_text_.mouse_text.CStr()),
                   0, 0);
    WorldEvent mouse(
        EVENT_MOUSE, "",
        EngineString::Format("%s %s", input_text_.button_text.CStr(), input_text_.mouse_text.CStr()), 0, 0);
    if (running_)
    {
        RunPass(false, frame, key, mouse);
        // Tested again because a handler in the pass may have stopped the world; the game shell is
        // then not ticked.
        if (running_)
        {
            TickGameShell();
        }
    }
    MessageAllInstances(KIND_INDEX_PLAYBACK, MSG_PLAYBACK_STEP);
    // The render kinds get their pass while the world is stopped too, and even when no_render
    // skips the drawing.
    RunPass(true, frame, key, mouse);
    if (!no_render)
    {
        if (core_)
        {
            WatchFrameCamera();
            core_->Render();
            if (core_->GetDebugLines())
            {
                DrawDebugOverlay();
            }
        }
        MeasureFrame();
    }
    // Game time is updated last, whether or not the frame was drawn.
    UpdateGameTime();
}
