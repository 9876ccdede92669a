#pragma once
// The order in which the keyboard visits controls: reading order of their rectangles, as a value that can
// be tested without a window. Rows run top to bottom; a rectangle whose vertical centre lies inside the
// first rectangle of the current row joins that row (a check box beside a taller label is one row). Inside
// a row, left to right, or right to left when the page reads that way. Ties keep the given order.
#include <cstddef>
#include <vector>

#include "skinui/base/geometry.h"

namespace SkinUI {

// Indices into `rects`, in reading order.
std::vector<size_t> ReadingOrder(const std::vector<SkinRect>& rects, bool rightToLeft);

}  // namespace SkinUI
