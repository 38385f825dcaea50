// The core object's life: start-up in the order the engine log and the first picture need, and shutdown.

#include "engine/host/services/core_render.h"

#include "engine/host/base/engine_log.h"
#include "engine/host/base/path_helpers.h"
#include "engine/host/services/input/keyboard_input.h"
#include "engine/host/services/input/mouse_input.h"
#include "engine/host/services/packs/pack_paths.h"
#include "engine/host/services/system_report/system_report.h"
#include "engine/render/core/engine_config.h"

#include <GLFW/glfw3.h>

namespace
{

// Brings the core object up and takes it down. The constructor starts the render core, then fills
// the core pipeline and overlay shader from the core pack or from folders, and only then makes the
// camera, input, sound and load screen that build on them. A fault on the way does not throw: the
// first one is kept in start_fault_ for the caller to ask for. The pack manager holds a pointer
// back to this object and stops samples through it, which ties the order of the destructor.
const char* const ENGINE_VERSION = "1.9.4.9";
// The feature level of OpenGL 1.4, the least the renderer starts on.
const int RENDERER_LEVEL = 14;

// The render core's own lines for the engine log (folder traffic).
void WriteRenderCoreLine(int level, const char* text)
{
    // The text goes through "%s" so that a percent sign in it, as in a file name, is not taken for
    // a format.
    EngineLog(static_cast<int8_t>(level), "%s", text);
}

} // namespace

void PassCoreLogLevel()
{
    // One level drives all three settings; options are passed as floats, so level 3 goes on as 3
    // and 3.0f.
    const int level = GetLogLevel(LOG_CHANNEL_CORE);
    setRenderCoreLogLevel(level);
    setOption(OptLogLevelLimit, static_cast<float>(level));
    setOption(OptShaderDumpOnError, static_cast<float>(level));
}

