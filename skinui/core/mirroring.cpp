/*
 * Answers whether placement mirrors, from the UI language's reading direction.
 */
#include "skinui/core/mirroring.h"

#include "skinui/resources/language_table.h"

namespace SkinUI {

bool IsLayoutMirrored() { return IsUiRightToLeft(); }

}  // namespace SkinUI
