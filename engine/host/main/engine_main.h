#pragma once

// The engine's entry: settles the build and the settings, opens the window, runs the world's frame loop with
// the developer keys and returns the exit code (0 after a normal end, 1 when no build is chosen, the window
// cannot be opened or the build cannot be loaded).
int RunEngine(int argc, const char* const* argv);
