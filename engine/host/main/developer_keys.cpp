/*
 * Turns Ctrl key combinations into developer actions and draws the text overlays they switch on.
 * HandleDeveloperKeys reads the key states from the World, acts on it at once for pausing,
 * stepping, screenshots and render modes, and records what is shown in DeveloperToggles.
 * QueueDeveloperOverlays later reads those same toggles and queues the help, frame rate or log
 * text. The caller therefore has to keep one DeveloperToggles alive between calls and pass it to
 * both.
 */
#include "engine/host/main/developer_keys.h"

#include "engine/host/base/engine_log.h"
#include "engine/host/base/engine_trace.h"
#include "engine/host/main/start_settings.h"
#include "engine/host/services/core_render.h"
#include "engine/host/services/input/key_state.h"
#include "engine/render/core/engine_config.h"
#include "engine/world/variable_type.h"
#include "engine/world/world.h"

#include <ctime>

namespace
{

// These numbers are passed straight to World::GetKeyState, so they must stay in step with the
// codes it expects.
enum ScanCode
{
    KEY_1 = 2,
    KEY_2 = 3,
    KEY_3 = 4,
    KEY_4 = 5,
    KEY_5 = 6,
    KEY_6 = 7,
    KEY_T = 20,
    KEY_LCONTROL = 29,
    KEY_F1 = 59,
    KEY_F2 = 60,
    KEY_F3 = 61,
    KEY_F4 = 62,
    KEY_F5 = 63,
    KEY_F6 = 64,
    KEY_F7 = 65,
    KEY_F9 = 67,
    KEY_F10 = 68,
    KEY_F12 = 88,
    KEY_RCONTROL = 157,
};

// 33 ms per step is roughly one frame at 30 frames a second.
const uint32_t SINGLE_STEP_MS = 33;

const float TEXT_SIZE = 0.0243f;
// Row numbers are multiplied by this to get the vertical position: row 2 sits at 0.054. It is
// slightly larger than TEXT_SIZE, which leaves a gap between lines.
const float ROW = 0.027f;

// A double click counts as a release too, so that tapping a key twice quickly toggles twice
// instead of losing the second tap.
bool Released(const World& world, int code)
{
    KeyState state = world.GetKeyState(code);
    return state == KEY_STATE_RELEASED || state == KEY_STATE_DOUBLE_CLICK;
}

// True in every state but up, including the released one, so an action tied to it can run on
// several calls for one key press.
bool Held(const World& world, int code)
{
    return world.GetKeyState(code) != KEY_STATE_UP;
}

void SaveScreenshot(World& world, const EngineString& build_path)
{
    std::time_t now = std::time(nullptr);
    // Zeroed first because localtime may return null; the name is then built from month 1, day 0
    // and time 00:00:00.
    std::tm local = {};
    if (std::tm* converted = std::localtime(&now))
    {
        local = *converted;
    }
    // tm_mon counts from 0, hence the + 1: March is stored as 2 and passed as 3.
    world.SaveScreenshot(MakeScreenshotName(build_path, local.tm_mon + 1, local.tm_mday, local.tm_hour,
                                            local.tm_min, local.tm_sec));
}

void LogViewport(World& world)
{
    EntityHandle viewport = world.GetViewportEntity(VIEWPORT_PRIMARY);
    // Typed: a variable of that name that is not a pair of floats (a script's kind may name one so) stays
    // unread instead of being copied over the pair.
    float resolution[2] = {0.0f, 0.0f};
    world.GetVariable(viewport, "actual_resolution", resolution, VARIABLE_VECTOR2);
    // The handle may name no entity, in which case nothing is logged. If only the variable is
    // unread, the line shows the zeros set above.
    if (world.GetEntity(viewport) != nullptr)
    {
        EngineLog(0, "viewport %f %f", resolution[0], resolution[1]);
        CoreRender* core = world.GetCore();
        EngineLog(0, "core %f %f", core->GetViewWidth(), core->GetViewHeight());
    }
}

struct LevelKey
{
    int code;
    LogChannel channel;
    int step;
};

const LevelKey LEVEL_KEYS[] = {
    {KEY_1, LOG_CHANNEL_CORE, 1},    {KEY_2, LOG_CHANNEL_CORE, -1},  {KEY_3, LOG_CHANNEL_ENGINE, 1},
    {KEY_4, LOG_CHANNEL_ENGINE, -1}, {KEY_5, LOG_CHANNEL_SCRIPT, 1}, {KEY_6, LOG_CHANNEL_SCRIPT, -1},
};

} // namespace

