#pragma once

// The viewer's right and up directions in world space, read from the modelview matrix the current pass set
// up (the camera's, or in the shadow pass the light's): the axes that viewer-facing quads are spanned by.

#include "engine/render/math/vec3.h"

struct ViewAxes
{
    Vec3 right;
    Vec3 up;
};

ViewAxes currentViewAxes();
