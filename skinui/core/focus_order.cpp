/*
 * Computes the keyboard's visiting order in two passes. Indices are first stable-sorted by top
 * edge and cut into rows, each headed by its first rectangle. Each row is then stable-sorted along
 * the reading direction and appended to the result.
 */
#include "skinui/core/focus_order.h"

#include <algorithm>
#include <numeric>

namespace SkinUI {

std::vector<size_t> ReadingOrder(const std::vector<SkinRect>& rects, bool rightToLeft) {
    std::vector<size_t> byTop(rects.size());
    std::iota(byTop.begin(), byTop.end(), size_t{0});
    std::stable_sort(byTop.begin(), byTop.end(), [&](size_t a, size_t b) { return rects[a].top < rects[b].top; });

    // Pass 1: cut the top-sorted list into rows.
    std::vector<std::vector<size_t>> rows;
    SkinRect rowHead{};
    for (size_t index : byTop) {
        const SkinRect& r = rects[index];
        const int centre = (r.top + r.bottom) / 2;
        // A new row starts when the centre leaves the head's vertical span. With a head at top 10,
        // bottom 30, a rectangle 12..40 has centre 26 and joins the row, while one at 32..40 has
        // centre 36 and opens a new row. The span stays that of the head, not the tallest member.
        if (rows.empty() || centre < rowHead.top || centre >= rowHead.bottom) {
            rows.emplace_back();
            rowHead = r;
        }
        rows.back().push_back(index);
    }
    // Pass 2: each row along the reading direction.
    std::vector<size_t> order;
    order.reserve(rects.size());
    for (std::vector<size_t>& row : rows) {
        std::stable_sort(row.begin(), row.end(), [&](size_t a, size_t b) {
            // Right to left compares right edges in descending order, so the rectangle reaching
            // furthest right comes first. The stable sort keeps equal edges in their top-sorted
            // order.
            return rightToLeft ? rects[a].right > rects[b].right : rects[a].left < rects[b].left;
        });
        order.insert(order.end(), row.begin(), row.end());
    }
    return order;
}

}  // namespace SkinUI