CoreRender::CoreRender(WorldServices* world, int width, int height, int shader_level, bool use_pack_files,
                       EngineString loading_image)
    : world_(world), shader_level_(shader_level), use_pack_files_(use_pack_files),
      sound_device_name_("Default"), packs_(world, &texts_, this), input_system_(nullptr),
      keyboard_device_(nullptr), mouse_device_(nullptr), double_click_time_(DEFAULT_DOUBLE_CLICK_MS),
      scene_root_(1), active_camera_(0), default_camera_(0), last_rendered_camera_(0), core_pipeline_(0),
      overlay_shader_(0), core_resources_(), view_width_(1024.0f), view_height_(768.0f),
      design_width_(1024.0f), design_height_(768.0f), aspect_mode_(0), debug_lines_(false),
      debug_skeletons_(false), field_of_view_(45.0f), near_plane_(0.01f), far_plane_(100.0f)
{
    // The lookup must be in place before initRenderCore, which needs the driver's functions; GLFW
    // answers it only while a context is current on this thread.
    setWindowProcLookup(glfwGetProcAddress);
    render_core_started_ = initRenderCore(shader_level_);
    setRenderCoreEngineLog(WriteRenderCoreLine);
    // Without the shader path a wanted level of 2 or more drops to 0, not to 1; a wanted level of
    // 0 or 1 is kept as it is.
    if (getFeatureLevel() < SHADER_PATH_LEVEL && shader_level_ >= 2)
    {
        shader_level_ = 0;
    }
    // Runs even when the render core did not start, so the view size is known in either case. No
    // input device exists yet at this point.
    Resize(width, height);
    EngineLog(-1, "TORV5 Engine %s", ENGINE_VERSION);
    const GraphicsFacts graphics = ReadGraphicsFacts();
    system_report_ = std::make_unique<SystemReport>(graphics);
    system_report_->WriteToLog();
    EngineLog(-1, "CoreRender: Initilaized %d x %d", width, height);
    if (!render_core_started_)
    {
        // Nothing can be loaded or drawn: the rest of the start is left out, no device takes the keyboard
        // or the pointer, and main shows the fault. The input objects stay, answering as without devices.
        NoteRenderCoreFault(graphics);
        keyboard_ = std::make_unique<KeyboardInput>(this);
        mouse_ = std::make_unique<MouseInput>(this);
        // From here sound_ stays null and the camera, pipeline and shader handles stay 0. The
        // constructor still ends normally, so the destructor runs in full.
        return;
    }

    PassCoreLogLevel();
    setOption(OptMessageQueueSize, 4096.0f);
    setOption(OptTextureLoading, 1.0f);
    setOption(OptReserved5, 0.0f);
    setOption(OptNoFrameInterpolation, 0.0f);
    setOption(OptAnisotropyLimit, 1.0f);
    setOption(OptShadowMapSize, 1024.0f);

    // With pack files the resources arrive with the pack and are looked up by name; without them
    // they are only declared here, and the folder load further down fetches their data.
    if (use_pack_files_)
    {
        ReadCorePack("core");
        core_pipeline_ = findResource(RESOURCE_PIPELINE, "pipelines\\adventure.epi");
        overlay_shader_ = findResource(RESOURCE_SHADER, "shaders\\overlay2.esh");
        // The reference keeps the shader alive through the releaseUnusedResources call that ends
        // ShowLoadScreen.
        addResourceRef(overlay_shader_);
        if (core_pipeline_ == 0)
        {
            NoteMissingCoreResource("core", "pipelines\\adventure.epi");
        }
        if (overlay_shader_ == 0)
        {
            NoteMissingCoreResource("core", "shaders\\overlay2.esh");
        }
        NoteFailedCoreLoads("core");
    }
    else
    {
        core_pipeline_ = addResource(RESOURCE_PIPELINE, "pipelines\\adventure.epi", 0);
        overlay_shader_ = addResource(RESOURCE_SHADER, "shaders\\overlay2.esh", 0);
    }
    // Created before the folder load, so that the same pass can load the picture.
    ResourceHandle load_screen = createOverlayMaterial("TORVLoadScreen", loading_image.CStr(), false);
    loadResourcesFromDirectories(DataFolders().CStr());
    // Must follow the pack or folder branch, since the camera is given the value core_pipeline_
    // has now.
    CreateDefaultCamera();

    InitInput();
    keyboard_ = std::make_unique<KeyboardInput>(this);
    mouse_ = std::make_unique<MouseInput>(this);
    sound_ = std::make_unique<CoreSound>(world_, sound_device_name_, CoreSound::CHANNEL_COUNT);
    // Without a device the engine runs silent: there is no sound service then.
    if (!sound_->Init())
        sound_.reset();

    ShowLoadScreen(load_screen);
}

CoreRender::~CoreRender()
{
    releaseUnusedResources();
    // Unloading can call back into StopSample, so sound_ and the render core must both still be
    // there.
    packs_.RemoveAllPacks();
    system_report_.reset();
    // Both objects were built on this one and its devices, so they go before ReleaseInput takes
    // the devices away.
    mouse_.reset();
    keyboard_.reset();
    ReleaseInput();
    // After the packs: unloading their samples stops the channels that play them.
    sound_.reset();
    // Detached first, so that the release writes no more lines through the callback.
    setRenderCoreEngineLog(nullptr);
    releaseRenderCore();
}

EngineString CoreRender::DataFolders() const
{
    // Base "C:\Game" and data folder "data" give "C:\Game\data\", with the closing backslash.
    return EngineString::Format("%s\\%s\\", world_->GetBaseFolder().CStr(), world_->GetDataFolder().CStr());
}

void CoreRender::ReadCorePack(const char* name)
{
    packs_.ReadPackFile(PackFilePath(world_->GetBaseFolder(), world_->GetDataFolder(), name).CStr(),
                        CORE_PACK_ID);
    // An earlier fault is kept; otherwise the pack manager's last fault is taken over, which
    // leaves the string empty after a clean read.
    if (start_fault_.IsEmpty())
    {
        start_fault_ = packs_.GetLastPackFault();
    }
}

