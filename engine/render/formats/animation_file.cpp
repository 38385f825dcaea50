/*
 * Decodes an animation file from memory and answers timing and entity lookups on the result. The
 * public reader clears its output, runs one cursor over the header and then the entity records,
 * and clears the output again on failure. Each read moves that shared cursor, so the order of the
 * reads is the file layout.
 */
#include "engine/render/formats/animation_file.h"

#include "engine/host/base/byte_cursor.h"
#include "engine/render/formats/model_file_fields.h"

#include <climits>
#include <cstring>

namespace formats
{

namespace
{

const char* const kInvalidAnimation = "Invalid animation resource";
// Ten 4-byte floats: four of rotation, three of translation and three of scale, as readFrame takes
// them; the two must change together.
const uint64_t kFrameBytes = 40;

void readFrame(ByteCursor& cursor, AnimationFrame& frame)
{
    frame.rotation.x = readF32(cursor);
    frame.rotation.y = readF32(cursor);
    frame.rotation.z = readF32(cursor);
    frame.rotation.w = readF32(cursor);
    frame.translation.x = readF32(cursor);
    frame.translation.y = readF32(cursor);
    frame.translation.z = readF32(cursor);
    frame.scale.x = readF32(cursor);
    frame.scale.y = readF32(cursor);
    frame.scale.z = readF32(cursor);
    frame.matrix = animationFrameMatrix(frame.rotation, frame.translation, frame.scale);
}

bool readAnimation(ByteCursor& cursor, uint64_t size, AnimationFileData& data, FormatError& error)
{
    if (size < 8 || !(cursor.peekMagic("EAN ") || cursor.peekMagic("R3OA")))
        return error.set(kInvalidAnimation);
    cursor.skip(4);
    data.version = cursor.readU32();
    if (data.version < 2 || data.version > 4)
        return error.set("Unsupported version of animation resource");

    const uint32_t entityCount = cursor.readU32();
    data.frameCount = cursor.readU32();
    if (data.version == 4)
        data.framesPerSecond = readF32(cursor);
    const bool hasCompressedFlag = data.version >= 3;
    // The least an entity record can take: its name field, plus the compressed flag byte from
    // version 3 on.
    const uint64_t recordMinBytes = kModelNameFieldBytes + (hasCompressedFlag ? 1 : 0);
    if (cursor.failed() || static_cast<uint64_t>(entityCount) * recordMinBytes > cursor.remaining())
        return error.set(kInvalidAnimation);

    data.entities.resize(entityCount);
    for (AnimationEntity& entity : data.entities)
    {
        entity.name = readNameField(cursor);
        const bool compressed = hasCompressedFlag && cursor.readU8() != 0;
        const uint64_t frameCount = compressed ? 1 : data.frameCount;
        // A compressed entity needs 40 bytes here, an uncompressed one of 30 frames 1200; a 32-bit
        // count times 40 cannot overflow 64 bits.
        if (cursor.failed() || frameCount * kFrameBytes > cursor.remaining())
            return error.set(kInvalidAnimation);
        entity.frames.resize(frameCount);
        for (AnimationFrame& frame : entity.frames)
            readFrame(cursor, frame);
    }
    return true;
}

} // namespace

Matrix4 animationFrameMatrix(const Quaternion& rotation, const Vec3& translation, const Vec3& scale)
{
    const Matrix4 rotated = Matrix4(rotation) * Matrix4::scaling(scale.x, scale.y, scale.z);
    return MakeTranslation(translation.x, translation.y, translation.z) * rotated;
}

bool readAnimationFile(const uint8_t* bytes, uint64_t size, AnimationFileData& data, FormatError& error)
{
    data = AnimationFileData();
    ByteCursor cursor(bytes, size);
    // Null bytes count as size 0, which fails the size test before anything is read.
    if (readAnimation(cursor, bytes ? size : 0, data, error))
        return true;
    // Entities read before the failure are dropped here.
    data = AnimationFileData();
    return false;
}

int animationLengthMs(uint32_t frameCount, float framesPerSecond)
{
    // The negated test also catches NaN, for which the comparison is false.
    if (!(framesPerSecond > 0.0f))
        return 0;
    // 30 frames at 15 per second give 2000 ms.
    const float length = static_cast<float>(frameCount) * 1000.0f / framesPerSecond;
    // 2^31 is the first float past the int range.
    if (!(length < 2147483648.0f))
        return INT_MAX;
    return static_cast<int>(length);
}

const AnimationEntity* findAnimationEntity(const std::vector<AnimationEntity>& entities, const char* name)
{
    if (entities.empty())
        return nullptr;
    if (name)
        for (const AnimationEntity& entity : entities)
            if (entity.name == name)
                return &entity;
    return &entities.front();
}

} // namespace formats
