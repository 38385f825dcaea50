#include "engine/render/renderer/view_axes.h"

#include "engine/render/gl/gl_entry_points.h"
#include "engine/render/math/matrix4.h"

ViewAxes currentViewAxes()
{
    Matrix4 modelView;
    glGetFloatv(GL_MODELVIEW_MATRIX, modelView.m);
    // The inverse's first two columns are the view's x and y axes in world space.
    const Matrix4 inverse = modelView.inverted();
    ViewAxes axes;
    axes.right = Vec3(inverse.m[0], inverse.m[1], inverse.m[2]);
    axes.up = Vec3(inverse.m[4], inverse.m[5], inverse.m[6]);
    return axes;
}
