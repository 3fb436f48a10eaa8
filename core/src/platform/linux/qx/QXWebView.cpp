/*
 * Runs a full-screen page view whose address is opened by the desktop rather than rendered. SetURL
 * builds the contents once, marks them loading and queues InternalFinishLoad, which calls
 * URLOpener and records the outcome. Orientation updates resize the frame and turn the contents
 * once, and touches are mapped back through that same turn to find the done button. Flags polled
 * by other threads are atomic, the frame and orientation are written under a mutex, and the
 * remaining state belongs to the main thread.
 */
#include "platform/linux/qx/QXWebView.h"

#include <boost/bind/bind.hpp>

#include "platform/linux/qx/HostWindow.h"
#include "platform/linux/qx/ViewCompositor.h"
#include "qx/Orientation.h"
#include "qx/log/LogBuffer.h"

namespace qx {

QXWebView::QXWebView(MainThreadQueue* mainThread, const PlatformRect& frame)
    : DrawnNativeView(mainThread, "QXWebView"), m_Frame(frame)
{
}

QXWebView::~QXWebView()
{
    if (m_Window && !m_Closed)
        QX_LOG(log::warn) << "QXWebView: destroyed while on a window without being closed\n";
}

void QXWebView::Close()
{
    // Blocks until the step has run, so the captured pointer stays valid. Closed is set first:
    // from then on InternalRefresh shows nothing and a queued hand-over returns early.
    InternalPerformAndWait([this] {
        m_Closed = true;
        InternalLeave(m_Window);
        m_Window = nullptr;
    });
}

float QXWebView::GetBoundsWidth() const
{
    // UpdateOrientation may be replacing the frame on the main thread meanwhile.
    std::lock_guard<std::mutex> guard(m_OrientationLock);
    return m_Frame.width;
}

float QXWebView::GetBoundsHeight() const
{
    std::lock_guard<std::mutex> guard(m_OrientationLock);
    return m_Frame.height;
}

bool QXWebView::ShouldAutorotateToInterfaceOrientation(int orientation)
{
    return orientation == kLandscapeRight || orientation == kLandscapeLeft;
}

void QXWebView::InitWebView()
{
    // Later addresses reuse the contents, along with any turn already made.
    if (m_HasPageView)
        return;
    // The container covers the view's bounds; the page lies under the bar.
    m_ContentsFrame = PlatformRect();
    m_ContentsFrame.width = m_Frame.width;
    m_ContentsFrame.height = m_Frame.height;
    m_HasContents = true;
    m_InitialTransform = true;
    m_ContentsRotation = 0.0f;
    m_ContentsShift = 0.0f;
    m_HasPageView = true;
    m_PageDelegate = true;
    m_HoldsIndicator = true;
    m_IndicatorAnimating = false;
    m_HoldsController = true;
    ++m_PageViewsBuilt;
}

void QXWebView::SetURL(const std::string& address)
{
    if (m_Closed)
        return;
    InitWebView();
    m_PageAddress = address;
    m_PageNote = kNoteNone;
    m_FailedToLoad.store(false);
    m_Loading.store(true);
    // Numbers this load. With two addresses set in a row, the hand-over of load 1 finds the count
    // at 2 and returns, so only the second address is opened. The state is set before Perform
    // because without a host the hand-over runs inside that call.
    const uint64_t load = ++m_Loads;
    if (m_PageDelegate)
        WebViewDidStartLoad();
    m_Done.store(false);
    InternalRefresh();
    // The page hands its address over at the main thread's next turn, so a
    // frame between shows it loading.
    Perform(boost::bind(&QXWebView::InternalFinishLoad, this, address, load));
}

void QXWebView::InternalFinishLoad(const std::string& address, uint64_t load)
{
    // A later address took the page over; its own hand-over follows.
    if (load != m_Loads || m_Closed)
        return;
    switch (URLOpener::Open(address)) {
    case URLOpener::kOpened: m_PageNote = kNoteOpened; break;
    case URLOpener::kOff: m_PageNote = kNoteOff; break;
    case URLOpener::kRefused: m_PageNote = kNoteRefused; break;
    case URLOpener::kFailed: m_PageNote = kNoteFailed; break;
    }
    // A switched-off opener is not counted as a failure. Stored before loading is cleared, so a
    // thread that sees loading end reads the settled result.
    m_FailedToLoad.store(m_PageNote == kNoteRefused || m_PageNote == kNoteFailed);
    m_Loading.store(false);
    if (m_PageDelegate)
        WebViewDidFinishLoad();
    InternalRefresh();
}

void QXWebView::WebViewDidStartLoad()
{
    if (m_HoldsIndicator)
        m_IndicatorAnimating = true;
}

void QXWebView::WebViewDidFinishLoad()
{
    if (m_HoldsIndicator)
        m_IndicatorAnimating = false;
}

void QXWebView::OnDoneButtonPressed()
{
    ShutdownWebView();
    // Only raises the flag; the view stays on its window until the owner closes it.
    m_Done.store(true);
    InternalRefresh();
}

void QXWebView::ShutdownWebView()
{
    // The contents stay on screen, held by the window, until the owner
    // takes the view down; the page is still this view's.
    m_PageDelegate = false;
    // Giving up the controller also rules out a first turn that has not happened yet.
    m_HoldsIndicator = false;
    m_HoldsController = false;
}

bool QXWebView::SetQXOrientation(const Orientation* orientation)
{
    if (orientation) {
        {
            // Copies the angle, so the caller's orientation is not needed after the call.
            std::lock_guard<std::mutex> guard(m_OrientationLock);
            m_HasOrientation = true;
            m_OrientationAngle = orientation->GetAngle();
        }
        // Sent after the lock is released: without a host UpdateOrientation runs right here and
        // takes the same mutex, which is not recursive.
        Perform(boost::bind(&QXWebView::UpdateOrientation, this));
    }
    return false;
}

void QXWebView::UpdateOrientation()
{
    int32_t angle;
    {
        std::lock_guard<std::mutex> guard(m_OrientationLock);
        if (!m_HasOrientation)
            return;
        angle = m_OrientationAngle;
    }
    if (!m_Window) {
        // The screen's bounds are the window's: on none, nothing to fit.
        QX_LOG(log::trace) << "QXWebView: an orientation update on no window changes nothing\n";
        return;
    }
    const float width = m_Window->GetScreenWidthPoints();
    const float height = m_Window->GetScreenHeightPoints();
    {
        // Main-thread code reads the frame without the lock, as this is its only writer after
        // construction.
        std::lock_guard<std::mutex> guard(m_OrientationLock);
        m_Frame = PlatformRect();
        m_Frame.width = width;
        m_Frame.height = height;
    }
    // The turn is made once; later updates change the frame alone.
    if (m_InitialTransform) {
        if (!m_HoldsController) {
            // Done before the first turn: the controller is given up, and
            // its view is taken down with this one.
            QX_LOG(log::trace) << "QXWebView: the contents were given up before their first turn\n";
        } else {
            m_InitialTransform = false;
            // On a 768 by 1024 screen the shift is (1024 - 768) / 2 = 128 for angle 90 and -128
            // for any other angle.
            if (angle == 90) {
                m_ContentsRotation = kQuarterTurnRadians;
                m_ContentsShift = (height - width) * 0.5f;
            } else {
                m_ContentsRotation = -kQuarterTurnRadians;
                m_ContentsShift = (width - height) * 0.5f;
            }
        }
    }
    InternalRefresh();
}

void QXWebView::DidMoveToWindow(HostWindow* window)
{
    // Must come before m_Window is overwritten, since the old window's compositor holds the
    // picture.
    if (!window && m_Window)
        m_Window->GetCompositor().Hide(static_cast<NativeView*>(this));
    m_Window = window;
    // A press begun on one window must not finish on another.
    m_DoneArmed = false;
    InternalRefresh();
}

bool QXWebView::HitTest(float x, float y)
{
    // The right and bottom edges are outside: a width of 1024 takes x from 0 to just under 1024.
    return m_Window && !m_Closed && x >= m_Frame.x && y >= m_Frame.y && x < m_Frame.x + m_Frame.width &&
           y < m_Frame.y + m_Frame.height;
}

bool QXWebView::InternalOnDoneButton(float contentsX, float contentsY)
{
    return contentsX >= kDoneX && contentsY >= kDoneY && contentsX < kDoneX + kDoneWidth &&
           contentsY < kDoneY + kDoneHeight;
}

void QXWebView::OnTouchBegan(float x, float y)
{
    float cx = 0, cy = 0;
    // Arms only when the touch starts on the button, so sliding onto it from elsewhere presses
    // nothing.
    m_DoneArmed = ToContentsPoint(x, y, cx, cy) && InternalOnDoneButton(cx, cy);
}

void QXWebView::OnTouchEnded(float x, float y, bool cancelled)
{
    float cx = 0, cy = 0;
    // The end point is tested again, so sliding off before lifting drops the press.
    const bool press = m_DoneArmed && !cancelled && ToContentsPoint(x, y, cx, cy) && InternalOnDoneButton(cx, cy);
    m_DoneArmed = false;
    if (press)
        OnDoneButtonPressed();
}

void QXWebView::InternalPlacement(ViewPicture& picture) const
{
    // The contents' own centre, moved by the shift along the turned axes
    // (the shift comes first, then the turn, about the centre).
    const int quarter = m_ContentsRotation > 0.0f ? 1 : (m_ContentsRotation < 0.0f ? -1 : 0);
    // The sign of the shift and the direction of the turn cancel out. Contents of 1024 by 768 on a
    // 768 by 1024 screen have their centre at (512, 384); with shift 128 at +90, or -128 at -90,
    // it moves by (-128, 128) to (384, 512), the middle of the screen. Before the first turn the
    // shift is 0.
    const float d = m_ContentsShift;
    float shiftX = d, shiftY = d;
    if (quarter == 1) {  // +90 degrees: x toward the screen's y
        shiftX = -d;
        shiftY = d;
    } else if (quarter == -1) {
        shiftX = d;
        shiftY = -d;
    }
    picture.widthPoints = m_ContentsFrame.width;
    picture.heightPoints = m_ContentsFrame.height;
    picture.centerX = m_Frame.x + m_ContentsFrame.x + m_ContentsFrame.width * 0.5f + shiftX;
    picture.centerY = m_Frame.y + m_ContentsFrame.y + m_ContentsFrame.height * 0.5f + shiftY;
    picture.degrees = 90.0f * static_cast<float>(quarter);
}

bool QXWebView::ToContentsPoint(float x, float y, float& contentsX, float& contentsY) const
{
    if (!m_HasContents)
        return false;
    ViewPicture placement;
    InternalPlacement(placement);
    // Undoes the placement, so the button's rectangle can stay in unturned points.
    return placement.ToViewPoint(x, y, contentsX, contentsY);
}

void QXWebView::InternalRefresh()
{
    if (!m_Closed)
        InternalShowOn(m_Window);
}

}  // namespace qx
