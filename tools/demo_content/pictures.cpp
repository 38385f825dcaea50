#include "tools/demo_content/pictures.h"

#include "tools/demo_content/text_picture.h"
#include "tools/demo_content/tiling_noise.h"
#include "tools/image_maker/dds_pixels.h"
#include "tools/texture_writer/texture_writer.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>

namespace demo_content
{

namespace
{

struct Rgba
{
    float r = 0, g = 0, b = 0, a = 0;
};

class Picture
{
  public:
    Picture(int width, int height, Rgba fill) : width_(width), height_(height), texels_(width * height, fill)
    {
    }

    Rgba& at(int x, int y) { return texels_[static_cast<size_t>(y) * width_ + x]; }
    int width() const { return width_; }
    int height() const { return height_; }

    // Lays colour over the picture where the shape covers it, the cover measured on a 4 x 4 grid per texel.
    void paint(const std::function<bool(float, float)>& inside,
               const std::function<Rgba(float, float)>& colour)
    {
        for (int y = 0; y < height_; ++y)
            for (int x = 0; x < width_; ++x)
            {
                int hits = 0;
                for (int sy = 0; sy < 4; ++sy)
                    for (int sx = 0; sx < 4; ++sx)
                        hits += inside(x + (sx + 0.5f) / 4, y + (sy + 0.5f) / 4) ? 1 : 0;
                if (hits > 0)
                    over(at(x, y), colour(x + 0.5f, y + 0.5f), hits / 16.0f);
            }
    }

    // 8-bit RGBA, rows packed.
    std::vector<uint8_t> bytes() const
    {
        std::vector<uint8_t> bytes;
        for (const Rgba& t : texels_)
            for (float channel : {t.r, t.g, t.b, t.a})
                bytes.push_back(
                    static_cast<uint8_t>(std::lround(std::min(1.0f, std::max(0.0f, channel)) * 255)));
        return bytes;
    }

    std::vector<uint8_t> png() const
    {
        return texture_writer::writePng(static_cast<uint32_t>(width_), static_cast<uint32_t>(height_),
                                        bytes());
    }

    // A 32-bit DDS with the levels the engine would make below the decoded PNG: for a picture that is
    // loaded before the first frame, where a decode and a mipmap pass would hold it up.
    std::vector<uint8_t> dds() const
    {
        const std::vector<image_maker::Bgra> levels =
            image_maker::engineLevels(static_cast<uint32_t>(width_), static_cast<uint32_t>(height_), bytes());
        return image_maker::writeBgraDds(levels, static_cast<uint32_t>(levels.size()), false, true);
    }

  private:
    static void over(Rgba& under, Rgba top, float cover)
    {
        const float a = top.a * cover;
        const float out = a + under.a * (1 - a);
        if (out <= 0)
            return;
        under.r = (top.r * a + under.r * under.a * (1 - a)) / out;
        under.g = (top.g * a + under.g * under.a * (1 - a)) / out;
        under.b = (top.b * a + under.b * under.a * (1 - a)) / out;
        under.a = out;
    }

