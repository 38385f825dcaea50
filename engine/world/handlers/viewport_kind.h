#pragma once

// The Viewport kind: it registers the camera and entity that serve its viewport code and, when its camera is
// the frame camera, hands that camera and the view settings (field of view, planes, target resolution,
// fit-vertically) to the core object with the 2D layer's overlay transform. Every Viewport is applied in
// every frame; each apply first clears the render camera, so with several Viewports the last one applied
// decides, and the core's own camera stands in when none serves the frame camera.

#include "engine/host/base/engine_string.h"
#include "engine/render/math/matrix4.h"
#include "engine/world/handlers/handler_kind.h"

class ViewportKind : public KindHandler
{
  public:
    ViewportKind(World& world, const char* name, uint32_t kind_code) : KindHandler(world, name, kind_code) {}

  protected:
    void Apply(int message, int event_kind, ComponentHandle handle, Entity& owner, uint8_t* data) override;
};

// Why the primary view has no camera to render through, for the log: no primary Viewport, a Viewport that
// names no camera or one that is not there, a camera entity without a Camera component or without a node.
EngineString DescribeMissingCamera(World& world);

// The overlay transform that maps target pixels (x right, y down) to the overlay space 0..1 (y up) on a
// screen of actual_x x actual_y: the whole target height with the width centred when fit_vertically, else the
// whole target width with the height centred.
Matrix4 OverlayTransform(float actual_x, float actual_y, float target_x, float target_y, bool fit_vertically);
