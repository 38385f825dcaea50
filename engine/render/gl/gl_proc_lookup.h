#pragma once

// The lookup through which the render core fetches GL entry points by name: initRenderCore hands it to the
// render device, which fetches them at its start. By default it is the window library's lookup that the host
// handed over (setWindowProcLookup in render_api.h); the render core itself links no window library. Tests
// put another lookup in front of it to take an entry point away. Both are kept with the host's other
// settings of the render core (RenderCoreSettings), so that one set before the start is the one it uses.

#include "engine/render/core/core_state.h"

// Null restores the default lookup.
void setGlProcLookup(GlProcLookup lookup);
GlProcLookup getGlProcLookup();
// The host's window lookup, or null for every name before the host handed one over.
GlProc defaultGlProcLookup(const char* name);
// The address of a name through the current lookup; null for a null name.
GlProc lookupGlProc(const char* name);
