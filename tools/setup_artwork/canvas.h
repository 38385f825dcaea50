#pragma once

// A small RGBA canvas for drawing the launcher artwork: filled shapes, gradients and block-letter text, saved
// as PNG. Coordinates are pixels, y downward.

#include <cstdint>
#include <string>
#include <vector>

struct Colour
{
    uint8_t r, g, b, a;
};

Colour Mix(Colour a, Colour b, float t);

class Canvas
{
  public:
    Canvas(int width, int height, Colour fill);

    int Width() const { return width_; }
    int Height() const { return height_; }

    void Blend(int x, int y, Colour colour, float coverage);
    void FillRect(float x0, float y0, float x1, float y1, Colour colour);
    // Top to bottom.
    void VerticalGradient(int y0, int y1, Colour top, Colour bottom);
    void FillCircle(float cx, float cy, float radius, Colour colour);
    // The part of one circle that a second circle does not cover.
    void FillCrescent(float cx, float cy, float radius, float cutX, float cutY, float cutRadius,
                      Colour colour);
    void FillRoundedRect(float x0, float y0, float x1, float y1, float radius, Colour colour);
    // A ridge line of hills from x 0 to the width, filled down to the bottom: height(x) from a few sine
    // waves.
    void FillHills(float baseY, float amplitude, float phase, Colour colour);
    // Block letters of the given pixel size per font unit, with the top-left corner at x, y.
    void Text(float x, float y, float scale, const std::string& text, Colour colour);
    // Text centred on the point.
    void CentredText(float cx, float cy, float scale, const std::string& text, Colour colour);
    static float TextWidth(const std::string& text, float scale);
    static float TextHeight(const std::string& text, float scale);

    bool SavePng(const std::string& path) const;

  private:
    int width_;
    int height_;
    std::vector<uint8_t> pixels_;
};
