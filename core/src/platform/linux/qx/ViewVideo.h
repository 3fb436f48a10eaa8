#pragma once
// The native video view of our Linux layer: a full-screen movie over the
// game view. A movie is set up from a file (its first picture decoded at
// once, so the movie is ready, or has failed, by the end of the set-up),
// then a decoding thread of its own reads the pictures ahead into the
// frame queue (MovieFrameQueue), from which the host's compositor takes
// the picture of each frame's time. A tap skips the movie once the
// controls are enabled; before that it starts a ready movie that is not
// playing. When the movie ends or is skipped the view cleans up and asks
// to leave the platform's view stack; its owner's thread takes it (and only
// it) off (TakePopRequest), since a pop offers the orientation to the views
// below, the game's own among them, which only the game thread may touch.
//
// A movie that cannot play (a missing, truncated or undecodable file)
// finishes at the end of its set-up, with a log line: it is ready and
// finished at once, so an owner that waits for either goes on.
//
// Threads: the messages run on the main thread, handed over by the bridge
// through the main thread's queue (or at once without a host);
// SetQXOrientation may come from any thread and keeps only the
// orientation's angle. The flags are read from any thread. The movie's end
// is noticed on the compositing thread, which raises the finished flag at
// once (so the game sees it on its next frame) and hands the clean-up to
// the main thread.

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include <boost/shared_ptr.hpp>

#include "platform/linux/qx/DrawnNativeView.h"
#include "platform/linux/qx/PlatformTypes.h"

namespace qx {

class HostWindow;
class IEventListener;
class MainThreadQueue;
class MovieDecoder;
class MovieFrameQueue;
class Orientation;
struct ViewPicture;

class ViewVideo : public DrawnNativeView {
public:
    // The interface orientations the movie's controller allows.
    static constexpr int kLandscapeRight = 3;
    static constexpr int kLandscapeLeft = 4;

    // The frame in points (the landscape screen); the main thread's queue,
    // not owned (null: no host, messages run where they are sent).
    ViewVideo(MainThreadQueue* mainThread, const PlatformRect& frame);
    ~ViewVideo() override;

    ViewVideo(const ViewVideo&) = delete;
    ViewVideo& operator=(const ViewVideo&) = delete;

    // Any thread: the bridge's goodbye: the movie stops and the view leaves
    // its window on the main thread, waited for.
    void Close();

    // Any thread: a set-up is on its way (finished and not ready until it
    // has run), so a caller sees it at once.
    void BeginSetUp();

    // Main thread: the messages of the view.
    void InitURL(const std::string& path);
    void Play();
    void Pause();
    // Halts the movie where it stands; a tap or Play goes on from there.
    void Stop();
    void EnableControls();
    void DisableControls();
    void MovieFinished();
    void Cleanup();
    static bool ShouldAutorotateToInterfaceOrientation(int orientation);

    // Any thread.
    bool IsPlaying() const;
    bool IsPreloaded() const { return m_Preloaded.load(); }
    bool IsFinished() const { return m_Finished.load(); }
    bool IsSkipped() const { return m_Skipped.load(); }
    bool ControlsEnabled() const { return m_ControlsEnabled.load(); }
    // True once after the movie has finished while shown (or a finished
    // movie was shown): the view wants to leave the view stack.
    bool TakePopRequest() { return m_PopRequested.exchange(false); }
    // The video view reports no listener.
    IEventListener* GetListener() const { return nullptr; }
    // Any thread: keeps the angle and hands the new placement to the main
    // thread; answers false.
    bool SetQXOrientation(const Orientation* orientation);
    float GetBoundsWidth() const { return m_Frame.width; }
    float GetBoundsHeight() const { return m_Frame.height; }

    // The movie covers the screen: every touch that reaches it is its own.
    void DidMoveToWindow(HostWindow* window) override;
    bool HitTest(float x, float y) override;
    void OnTouchEnded(float x, float y, bool cancelled) override;
    // The movie's pictures come from its frame queue, not from a drawing.
    boost::shared_ptr<ViewPicture> Draw(float pixelsPerPoint) const override;

    // Main thread: the picture the compositor shows at the host time.
    boost::shared_ptr<const ViewPicture> GetPictureAt(uint64_t timeMilliseconds) const;

private:
    void InternalDecode();
    void InternalStopDecoding();
    void InternalPlace(int32_t angle);
    void InternalEnded();
    void InternalFail(const char* why);

    const PlatformRect m_Frame;
    MainThreadQueue* const m_MainThread;
    std::atomic<bool> m_Preloaded{false};
    std::atomic<bool> m_Finished{false};
    std::atomic<bool> m_ControlsEnabled{false};
    std::atomic<bool> m_Skipped{false};
    std::atomic<int32_t> m_Angle{-90};
    std::atomic<bool> m_PopRequested{false};

    // Shared with the compositor's picture source, which may outlive the
    // view by one frame.
    boost::shared_ptr<MovieFrameQueue> m_Queue;

    // Main thread.
    HostWindow* m_Window = nullptr;
    bool m_Closed = false;
    // A movie is set up (its decoding thread runs or has run) and not yet
    // cleaned up.
    bool m_SetUp = false;
    // Set by the first InitURL: the game's sound was told of this movie and
    // is told again when the view goes.
    bool m_SoundTold = false;
    // The movie's end has been handled (clean-up and pop).
    bool m_Handled = true;
    // The movie ended while the view was on no window: it asks to leave the
    // stack as soon as it is shown.
    bool m_PopWhenShown = false;
    std::unique_ptr<MovieDecoder> m_Decoder;
    std::thread m_Decoding;
};

}  // namespace qx
