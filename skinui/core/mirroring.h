#pragma once
// Windows in a language written right to left are mirrored as GTK mirrors its dialogs: each control takes
// the place inside its parent that it had from the left edge, measured from the right edge; the order of a
// row is reversed, so a check box comes right of its sentence; text padding swaps sides, and pictures with
// a direction ("mirror" attribute: chevrons, back arrows) are flipped. Pictures without a direction and
// what the user types keep their orientation. Layouts are written left to right; only placing mirrors them.
#include "skinui/base/geometry.h"

namespace SkinUI {

// True while the UI language is written right to left.
bool IsLayoutMirrored();

// `rc` reflected inside `outer`: as far from outer's right edge as it was from its left edge.
inline SkinRect MirrorInside(const SkinRect& rc, const SkinRect& outer) {
    return {outer.left + outer.right - rc.right, rc.top, outer.left + outer.right - rc.left, rc.bottom};
}

// Where a child laid out left to right at `rc` inside `parent` goes: mirrored when windows are.
inline SkinRect PlaceInside(const SkinRect& rc, const SkinRect& parent) {
    return IsLayoutMirrored() ? MirrorInside(rc, parent) : rc;
}

// Left and right of a padding swapped when windows are mirrored.
inline SkinRect PaddingAsPlaced(const SkinRect& padding) {
    return IsLayoutMirrored() ? SkinRect{padding.right, padding.top, padding.left, padding.bottom} : padding;
}

}  // namespace SkinUI
