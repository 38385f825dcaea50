#pragma once

// The one function through which the render core fetches GL entry points by name. By default it is GLFW's
// lookup (glfwGetProcAddress) when the program has GLFW, which the engine's window and the test window do;
// the render core itself does not link GLFW. Tests replace it to take an entry point away.

using GlProc = void (*)();
using GlProcLookup = GlProc (*)(const char* name);

// Null restores the default lookup.
void setGlProcLookup(GlProcLookup lookup);
GlProcLookup getGlProcLookup();
// GLFW's lookup, or null for every name when the program has no GLFW.
GlProc defaultGlProcLookup(const char* name);
// The address of a name through the current lookup; null for a null name.
GlProc lookupGlProc(const char* name);
