#pragma once
// The default host: no window. The GL view draws into a frame buffer of
// the configured screen size on an EGL surfaceless context; every presented
// frame is read back, turned upright as the player holding the device would
// see it, and handed to the frame sinks (PNG files, memory). Input and the
// life cycle come from a script (HostScript). Time comes from a virtual
// clock that advances one frame per frame, and the game thread waits after
// each presented frame until the host has handled it, so a run repeats
// exactly. The virtual clock and a fixed seed (Options::engineSeed) are the
// engine's clock and seed (EngineClock) for the run, so timers and random
// generators made without their own repeat as well; loader tasks work in
// step with the frames (TaskLockstep), so what a frame shows of a load does
// not depend on how fast the loader's thread ran.
//
// While the application is inactive nothing is drawn; the host then counts
// frames on its own, so a script's later commands still come.

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/linux/qx/ApplicationDelegate.h"
#include "platform/linux/qx/FrameSink.h"
#include "platform/linux/qx/HostScript.h"
#include "platform/linux/qx/ThreadedFrameWriter.h"
#include "platform/linux/qx/ViewCompositor.h"
#include "qx/EngineClock.h"

namespace qx {

class HostRuntime;
class HostWindow;

class HeadlessHost {
public:
    struct Options {
        // Frames to run; -1 takes the script's count, else the default.
        int32_t frames = -1;
        HostScript script;
        // Where frames go as "frame_00000.png" ... and snapshots as
        // "NAME.png", opaque; empty for none. Made, with the folders it is
        // in, when missing; a relative folder is in the current one.
        std::string outputFolder;
        // Whether every frame is written, or only the snapshots.
        bool writeEveryFrame = true;
        // Further sinks (tests); not owned.
        std::vector<IFrameSink*> sinks;
        float screenWidthPoints = 768.0f;
        float screenHeightPoints = 1024.0f;
        float contentScale = 1.0f;
        ApplicationDelegate::Services services;
        // A game thread that presents nothing for this long while the
        // application is active has stopped: the run ends as failed.
        int stallMilliseconds = 20000;
        // The engine seed of the run (EngineClock).
        int64_t engineSeed = EngineClock::kDefaultSeed;
        // Loader work in step with the frames (EngineClock::IsLockstep), so
        // that a loading screen and what was loaded behind it look the same
        // on every run, whatever the machine's load.
        bool lockstep = true;
        // The script's "event NAME": the game races the event of that name;
        // false when it has none. Main thread; none refuses the command.
        boost::function<bool(const std::string&)> loadEvent;
        // Paced: no frame is presented (nor one counted while inactive)
        // before its time on the virtual clock has come on the wall clock,
        // counted from the run's start; a run that fell behind catches up
        // at once. Two programs run this way keep one rate, as two devices
        // would. Off: frames go as fast as the machine draws them.
        bool paced = false;
        // The wall clock a paced run keeps to, in microseconds from any
        // origin, and a sleep of some microseconds; empty: the machine's
        // steady clock and a sleep of the thread (tests give their own).
        boost::function<uint64_t()> wallClockMicroseconds;
        boost::function<void(uint64_t)> sleepMicroseconds;
    };

    // Virtual time per frame: 60 frames a second.
    static constexpr int32_t kFramesPerSecond = 60;
    // The longest a script's "wait" stops its clock: 10 s of game time.
    static constexpr int32_t kMaxWaitFrames = 10 * kFramesPerSecond;

    explicit HeadlessHost(const Options& options);
    ~HeadlessHost();

    HeadlessHost(const HeadlessHost&) = delete;
    HeadlessHost& operator=(const HeadlessHost&) = delete;

    // Main thread. Runs the program from launch to termination; 0 when
    // every step went as written, 1 otherwise (at once, with a log line,
    // when the output folder cannot be made, e.g. as it is a file). A run
    // whose program reports that it could not load what the run must show
    // (RunStatus) fails, with the reason, once it has run; the closing line
    // then says so and counts the frames the run did have.
    int Run();

    int32_t GetFrameCount() const { return m_Frame; }
    // Frames the script's clock stood still in its waits.
    int32_t GetWaitedFrames() const { return m_WaitedFrames; }
    int32_t GetPresentedCount() const { return m_Presented; }
    // The virtual clock in milliseconds.
    uint64_t GetTime() const;

private:
    // How often the main thread looks for an end request while it waits
    // for the game thread.
    static constexpr int kEndCheckMilliseconds = 10;

    struct Frame {
        int width = 0;
        int height = 0;
        std::vector<uint8_t> rgbaBottomUp;
        // False for a frame no one was to look at, which was not drawn.
        bool drawn = true;
    };

