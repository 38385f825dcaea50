#pragma once

// The engine's core object: it starts the render core, writes the banner and the system report, reads the
// core packs, shows the load screen, owns the default camera and the core resources, hosts the pack manager,
// the resource lookup table and the text registry, creates the input devices with KeyboardInput and
// MouseInput, and renders every frame through the active camera. The World creates it in its constructor and
// destroys it in its destructor; what the core object needs of the World it asks through WorldServices.

#include "engine/host/base/engine_string.h"
#include "engine/host/base/vec2.h"
#include "engine/host/services/input/mouse_input.h"
#include "engine/host/services/packs/pack_manager.h"
#include "engine/host/services/packs/resource_lookup.h"
#include "engine/host/services/packs/sample_stopper.h"
#include "engine/host/services/sound/core_sound.h"
#include "engine/host/services/texts/text_registry.h"
#include "engine/host/services/world_services.h"
#include "engine/render/api/render_api.h"
#include "engine/render/math/matrix4.h"
#include "engine/render/math/vec3.h"

#include <cstdint>
#include <memory>
#include <vector>

class KeyboardInput;
class SystemReport;
struct GraphicsFacts;

namespace OIS
{
class InputManager;
class Keyboard;
class Mouse;
} // namespace OIS

// The core resources that LoadCoreResources creates, in its order; each one holds one extra user reference so
// that releaseUnusedResources never removes it.
enum CoreResource
{
    CORE_MOVIE_SHADER,
    CORE_NOCAMERA_PIPELINE,
    CORE_FONT,
    CORE_NO_RESOURCE_TEXTURE,
    CORE_NOT_LOADED_TEXTURE,
    CORE_CHECKER,
    CORE_NO_MODEL,
    CORE_NOT_LOADED_MODEL,
    CORE_PROXY_BOX,
    CORE_SPOT_BOX,
    CORE_PROXY_SHADER,
    CORE_SPOT_SHADER,
    CORE_PROXY_WITH_SHADOW_SHADER,
    CORE_PROXY_VISIBLE_SHADER,
    CORE_PROXY_VISIBLE_WITH_SHADOW_SHADER,
    CORE_PROXY_LIGHTING_SHADER,
    CORE_PROXY_LIGHTING_WITH_SHADOW_SHADER,
    CORE_AMBIENT_MAP,
    CORE_PROXY_MATERIAL,
    CORE_SPOT_MATERIAL,
    CORE_PROXY_WITH_SHADOW_MATERIAL,
    CORE_LABEL_FONT,
    CORE_RESOURCE_COUNT
};

struct CoreResourceName
{
    int type;
    const char* name;
};
// Type and name of each core resource, in CoreResource order.
extern const CoreResourceName CORE_RESOURCE_NAMES[CORE_RESOURCE_COUNT];

// One overlay quad in overlay coordinates (0, 0 top left) with its texture coordinates.
struct FittedQuad
{
    float left, top, right, bottom;
    float u_min, v_min, u_max, v_max;
};
// The quad that shows an image of image_w x image_h inside a texture of texture_w x texture_h fitted into a
// view of view_w x view_h: the whole image, with bands where the aspects differ; inset pixels are left off
// the image's far edges. Sizes of 0 count as 128.
FittedQuad FitImage(int texture_w, int texture_h, int image_w, int image_h, float view_w, float view_h,
                    float inset);
// The vertical field of view that keeps the design width visible in the view (aspect mode 0), in degrees.
float DesignWidthFieldOfView(float fov, float near_plane, float view_w, float view_h, float design_w,
                             float design_h);
// Hands the engine log's core channel level to the render core (its own log, the log limit and the shader
// dumps); at start-up and before every frame, so that a level changed by the developer keys holds at once.
void PassCoreLogLevel();

class CoreRender : private SampleStopper
{
  public:
    // world is observed and outlives the core object. The native window handle (the GLFW window) comes
    // through it; null runs without input devices.
    CoreRender(WorldServices* world, int width, int height, int shader_level, bool use_pack_files,
               EngineString loading_image);
    ~CoreRender() override;

    CoreRender(const CoreRender&) = delete;
    CoreRender& operator=(const CoreRender&) = delete;

    // The second core pack and the core resources; main calls it once, after the first buffer swap.
    void LoadCoreResources(bool use_pack_files);
    ResourceHandle GetCoreResource(CoreResource which) const { return core_resources_[which]; }
    ResourceHandle GetCorePipeline() const { return core_pipeline_; }
    // The log line of what keeps the engine from starting, empty while nothing does: the render core that
    // did not start (then nothing is loaded or drawn: LoadCoreResources and Render do nothing), or the first
    // core pack that could not be opened or read whole or lacks a core resource (without them the engine has
    // no cursor, fonts or shaders to show anything with).
    const EngineString& GetStartFault() const { return start_fault_; }
    // Whether the render core started: false only with a start fault of the render core.
    bool IsRenderCoreStarted() const { return render_core_started_; }

