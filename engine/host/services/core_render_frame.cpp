// One frame of the core object: the active camera's view, the render, and the 2D helpers that map design
// coordinates and fit images into the view.

#include "engine/host/services/core_render.h"

#include <cmath>

namespace
{

const float DEFAULT_IMAGE_SIZE = 128.0f;
const float PI = 3.14159265358979f;

// Only 0 is replaced, so that FitImage never divides by a zero size; a negative size passes
// through.
float SizeOr128(int size)
{
    return size == 0 ? DEFAULT_IMAGE_SIZE : static_cast<float>(size);
}

} // namespace

// The quad is in fractions of the view with top at 0, the texture coordinates in fractions of the
// whole texture, of which the image may fill only a part. Comparing aspects picks the side that
// gets bands, so the image stays whole, centred and undistorted.
FittedQuad FitImage(int texture_w, int texture_h, int image_w, int image_h, float view_w, float view_h,
                    float inset)
{
    const float tw = SizeOr128(texture_w);
    const float th = SizeOr128(texture_h);
    const float iw = SizeOr128(image_w);
    const float ih = SizeOr128(image_h);
    FittedQuad quad;
    quad.u_min = 1.0f / tw;
    quad.u_max = (iw - inset) / tw;
    quad.v_min = 1.0f / th;
    quad.v_max = (ih - inset) / th;
    const float image_aspect = iw / ih;
    const float view_aspect = view_w / view_h;
    quad.left = 0.0f;
    quad.right = 1.0f;
    quad.top = 0.0f;
    quad.bottom = 1.0f;
    if (image_aspect > view_aspect)
    {
        // A 1024x512 image (aspect 2) in an 800x600 view (1.333) gives (1 - 0.667) / 2 = 0.167, so
        // it spans 0.167 to 0.833 of the height.
        const float band = (1.0f - view_aspect / image_aspect) / 2.0f;
        quad.top = band;
        quad.bottom = 1.0f - band;
    }
    else
    {
        // Equal aspects come here too and give a band of 0.
        const float band = (1.0f - image_aspect / view_aspect) / 2.0f;
        quad.left = band;
        quad.right = 1.0f - band;
    }
    return quad;
}

float DesignWidthFieldOfView(float fov, float near_plane, float view_w, float view_h, float design_w,
                             float design_h)
{
    const float q = (view_h / view_w) / (design_h / design_w);
    const float h = near_plane * std::tan(fov * PI / 360.0f) * q;
    return 2.0f * std::asin(h / std::sqrt(h * h + near_plane * near_plane)) * 180.0f / PI;
}

void CoreRender::ShowImageFitted(ResourceHandle material, float inset)
{
    const ResourceHandle texture = getMaterialSampler(material, "albedoMap");
    if (texture == 0)
    {
        return;
    }
    const FittedQuad q = FitImage(
        getResourceParami(texture, TEXTURE_PARAM_WIDTH), getResourceParami(texture, TEXTURE_PARAM_HEIGHT),
        getResourceParami(texture, TEXTURE_PARAM_IMAGE_WIDTH),
        getResourceParami(texture, TEXTURE_PARAM_IMAGE_HEIGHT), view_width_, view_height_, inset);
    showOverlay(q.left, q.bottom, q.u_min, q.v_max, q.right, q.bottom, q.u_max, q.v_max, q.right, q.top,
                q.u_max, q.v_min, q.left, q.top, q.u_min, q.v_min, 1.0f, 1.0f, 1.0f, 1.0f, material, 1);
}

// Design y grows downwards and view y upwards, hence the 1 - y; in both modes the design's centre
// lands on 0.5, 0.5.
Vec3 CoreRender::ScreenToView(float x, float y, float z) const
{
    const float va = view_width_ / view_height_;
    const float da = design_width_ / design_height_;
    if (aspect_mode_ == 1)
    {
        // The design height fills the view: for a 1024x768 design in a 1920x1080 view, x = 0 gives
        // 0.125 and x = 512 gives 0.375 + 0.125 = 0.5.
        return Vec3(x / (va * design_height_) - ((da * view_height_ - view_width_) / view_width_) / 2.0f,
                    1.0f - y / design_height_, z);
    }
    // The design width fills the view, so y can fall outside it: with the same sizes y = 0 gives
    // 1.167.
    return Vec3(x / design_width_,
                1.0f - y * va / design_width_ + ((view_width_ / da - view_height_) / view_height_) / 2.0f, z);
}

bool CoreRender::SetShadowLevel(int level)
{
    if (level < 2)
    {
        // Negative levels are stored as they come, as 0 and 1 are.
        setRenderCoreShadowLevel(level);
    }
    else if (getSupportedLevel() >= SHADER_PATH_LEVEL && shader_level_ >= 2)
    {
        setRenderCoreShadowLevel(2);
    }
    else
    {
        return false;
    }
    return true;
}

int CoreRender::GetShadowLevel()
{
    // The render core holds the level (2 at program start) for its pipelines; the host asks it back.
    return getRenderCoreShadowLevel();
}

void CoreRender::UpdateViewProjection()
{
    const float* relative = nullptr;
    const float* absolute = nullptr;
    if (!getNodeTransformMatrices(active_camera_, &relative, &absolute) || absolute == nullptr)
    {
        // The matrix of the last successful update stays in use.
        return;
    }
    Matrix4 projection;
    getCameraProjectionMatrix(active_camera_, projection.m);
    view_projection_ = projection * Matrix4(absolute).inverted();
}

float CoreRender::FrameFieldOfView() const
{
    if (aspect_mode_ == 1)
    {
        return field_of_view_;
    }
    return DesignWidthFieldOfView(field_of_view_, near_plane_, view_width_, view_height_, design_width_,
                                  design_height_);
}

void CoreRender::Render()
{
    if (!render_core_started_)
    {
        return;
    }
    // Every frame, so that Ctrl+1 and Ctrl+2 take effect at once.
    PassCoreLogLevel();
    // Read before the swap below, so that the camera's own pipeline can be put back after the
    // frame.
    const int own_pipeline = getNodeParami(default_camera_, CAMERA_PARAM_PIPELINE);
    if (active_camera_ == default_camera_)
    {
        setNodeParami(default_camera_, CAMERA_PARAM_PIPELINE, core_resources_[CORE_NOCAMERA_PIPELINE]);
        if (debug_lines_)
        {
            drawOverlayText("No Camera", 0.01f, 0.5f, 0.18f, 1.0f, 1.0f, 1.0f, core_resources_[CORE_FONT], 0);
        }
    }
    UpdateViewProjection();
    setupCameraView(active_camera_, FrameFieldOfView(), view_width_ / view_height_, near_plane_, far_plane_);
    updateSceneGraph();
    setOverlayTransform(overlay_transform_.m);
    clearWindow(0.0f, 0.0f, 0.0f, 1.0f);
    last_rendered_camera_ = active_camera_;
    render(active_camera_);
    endFrame();
    if (getNodeParami(default_camera_, CAMERA_PARAM_PIPELINE) != own_pipeline)
    {
        setNodeParami(default_camera_, CAMERA_PARAM_PIPELINE, own_pipeline);
    }
    // Overlays last one frame; whoever shows one must queue it again before the next Render.
    clearOverlays();
    writeCoreLog();
}
