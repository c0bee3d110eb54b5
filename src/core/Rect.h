// CRect: a two-dimensional extent on the map or the screen.
//
// Stored left, bottom, right, top, where left is the smallest x, right the largest x, top the
// smallest y and bottom the largest y (screen convention: y grows downwards). The default
// rectangle is empty: left and top at +1000000, right and bottom at -1000000, so the first point
// added makes it a point.
#pragma once

class CRect
{
public:
    float left = 1000000.0f;
    float bottom = -1000000.0f;
    float right = -1000000.0f;
    float top = 1000000.0f;

    constexpr CRect() = default;
    constexpr CRect(float left_, float top_, float right_, float bottom_)
        : left(left_), bottom(bottom_), right(right_), top(top_)
    {}

    // Grows the rectangle so that it holds the point (x, y).
    constexpr void AddPoint(float x, float y)
    {
        if (x < left)
            left = x;
        if (x > right)
            right = x;
        if (y < top)
            top = y;
        if (y > bottom)
            bottom = y;
    }

    constexpr bool operator==(const CRect&) const = default;
};

static_assert(sizeof(CRect) == 16);
