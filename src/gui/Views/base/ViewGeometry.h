// Small point and rectangle helpers of the views: sums and differences held to the int32 range,
// and the conversion between the program's TArea and the form library's rectangle.
#pragma once

#include "Common/Region_GP.h"
#include "TArea.h"

#include <algorithm>
#include <cstdint>
#include <initializer_list>

namespace ViewGeometry {

inline int32_t Add(int32_t a, int32_t b) {
    return static_cast<int32_t>(std::clamp<int64_t>(static_cast<int64_t>(a) + b, INT32_MIN, INT32_MAX));
}
inline int32_t Subtract(int32_t a, int32_t b) {
    return static_cast<int32_t>(std::clamp<int64_t>(static_cast<int64_t>(a) - b, INT32_MIN, INT32_MAX));
}
inline TPoint Sum(const TPoint& a, const TPoint& b) {
    return TPoint(Add(a.x, b.x), Add(a.y, b.y));
}
inline TPoint Difference(const TPoint& a, const TPoint& b) {
    return TPoint(Subtract(a.x, b.x), Subtract(a.y, b.y));
}
inline QX::GP::Region::Rect ToRect(const TArea& area) {
    return {area.left, area.top, area.right, area.bottom};
}
inline TArea ToArea(const QX::GP::Region::Rect& rect) {
    return TArea(rect.left, rect.top, rect.right, rect.bottom);
}
// The overlap of both; the empty rectangle (0, 0, 0, 0) when they do not overlap.
inline QX::GP::Region::Rect Intersect(const QX::GP::Region::Rect& a, const QX::GP::Region::Rect& b) {
    const QX::GP::Region::Rect r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                                 std::min(a.bottom, b.bottom)};
    return r.isEmpty() ? QX::GP::Region::Rect{} : r;
}

// The union of the non-empty areas, each moved by at; the empty rectangle when every area is empty.
inline void UniteAreas(QX::GP::Region& out, const TPoint& at, std::initializer_list<TArea> areas) {
    out.clear();
    bool any = false;
    for (TArea area : areas) {
        if (area.IsEmpty()) continue;
        area.Offset(at);
        const QX::GP::Region before = out;
        QX::GP::Region::unite(out, before, QX::GP::Region(ToRect(area)));
        any = true;
    }
    if (!any) out.setRect(QX::GP::Region::Rect{});
}

} // namespace ViewGeometry
