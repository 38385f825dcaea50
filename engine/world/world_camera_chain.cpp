// The camera chain after a stop: the primary camera and its ancestors count as present (their camera-chain
// flag), so that a scene shows while its camera is primary. A stop brings every flag back from its initial
// copy, the chain flags too; but those marked the camera that was primary when the game began, while the
// camera that is primary after the stop (the initial one, or the one a loaded game restores) may be another.
// So the marks are dropped here and the next frame's camera check marks the chain of the camera primary then.

#include "engine/world/entity.h"
#include "engine/world/world.h"

void World::ForgetCameraChain()
{
    for (size_t slot = 1; slot < entities_.size(); ++slot)
    {
        Entity* entity = entities_[slot];
        if (entity != nullptr && entity->GetFlag(FLAG_CAMERA_CHAIN))
        {
            entity->SetFlag(FLAG_CAMERA_CHAIN, false);
        }
    }
    previous_camera_ = 0;
}