    // Draws one frame through the active camera.
    void Render();

    // A new view size in pixels.
    void Resize(int width, int height);

    // View coordinates for picking of a point in design coordinates (z passed through).
    Vec3 ScreenToView(float x, float y, float z) const;

    // 0 and 1 are stored; 2 or more is stored as 2 only when the driver and the shader level allow it.
    bool SetShadowLevel(int level);
    static int GetShadowLevel();

    // Queues one overlay that shows the material's "albedoMap" image fitted into the view.
    void ShowImageFitted(ResourceHandle material, float inset);

    // Cameras: the default camera "Camera" is active until the world sets its own; the last rendered camera
    // is the one whose pipeline made the last frame.
    NodeHandle GetSceneRoot() const { return scene_root_; }
    NodeHandle GetDefaultCamera() const { return default_camera_; }
    NodeHandle GetActiveCamera() const { return active_camera_; }
    void SetActiveCamera(NodeHandle camera) { active_camera_ = camera; }
    NodeHandle GetLastRenderedCamera() const { return last_rendered_camera_; }
    const Matrix4& GetViewProjection() const { return view_projection_; }
    // The world's viewport handling sets these.
    void SetCameraPlanes(float fov, float near_plane, float far_plane);
    float GetFieldOfView() const { return field_of_view_; }
    float GetNearPlane() const { return near_plane_; }
    float GetFarPlane() const { return far_plane_; }
    // The frame camera's own "aspect", kept with the view settings; the projection itself takes the view's
    // width over its height, so that a camera's aspect never stretches the picture.
    void SetCameraAspect(float aspect) { camera_aspect_ = aspect; }
    float GetCameraAspect() const { return camera_aspect_; }
    // The 2D layer's mapping of design pixels (y down) to the overlay space 0..1 (y up).
    void SetOverlayTransform(const Matrix4& transform) { overlay_transform_ = transform; }
    const Matrix4& GetOverlayTransform() const { return overlay_transform_; }

    // Input devices: created by the constructor; re-created on request (Tab held on focus return).
    void InitInput();
    void RecreateInputDevices();

    OIS::Keyboard* GetKeyboardDevice() const { return keyboard_device_; }
    OIS::Mouse* GetMouseDevice() const { return mouse_device_; }
    KeyboardInput* GetKeyboard() const { return keyboard_.get(); }
    MouseInput* GetMouse() const { return mouse_.get(); }
    // The sound service; null when the engine runs silent (no sound device).
    CoreSound* GetSound() const { return sound_.get(); }

    // Captures both devices once (the main loop's focus return), after FollowWindowFocus.
    void CaptureInputDevices();
    // The mouse device is held only while the window is in front: given up when another window takes the
    // focus (the pointer free and shown again), made again when the window comes back to the front. Called
    // before each poll of the mouse.
    void FollowWindowFocus();
    // Given up by FollowWindowFocus: the mouse then reports no motion and no buttons until it is back.
    bool IsMouseGivenUp() const { return mouse_given_up_; }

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
    ResourceHandle GetFontMaterial() const { return core_resources_[CORE_FONT]; }

    // Ctrl+F6: the proxy material's shader shows the proxy models or hides them.
    void ShowProxyModels(bool visible);

    // The World's native window handle (the GLFW window); null without a window.
    void* GetWindow() const;
    // What the core object's services ask of the World (the film player reads its entity through it).
    WorldServices* GetWorld() const { return world_; }

    const SystemReport* GetSystemReport() const { return system_report_.get(); }

    // Packs (the pack manager).
    Pack* AddPack(const char* name) { return packs_.AddPack(name); }
    uint32_t FindPack(const char* name) const { return packs_.FindPack(name); }
    Pack* GetPack(uint32_t index) const { return packs_.GetPack(index); }
    uint32_t GetPackCount() const { return packs_.GetPackCount(); }
    bool ReadPackFile(const char* path, int pack_id) { return packs_.ReadPackFile(path, pack_id); }
    void LoadPack(uint32_t index, bool do_not_count) { packs_.LoadPack(index, do_not_count); }
    void UnloadPack(uint32_t index, bool force) { packs_.UnloadPack(index, force); }
    void RemovePack(uint32_t index) { packs_.RemovePack(index); }
    void NoteUndeclaredPacks() const { packs_.NoteUndeclaredPacks(); }
    void UnloadResource(ResourceHandle res) { packs_.UnloadResource(res); }
    void LoadResourceFromFolder(ResourceHandle res) { packs_.LoadResourceFromFolder(res); }
    void SetPackVariant(const EngineString& match, const EngineString& prefix)
    {
        packs_.SetPackVariant(match, prefix);
    }
    // Set by the build reader: packs then load from folders only.
    void SetIgnorePackFiles(bool ignore) { packs_.SetIgnorePackFiles(ignore); }

