#pragma once
// The native web view of our Linux layer: once given an address it covers
// itself with a page under a 40-point bar that carries a done button on the
// left and an activity indicator on the right, turns its contents to the
// engine's landscape orientation, and raises a done flag when done is
// pressed, which its owner polls to take it down.
//
// This build has no page engine: the page hands its address to the
// desktop's opener (URLOpener: only when the platform setting allows it,
// only http and https) and says on the page what became of it. Loading
// lasts from the address until that hand-over, which the page makes on the
// main thread's next turn.
//
// Threads: every message runs on the main thread, handed over by the bridge
// (WebViewBridge) through the main thread's queue, or at once when no host
// runs; SetQXOrientation may come from any thread and only keeps the
// orientation's values and hands the update over. The done and loading
// flags are read from any thread.

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include <boost/function.hpp>
#include <boost/shared_ptr.hpp>

#include "platform/linux/qx/DrawnNativeView.h"
#include "platform/linux/qx/PlatformTypes.h"
#include "platform/linux/qx/URLOpener.h"

namespace qx {

class FontUIFont;
class HostWindow;
class IEventListener;
class MainThreadQueue;
class Orientation;
struct ViewPicture;

class QXWebView : public DrawnNativeView {
public:
    static constexpr float kBarHeightPoints = 40.0f;
    // Autoresizing masks, bar and indicator styles of the contents.
    static constexpr int kFlexibleWidthAndHeight = 18;
    static constexpr int kFlexibleWidth = 2;
    static constexpr int kBarStyleBlack = 1;
    static constexpr int kIndicatorStyleWhite = 1;
    // The turn of the contents for angle 90 (and its negative otherwise).
    static constexpr float kQuarterTurnRadians = 1.5707964f;
    // The done button on the bar, in the contents' points.
    static constexpr float kDoneX = 6.0f;
    static constexpr float kDoneY = 5.0f;
    static constexpr float kDoneWidth = 60.0f;
    static constexpr float kDoneHeight = 30.0f;
    // The interface orientations the contents' controller allows.
    static constexpr int kLandscapeRight = 3;
    static constexpr int kLandscapeLeft = 4;

    // What the page shows after its address.
    enum PageNote { kNoteNone, kNoteOpened, kNoteOff, kNoteRefused, kNoteFailed };

    // The frame in points (the screen the engine turns); the main thread's
    // queue, not owned (null: no host, messages run where they are sent).
    QXWebView(MainThreadQueue* mainThread, const PlatformRect& frame);
    ~QXWebView() override;

    QXWebView(const QXWebView&) = delete;
    QXWebView& operator=(const QXWebView&) = delete;

    // Any thread: the bridge's goodbye: the view leaves its window on the
    // main thread, waited for.
    void Close();

    // Main thread: builds the contents when needed, loads the address into
    // the page and clears the done flag.
    void SetURL(const std::string& address);
    // Any thread.
    bool Done() const { return m_Done.load(); }
    bool IsLoading() const { return m_Loading.load(); }
    // Any thread: the last address could not be handed over (refused or
    // failed); false while loading and after a hand-over.
    bool DidFailToLoad() const { return m_FailedToLoad.load(); }
    // Any thread: loading is asked for (the bridge sets it before the
    // address reaches the main thread, so that a caller sees it at once).
    void SetLoadRequested() { m_Loading.store(true); }
    void ClearDone() { m_Done.store(false); }
    // The web view reports no listener.
    IEventListener* GetListener() const { return nullptr; }
    // Any thread: keeps the orientation's size and angle and hands the
    // update to the main thread; answers false.
    bool SetQXOrientation(const Orientation* orientation);

    // Main thread: the steps of the view.
    void InitWebView();
    void ShutdownWebView();
    void UpdateOrientation();
    void OnDoneButtonPressed();
    void WebViewDidStartLoad();
    void WebViewDidFinishLoad();
    // The contents' controller: only the two landscape orientations.
    static bool ShouldAutorotateToInterfaceOrientation(int orientation);

    // The view covers the screen: every touch that reaches it is its own.
    // A tap that begins and ends on the done button presses it.
    void DidMoveToWindow(HostWindow* window) override;
    bool HitTest(float x, float y) override;
    void OnTouchBegan(float x, float y) override;
    void OnTouchEnded(float x, float y, bool cancelled) override;
    QXWebView* GetWebView() override { return this; }

    // Any thread: the view's size, points.
    float GetBoundsWidth() const;
    float GetBoundsHeight() const;

    // Main thread: the view as it stands.
    const PlatformRect& GetFrame() const { return m_Frame; }
    bool HasPageView() const { return m_HasPageView; }
    bool HoldsActivityIndicator() const { return m_HoldsIndicator; }
    bool HoldsViewController() const { return m_HoldsController; }
    bool IsPageDelegateSet() const { return m_PageDelegate; }
    bool IsIndicatorAnimating() const { return m_IndicatorAnimating; }
    bool HasInitialTransform() const { return m_InitialTransform; }
    // The contents' turn (radians) and the shift along both of its axes.
    float GetContentsRotation() const { return m_ContentsRotation; }
    float GetContentsShift() const { return m_ContentsShift; }
    const std::string& GetPageAddress() const { return m_PageAddress; }
    PageNote GetPageNote() const { return m_PageNote; }
    int GetPageViewsBuilt() const { return m_PageViewsBuilt; }

    // The contents drawn at the pixels per point, placed on the screen as
    // the view and its turn put them; null without contents.
    boost::shared_ptr<ViewPicture> Draw(float pixelsPerPoint) const override;
    // Main thread: a screen point in the contents' own points.
    bool ToContentsPoint(float x, float y, float& contentsX, float& contentsY) const;

private:
    // The page's hand-over of its address, a turn after the load began.
    void InternalFinishLoad(const std::string& address, uint64_t load);
    void InternalRefresh();
    void InternalPlacement(ViewPicture& picture) const;
    static bool InternalOnDoneButton(float contentsX, float contentsY);

    std::atomic<bool> m_Done{false};
    std::atomic<bool> m_Loading{false};
    std::atomic<bool> m_FailedToLoad{false};

    // Given from any thread; the frame is written on the main thread under
    // the lock, so that its size can be read from any.
    mutable std::mutex m_OrientationLock;
    bool m_HasOrientation = false;
    int32_t m_OrientationAngle = 0;
    PlatformRect m_Frame;

    // Main thread.
    HostWindow* m_Window = nullptr;
    bool m_Closed = false;
    // The contents (container, page, bar) as built, which stay on screen
    // once built; and the view's own references to the page, the indicator
    // and the controller.
    bool m_HasContents = false;
    PlatformRect m_ContentsFrame;
    bool m_HasPageView = false;
    bool m_HoldsIndicator = false;
    bool m_HoldsController = false;
    bool m_PageDelegate = false;
    bool m_IndicatorAnimating = false;
    bool m_InitialTransform = false;
    float m_ContentsRotation = 0.0f;
    float m_ContentsShift = 0.0f;
    std::string m_PageAddress;
    PageNote m_PageNote = kNoteNone;
    uint64_t m_Loads = 0;
    int m_PageViewsBuilt = 0;
    bool m_DoneArmed = false;
    mutable boost::shared_ptr<FontUIFont> m_Font;
};

}  // namespace qx
