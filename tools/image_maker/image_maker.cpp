// image_maker DATA_FOLDER : draws the engine's placeholder textures and the loading picture into the data
// folder, as the core packs and the load screen read them:
//   core/NoResource.dds   magenta and black checker, shown for a missing image (mipmapped)
//   core/NotLoaded.dds    two greys checker, shown while an image loads (mipmapped)
//   core/ambientMap.eim   the default ambient map: a small cube map, sky above, ground below
//   packs/Loading.eim     the loading picture, 1024 x 768, as a mipmapped DDS behind its header

#include "tools/image_maker/dds_pixels.h"
#include "tools/image_maker/output_files.h"
#include "tools/texture_writer/texture_writer.h"

#include <cmath>
#include <cstdio>
#include <string>

namespace
{

using image_maker::Bgra;
using texture_writer::Bytes;

Bgra checker(uint32_t size, uint32_t square, const uint8_t a[3], const uint8_t b[3])
{
    Bgra image;
    image.resize(size, size);
    for (uint32_t y = 0; y < size; ++y)
    {
        for (uint32_t x = 0; x < size; ++x)
        {
            const uint8_t* c = ((x / square) + (y / square)) % 2 == 0 ? a : b;
            image.set(x, y, c[0], c[1], c[2]);
        }
    }
    return image;
}

// Six faces of size x size, in the order +X, -X, +Y, -Y, +Z, -Z; the side faces fade from sky to ground.
std::vector<Bgra> ambientCube(uint32_t size)
{
    const float sky[3] = {0.55f, 0.60f, 0.70f};
    const float ground[3] = {0.26f, 0.23f, 0.20f};
    std::vector<Bgra> faces(6);
    for (int face = 0; face < 6; ++face)
    {
        faces[face].resize(size, size);
        for (uint32_t y = 0; y < size; ++y)
        {
            // Rows of a side face run from its top (up) to its bottom (down).
            float up = face == 2 ? 1.0f : face == 3 ? 0.0f : 1.0f - (y + 0.5f) / size;
            for (uint32_t x = 0; x < size; ++x)
            {
                uint8_t rgb[3];
                for (int c = 0; c < 3; ++c)
                {
                    rgb[c] =
                        static_cast<uint8_t>(std::lround(255.0f * (ground[c] + (sky[c] - ground[c]) * up)));
                }
                faces[face].set(x, y, rgb[0], rgb[1], rgb[2]);
            }
        }
    }
    return faces;
}

float clamp01(float v)
{
    return v < 0.0f ? 0.0f : v > 1.0f ? 1.0f : v;
}

// The loading picture: a night sky over two rows of hills, a ringed moon and a row of lights below, in RGBA.
Bytes loadingPicture(uint32_t width, uint32_t height)
{
    Bytes rgba(static_cast<size_t>(width) * height * 4);
    uint32_t seed = 0x9E3779B9u;
    std::vector<float> stars(static_cast<size_t>(width) * height, 0.0f);
    for (int i = 0; i < 420; ++i)
    {
        seed = seed * 1664525u + 1013904223u;
        const uint32_t x = (seed >> 8) % width;
        seed = seed * 1664525u + 1013904223u;
        const uint32_t y = (seed >> 8) % (height * 2 / 3);
        seed = seed * 1664525u + 1013904223u;
        stars[static_cast<size_t>(y) * width + x] = 0.35f + ((seed >> 8) % 65) / 100.0f;
    }
    const float moonX = width * 0.72f, moonY = height * 0.28f, moonR = height * 0.085f;
    for (uint32_t y = 0; y < height; ++y)
    {
        const float t = static_cast<float>(y) / height;
        for (uint32_t x = 0; x < width; ++x)
        {
            float r = 0.05f + 0.20f * t, g = 0.04f + 0.10f * t, b = 0.16f + 0.22f * t;
            const float star = stars[static_cast<size_t>(y) * width + x];
            r += star;
            g += star;
            b += star;
            const float dx = x - moonX, dy = y - moonY;
            const float d = std::sqrt(dx * dx + dy * dy);
            const float glow = clamp01(1.0f - (d - moonR) / (moonR * 2.5f)) * 0.25f;
            r += glow * 0.8f;
            g += glow * 0.8f;
            b += glow;
            if (d < moonR)
            {
                r = 0.92f, g = 0.90f, b = 0.80f;
            }
            else if (std::fabs(d - moonR * 1.45f) < 1.5f)
            {
                r += 0.25f, g += 0.25f, b += 0.3f;
            }
            const float far = height * (0.70f + 0.05f * std::sin(x * 0.006f) + 0.02f * std::sin(x * 0.023f));
            const float near =
                height * (0.80f + 0.06f * std::sin(x * 0.004f + 1.7f) + 0.015f * std::sin(x * 0.031f));
            if (y > far)
            {
                r = 0.10f, g = 0.08f, b = 0.18f;
            }
            if (y > near)
            {
                r = 0.04f, g = 0.03f, b = 0.08f;
            }
            // Five lights in a row mark the wait.
            const float lightY = height * 0.92f;
            for (int i = 0; i < 5; ++i)
            {
                const float lx = width * 0.5f + static_cast<float>(i - 2) * height * 0.045f;
                const float ld = std::sqrt((x - lx) * (x - lx) + (y - lightY) * (y - lightY));
                const float l = clamp01(1.0f - ld / (height * 0.011f));
                r += l * 0.95f, g += l * 0.80f, b += l * 0.45f;
            }
            uint8_t* texel = &rgba[(static_cast<size_t>(y) * width + x) * 4];
            texel[0] = static_cast<uint8_t>(std::lround(255.0f * clamp01(r)));
            texel[1] = static_cast<uint8_t>(std::lround(255.0f * clamp01(g)));
            texel[2] = static_cast<uint8_t>(std::lround(255.0f * clamp01(b)));
            texel[3] = 255;
        }
    }
    return rgba;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: image_maker DATA_FOLDER\n");
        return 2;
    }
    const std::string folder = argv[1];
    image_maker::makeFolders(folder, {"core", "packs"});
    auto save = [&](const char* name, const Bytes& bytes)
    { return image_maker::writeOutput("image_maker", folder + "/" + name, bytes); };

