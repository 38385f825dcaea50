#pragma once

// A window size from the settings is held inside what the X server and the GL can give: X refuses a window
// dimension above 32767 with an error that ends the program before anything is logged, and a drawable beyond
// the GL's largest viewport cannot be rendered whole.

// X11 window dimensions travel as signed 16-bit coordinates.
const int X_LARGEST_WINDOW_DIMENSION = 32767;

// Holds width and height to at most max_width and max_height (each dimension on its own); true when either
// was reduced.
bool ClampWindowSize(int* width, int* height, int max_width, int max_height);

// The largest window the GL allows, asked on a hidden probe window, held to the X limit; the X limit alone
// when no probe context opens. Needs glfwInit; leaves the window hints at their defaults.
void ProbeLargestWindowSize(int* width, int* height);