// Returns true when the game should exit, which is Ctrl+F12. The other keys are still handled in
// that same call.
bool HandleDeveloperKeys(World& world, DeveloperToggles& toggles, const EngineString& build_path)
{
    // Ctrl must be in the held state exactly; unlike Held, this does not accept a Ctrl key that is
    // just being released.
    if (world.GetKeyState(KEY_LCONTROL) != KEY_STATE_HELD &&
        world.GetKeyState(KEY_RCONTROL) != KEY_STATE_HELD)
    {
        return false;
    }
    if (Released(world, KEY_F1))
    {
        // Help and logs use the same rows at the left edge, so switching either one clears the
        // other.
        toggles.help = !toggles.help;
        toggles.logs = false;
    }
    if (Released(world, KEY_F2))
    {
        toggles.frame_rate = !toggles.frame_rate;
    }
    if (Released(world, KEY_F3))
    {
        toggles.logs = !toggles.logs;
        toggles.help = false;
    }
    if (Released(world, KEY_F4))
    {
        toggles.wireframe = !toggles.wireframe;
        setOption(OptDebugView, toggles.wireframe ? 1.0f : 0.0f);
    }
    if (Released(world, KEY_F5))
    {
        CoreRender* core = world.GetCore();
        // Each flag is inverted on its own: if lines are on and skeletons off, the key swaps them
        // rather than turning both on.
        core->SetDebugLines(!core->GetDebugLines(), !core->GetDebugSkeletons());
    }
    if (Released(world, KEY_F6))
    {
        toggles.proxies = !toggles.proxies;
        world.GetCore()->ShowProxyModels(toggles.proxies);
    }
    if (Released(world, KEY_F7))
    {
        SaveScreenshot(world, build_path);
    }
    if (Released(world, KEY_F9))
    {
        if (world.IsPaused())
        {
            world.Play(false);
        }
        else
        {
            world.Pause();
        }
    }
    // Only a paused game steps: on a running one the step's Play would start a new game and lose the
    // player's progress.
    if (Released(world, KEY_F10) && world.IsPaused())
    {
        // The frame has to run between Play and Pause, with the step length set before it. The
        // game is paused again afterwards, so each press of F10 advances it by 33 ms.
        world.Play(false);
        world.SetGameStep(SINGLE_STEP_MS);
        world.Frame(false);
        world.Pause();
    }
    bool levels_moved = false;
    for (const LevelKey& key : LEVEL_KEYS)
    {
        // Levels step on every call while the key is down, not once per press, so holding Ctrl+1
        // keeps raising the core level. Holding 1 and 2 together applies both steps, +1 and -1.
        if (Held(world, key.code))
        {
            StepLogLevel(key.channel, key.step);
            levels_moved = true;
        }
    }
    if (levels_moved)
    {
        TraceLine("log levels core %d engine %d script %d", GetLogLevel(LOG_CHANNEL_CORE),
                  GetLogLevel(LOG_CHANNEL_ENGINE), GetLogLevel(LOG_CHANNEL_SCRIPT));
    }
    if (Held(world, KEY_T))
    {
        LogViewport(world);
    }
    return Held(world, KEY_F12);
}

namespace
{

const char* const HELP_LINES[] = {
    "Help:",
    "Ctrl+F1 - Show/Hide Help",
    "Ctrl+F2 - Show/Hide FPS",
    "Ctrl+F3 - Show/Hide Logs",
    "Ctrl+F4 - Solid/Wireframe Mode",
    "Ctrl+F5 - Show/Hide Debug Lines",
    "Ctrl+F6 - Show/Hide Proxy Models",
    "Ctrl+F7 - Save Screenshot",
    "Ctrl+F9 - Pause Game",
    "Ctrl+F10 - Next Frame (Game has to be Paused first)",
    "Ctrl+F12 - Exit Game",
    "Ctrl+1 / Ctrl+2 - +/- Core Log Level",
    "Ctrl+3 / Ctrl+4 - +/- Engine Log Level",
    "Ctrl+5 / Ctrl+6 - +/- Script Log Level",
};

void DrawRing(LogChannel channel, const char* title, int first_row, int font)
{
    drawOverlayText(title, 0.01f, first_row * ROW, TEXT_SIZE, 1.0f, 1.0f, 1.0f, font, 0);
    const LogRing& ring = GetLogRing(channel);
    for (int i = 0; i < LOG_RING_LINES; ++i)
    {
        // Starts at write_pos and wraps round with the modulo, so each slot is drawn once and the
        // one just before write_pos comes last.
        const char* line = ring.lines[(ring.write_pos + i) % LOG_RING_LINES];
        drawOverlayText(line, 0.01f, (first_row + 1 + i) * ROW, TEXT_SIZE, 1.0f, 1.0f, 1.0f, font, 0);
    }
}

} // namespace

void QueueDeveloperOverlays(const World& world, const DeveloperToggles& toggles)
{
    int font = world.GetCore()->GetFontMaterial();
    if (toggles.help)
    {
        // The 14 help lines fill rows 2 to 15, from 0.054 down to 0.405.
        int row = 2;
        for (const char* line : HELP_LINES)
        {
            drawOverlayText(line, 0.01f, row * ROW, TEXT_SIZE, 1.0f, 1.0f, 1.0f, font, 0);
            ++row;
        }
    }
    if (toggles.frame_rate)
    {
        EngineString text = EngineString::Format("%.1f FPS", world.GetAverageRate());
        drawOverlayText(text.CStr(), 0.89f, 2 * ROW, TEXT_SIZE, 1.0f, 1.0f, 1.0f, font, 0);
    }
    if (toggles.logs)
    {
        // Each title takes the given row and its lines follow below. The engine lines start at row
        // 2 and the script title is at row 11, so a larger LOG_RING_LINES may need the second row
        // number moved.
        DrawRing(LOG_CHANNEL_ENGINE, "Engine Logs:", 1, font);
        DrawRing(LOG_CHANNEL_SCRIPT, "Script Logs:", 11, font);
    }
}
