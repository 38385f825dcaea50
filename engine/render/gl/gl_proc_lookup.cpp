#include "engine/render/gl/gl_proc_lookup.h"

#include "engine/render/core/core_state.h"

// Both lookups are the host's (or a test's) settings: handed over before the core starts, they are carried
// into it.

void setGlProcLookup(GlProcLookup lookup)
{
    coreSettings().procLookup = lookup;
}

GlProcLookup getGlProcLookup()
{
    const GlProcLookup lookup = coreSettings().procLookup;
    return lookup != nullptr ? lookup : defaultGlProcLookup;
}

GlProc defaultGlProcLookup(const char* name)
{
    const GlProcLookup window = coreSettings().windowProcLookup;
    return window != nullptr ? window(name) : nullptr;
}

GlProc lookupGlProc(const char* name)
{
    if (name == nullptr)
        return nullptr;
    return getGlProcLookup()(name);
}
