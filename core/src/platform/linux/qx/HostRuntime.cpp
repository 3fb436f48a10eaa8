/*
 * Ties the application, the view stack, the main-thread queue and the engine's global hooks
 * together for one run of a host. Construction installs the runtime's objects in those hooks;
 * destruction takes them out and restores the earlier clock, seed and lockstep. In between, Start
 * launches and activates the application, the host feeds in touches, text and tilt and drains
 * queued work, and Finish walks the life cycle down to termination. Touches are routed by hit test
 * when they begin and by their previous position afterwards, with m_OwnTouches as the memory
 * between calls.
 */
#include "platform/linux/qx/HostRuntime.h"

#include <algorithm>

#include "platform/linux/qx/HostWindow.h"
#include "platform/linux/qx/NativeView.h"
#include "platform/linux/qx/QXWebView.h"
#include "platform/linux/qx/TextInput.h"
#include "qx/IAccelerometer.h"
#include "qx/M3GApplication.h"
#include "qx/Platform.h"
#include "qx/log/LogBuffer.h"

namespace qx {

namespace {

// The engine's clock while a host runs: whatever the platform's clock is
// at each read, the headless host's virtual clock included.
int64_t PlatformMilliseconds()
{
    return static_cast<int64_t>(Platform::GetPlatform().GetTime());
}

}  // namespace

// The previous clock, seed and lockstep are read in the initializer list, before the body
// overwrites them, so that the destructor can put them back.
HostRuntime::HostRuntime(HostWindow& window, const Options& options)
    : m_Window(window),
      m_Options(options),
      m_Device(options.screenWidthPoints, options.screenHeightPoints),
      m_ViewStack(window, m_MainThread, m_Device),
      m_Delegate(window, m_Device, options.services),
      m_Application(m_Delegate, m_Device),
      m_Accelerometer(new AccelerometerLinux),
      m_PreviousClock(EngineClock::GetClock()),
      m_PreviousSeed(EngineClock::GetSeed()),
      m_PreviousLockstep(EngineClock::IsLockstep())
{
    Platform& platform = Platform::GetPlatform();
    // The platform and the accelerometer slot get plain pointers to objects this runtime holds, so
    // the destructor must clear both before those objects go.
    platform.SetViewStack(&m_ViewStack);
    platform.SetExitHandler([this] { RequestExit(); });
    IAccelerometer::SetAccelerometer(m_Accelerometer.get());
    EngineClock::SetClock(&PlatformMilliseconds);
    EngineClock::SetSeed(options.engineSeed);
    EngineClock::SetLockstep(options.lockstep);
    // While a step of the life cycle waits for the game thread, the work
    // the game thread waits for on this thread in turn is run.
    M3GApplication::SetMainThreadPump([this] {
        // The hook may be empty; when set, it runs before the waited work on each pump.
        if (m_WaitHook)
            m_WaitHook();
        m_MainThread.RunWaited();
    });
}

HostRuntime::~HostRuntime()
{
    // The pump and the exit handler both capture this, so empty functions replace them while the
    // members they use still exist.
    M3GApplication::SetMainThreadPump(boost::function<void()>());
    EngineClock::SetLockstep(m_PreviousLockstep);
    EngineClock::SetSeed(m_PreviousSeed);
    EngineClock::SetClock(m_PreviousClock);
    IAccelerometer::SetAccelerometer(nullptr);
    Platform& platform = Platform::GetPlatform();
    platform.SetExitHandler(boost::function<void()>());
    platform.SetViewStack(nullptr);
    // Nobody may wait any longer for work the main thread will not run.
    m_MainThread.Close();
}

bool HostRuntime::Start()
{
    if (m_Started) {
        QX_LOG(log::warn) << "HostRuntime: started twice; the second start is ignored\n";
        return false;
    }
    if (!m_Application.Launch())
        return false;
    // Set only after a successful launch, so Finish refuses a runtime whose launch was refused. It
    // is set before activation, so Finish can still tear down one that did not become active.
    m_Started = true;
    // The system reports the device's position once notifications are on,
    // then makes the application active: the second of the two creates the
    // application and lets its game thread run.
    return m_Application.ChangeDeviceOrientation(m_Options.initialOrientation) && m_Application.BecomeActive();
}

bool HostRuntime::Finish()
{
    if (!m_Started) {
        QX_LOG(log::warn) << "HostRuntime: finishing a runtime that never started\n";
        return false;
    }
    // Each step looks at the state afresh: an active application takes all three, one in the
    // background is only terminated, and a terminated one skips them all and yields true. The call
    // stands before "&& ok", so a failed step lowers the result without keeping later ones from
    // being tried.
    bool ok = true;
    if (m_Application.GetState() == HostApplication::State::kActive)
        ok = m_Application.ResignActive() && ok;
    if (m_Application.GetState() == HostApplication::State::kInactive)
        ok = m_Application.EnterBackground() && ok;
    if (m_Application.GetState() != HostApplication::State::kTerminated)
        ok = m_Application.Terminate() && ok;
    // Work queued by other threads during the tear-down is not left waiting.
    m_MainThread.RunPending();
    return ok;
}

int HostRuntime::RunPending()
{
    return m_MainThread.RunPending();
}

// Goes by the order of the stack alone, not by position. The holder shares ownership of the view
// found, so the view stays alive while the caller uses the plain pointer returned; it is left
// untouched when there is none.
ViewInteractive* HostRuntime::InternalTopTouchView(boost::shared_ptr<IView>& holder)
{
    for (const boost::shared_ptr<IView>& view : m_ViewStack.GetViewsTopFirst()) {
        NativeView* native = view ? static_cast<NativeView*>(view->GetViewHandle().view) : nullptr;
        if (ViewInteractive* touchView = native ? native->GetTouchView() : nullptr) {
            holder = view;
            return touchView;
        }
    }
    return nullptr;
}

// Touches on a view with a touch view are gathered and sent as a batch; the others go singly to
// their native view and are remembered in m_OwnTouches. The result is true once at least one touch
// was taken or matched a remembered one.
bool HostRuntime::InternalDeliverTouches(Phase phase, const std::vector<PlatformTouch>& touches)
{
    // Indexed by the phase, so the texts must stay in the order of its values.
    static const char* const kWhat[] = {"touches began", "touches moved", "touches ended", "touches cancelled"};
    if (m_ViewStack.GetViewCount() == 0) {
        QX_LOG(log::trace) << "HostRuntime: " << kWhat[phase] << " with no view on the window; dropped\n";
        return false;
    }
    // What goes to the touch views, in the order given; a touch view is
    // told of its touches together, as the device reports them.
    std::vector<PlatformTouch> tracked;
    // Keeps the view behind touchView alive until its batch has gone out.
    boost::shared_ptr<IView> trackingView;
    ViewInteractive* touchView = nullptr;
    bool any = false;
    for (const PlatformTouch& touch : touches) {
        if (phase == kBegan) {
            NativeView* target = nullptr;
            boost::shared_ptr<IView> holder;
            for (const boost::shared_ptr<IView>& view : m_ViewStack.GetViewsTopFirst()) {
                NativeView* native = view ? static_cast<NativeView*>(view->GetViewHandle().view) : nullptr;
                // The search runs from the top and the first hit wins, so a view covers those
                // beneath it at that point.
                if (native && native->HitTest(touch.x, touch.y)) {
                    target = native;
                    holder = view;
                    break;
                }
            }
            if (!target)
                continue;
            if (ViewInteractive* own = target->GetTouchView()) {
                // A batch belongs to one touch view. If two touches land on view A and a third on
                // B, A gets its two here and B's batch starts empty, to go out after the loop.
                if (touchView && own != touchView) {
                    touchView->TouchesBegan(tracked);
                    tracked.clear();
                }
                touchView = own;
                trackingView = holder;
                tracked.push_back(touch);
            } else {
                // The position stored is the key by which the next phase finds this touch. The
                // view is held weakly, so a remembered touch does not keep a removed view alive.
                m_OwnTouches.push_back(OwnTouch{holder, touch.x, touch.y});
                target->OnTouchBegan(touch.x, touch.y);
            }
            any = true;
            continue;
        }
        // A later phase: the view that took the touch as its own, found by
        // where the touch was, as the touch view finds its own touches.
        auto own = std::find_if(m_OwnTouches.begin(), m_OwnTouches.end(), [&](const OwnTouch& t) {
            // The match is exact, so a touch must report the very coordinates last delivered: one
            // that began at (10, 20) and moves to (15, 20) is found by its previous (10, 20), and
            // the entry then holds (15, 20) for the next phase.
            return t.x == touch.previousX && t.y == touch.previousY;
        });
        if (own != m_OwnTouches.end()) {
            const boost::shared_ptr<IView> view = own->view.lock();
            NativeView* native = view ? static_cast<NativeView*>(view->GetViewHandle().view) : nullptr;
            // A move only updates the key; the native view hears nothing until the end or the
            // cancellation. If the view has gone meanwhile, a move also drops the entry, and the
            // touch still counts as taken.
            if (phase == kMoved && view) {
                own->x = touch.x;
                own->y = touch.y;
            } else {
                m_OwnTouches.erase(own);
                if (native)
                    native->OnTouchEnded(touch.x, touch.y, phase == kCancelled);
            }
            any = true;
            continue;
        }
        // Touches not remembered above go to the topmost touch view without a hit test, so a
        // finger that has slid off it is still followed. The view found serves the rest of the
        // call.
        if (!touchView)
            touchView = InternalTopTouchView(trackingView);
        if (touchView) {
            tracked.push_back(touch);
            any = true;
        }
    }
    // Sends the last batch of a begin; for the later phases it is the only one.
    if (touchView && !tracked.empty()) {
        switch (phase) {
        case kBegan: touchView->TouchesBegan(tracked); break;
        case kMoved: touchView->TouchesMoved(tracked); break;
        case kEnded: touchView->TouchesEnded(tracked); break;
        case kCancelled: touchView->TouchesCancelled(tracked); break;
        }
    }
    if (!any)
        QX_LOG(log::trace) << "HostRuntime: " << kWhat[phase] << " that no view takes; dropped\n";
    return any;
}

bool HostRuntime::TouchesBegan(const std::vector<PlatformTouch>& touches)
{
    return InternalDeliverTouches(kBegan, touches);
}

bool HostRuntime::TouchesMoved(const std::vector<PlatformTouch>& touches)
{
    return InternalDeliverTouches(kMoved, touches);
}

bool HostRuntime::TouchesEnded(const std::vector<PlatformTouch>& touches)
{
    return InternalDeliverTouches(kEnded, touches);
}

bool HostRuntime::TouchesCancelled(const std::vector<PlatformTouch>& touches)
{
    return InternalDeliverTouches(kCancelled, touches);
}

TextInput* HostRuntime::GetEditingField()
{
    return m_Window.GetFirstResponder();
}

namespace {

// Passes null through after logging it, so callers can simply stop on it; `what` is the subject of
// the log sentence.
TextInput* EditingFieldFor(TextInput* field, const char* what)
{
    if (!field)
        QX_LOG(log::warn) << "HostRuntime: " << what << " with no text field being edited; dropped\n";
    return field;
}

}  // namespace

bool HostRuntime::TypeText(const std::string& text)
{
    TextInput* field = EditingFieldFor(GetEditingField(), "typed text");
    return field && field->InsertText(text);
}

bool HostRuntime::DeleteBackward()
{
    TextInput* field = EditingFieldFor(GetEditingField(), "a deletion");
    return field && field->DeleteBackward();
}

bool HostRuntime::PressReturn()
{
    TextInput* field = EditingFieldFor(GetEditingField(), "the return key");
    return field && field->PressReturn();
}

bool HostRuntime::SetMarkedText(const std::string& text)
{
    TextInput* field = EditingFieldFor(GetEditingField(), "a composition");
    return field && field->SetMarkedText(text);
}

bool HostRuntime::DismissKeyboard()
{
    TextInput* field = EditingFieldFor(GetEditingField(), "the keyboard's dismissal");
    if (!field)
        return false;
    // Unfocus reports nothing back, so true means only that a field was being edited.
    field->Unfocus();
    return true;
}

bool HostRuntime::PressWebViewDone()
{
    const std::vector<void*>& views = m_Window.GetViews();
    // Searches from the end of the list, so of several web views only the last one in it gets the
    // press.
    for (auto i = views.rbegin(); i != views.rend(); ++i) {
        if (QXWebView* web = *i ? static_cast<NativeView*>(*i)->GetWebView() : nullptr) {
            web->OnDoneButtonPressed();
            // Leaving right after the handler means the iterators are not used again, should it
            // change the window's views.
            return true;
        }
    }
    QX_LOG(log::warn) << "HostRuntime: done pressed with no web view on the window; dropped\n";
    return false;
}

void HostRuntime::Tilt(double timestampSeconds, double x, double y, double z)
{
    // This is the object the constructor installed as the engine's accelerometer, so readings
    // reach the engine through it.
    m_Accelerometer->OnAcceleration(timestampSeconds, x, y, z);
}

}  // namespace qx
