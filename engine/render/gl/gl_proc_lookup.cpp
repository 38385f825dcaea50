#include "engine/render/gl/gl_proc_lookup.h"

#include "engine/render/api/render_api.h"

namespace
{
GlProcLookup windowLookup = nullptr;
GlProcLookup currentLookup = nullptr;
} // namespace

void setWindowProcLookup(RenderCoreProc (*lookup)(const char* name))
{
    windowLookup = lookup;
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
    return windowLookup != nullptr ? windowLookup(name) : nullptr;
}

GlProc lookupGlProc(const char* name)
{
    if (name == nullptr)
        return nullptr;
    return getGlProcLookup()(name);
}
