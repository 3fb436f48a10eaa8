#pragma once
// What the game's native views share of the platform's screen and view
// stack: the landscape frame they are made with, and taking a view that is
// done (and only that view) off the stack. Game thread.

#include "platform/linux/qx/PlatformTypes.h"

namespace qx {

class IView;

// The screen in points with its long side across (1024 x 768 when the
// platform cannot tell its own).
PlatformRect GetLandscapeScreenFrame();

// Pops the view when it is on the platform's view stack, wherever it lies;
// false when it is not there (nothing is written: a view asked twice is
// simply gone). The caller holds the view.
bool PopOwnView(IView& view);

}  // namespace qx