    // Game thread: a presented frame. Hands it to the main thread and waits
    // until the host has handled it (unless the host runs free).
    void OnGameFrame(int width, int height, const std::vector<uint8_t>& rgbaBottomUp);
    // Main thread.
    void InternalHandleFrame(const std::shared_ptr<Frame>& frame, uint64_t index);
    // A frame's pixels once the host is done with them, kept for a later
    // frame's copy.
    void InternalRecycle(std::vector<uint8_t>& pixels);
    void InternalAdvance();
    // Paced runs: until the wall clock has reached the virtual time given
    // (or an end is asked for).
    void InternalPaceTo(uint64_t milliseconds);
    uint64_t InternalWallClock() const;
    // Main thread, while active: runs the game's next piece of main-thread
    // work. True when one ran or an end was asked for meanwhile; false when
    // nothing came within the stall limit.
    bool InternalRunNextOrEnd(HostRuntime& runtime);
    bool InternalRunCommands(int32_t frame);
    // As the run ends: when the game reported that it could not load what
    // the run must show (RunStatus), logs the reason and fails the run.
    void InternalCheckRunStatus();
    bool InternalRunCommand(const HostScriptCommand& command);
    // A script's "wait": true when its condition holds (or the wait has
    // run out, with a log line); false while the script's clock stands.
    bool InternalWaitOver(const HostScriptCommand& command);
    bool InternalTap(const HostScriptCommand& command);
    IApplication* InternalApplication() const;
    // The run's length in frames, moved on by the frames waited.
    int32_t InternalEndFrame() const { return m_Frames + m_WaitedFrames; }
    bool InternalKeyboard(const HostScriptCommand& command);
    bool InternalLifeCycle(bool (*step)(HostRuntime&), const char* name, bool waitsForGame);
    // After a resignation: until the game thread has parked.
    bool InternalWaitForPark();
    // Whether a sink, the written frames or a snapshot of the script could
    // look at the frame of that number: the others need not be drawn.
    bool InternalMayLookAt(int32_t frame) const;
    // Game thread, after a present: whether the next frame is looked at.
    bool IsNextFrameLookedAt() const;
    void InternalRelease(uint64_t frame);
    void InternalSetFreeRun(bool on);
    bool InternalWriteSnapshot(const std::string& name);
    // The last frame turned to the screen as the player holds it, once
    // something asks for it.
    void InternalTurnLast();
    bool InternalIsActive() const;

    Options m_Options;
    int32_t m_Frames;
    // Frames and snapshots are written off this thread; the run waits for
    // the last of them before it ends.
    std::unique_ptr<ThreadedFrameWriter> m_PngSink;
    HostRuntime* m_Runtime = nullptr;
    HostWindow* m_Window = nullptr;
    size_t m_NextCommand = 0;
    // The script's clock is the frame less the frames waited; a wait under
    // way began at m_WaitBegan (-1: none).
    int32_t m_WaitedFrames = 0;
    int32_t m_WaitBegan = -1;
    int32_t m_Frame = 0;
    int32_t m_Presented = 0;
    bool m_Failed = false;
    bool m_Terminated = false;
    bool m_InLifeCycle = false;
    // Whether a resignation's wait has let the game thread go yet.
    bool m_FreeRunWhileWaited = false;
    // Whether the device has been given a reading, the script's or the
    // level one it lies in until the script tilts it.
    bool m_Tilted = false;
    // The last frame as drawn, upright, with the angle the player held the
    // screen at; m_Last is that frame turned, made when a snapshot or a
    // sink asks for it (most frames of a run are never looked at).
    Frame m_Drawn;
    // The views' pictures taken at m_Drawn's frame, laid over it when it
    // is turned.
    ViewCompositor::PictureList m_DrawnPictures;
    float m_DrawnPixelsPerPoint = 1.0f;
    int32_t m_DrawnDegrees = 0;
    bool m_LastTurned = true;
    Frame m_Last;
    // Per-finger last position, for moves and releases.
    struct Finger {
        int32_t id;
        float x, y;
    };
    std::vector<Finger> m_Fingers;

    // Shared with the game thread.
    mutable std::mutex m_Lock;
    std::condition_variable m_Changed;
    uint64_t m_Posted = 0;    // frames the game thread handed over
    uint64_t m_Released = 0;  // frames the host has handled
    bool m_FreeRun = false;
    // Whether the next frame the game thread draws may be looked at; none
    // is once the run is ending.
    bool m_NextFrameLookedAt = true;
    bool m_Ending = false;
    // Buffers of frames handled, for the next frames' pixels.
    static constexpr size_t kSpareFrames = 2;
    std::vector<std::vector<uint8_t>> m_SparePixels;
    uint64_t m_TimeMilliseconds = 0;
    // Paced runs: the wall clock as the run began.
    uint64_t m_WallStartMicroseconds = 0;
};

// Turns a frame read back from the device's upright screen so that it shows
// what a player sees holding the device at the orientation's angle (90 or
// -90 for landscape, 180 upside down). Rows top first, RGBA.
std::vector<uint8_t> TurnFrame(int width, int height, const std::vector<uint8_t>& rgbaTopDown, int32_t degrees,
                               int& turnedWidth, int& turnedHeight);
// The same into `turned` (another vector than `rgbaTopDown`), whose storage
// is reused.
void TurnFrame(int width, int height, const std::vector<uint8_t>& rgbaTopDown, int32_t degrees, int& turnedWidth,
               int& turnedHeight, std::vector<uint8_t>& turned);

}  // namespace qx