void CoreRender::NoteRenderCoreFault(const GraphicsFacts& graphics)
{
    // The supported level is the driver's own, before any lowering: 13 blames the driver by name,
    // while 14 or more gives the general line.
    if (getSupportedLevel() < RENDERER_LEVEL)
    {
        start_fault_ =
            EngineString::Format("CoreRender: Failed to init renderer: the driver's OpenGL '%s' by "
                                 "'%s' on '%s' lacks functions of OpenGL 1.4 that the renderer needs",
                                 graphics.version.CStr(), graphics.vendor.CStr(), graphics.renderer.CStr());
    }
    else
    {
        start_fault_ = "CoreRender: Failed to init render core";
    }
    EngineLog(-1, "%s", start_fault_.CStr());
}

void CoreRender::NoteMissingCoreResource(const char* pack, const char* resource)
{
    NoteCorePackFault(CorePackLine(pack, EngineString::Format("holds no '%s'", resource)));
}

EngineString CoreRender::CorePackLine(const char* pack, const EngineString& fault) const
{
    const EngineString path = PackFilePath(world_->GetBaseFolder(), world_->GetDataFolder(), pack);
    return EngineString::Format("PackResources: '%s' %s", ShownPath(path.CStr()).CStr(), fault.CStr());
}

void CoreRender::NoteCorePackFault(const EngineString& line)
{
    // Only the first fault is told: a pack that is missing or damaged lacks its resources too.
    if (!start_fault_.IsEmpty())
    {
        return;
    }
    start_fault_ = line;
    EngineLog(-1, "%s", start_fault_.CStr());
}

void CoreRender::CreateDefaultCamera()
{
    default_camera_ = addCameraNode(scene_root_, "Camera", core_pipeline_);
    setNodeParami(default_camera_, CAMERA_PARAM_NO_ENVIRONMENT, 1);
    // Position (0, 1, 3), no rotation, scale 1.
    setNodeTransform(default_camera_, 0.0f, 1.0f, 3.0f, 0.0f, 0.0f, 0.0f, 1.0f, 1.0f, 1.0f);
    active_camera_ = default_camera_;
}

void CoreRender::ShowLoadScreen(ResourceHandle load_screen)
{
    clearWindow(0.0f, 0.0f, 0.0f, 1.0f);
    ShowImageFitted(load_screen, 0.0f);
    // The material is removed only after this call, because the queued overlay still draws with
    // it.
    render(default_camera_);
    endFrame();
    removeResource(load_screen);
    // The picture now waits in the back buffer for main's first buffer swap.
    releaseUnusedResources();
}

void CoreRender::Resize(int width, int height)
{
    if (IsLogFileOpen(LOG_CHANNEL_ENGINE))
    {
        EngineLog(0, "CoreRender: Size %d x %d", width, height);
    }
    view_width_ = static_cast<float>(static_cast<unsigned>(width));
    view_height_ = static_cast<float>(static_cast<unsigned>(height));
    resize(0, 0, width, height, true);
    ClipMouseDevice();
}

void CoreRender::SetDesignSize(float width, float height)
{
    design_width_ = width;
    design_height_ = height;
}

void CoreRender::SetCameraPlanes(float fov, float near_plane, float far_plane)
{
    field_of_view_ = fov;
    near_plane_ = near_plane;
    far_plane_ = far_plane;
}

InputGeometry CoreRender::GetInputGeometry() const
{
    // The result is a copy: after a resize or a new design size the caller has to ask again.
    InputGeometry geometry;
    geometry.view_width = view_width_;
    geometry.view_height = view_height_;
    geometry.design_width = design_width_;
    geometry.design_height = design_height_;
    geometry.aspect_mode = aspect_mode_;
    return geometry;
}

void CoreRender::StopSample(ResourceHandle sample)
{
    // sound_ is null when the engine runs silent. Channels are matched by the sample's PCM data,
    // so the call has to come before that data is unloaded.
    if (sound_ != nullptr)
        sound_->StopSample(getResourceData(sample, ESA_PARAM_PCM));
}
