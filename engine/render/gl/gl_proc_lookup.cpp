#include "engine/render/gl/gl_proc_lookup.h"

// GLFW's lookup, declared weak so that the render core links without GLFW: in a program that has GLFW it
// resolves to the library's function, elsewhere it stays null.
extern "C" __attribute__((weak)) GlProc glfwGetProcAddress(const char* procname);

namespace
{
GlProcLookup currentLookup = nullptr;
}

void setGlProcLookup(GlProcLookup lookup)
{
    currentLookup = lookup;
}

GlProcLookup getGlProcLookup()
{
    return currentLookup != nullptr ? currentLookup : defaultGlProcLookup;
}

GlProc defaultGlProcLookup(const char* name)
{
    if (glfwGetProcAddress == nullptr)
        return nullptr;
    return glfwGetProcAddress(name);
}

GlProc lookupGlProc(const char* name)
{
    if (name == nullptr)
        return nullptr;
    return getGlProcLookup()(name);
}
