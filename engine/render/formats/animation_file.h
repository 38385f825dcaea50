#pragma once

// The animation file ("EAN " or "R3OA", versions 2 to 4): for every animated entity, named like the node it
// drives, one key a frame of rotation, translation and scale, or a single key for an entity stored
// compressed. The reader builds each key's matrix once, so that playing a frame is a matrix copy.
//
// The file is outside input: the entity records and their frames are checked against the bytes left before
// any list is sized by them.

#include "engine/render/formats/format_error.h"
#include "engine/render/math/matrix4.h"
#include "engine/render/math/quaternion.h"
#include "engine/render/math/vec3.h"

#include <cstdint>
#include <string>
#include <vector>

namespace formats
{

struct AnimationFrame
{
    Quaternion rotation;
    Vec3 translation;
    Vec3 scale;
    Matrix4 matrix; // translation * rotation * scale
};

struct AnimationEntity
{
    std::string name;
    // The file's frame count, or exactly one frame for a compressed entity.
    std::vector<AnimationFrame> frames;
};

const float kDefaultFramesPerSecond = 15.0f;

struct AnimationFileData
{
    uint32_t version = 0;
    uint32_t frameCount = 0;
    // Only version 4 stores it; earlier files keep the default.
    float framesPerSecond = kDefaultFramesPerSecond;
    std::vector<AnimationEntity> entities;
};

// Fills data from a whole file. On failure data is empty and error holds the text to queue after
// "Animation resource '%s': ".
bool readAnimationFile(const uint8_t* bytes, uint64_t size, AnimationFileData& data, FormatError& error);

// The matrix of one key: scale first, then rotation, then translation.
Matrix4 animationFrameMatrix(const Quaternion& rotation, const Vec3& translation, const Vec3& scale);

// Frame count x 1000 / frames per second in float arithmetic, truncated toward zero. A rate of 0, below 0 or
// NaN (a file can hold any of them) gives 0, and a length past the int range is held at its top.
int animationLengthMs(uint32_t frameCount, float framesPerSecond);

// The first entity of exactly that name; failing that the first entity, so that a node named like no entity
// still follows the animation; null only for an animation without entities.
const AnimationEntity* findAnimationEntity(const std::vector<AnimationEntity>& entities, const char* name);

} // namespace formats
