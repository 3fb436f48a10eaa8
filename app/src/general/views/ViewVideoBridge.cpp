/*
 * Passes the owner's calls on to the native view in two ways. Commands are queued for the main
 * thread through Perform, while queries read the view directly on the calling thread. Each query
 * first carries out a pending request to leave the view stack, so an owner that stops asking
 * leaves a finished movie on the stack.
 */
#include "general/views/ViewVideoBridge.h"

#include <boost/bind/bind.hpp>

#include "general/views/ViewStackAccess.h"
#include "platform/linux/qx/NativeViewStack.h"
#include "qx/Platform.h"

namespace qx {

ViewVideoBridge::ViewVideoBridge(std::unique_ptr<ViewVideo> view) : ViewUIViewBridge(std::move(view)) {}

ViewVideoBridge::~ViewVideoBridge()
{
    if (ViewVideo* view = GetNativeView())
        view->Close();
}

void ViewVideoBridge::InternalSend(void (ViewVideo::*message)())
{
    // The queued call holds a bare pointer, so the view must outlive it; the destructor's Close
    // comes before the view is freed.
    if (ViewVideo* view = GetNativeView())
        view->Perform(boost::bind(message, view));
}

void ViewVideoBridge::InternalPopIfAsked()
{
    // The owner holds the bridge while it asks, so the pop cannot take the
    // last reference.
    ViewVideo* view = GetNativeView();
    if (view && view->TakePopRequest())
        PopOwnView(*this);
}

void ViewVideoBridge::InitURL(const String& path)
{
    ViewVideo* view = GetNativeView();
    if (!view)
        return;
    // Runs at once, ahead of the queued InitURL, so queries made in between already see the new
    // set-up begun.
    view->BeginSetUp();
    // The path is converted here and bound by value, so the caller's string may go before the main
    // thread runs the call.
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
    // These checks are queries too, so even this command can pop a finished view.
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
    NativeViewStack* stack = Platform::GetPlatform().GetViewStack();
    // Without a view stack the view gets a null queue but still a frame of the default size.
    std::unique_ptr<ViewVideo> view(
        new ViewVideo(stack ? &stack->GetMainThreadQueue() : nullptr, GetLandscapeScreenFrame()));
    return boost::shared_ptr<IViewVideo>(new ViewVideoBridge(std::move(view)));
}

}  // namespace qx
