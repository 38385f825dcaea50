// The largest drawable the GL of the current context can render to, asked before the render core starts so
// the host can hold a window size from the settings inside it.

#include "engine/render/api/render_api.h"
#include "engine/render/gl/gl_headers.h"

bool getLargestWindowSize(int* width, int* height)
{
    GLint viewport[2] = {0, 0};
    glGetIntegerv(GL_MAX_VIEWPORT_DIMS, viewport);
    if (glGetError() != GL_NO_ERROR || viewport[0] <= 0 || viewport[1] <= 0)
    {
        return false;
    }
    *width = viewport[0];
    *height = viewport[1];
    return true;
}
