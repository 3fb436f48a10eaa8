#include "general/views/ViewVideoBridge.h"

#include <algorithm>

#include <boost/bind/bind.hpp>

#include "platform/linux/qx/NativeViewStack.h"
#include "platform/linux/qx/PlatformConversion.h"
#include "qx/Orientation.h"
#include "qx/Platform.h"

namespace qx {

namespace {

// The screen of a device that cannot tell its own, landscape.
constexpr float kDefaultLongSidePoints = 1024.0f;
constexpr float kDefaultShortSidePoints = 768.0f;

}  // namespace

ViewVideoBridge::ViewVideoBridge(std::unique_ptr<ViewVideo> view) : ViewUIViewBridge(std::move(view)) {}

ViewVideoBridge::~ViewVideoBridge()
{
    if (ViewVideo* view = GetNativeView())
        view->Close();
}

void ViewVideoBridge::InternalSend(void (ViewVideo::*message)())
{
    if (ViewVideo* view = GetNativeView())
        view->Perform(boost::bind(message, view));
}

void ViewVideoBridge::InternalPopIfAsked()
{
    ViewVideo* view = GetNativeView();
    if (!view || !view->TakePopRequest())
        return;
    NativeViewStack* stack = Platform::GetPlatform().GetViewStack();
    if (!stack)
        return;
    // The owner holds the bridge while it asks, so the pop cannot take the
    // last reference.
    for (const boost::shared_ptr<IView>& shown : stack->GetViewsTopFirst()) {
        if (shown.get() == this) {
            stack->PopView(static_cast<const NativeView*>(view));
            return;
        }
    }
}

void ViewVideoBridge::InitURL(const String& path)
{
    ViewVideo* view = GetNativeView();
    if (!view)
        return;
    view->BeginSetUp();
    view->Perform(boost::bind(&ViewVideo::InitURL, view, StringToStdString(path)));
}

void ViewVideoBridge::Play()
{
    InternalSend(&ViewVideo::Play);
}

void ViewVideoBridge::Pause()
{
    InternalSend(&ViewVideo::Pause);
}

void ViewVideoBridge::Stop()
{
    InternalSend(&ViewVideo::Stop);
}

void ViewVideoBridge::EnableControls()
{
    if (IsFinished() || ControlsEnabled())
        return;
    InternalSend(&ViewVideo::EnableControls);
}

void ViewVideoBridge::DisableControls()
{
    if (IsFinished() || !ControlsEnabled())
        return;
    InternalSend(&ViewVideo::DisableControls);
}

bool ViewVideoBridge::IsPreloaded()
{
    InternalPopIfAsked();
    ViewVideo* view = GetNativeView();
    return view && view->IsPreloaded();
}

bool ViewVideoBridge::IsPlaying()
{
    InternalPopIfAsked();
    ViewVideo* view = GetNativeView();
    return view && view->IsPlaying();
}

bool ViewVideoBridge::IsFinished()
{
    InternalPopIfAsked();
    ViewVideo* view = GetNativeView();
    return view && view->IsFinished();
}

bool ViewVideoBridge::ControlsEnabled()
{
    InternalPopIfAsked();
    ViewVideo* view = GetNativeView();
    return view && view->ControlsEnabled();
}

bool ViewVideoBridge::IsSkipped()
{
    InternalPopIfAsked();
    ViewVideo* view = GetNativeView();
    return view && view->IsSkipped();
}

boost::shared_ptr<IViewVideo> IViewVideo::CreateViewVideo()
{
    PlatformRect frame;
    frame.width = kDefaultLongSidePoints;
    frame.height = kDefaultShortSidePoints;
    NativeViewStack* stack = Platform::GetPlatform().GetViewStack();
    if (stack) {
        // The screen's two sides, the long one across.
        if (boost::shared_ptr<Orientation> orientation = stack->GetOrientation()) {
            const float a = static_cast<float>(orientation->GetWidth());
            const float b = static_cast<float>(orientation->GetHeight());
            if (a > 0.0f && b > 0.0f) {
                frame.width = std::max(a, b);
                frame.height = std::min(a, b);
            }
        }
    }
    std::unique_ptr<ViewVideo> view(new ViewVideo(stack ? &stack->GetMainThreadQueue() : nullptr, frame));
    return boost::shared_ptr<IViewVideo>(new ViewVideoBridge(std::move(view)));
}

}  // namespace qx
