/*
 * Draws into a row-by-row buffer of four bytes per pixel that the constructor fills with one
 * colour. The shape methods work out how much of each pixel a shape covers and hand that to Blend,
 * which does the clipping and the colour arithmetic. Hills and text are built from FillRect calls.
 * Later drawing goes over earlier drawing, so the order of calls shapes the picture, and SavePng
 * writes the buffer as it stands.
 */
#include "tools/setup_artwork/canvas.h"

#include <algorithm>
#include <cmath>
#include <stb/stb_easy_font.h>
#include <stb/stb_image_write.h>

Colour Mix(Colour a, Colour b, float t)
{
    auto lerp = [t](uint8_t u, uint8_t v) { return static_cast<uint8_t>(std::lround(u + (v - u) * t)); };
    return {lerp(a.r, b.r), lerp(a.g, b.g), lerp(a.b, b.b), lerp(a.a, b.a)};
}

Canvas::Canvas(int width, int height, Colour fill)
    : width_(width), height_(height), pixels_(static_cast<size_t>(width) * height * 4)
{
    for (size_t i = 0; i < pixels_.size(); i += 4)
    {
        pixels_[i] = fill.r;
        pixels_[i + 1] = fill.g;
        pixels_[i + 2] = fill.b;
        pixels_[i + 3] = fill.a;
    }
}

void Canvas::Blend(int x, int y, Colour colour, float coverage)
{
    if (x < 0 || y < 0 || x >= width_ || y >= height_ || coverage <= 0.0f)
    {
        return;
    }
    uint8_t* p = &pixels_[(static_cast<size_t>(y) * width_ + x) * 4];
    // Circles and rounded rectangles pass values far above 1 for their inner pixels; without the
    // cap the blend would overshoot the colour.
    const float alpha = std::min(coverage, 1.0f) * colour.a / 255.0f;
    p[0] = static_cast<uint8_t>(std::lround(p[0] + (colour.r - p[0]) * alpha));
    p[1] = static_cast<uint8_t>(std::lround(p[1] + (colour.g - p[1]) * alpha));
    p[2] = static_cast<uint8_t>(std::lround(p[2] + (colour.b - p[2]) * alpha));
    p[3] = static_cast<uint8_t>(std::lround(p[3] + (255 - p[3]) * alpha));
}

// Fractional edges are blended by how much of each pixel the rectangle covers.
void Canvas::FillRect(float x0, float y0, float x1, float y1, Colour colour)
{
    for (int y = static_cast<int>(std::floor(y0)); y < static_cast<int>(std::ceil(y1)); ++y)
    {
        // The overlap of the rectangle with this pixel row. Across a row, edges at 2.25 and 4.5
        // give pixels 2, 3 and 4 the coverages 0.75, 1 and 0.5.
        const float cy = std::min(y1, y + 1.0f) - std::max(y0, static_cast<float>(y));
        for (int x = static_cast<int>(std::floor(x0)); x < static_cast<int>(std::ceil(x1)); ++x)
        {
            const float cx = std::min(x1, x + 1.0f) - std::max(x0, static_cast<float>(x));
            Blend(x, y, colour, cx * cy);
        }
    }
}

void Canvas::VerticalGradient(int y0, int y1, Colour top, Colour bottom)
{
    for (int y = y0; y < y1; ++y)
    {
        // Dividing by one less than the row count makes the last row exactly bottom. A single row
        // would divide by zero, so it takes top.
        const Colour c = Mix(top, bottom, y1 - y0 > 1 ? float(y - y0) / float(y1 - y0 - 1) : 0.0f);
        for (int x = 0; x < width_; ++x)
        {
            Blend(x, y, c, 1.0f);
        }
    }
}

void Canvas::FillCircle(float cx, float cy, float radius, Colour colour)
{
    for (int y = static_cast<int>(cy - radius - 1); y <= static_cast<int>(cy + radius + 1); ++y)
    {
        for (int x = static_cast<int>(cx - radius - 1); x <= static_cast<int>(cx + radius + 1); ++x)
        {
            const float d = std::hypot(x + 0.5f - cx, y + 0.5f - cy);
            // The edge fades over one pixel: with radius 26, a pixel centre 25.5 away is full, one
            // 26 away is half covered and one 26.5 away is untouched.
            Blend(x, y, colour, radius + 0.5f - d);
        }
    }
}

