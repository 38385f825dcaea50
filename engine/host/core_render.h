#pragma once

// The engine's core object: it hosts the render core, the input devices with KeyboardInput and MouseInput,
// and (as the engine grows) the packs, the text registry and the sound service. The World creates it in its
// constructor and destroys it in its destructor; g_core_render reaches it from anywhere.

#include "engine/host/base/engine_string.h"
#include "engine/host/mouse_input.h"

#include <cstdint>

class World;
class KeyboardInput;

namespace OIS
{
class InputManager;
class Keyboard;
class Mouse;
} // namespace OIS

class CoreRender
{
  public:
    // window is the World's native window handle (the GLFW window); null runs without input devices.
    CoreRender(World* world, int width, int height, int shader_level, bool use_pack_files,
               EngineString loading_image);
    ~CoreRender();

    CoreRender(const CoreRender&) = delete;
    CoreRender& operator=(const CoreRender&) = delete;

    // The second core pack and the core resources; main calls it once, after the first buffer swap.
    void LoadCoreResources(bool use_pack_files);

    // Draws one frame through the active camera.
    void Render();

    // A new view size in pixels.
    void Resize(int width, int height);

    // Input devices: created by the constructor; re-created on request (Tab held on focus return).
    void InitInput();
    void RecreateInputDevices();

    OIS::Keyboard* GetKeyboardDevice() const { return keyboard_device_; }
    OIS::Mouse* GetMouseDevice() const { return mouse_device_; }
    KeyboardInput* GetKeyboard() const { return keyboard_; }
    MouseInput* GetMouse() const { return mouse_; }

    // Captures both devices once (the main loop's focus return).
    void CaptureInputDevices();

    // The system cursor in window pixels and the system's button state, used when there is no mouse device.
    void GetSystemCursor(float* x, float* y) const;
    bool IsSystemButtonDown(int button) const;

    int32_t GetDoubleClickTime() const { return double_click_time_; }

    float GetViewWidth() const { return view_width_; }
    float GetViewHeight() const { return view_height_; }
    float GetDesignWidth() const { return design_width_; }
    float GetDesignHeight() const { return design_height_; }
    uint8_t GetAspectMode() const { return aspect_mode_; }
    // The world's viewport handling sets the game's design size and aspect mode.
    void SetDesignSize(float width, float height);
    void SetAspectMode(uint8_t mode) { aspect_mode_ = mode; }
    InputGeometry GetInputGeometry() const;

    int GetShaderLevel() const { return shader_level_; }

    // The material of the developer overlays' font ("core\\font2.ema"); 0 until the core resources are
    // loaded.
    int GetFontMaterial() const { return font_material_; }

    // Ctrl+F6: the proxy material's shader shows the proxy models or hides them.
    void ShowProxyModels(bool visible);

    // The World's native window handle (the GLFW window); null without a window.
    void* GetWindow() const;

  private:
    bool CreateInputSystem();
    void CreateKeyboardDevice();
    void CreateMouseDevice();
    void ClipMouseDevice();
    void ReleaseInput();

    World* world_;
    int shader_level_;
    bool use_pack_files_;
    EngineString loading_image_;
    EngineString sound_device_name_;

    OIS::InputManager* input_system_;
    OIS::Keyboard* keyboard_device_;
    OIS::Mouse* mouse_device_;
    KeyboardInput* keyboard_;
    MouseInput* mouse_;
    int32_t double_click_time_;

    float view_width_, view_height_;
    float design_width_, design_height_;
    uint8_t aspect_mode_;
    uint8_t ignore_pack_files_;
    float field_of_view_, near_plane_, far_plane_;
    int font_material_;
};

extern CoreRender* g_core_render;
