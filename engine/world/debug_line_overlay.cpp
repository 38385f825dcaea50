// The developer's debug lines (Ctrl+F5) over the finished frame.

#include "engine/world/world.h"

void World::DrawDebugOverlay()
{
}
