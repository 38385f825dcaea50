#pragma once

// The developer keys of the main loop (all with Ctrl held) and the overlays they switch.

#include "engine/host/base/engine_string.h"

class World;

struct DeveloperToggles
{
    bool help = false;
    bool frame_rate = false;
    bool logs = false;
    bool wireframe = false;
    bool proxies = false;
};

// Handles this frame's developer keys in table order; true when Ctrl+F12 ends the loop at once.
// build_path names the screenshots.
bool HandleDeveloperKeys(World& world, DeveloperToggles& toggles, const EngineString& build_path);

// Queues the help, frame-rate and log overlays that are on (drawn by the next frame's render).
void QueueDeveloperOverlays(const World& world, const DeveloperToggles& toggles);