    int width_, height_;
    std::vector<Rgba> texels_;
};

// The key seen from above: a ring for the bow, a shaft and two teeth, grown by `grow` texels for its dark
// outline.
bool key_shape(float x, float y, float grow)
{
    const float dx = x - 16, dy = y - 32;
    const float d = std::sqrt(dx * dx + dy * dy);
    const bool ring = d >= 6 - grow && d <= 13 + grow;
    auto rect = [grow, x, y](float x0, float y0, float x1, float y1)
    { return x >= x0 - grow && x <= x1 + grow && y >= y0 - grow && y <= y1 + grow; };
    return ring || rect(27, 29, 59, 35) || rect(45, 35, 50, 45) || rect(53, 35, 58, 42);
}

// The metal of a key's icon: its colour where it is plain and where it is rusty, and an oily gleam.
struct KeyMetal
{
    Rgba plain, rusty;
    bool oiled;
};

bool key_icon(const OutputFolder& out, const std::string& name, const KeyMetal& metal)
{
    Picture picture(64, 64, Rgba{0.3f, 0.15f, 0.05f, 0});
    const TilingNoise noise(7);
    picture.paint([](float x, float y) { return key_shape(x, y, 1.6f); },
                  [](float, float) {
                      return Rgba{0.16f, 0.08f, 0.03f, 1};
                  });
    picture.paint([](float x, float y) { return key_shape(x, y, 0); },
                  [&noise, &metal](float x, float y)
                  {
                      // Rust over old metal, lit from the top.
                      const float rust = noise.fractal(x / 64, y / 64, 8, 3);
                      const float light = 1.15f - 0.5f * (y - 19) / 26;
                      auto mix = [rust, light](float a, float b) { return (a + (b - a) * rust) * light; };
                      return Rgba{mix(metal.plain.r, metal.rusty.r), mix(metal.plain.g, metal.rusty.g),
                                  mix(metal.plain.b, metal.rusty.b), 1};
                  });
    if (metal.oiled)
    {
        // Oil runs along the shaft and drips from its teeth: a golden gleam and two drops.
        picture.paint([](float x, float y) { return x >= 28 && x <= 58 && y >= 29.5f && y <= 31.5f; },
                      [](float, float) {
                          return Rgba{1.0f, 0.9f, 0.45f, 0.9f};
                      });
        picture.paint(
            [](float x, float y)
            {
                const float a = (x - 47.5f) * (x - 47.5f) + (y - 50) * (y - 50);
                const float b = (x - 55.5f) * (x - 55.5f) + (y - 47) * (y - 47);
                return a <= 5.5f || b <= 4.5f;
            },
            [](float, float) {
                return Rgba{0.95f, 0.75f, 0.2f, 1};
            });
    }
    return out.write("images/" + name, picture.png());
}

// The oil can seen from the side: a round-shouldered brass body, a spout rising to the right and a handle
// on the left.
bool oil_can_icon(const OutputFolder& out)
{
    Picture picture(64, 64, Rgba{0.3f, 0.2f, 0.05f, 0});
    auto body = [](float x, float y, float grow)
    {
        const float dx = (x - 28) / (15 + grow), dy = (y - 42) / (14 + grow);
        return dx * dx + dy * dy <= 1 || (x >= 13 - grow && x <= 43 + grow && y >= 42 && y <= 56 + grow);
    };
    auto spout = [](float x, float y, float grow)
    {
        // A thin bar from the body's shoulder (40, 34) up to the tip (60, 12).
        const float t =
            std::max(0.0f, std::min(1.0f, ((x - 40) * 20 + (y - 34) * -22) / (20 * 20 + 22 * 22)));
        const float px = 40 + 20 * t, py = 34 - 22 * t;
        return (x - px) * (x - px) + (y - py) * (y - py) <= (2.2f + grow) * (2.2f + grow);
    };
    auto handle = [](float x, float y, float grow)
    {
        const float d = std::sqrt((x - 12) * (x - 12) + (y - 40) * (y - 40));
        return x <= 14 && d >= 6 - grow && d <= 9 + grow;
    };
    picture.paint([&](float x, float y)
                  { return body(x, y, 1.6f) || spout(x, y, 1.6f) || handle(x, y, 1.6f); },
                  [](float, float) {
                      return Rgba{0.15f, 0.1f, 0.02f, 1};
                  });
    picture.paint([&](float x, float y) { return body(x, y, 0) || spout(x, y, 0) || handle(x, y, 0); },
                  [](float, float y)
                  {
                      const float light = 1.2f - 0.6f * (y - 14) / 42;
                      return Rgba{0.8f * light, 0.62f * light, 0.25f * light, 1};
                  });
    return out.write("images/oil_can_icon.png", picture.png());
}

// The distance of a point from the segment (x0, y0)-(x1, y1).
float segment_distance(float x, float y, float x0, float y0, float x1, float y1)
{
    const float dx = x1 - x0, dy = y1 - y0;
    const float t = std::max(0.0f, std::min(1.0f, ((x - x0) * dx + (y - y0) * dy) / (dx * dx + dy * dy)));
    const float px = x0 + dx * t, py = y0 + dy * t;
    return std::sqrt((x - px) * (x - px) + (y - py) * (y - py));
}

// The dry branch: a crooked stick from the bottom left to the top right with a twig off its middle; burning,
// a flame stands on its upper end.
bool branch_icon(const OutputFolder& out, const std::string& name, bool burning)
{
    Picture picture(64, 64, Rgba{0.2f, 0.12f, 0.05f, 0});
    auto stick = [](float x, float y, float grow)
    {
        return segment_distance(x, y, 8, 58, 30, 34) <= 3.2f + grow ||
               segment_distance(x, y, 30, 34, 50, 18) <= 2.6f + grow ||
               segment_distance(x, y, 26, 38, 20, 22) <= 1.6f + grow;
    };
    picture.paint([&](float x, float y) { return stick(x, y, 1.4f); },
                  [](float, float) {
                      return Rgba{0.12f, 0.07f, 0.03f, 1};
                  });
    const TilingNoise noise(9);
    picture.paint([&](float x, float y) { return stick(x, y, 0); },
                  [&noise](float x, float y)
                  {
                      const float grain = 0.75f + 0.5f * noise.fractal(x / 64, y / 64, 8, 3);
                      return Rgba{0.5f * grain, 0.34f * grain, 0.18f * grain, 1};
                  });
    if (burning)
    {
        // A tongue of flame over the end: white-yellow in its heart, orange and clear at its rim.
        picture.paint(
            [](float x, float y)
            {
                const float dx = (x - 51) / 9, dy = (y - 12) / 12;
                return dx * dx + dy * dy <= 1;
            },
            [](float x, float y)
            {
                const float dx = (x - 51) / 9, dy = (y - 13) / 12;
                const float heat = std::max(0.0f, 1.0f - std::sqrt(dx * dx + dy * dy));
                return Rgba{1.0f, 0.45f + 0.5f * heat, 0.1f + 0.5f * heat * heat, 0.35f + 0.65f * heat};
            });
    }
    return out.write("images/" + name, picture.png());
}

float rounded_box_distance(float x, float y, float x0, float y0, float x1, float y1, float radius)
{
    const float cx = std::max(x0 + radius, std::min(x, x1 - radius));
    const float cy = std::max(y0 + radius, std::min(y, y1 - radius));
    return std::sqrt((x - cx) * (x - cx) + (y - cy) * (y - cy)) - radius;
}

// The pocket: a leather pouch with a stitched rim and its flap open, dark enough that an item's icon stands
// out on it, and seen on its own when empty.
bool pocket_icon(const OutputFolder& out)
{
    Picture picture(64, 64, Rgba{0.2f, 0.12f, 0.06f, 0});
    auto pouch = [](float x, float y) { return rounded_box_distance(x, y, 3, 6, 61, 61, 12); };
    picture.paint([&](float x, float y) { return pouch(x, y) <= 0; },
                  [](float, float) {
                      return Rgba{0.12f, 0.07f, 0.03f, 0.9f};
                  });
    const TilingNoise noise(11);
    picture.paint([&](float x, float y) { return pouch(x, y) <= -2; },
                  [&noise](float x, float y)
                  {
                      const float grain = 0.85f + 0.3f * noise.fractal(x / 64, y / 64, 4, 3);
                      const float light = 1.1f - 0.4f * y / 64;
                      return Rgba{0.36f * grain * light, 0.22f * grain * light, 0.11f * grain * light, 0.85f};
                  });
    // The stitches, a dashed line a little inside the rim.
    picture.paint([&](float x, float y)
                  { return pouch(x, y) <= -5 && pouch(x, y) >= -6.5f && std::fmod(x + y, 6.0f) < 3.0f; },
                  [](float, float) {
                      return Rgba{0.78f, 0.66f, 0.45f, 0.9f};
                  });
    // The open flap's edge across the top.
    picture.paint([](float x, float y) { return x >= 8 && x <= 56 && y >= 14 && y <= 16.5f; },
                  [](float, float) {
                      return Rgba{0.08f, 0.05f, 0.02f, 0.9f};
                  });
    return out.write("images/pocket_icon.png", picture.png());
}

bool menu_panel(const OutputFolder& out)
{
    // Wide enough for the longest caption ("Language: English" at the menu's 32 pixels) with room to spare.
    const int width = 704, height = 512;
    const float margin = 8, radius = 36;
    Picture picture(width, height, Rgba{0.05f, 0.05f, 0.08f, 0});
    auto distance = [=](float x, float y)
    { return rounded_box_distance(x, y, margin, margin, width - margin, height - margin, radius); };
    picture.paint([&](float x, float y) { return distance(x, y) <= 0; },
                  [](float, float) {
                      return Rgba{0.78f, 0.62f, 0.3f, 1};
                  });
    picture.paint([&](float x, float y) { return distance(x, y) <= -7; },
                  [=](float, float y)
                  {
                      const float t = y / height;
                      return Rgba{0.10f - 0.04f * t, 0.09f - 0.03f * t, 0.14f - 0.04f * t, 0.92f};
                  });
    // A thin inner line a little inside the border.
    picture.paint([&](float x, float y) { return distance(x, y) <= -14 && distance(x, y) >= -16; },
                  [](float, float) {
                      return Rgba{0.6f, 0.48f, 0.24f, 0.8f};
                  });
    // Its menu is built with the world, before the first frame.
    return out.write("images/menu_panel.dds", picture.dds());
}

bool spot(const OutputFolder& out)
{
    const int size = 128;
    Picture picture(size, size, Rgba{0, 0, 0, 0});
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
        {
            const float dx = (x + 0.5f) / size * 2 - 1, dy = (y + 0.5f) / size * 2 - 1;
            const float r = std::sqrt(dx * dx + dy * dy);
            // A broad falloff: still strong at the rim of a brazier's foot, a fifth of a unit out, and black
            // at the edge.
            const float light = std::max(0.0f, 1.0f - (r / 0.94f) * (r / 0.94f));
            // The colour fades with the light, so that the clear rim is black as well.
            picture.at(x, y) =
                light > 0 ? Rgba{light, 0.82f * light, 0.55f * light, light} : Rgba{0, 0, 0, 0};
        }
    return out.write("images/spot.png", picture.png());
}

bool end_title(const media_writer::Face& face, const OutputFolder& out)
{
    media_writer::Coverage cover(512, 256);
    draw_centred_text(face, "The End", 96, 256, 160, cover);
    Picture picture(512, 256, Rgba{0, 0, 0, 1});
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 512; ++x)
        {
            const float c = cover.at(x, y);
            picture.at(x, y) = Rgba{0.95f * c, 0.78f * c, 0.4f * c, 1};
        }
    return out.write("images/end.png", picture.png());
}

} // namespace

bool make_pictures(const media_writer::Face& title_face, const OutputFolder& out)
{
    const KeyMetal rusty_iron{{0.45f, 0.25f, 0.12f, 1}, {0.8f, 0.4f, 0.17f, 1}, false};
    const KeyMetal gate_iron{{0.42f, 0.44f, 0.48f, 1}, {0.62f, 0.36f, 0.2f, 1}, false};
    const KeyMetal oiled_iron{{0.42f, 0.44f, 0.48f, 1}, {0.5f, 0.42f, 0.36f, 1}, true};
    return key_icon(out, "key_icon.png", rusty_iron) && key_icon(out, "gate_key_icon.png", gate_iron) &&
           key_icon(out, "oiled_key_icon.png", oiled_iron) && oil_can_icon(out) && pocket_icon(out) &&
           branch_icon(out, "branch_icon.png", false) && branch_icon(out, "torch_icon.png", true) &&
           menu_panel(out) && spot(out) && end_title(title_face, out);
}

} // namespace demo_content