    // The resource lookup table.
    ResourceHandle RegisterResource(const char* name, int type, int pack_type, bool no_check)
    {
        return lookup_.RegisterResource(name, type, pack_type, no_check);
    }
    ResourceHandle FindResourceById(uint32_t id, int pack_type) const
    {
        return lookup_.FindResourceById(id, pack_type);
    }
    void ClearGameResources() { lookup_.ClearGameResources(); }

    // The text registry.
    TextEntry* AddText(uint32_t id, std::vector<uint8_t> blob = std::vector<uint8_t>())
    {
        return texts_.AddText(id, std::move(blob));
    }
    TextEntry* FindText(uint32_t id) const { return texts_.FindText(id); }
    void RemoveText(uint32_t id) { texts_.RemoveText(id); }
    void ClearTexts() { texts_.ClearTexts(); }
    // The registry itself, for the texts-table reader.
    TextRegistry& GetTexts() { return texts_; }

    // Both debug-lines switches (Ctrl+F5 toggles them together): the first makes the render show "No Camera"
    // while no game camera is active; the world's debug drawing reads both.
    bool GetDebugLines() const { return debug_lines_; }
    bool GetDebugSkeletons() const { return debug_skeletons_; }
    void SetDebugLines(bool lines, bool skeletons)
    {
        debug_lines_ = lines;
        debug_skeletons_ = skeletons;
    }

  private:
    // What the pack manager asks of the sound service.
    void StopSample(ResourceHandle sample) override;

    // "%s\%s\" of the base and data folder: where the folder fallback looks.
    EngineString DataFolders() const;
    void ReadCorePack(const char* name);
    // The render core did not start: the start fault names what the driver lacks.
    void NoteRenderCoreFault(const GraphicsFacts& graphics);
    // A core resource that the core pack of that name should have held is not there: the core pack fault,
    // unless there is one already.
    void NoteMissingCoreResource(const char* pack, const char* resource);
    // "PackResources: '<pack path>' <fault>" for the core pack of that name.
    EngineString CorePackLine(const char* pack, const EngineString& fault) const;
    // The line becomes the core pack fault and is logged, unless there is a fault already.
    void NoteCorePackFault(const EngineString& line);
    // A core resource that the pack of that name held but whose data its reader refused: one log line each;
    // for the core pipeline, which every camera draws through, the core pack fault.
    void NoteFailedCoreLoads(const char* pack);
    void NoteFailedCoreLoad(const char* pack, const CoreResourceName& core);
    void CreateDefaultCamera();
    void ShowLoadScreen(ResourceHandle load_screen);
    void UpdateViewProjection();
    float FrameFieldOfView() const;

    bool CreateInputSystem();
    void CreateKeyboardDevice();
    void CreateMouseDevice();
    void ClipMouseDevice();
    void ReleaseInput();
    // The window's own key and button events for each device that is missing.
    void FallBackForMissingDevices();

    WorldServices* world_;
    int shader_level_;
    bool use_pack_files_;
    EngineString sound_device_name_;
    std::unique_ptr<CoreSound> sound_; // null when no device opened

    // Declared in this order: the pack manager reaches the text registry, and both outlive nothing of it.
    TextRegistry texts_;
    ResourceLookup lookup_;
    PackManager packs_;
    std::unique_ptr<SystemReport> system_report_;

    OIS::InputManager* input_system_;
    OIS::Keyboard* keyboard_device_;
    OIS::Mouse* mouse_device_;
    bool system_keys_started_ = false;
    bool mouse_given_up_ = false;
    std::unique_ptr<KeyboardInput> keyboard_;
    std::unique_ptr<MouseInput> mouse_;
    int32_t double_click_time_;

    NodeHandle scene_root_;
    NodeHandle active_camera_;
    NodeHandle default_camera_;
    NodeHandle last_rendered_camera_;
    ResourceHandle core_pipeline_;
    ResourceHandle overlay_shader_;
    ResourceHandle core_resources_[CORE_RESOURCE_COUNT];
    std::vector<ResourceHandle> failed_core_loads_; // told once, though both packs' reads look at all

    float view_width_, view_height_;
    float design_width_, design_height_;
    uint8_t aspect_mode_;
    bool debug_lines_;
    bool debug_skeletons_;
    float field_of_view_, near_plane_, far_plane_;
    float camera_aspect_ = 1.0f;
    Matrix4 overlay_transform_;
    Matrix4 view_projection_;
    EngineString start_fault_;
    bool render_core_started_ = false;
};
