#pragma once
// Rectangle arithmetic of the toolkit. Controls and the drawing code use SkinRect; windows use
// platform::Rect. Both are half-open: [left, right) x [top, bottom).
#include <algorithm>

#include "platform/geometry.h"

namespace SkinUI {

struct SkinSize {
    int cx = 0;
    int cy = 0;
    bool operator==(const SkinSize&) const = default;
};

struct SkinRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    bool operator==(const SkinRect&) const = default;
};

inline int RectWidth(const SkinRect& r) { return r.right - r.left; }
inline int RectHeight(const SkinRect& r) { return r.bottom - r.top; }
inline bool IsEmptyRect(const SkinRect& r) { return r.right <= r.left || r.bottom <= r.top; }
inline bool IsZeroRect(const SkinRect& r) { return r == SkinRect{}; }
// `r` shrunk by a padding or inset given as left, top, right, bottom.
inline SkinRect DeflateRect(const SkinRect& r, const SkinRect& by) {
    return {r.left + by.left, r.top + by.top, r.right - by.right, r.bottom - by.bottom};
}

// The rectangle both rectangles cover; empty (all 0) when they do not meet.
inline SkinRect IntersectRect(const SkinRect& a, const SkinRect& b) {
    const SkinRect r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                     std::min(a.bottom, b.bottom)};
    return IsEmptyRect(r) ? SkinRect{} : r;
}
inline bool RectsMeet(const SkinRect& a, const SkinRect& b) { return !IsEmptyRect(IntersectRect(a, b)); }

inline bool RectContainsPoint(const SkinRect& r, int x, int y) {
    return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
}
inline bool RectContainsPoint(const SkinRect& r, platform::Point p) { return RectContainsPoint(r, p.x, p.y); }

inline SkinRect ToSkinRect(const platform::Rect& r) { return {r.left, r.top, r.right, r.bottom}; }
inline platform::Rect ToPlatformRect(const SkinRect& r) { return {r.left, r.top, r.right, r.bottom}; }

}  // namespace SkinUI