    const uint8_t magenta[3] = {255, 0, 255}, black[3] = {0, 0, 0};
    const uint8_t light[3] = {200, 200, 200}, grey[3] = {128, 128, 128};
    const std::vector<Bgra> missing = image_maker::mipChain(checker(64, 8, magenta, black));
    const std::vector<Bgra> loading = image_maker::mipChain(checker(64, 16, light, grey));
    const std::vector<Bgra> cube = ambientCube(8);
    const Bytes cubeDds = image_maker::writeBgraDds(cube, 1, true, false);

    const uint32_t pictureWidth = 1024, pictureHeight = 768;
    const std::vector<Bgra> pictureChain =
        image_maker::engineLevels(pictureWidth, pictureHeight, loadingPicture(pictureWidth, pictureHeight));
    const Bytes picture =
        image_maker::writeBgraDds(pictureChain, static_cast<uint32_t>(pictureChain.size()), false, true);

    const bool ok =
        save("core/NoResource.dds",
             image_maker::writeBgraDds(missing, static_cast<uint32_t>(missing.size()), false, false)) &&
        save("core/NotLoaded.dds",
             image_maker::writeBgraDds(loading, static_cast<uint32_t>(loading.size()), false, false)) &&
        save("core/ambientMap.eim",
             texture_writer::concat(
                 texture_writer::writeEimHeader(1, static_cast<uint32_t>(cubeDds.size()), 8, 8), cubeDds)) &&
        save("packs/Loading.eim",
             texture_writer::concat(texture_writer::writeEimHeader(1, static_cast<uint32_t>(picture.size()),
                                                                   pictureWidth, pictureHeight),
                                    picture));
    return ok ? 0 : 1;
}
