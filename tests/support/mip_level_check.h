#pragma once

// For pictures whose mipmap levels the build makes: the levels must be the ones the engine would average
// below the decoded image, or the picture looks otherwise in a window smaller than its design.

#include "engine/render/device/mip_levels.h"
#include "engine/render/formats/texture_file.h"

#include <cstddef>
#include <cstring>
#include <vector>

// The first level of the file's first face that is not the engine's halving of the level above it (of 4
// channels a texel), or 0 when each one is.
inline size_t FirstLevelNotHalvedFromAbove(const formats::TextureFile& file)
{
    for (size_t i = 1; i < file.levels.size(); ++i)
    {
        const formats::TextureLevel& above = file.levels[i - 1];
        const formats::TextureLevel& level = file.levels[i];
        const std::vector<uint8_t> expected = HalveMipLevel(
            file.levelBytes(above), static_cast<int>(above.width), static_cast<int>(above.height), 4);
        if (level.size != expected.size() ||
            std::memcmp(file.levelBytes(level), expected.data(), expected.size()) != 0)
            return i;
    }
    return 0;
}
