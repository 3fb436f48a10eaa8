#pragma once
// Joins debug-menu item names the way game code builds its menu paths.

#include "qx/QXString.h"

namespace general {

// first + "/" + second, without a second "/" when first already ends in one
// and without any when first is empty.
qx::String CombineDebugMenuItemNames(const qx::String& first, const qx::String& second);

}  // namespace general
