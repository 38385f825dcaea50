#pragma once

// Where an image's or label's quad starts relative to the entity's node for its "origin" (ORIGIN_TOP_LEFT 230
// to ORIGIN_BOTTOM_RIGHT 238): the corner of a W x H quad, y growing downward. Another value gives (0, 0).

struct OriginCorner
{
    float x;
    float y;
};

inline OriginCorner OriginCornerOf(int origin, float width, float height)
{
    const int ORIGIN_TOP_LEFT = 230;
    const int ORIGIN_BOTTOM_RIGHT = 238;
    if (origin < ORIGIN_TOP_LEFT || origin > ORIGIN_BOTTOM_RIGHT)
    {
        return OriginCorner{0.0f, 0.0f};
    }
    // Rows top, centre, bottom; columns left, centre, right.
    const int column = (origin - ORIGIN_TOP_LEFT) % 3;
    const int row = (origin - ORIGIN_TOP_LEFT) / 3;
    return OriginCorner{-0.5f * static_cast<float>(column) * width, -0.5f * static_cast<float>(row) * height};
}
