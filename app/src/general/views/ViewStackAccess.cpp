/*
 * Both functions ask the platform's view stack afresh on each call, and without a stack they fall
 * back to the default frame or to false.
 */
#include "general/views/ViewStackAccess.h"

#include <algorithm>

#include "platform/linux/qx/NativeViewStack.h"
#include "qx/IView.h"
#include "qx/Orientation.h"
#include "qx/Platform.h"

namespace qx {

namespace {

constexpr float kDefaultLongSidePoints = 1024.0f;
constexpr float kDefaultShortSidePoints = 768.0f;

}  // namespace

PlatformRect GetLandscapeScreenFrame()
{
    PlatformRect frame;
    frame.width = kDefaultLongSidePoints;
    frame.height = kDefaultShortSidePoints;
    NativeViewStack* stack = Platform::GetPlatform().GetViewStack();
    if (!stack)
        return frame;
    if (boost::shared_ptr<Orientation> orientation = stack->GetOrientation()) {
        const float a = static_cast<float>(orientation->GetWidth());
        const float b = static_cast<float>(orientation->GetHeight());
        // Both sizes must be positive, or the default pair stays whole. A portrait 768 x 1024
        // gives 1024 x 768.
        if (a > 0.0f && b > 0.0f) {
            frame.width = std::max(a, b);
            frame.height = std::min(a, b);
        }
    }
    return frame;
}

bool PopOwnView(IView& view)
{
    NativeViewStack* stack = Platform::GetPlatform().GetViewStack();
    if (!stack)
        return false;
    for (const boost::shared_ptr<IView>& shown : stack->GetViewsTopFirst()) {
        // Views are matched by address. Returning at once keeps the loop from going on over a
        // stack that PopView has changed.
        if (shown.get() == &view)
            return stack->PopView(view.GetViewHandle().view);
    }
    return false;
}

}  // namespace qx