void Canvas::FillCrescent(float cx, float cy, float radius, float cutX, float cutY, float cutRadius,
                          Colour colour)
{
    for (int y = static_cast<int>(cy - radius - 1); y <= static_cast<int>(cy + radius + 1); ++y)
    {
        for (int x = static_cast<int>(cx - radius - 1); x <= static_cast<int>(cx + radius + 1); ++x)
        {
            // Both values are clamped before they are multiplied. A pixel outside the first circle
            // but deep in the second would otherwise have two negative factors, and their positive
            // product would paint it.
            const float inside =
                std::clamp(radius + 0.5f - std::hypot(x + 0.5f - cx, y + 0.5f - cy), 0.0f, 1.0f);
            const float cut =
                std::clamp(cutRadius + 0.5f - std::hypot(x + 0.5f - cutX, y + 0.5f - cutY), 0.0f, 1.0f);
            Blend(x, y, colour, inside * (1.0f - cut));
        }
    }
}

void Canvas::FillRoundedRect(float x0, float y0, float x1, float y1, float radius, Colour colour)
{
    for (int y = static_cast<int>(y0); y < static_cast<int>(std::ceil(y1)); ++y)
    {
        for (int x = static_cast<int>(x0); x < static_cast<int>(std::ceil(x1)); ++x)
        {
            const float px = x + 0.5f;
            const float py = y + 0.5f;
            // The nearest point of the rectangle shrunk by radius on each side, so only the
            // corners come out round. The radius may be at most half of either side, as std::clamp
            // needs ordered bounds.
            const float nx = std::clamp(px, x0 + radius, x1 - radius);
            const float ny = std::clamp(py, y0 + radius, y1 - radius);
            const float d = std::hypot(px - nx, py - ny);
            Blend(x, y, colour, radius + 0.5f - d);
        }
    }
}

void Canvas::FillHills(float baseY, float amplitude, float phase, Colour colour)
{
    for (int x = 0; x < width_; ++x)
    {
        const float t = float(x) / float(width_);
        // The weights add up to 1, so the ridge stays within amplitude of baseY: 270 and 26 keep
        // it between 244 and 296.
        const float top = baseY - amplitude * (0.6f * std::sin(6.2832f * (t * 1.3f + phase)) +
                                               0.4f * std::sin(6.2832f * (t * 3.1f + 2.0f * phase)));
        FillRect(static_cast<float>(x), top, x + 1.0f, static_cast<float>(height_), colour);
    }
}

void Canvas::Text(float x, float y, float scale, const std::string& text, Colour colour)
{
    std::vector<char> buffer(text.size() * 300 + 1000);
    std::string copy = text;
    const int quads =
        stb_easy_font_print(0, 0, &copy[0], nullptr, buffer.data(), static_cast<int>(buffer.size()));
    for (int q = 0; q < quads; ++q)
    {
        // Each quad is four 16-byte vertices that begin with x and y, and vertices 0 and 2 are
        // opposite corners. The text is laid out from the origin, so scaling does not move its
        // top-left corner.
        const float* v0 = reinterpret_cast<const float*>(buffer.data() + q * 64);
        const float* v2 = reinterpret_cast<const float*>(buffer.data() + q * 64 + 32);
        FillRect(x + v0[0] * scale, y + v0[1] * scale, x + v2[0] * scale, y + v2[1] * scale, colour);
    }
}

float Canvas::TextWidth(const std::string& text, float scale)
{
    std::string copy = text;
    // The font's advance leaves one unit of space after the last letter.
    return (stb_easy_font_width(&copy[0]) - 1) * scale;
}

float Canvas::TextHeight(const std::string& text, float scale)
{
    std::string copy = text;
    // Capitals and digits stand 7 units high; the font's line height adds room for descenders.
    (void)copy;
    return 7.0f * scale;
}

void Canvas::CentredText(float cx, float cy, float scale, const std::string& text, Colour colour)
{
    Text(cx - TextWidth(text, scale) / 2, cy - TextHeight(text, scale) / 2, scale, text, colour);
}

bool Canvas::SavePng(const std::string& path) const
{
    return stbi_write_png(path.c_str(), width_, height_, 4, pixels_.data(), width_ * 4) != 0;
}
