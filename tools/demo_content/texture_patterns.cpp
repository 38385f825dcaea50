#include "tools/demo_content/texture_patterns.h"

#include "tools/demo_content/tiling_noise.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>

namespace demo_content
{

namespace
{

struct Rgba
{
    float r, g, b, a;
};

float clamp01(float value)
{
    return std::min(1.0f, std::max(0.0f, value));
}

Colour3 scale(Colour3 c, float s)
{
    return {c.r * s, c.g * s, c.b * s};
}

Colour3 mix(Colour3 a, Colour3 b, float t)
{
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

Rgba opaque(Colour3 c)
{
    return {c.r, c.g, c.b, 1.0f};
}

float frac(float value)
{
    return value - std::floor(value);
}

// Distance from (fu, fv), the place inside a cell of the given width and height, to the cell's nearest edge.
float edge_distance(float fu, float fv, float width, float height)
{
    return std::min(std::min(fu * width, (1.0f - fu) * width), std::min(fv * height, (1.0f - fv) * height));
}

typedef std::function<Rgba(const PatternSpec&, const TilingNoise&, float, float)> Painter;

// Square stone tiles with grout between them, each tile a little lighter or darker, bevelled at its edge.
Rgba tiles(const PatternSpec& s, const TilingNoise& noise, float u, float v)
{
    const float x = u * s.count, y = v * s.count;
    const int tx = static_cast<int>(std::floor(x)), ty = static_cast<int>(std::floor(y));
    const float edge = edge_distance(frac(x), frac(y), 1.0f, 1.0f);
    const float grit = noise.fractal(u, v, 16, 4);
    if (edge < 0.035f)
        return opaque(scale(s.second, 0.8f + 0.4f * grit));
    const float bevel = clamp01((edge - 0.035f) / 0.05f);
    const float shade = (0.82f + 0.3f * noise.cell(tx + 101, ty + 37)) * (0.75f + 0.5f * grit);
    return opaque(scale(mix(s.second, s.base, 0.4f + 0.6f * bevel), shade));
}

// Courses of bricks, every other course shifted by half a brick, two bricks to a course.
Rgba bricks(const PatternSpec& s, const TilingNoise& noise, float u, float v)
{
    const float y = v * s.count;
    const int row = static_cast<int>(std::floor(y));
    const float x = u * 2.0f + (row % 2 != 0 ? 0.5f : 0.0f);
    const int column = static_cast<int>(std::floor(x));
    const float edge = edge_distance(frac(x), frac(y), 2.0f, 1.0f);
    const float grit = noise.fractal(u, v, 16, 4);
    if (edge < 0.06f)
        return opaque(scale(s.second, 0.85f + 0.3f * grit));
    const float shade =
        (0.8f + 0.35f * noise.cell((column % 2 + 2) % 2 + 7, row + 13)) * (0.75f + 0.5f * grit);
    return opaque(scale(mix(s.second, s.base, clamp01((edge - 0.06f) / 0.08f) * 0.5f + 0.5f), shade));
}

// Planks side by side across u, the grain running along v, with dark joints.
Rgba planks(const PatternSpec& s, const TilingNoise& noise, float u, float v)
{
    const float x = u * s.count;
    const int plank = static_cast<int>(std::floor(x));
    const float across = frac(x);
    if (across < 0.03f || across > 0.97f)
        return opaque(scale(s.second, 0.5f));
    const float warp = noise.smooth(u, v, s.count * 2, 2) * 3.0f;
    const float rings =
        0.5f + 0.5f * std::sin((across * 6.0f + warp + noise.cell(plank, 3) * 9.0f) * 6.2831853f);
    const float fibre = noise.smooth(u, v, 64, 4);
    const float shade = 0.85f + 0.3f * noise.cell(plank, 11);
    return opaque(scale(mix(s.base, s.second, rings * 0.6f + fibre * 0.25f), shade));
}

// Short upright blades over a darker ground.
Rgba grass(const PatternSpec& s, const TilingNoise& noise, float u, float v)
{
    const float blades = noise.smooth(u, v, 96, 24);
    const float patches = noise.fractal(u, v, 4, 3);
    return opaque(scale(mix(s.base, s.second, clamp01(blades * 1.3f - 0.2f)), 0.7f + 0.5f * patches));
}

// Clumps of leaves with dark gaps between them.
Rgba leaves(const PatternSpec& s, const TilingNoise& noise, float u, float v)
{
    const float clumps = noise.fractal(u, v, 12, 4);
    const float light = noise.smooth(u, v, 32);
    if (clumps < 0.35f)
        return opaque(scale(s.base, 0.35f));
    return opaque(mix(s.base, s.second, clamp01(light * 1.2f - 0.1f)));
}

// Brushed metal: fine streaks along u.
Rgba metal(const PatternSpec& s, const TilingNoise& noise, float u, float v)
{
    const float streaks = noise.smooth(u, v, 4, 128);
    const float haze = noise.fractal(u, v, 4, 3);
    return opaque(mix(s.base, s.second, clamp01(streaks * 0.6f + haze * 0.4f)));
}

// Rust: blotches of the second colour eaten into the first, with pits.
Rgba rust(const PatternSpec& s, const TilingNoise& noise, float u, float v)
{
    const float blotch = noise.fractal(u, v, 8, 5);
    const float pits = noise.smooth(u, v, 64);
    return opaque(scale(mix(s.base, s.second, clamp01(blotch * 1.6f - 0.4f)), pits < 0.2f ? 0.6f : 1.0f));
}

// Woven cloth: threads over and under in a fine check.
Rgba cloth(const PatternSpec& s, const TilingNoise& noise, float u, float v)
{
    const int threads = s.count * 16;
    const int tu = static_cast<int>(std::floor(u * threads)), tv = static_cast<int>(std::floor(v * threads));
    const float weave = (tu + tv) % 2 == 0 ? 1.0f : 0.8f;
    return opaque(scale(mix(s.base, s.second, noise.fractal(u, v, 8, 3) * 0.5f), weave));
}

// A nearly flat colour with a little mottling.
Rgba plain(const PatternSpec& s, const TilingNoise& noise, float u, float v)
{
    return opaque(mix(s.base, s.second, noise.fractal(u, v, 8, 4)));
}

// Glowing coals: bright cracks between dark lumps.
Rgba embers(const PatternSpec& s, const TilingNoise& noise, float u, float v)
{
    const float lumps = noise.fractal(u, v, 8, 4);
    const float crack = 1.0f - clamp01(std::fabs(lumps - 0.5f) * 8.0f);
    return opaque(mix(s.base, s.second, crack));
}

// A bright, softly uneven light, for what shows through an open door.
Rgba glow(const PatternSpec& s, const TilingNoise& noise, float u, float v)
{
    return opaque(mix(s.base, s.second, noise.fractal(u, v, 4, 3)));
}

// A soft round flame: bright in the middle, black and clear at the rim, the colour already weighted by its
// cover so that it can be added onto the scene.
Rgba flame(const PatternSpec& s, const TilingNoise&, float u, float v)
{
    const float du = u * 2.0f - 1.0f, dv = v * 2.0f - 1.0f;
    const float r = std::sqrt(du * du + dv * dv);
    const float cover = std::pow(clamp01(1.0f - r), 1.5f);
    const Colour3 c = scale(mix(s.second, s.base, cover), cover);
    return {c.r, c.g, c.b, cover};
}

const std::map<std::string, Painter>& painters()
{
    static const std::map<std::string, Painter> table = {
        {"tiles", tiles},   {"bricks", bricks}, {"planks", planks}, {"grass", grass},
        {"leaves", leaves}, {"metal", metal},   {"rust", rust},     {"cloth", cloth},
        {"plain", plain},   {"embers", embers}, {"glow", glow},     {"flame", flame},
    };
    return table;
}

uint8_t byte_of(float value)
{
    return static_cast<uint8_t>(std::lround(clamp01(value) * 255.0f));
}

} // namespace

bool known_pattern(const std::string& pattern)
{
    return painters().count(pattern) != 0;
}

image_maker::Bgra paint_pattern(const PatternSpec& spec)
{
    const Painter& painter = painters().at(spec.pattern);
    const TilingNoise noise(spec.seed);
    image_maker::Bgra image;
    const uint32_t size = static_cast<uint32_t>(spec.size);
    image.resize(size, size);
    for (uint32_t y = 0; y < size; ++y)
        for (uint32_t x = 0; x < size; ++x)
        {
            const Rgba c = painter(spec, noise, (x + 0.5f) / size, (y + 0.5f) / size);
            image.set(x, y, byte_of(c.r), byte_of(c.g), byte_of(c.b), byte_of(c.a));
        }
    return image;
}

} // namespace demo_content
