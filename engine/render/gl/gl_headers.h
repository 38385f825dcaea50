#pragma once

// The system's OpenGL headers: the 1.1 functions (called directly, libGL exports them) and the constants and
// types of everything newer. Newer functions are reached only through the pointers of gl_entry_points.h.

#include <GL/gl.h>
#include <GL/glext.h>
