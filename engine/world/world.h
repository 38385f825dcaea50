#pragma once

// The one game world: it owns the core object CoreRender, the entity table with the root entity "Root" and
// (as the world grows) the component kinds, the task player and the game shell. main creates it after the
// window opens and destroys it at exit; g_world reaches it from anywhere.

#include "engine/host/base/engine_string.h"
#include "engine/host/input_event_text.h"
#include "engine/host/key_state.h"
#include "engine/world/entity.h"

#include <cstdint>
#include <vector>

class CoreRender;

// Viewport codes VIEWPORT_PRIMARY (320) to VIEWPORT_TEXTURE_DELTA (325).
const int VIEWPORT_PRIMARY = 320;
const int VIEWPORT_COUNT = 6;

class World
{
  public:
    // window is the native window handle (the GLFW window), passed on to CoreRender for the input devices.
    // width, height, shader_level, use_pack_files and loading_image go to CoreRender unchanged.
    World(void* window, int width, int height, int shader_level, EngineString base_folder,
          EngineString data_folder, int use_pack_files, EngineString loading_image);
    ~World();

    World(const World&) = delete;
    World& operator=(const World&) = delete;

    // Run states: stopped, running or paused (never both flags).
    void Play(bool keep);
    void Pause();
    void Stop(bool keep_shell);
    bool IsRunning() const { return running_; }
    bool IsPaused() const { return paused_; }

    // One frame: input, components, scripts, rendering (unless no_render), frame timing and the game clock.
    void Frame(bool no_render);

    // Reads a build into the world. False when the file is missing or is no build.
    bool LoadBuild(EngineString path, int flag = 0);

    // Writes the last rendered frame as an uncompressed TGA to "Screenshots\<name>" (the folder must exist).
    void SaveScreenshot(EngineString name);

    KeyState GetKeyState(uint32_t scan_code) const;
    EntityHandle GetViewportEntity(int code) const;
    // Status 0 when the variable was found and written to out; 1 when the entity does not exist.
    int GetVariable(EntityHandle entity, const char* name, void* out);

    // The entity of the handle's slot (the generation is not compared); null out of range.
    Entity* GetEntity(EntityHandle handle) const;
    Entity* GetRoot() const { return root_; }

    // Applies an entity event to the entity and, recursively, to its children. Event 9 (sent to the root by
    // the pack manager after packs were loaded or unloaded) makes the components bind their resources again.
    void SendEntityEvent(EntityHandle entity, int code, int argument);

    // The number of slots of the entity table (slot 0 holds no entity).
    uint32_t GetEntitySlotCount() const { return static_cast<uint32_t>(entities_.size()); }

    // A pack whose name begins with match is first looked for as prefix followed by its name.
    void SetPackVariant(const EngineString& match, const EngineString& prefix);

    // The entity table: a new entity takes the first free slot (never 0) with the next generation.
    EntityHandle RegisterEntity(Entity* entity);
    void UnregisterEntity(EntityHandle handle);

    CoreRender* GetCore() const { return core_; }
    void* GetWindow() const { return window_; }
    const EngineString& GetBaseFolder() const { return base_folder_; }
    const EngineString& GetDataFolder() const { return data_folder_; }

    // The frame's input texts as the last frame built them.
    const InputEventText& GetInputText() const { return input_text_; }

    // Clocks: game time and step in ms (the step at least 1), frame rate as the mean of the last eight
    // frames.
    uint32_t GetGameTime() const { return game_time_; }
    uint32_t GetGameStep() const { return game_step_; }
    void SetGameStep(uint32_t ms) { game_step_ = ms; }
    float GetAverageRate() const { return average_rate_; }
    void UpdateGameTime();
    uint64_t GetTimeMicroseconds();

  private:
    void TakeFrameInput();
    void MeasureFrame();

    bool running_;
    bool paused_;

    EntityHandle viewport_cameras_[VIEWPORT_COUNT];
    EntityHandle frame_camera_;
    EntityHandle previous_camera_;
    EntityHandle viewport_entities_[VIEWPORT_COUNT];
    CoreRender* core_;
    void* window_;
    uint32_t entity_generation_;
    Entity* root_;
    std::vector<Entity*> entities_;

    float time_scale_;
    uint32_t clock_offset_;
    uint32_t pause_start_;
    uint32_t game_time_;
    uint32_t game_step_;
    EngineString base_folder_;
    EngineString data_folder_;
    EngineString dubbing_folder_;
    EngineString texts_file_;
    uint32_t last_frame_time_;
    float average_rate_;
    float rate_ring_[8];
    uint32_t ring_index_;
    uint32_t tick_count_at_start_;
    uint64_t last_elapsed_count_;
    uint64_t counter_start_;
    uint64_t counter_frequency_;

    InputEventText input_text_;
    bool key_input_;
    bool mouse_moved_;
};

extern World* g_world;

// count * per_second / frequency without the product overflowing: the counter runs in nanoseconds here, and
// count * 1000000 would pass 2^64 after five hours.
uint64_t ScaleCount(uint64_t count, uint64_t per_second, uint64_t frequency);

// Both debug-lines switches, toggled together by Ctrl+F5; main clears the first before the build loads.
extern uint8_t g_debug_lines;
extern uint8_t g_debug_skeletons;
