// TPoint and TArea: the integer point and rectangle of the program (positions and sizes of views,
// modules, panel controls and windows, points in settings and files). Plain values.
#pragma once

#include <algorithm>
#include <cstdint>

struct TPoint {
    int32_t x = 0;
    int32_t y = 0;

    constexpr TPoint() = default;
    constexpr TPoint(int x_, int y_) : x(x_), y(y_) {}

    void SetX(int value) { x = value; }
    void SetY(int value) { y = value; }
    void AddX(const int& dx) { x += dx; }
    void AddY(const int& dy) { y += dy; }
    TPoint& operator+=(const TPoint& d) {
        x += d.x;
        y += d.y;
        return *this;
    }
    constexpr bool operator==(const TPoint& other) const { return x == other.x && y == other.y; }
    constexpr bool operator!=(const TPoint& other) const { return !(*this == other); }
};

// Right and bottom are exclusive: the area covers left <= x < right and top <= y < bottom. An area
// whose right is not greater than its left, or whose bottom is not greater than its top, is empty.
struct TArea {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;

    constexpr TArea() = default;
    constexpr TArea(int left_, int top_, int right_, int bottom_)
        : left(left_), top(top_), right(right_), bottom(bottom_) {}

    void Set(int left_, int top_, int right_, int bottom_) {
        left = left_;
        top = top_;
        right = right_;
        bottom = bottom_;
    }
    constexpr TPoint TopLeft() const { return TPoint(left, top); }
    constexpr TPoint BottomRight() const { return TPoint(right, bottom); }
    // Sets left and top only: the size changes.
    void SetTopLeft(TPoint p) {
        left = p.x;
        top = p.y;
    }
    // Moves the area so that its top-left corner is p; the size stays.
    void MoveTo(const TPoint& p) {
        // 64-bit differences: moving an area from far away must not overflow.
        right = static_cast<int32_t>(static_cast<int64_t>(right) - left + p.x);
        bottom = static_cast<int32_t>(static_cast<int64_t>(bottom) - top + p.y);
        left = p.x;
        top = p.y;
    }
    void Offset(const TPoint& d) {
        OffsetX(d.x);
        OffsetY(d.y);
    }
    void OffsetX(const int& dx) {
        left += dx;
        right += dx;
    }
    void OffsetY(const int& dy) {
        top += dy;
        bottom += dy;
    }

    // right - left, or 0 when that is not positive (computed without overflow).
    constexpr int Width() const { return span(left, right); }
    constexpr int Height() const { return span(top, bottom); }
    void SetWidth(int w) { right = left + w; }
    void SetHeight(int h) { bottom = top + h; }

    constexpr bool IsEmpty() const { return Width() == 0 || Height() == 0; }
    constexpr bool Contains(const TPoint& p) const {
        return left <= p.x && p.x < right && top <= p.y && p.y < bottom;
    }
    // Neither area is empty and they overlap (touching edges do not overlap).
    constexpr bool Intersects(const TArea& other) const {
        return !IsEmpty() && !other.IsEmpty() &&
               !(left >= other.right || other.left >= right || top >= other.bottom || other.top >= bottom);
    }
    // Grows to the bounding area of both; an empty area takes no part.
    void Unite(const TArea& other) {
        if (other.IsEmpty()) return;
        if (IsEmpty()) {
            *this = other;
            return;
        }
        left = std::min(left, other.left);
        top = std::min(top, other.top);
        right = std::max(right, other.right);
        bottom = std::max(bottom, other.bottom);
    }
    TArea operator|(const TArea& other) const {
        TArea united(*this);
        united.Unite(other);
        return united;
    }
    constexpr bool operator==(const TArea& other) const {
        return TopLeft() == other.TopLeft() && BottomRight() == other.BottomRight();
    }
    constexpr bool operator!=(const TArea& other) const { return !(*this == other); }

private:
    static constexpr int span(int32_t from, int32_t to) {
        int64_t d = static_cast<int64_t>(to) - from;
        return d <= 0 ? 0 : d > INT32_MAX ? INT32_MAX : static_cast<int>(d);
    }
};

inline constexpr TPoint kOriginPoint{0, 0};
inline constexpr TPoint kLargestPoint{0x3FFFFFFF, 0x3FFFFFFF};
// Marks that no position is set yet.
inline constexpr TPoint kUndefinedPoint{-0x40000000, -0x40000000};
inline constexpr TArea kInvalidArea{INT32_MIN, INT32_MIN, INT32_MIN, INT32_MIN};
inline constexpr TArea kZeroArea{0, 0, 0, 0};
inline constexpr TArea kLargestArea{-0x40000000, -0x40000000, 0x3FFFFFFF, 0x3FFFFFFF};
