#include "platform/linux/qx/HeadlessHost.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <sstream>
#include <thread>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/linux/qx/HostRuntime.h"
#include "platform/linux/qx/HostSignals.h"
#include "platform/linux/qx/HostWindow.h"
#include "platform/linux/qx/NativeView.h"
#include "platform/linux/qx/Utf8Text.h"
#include "platform/linux/qx/gles/GLESSurface.h"
#include "platform/linux/qx/gles/HeadlessGLESSurface.h"
#include "qx/IApplication.h"
#include "qx/debug/DebugMenuConsole.h"
#include "qx/M3GApplication.h"
#include "qx/Orientation.h"
#include "qx/Platform.h"
#include "qx/RunStatus.h"
#include "qx/log/LogBuffer.h"

namespace qx {

namespace {

// Pixels a side of the tiles a quarter turn copies in (a multiple of 4).
constexpr int kTurnTile = 32;

// A quarter turn of the blocks of four by four pixels whose corners are
// (x0, y0) and (x1, y1), both ends a whole number of blocks apart: each
// block's four rows are read as four values, turned as a 4 x 4 matrix of
// pixels is transposed, and written as four values. A frame of a million
// pixels costs the memory checkers two checks a block instead of one a
// pixel (a frame a game frame, in every headless test run). The rows and
// columns are named values, not arrays: an array would live on the stack,
// where the checkers guard and test it on every block.
#if defined(__SSE2__)
void TurnBlocks(const uint8_t* in, int width, int height, int32_t turn, int x0, int x1, int y0, int y1,
                uint8_t* out)
{
    const size_t inStride = static_cast<size_t>(width) * 4;
    const size_t outStride = static_cast<size_t>(height) * 4;
    for (int y = y0; y < y1; y += 4) {
        const uint8_t* rowsIn = in + static_cast<size_t>(y) * inStride;
        // 90: column x + j becomes row width - 1 - (x + j), its pixels from
        // x = y on; 270: row x + j, from x = height - 4 - y.
        const size_t column = turn == 90 ? static_cast<size_t>(y) : static_cast<size_t>(height - 4 - y);
        for (int x = x0; x < x1; x += 4) {
            const uint8_t* block = rowsIn + static_cast<size_t>(x) * 4;
            __m128i row0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(block));
            __m128i row1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(block + inStride));
            __m128i row2 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(block + 2 * inStride));
            __m128i row3 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(block + 3 * inStride));
            if (turn == 270)
                std::swap(row0, row3), std::swap(row1, row2);
            const __m128i lo01 = _mm_unpacklo_epi32(row0, row1);
            const __m128i lo23 = _mm_unpacklo_epi32(row2, row3);
            const __m128i hi01 = _mm_unpackhi_epi32(row0, row1);
            const __m128i hi23 = _mm_unpackhi_epi32(row2, row3);
            // columnJ: the block's column j, top to bottom (270: bottom to
            // top), written to its row: under 90 each next column one row
            // up, under 270 one row down.
            const __m128i column0 = _mm_unpacklo_epi64(lo01, lo23);
            const __m128i column1 = _mm_unpackhi_epi64(lo01, lo23);
            const __m128i column2 = _mm_unpacklo_epi64(hi01, hi23);
            const __m128i column3 = _mm_unpackhi_epi64(hi01, hi23);
            if (turn == 90) {
                uint8_t* to = out + (static_cast<size_t>(width - 1 - x) * height + column) * 4;
                _mm_storeu_si128(reinterpret_cast<__m128i*>(to), column0);
                _mm_storeu_si128(reinterpret_cast<__m128i*>(to - outStride), column1);
                _mm_storeu_si128(reinterpret_cast<__m128i*>(to - 2 * outStride), column2);
                _mm_storeu_si128(reinterpret_cast<__m128i*>(to - 3 * outStride), column3);
            } else {
                uint8_t* to = out + (static_cast<size_t>(x) * height + column) * 4;
                _mm_storeu_si128(reinterpret_cast<__m128i*>(to), column0);
                _mm_storeu_si128(reinterpret_cast<__m128i*>(to + outStride), column1);
                _mm_storeu_si128(reinterpret_cast<__m128i*>(to + 2 * outStride), column2);
                _mm_storeu_si128(reinterpret_cast<__m128i*>(to + 3 * outStride), column3);
            }
        }
    }
}
#endif

// The window of a headless run: it keeps which views lie on it and shows
// nothing itself; the views that draw themselves are laid over each frame.
class HeadlessWindow : public HostWindow {
public:
    void MakeKeyAndVisible() override {}
    void ShowView(const ViewHandle& view) override { InternalAttachView(view); }
    void HideView(const ViewHandle& view) override { InternalDetachView(view); }
    void BeginTransition(double) override {}
    void CommitTransition() override {}
    void SetStatusBarStyle(int, bool) override {}
    void SetStatusBarHidden(bool) override {}
};

bool ResignStep(HostRuntime& runtime)
{
    return runtime.GetApplication().ResignActive();
}
bool ActiveStep(HostRuntime& runtime)
{
    return runtime.GetApplication().BecomeActive();
}
bool BackgroundStep(HostRuntime& runtime)
{
    return runtime.GetApplication().EnterBackground();
}
bool ForegroundStep(HostRuntime& runtime)
{
    return runtime.GetApplication().EnterForeground();
}
bool TerminateStep(HostRuntime& runtime)
{
    return runtime.Finish();
}

}  // namespace

std::vector<uint8_t> TurnFrame(int width, int height, const std::vector<uint8_t>& rgbaTopDown, int32_t degrees,
                               int& turnedWidth, int& turnedHeight)
{
    std::vector<uint8_t> out;
    TurnFrame(width, height, rgbaTopDown, degrees, turnedWidth, turnedHeight, out);
    return out;
}

void TurnFrame(int width, int height, const std::vector<uint8_t>& rgbaTopDown, int32_t degrees, int& turnedWidth,
               int& turnedHeight, std::vector<uint8_t>& out)
{
    turnedWidth = width;
    turnedHeight = height;
    const int32_t turn = ((degrees % 360) + 360) % 360;
    if (width <= 0 || height <= 0 || rgbaTopDown.size() != static_cast<size_t>(width) * height * 4 ||
        (turn != 90 && turn != 180 && turn != 270)) {
        out = rgbaTopDown;
        return;
    }
    if (turn != 180) {
        turnedWidth = height;
        turnedHeight = width;
    }
    // Every byte of `out` is written below.
    out.resize(rgbaTopDown.size());
    const uint8_t* in = rgbaTopDown.data();
    if (turn == 180) {
        // Each row reversed into its mirror row.
        for (int y = 0; y < height; ++y) {
            const uint8_t* from = in + static_cast<size_t>(y) * width * 4;
            uint8_t* to = out.data() + (static_cast<size_t>(height - 1 - y) * width + (width - 1)) * 4;
            for (int x = 0; x < width; ++x, from += 4, to -= 4)
                std::memcpy(to, from, 4);
        }
        return;
    }
    // A quarter turn reads along rows and writes down columns; in tiles of
    // kTurnTile pixels square both sides stay within a few cache lines,
    // where a whole column at a time would miss on every pixel.
    for (int y0 = 0; y0 < height; y0 += kTurnTile) {
        const int y1 = std::min(height, y0 + kTurnTile);
        for (int x0 = 0; x0 < width; x0 += kTurnTile) {
            const int x1 = std::min(width, x0 + kTurnTile);
            // Whole blocks of four by four pixels first, four at a time;
            // the tile's last rows and columns that make no block (every
            // pixel, without SSE2), one pixel at a time.
#if defined(__SSE2__)
            const int bx1 = x0 + (x1 - x0) / 4 * 4;
            const int by1 = y0 + (y1 - y0) / 4 * 4;
            TurnBlocks(in, width, height, turn, x0, bx1, y0, by1, out.data());
#else
            const int bx1 = x0, by1 = y0;
#endif
            for (int y = y0; y < y1; ++y) {
                const bool inBlocks = y < by1;
                const uint8_t* from = in + (static_cast<size_t>(y) * width + (inBlocks ? bx1 : x0)) * 4;
                for (int x = inBlocks ? bx1 : x0; x < x1; ++x, from += 4) {
                    int tx, ty;
                    if (turn == 90) {  // the device's top edge is on the player's left
                        tx = y;
                        ty = width - 1 - x;
                    } else {
                        tx = height - 1 - y;
                        ty = x;
                    }
                    std::memcpy(out.data() + (static_cast<size_t>(ty) * turnedWidth + tx) * 4, from, 4);
                }
            }
        }
    }
}

HeadlessHost::HeadlessHost(const Options& options) : m_Options(options)
{
    m_Frames = options.frames >= 0 ? options.frames
                                   : (options.script.GetFrames() >= 0 ? options.script.GetFrames()
                                                                      : HostScript::kDefaultFrames);
    if (!options.outputFolder.empty())
        m_PngSink.reset(new ThreadedFrameWriter(options.outputFolder, ThreadedFrameWriter::GetDefaultWorkerCount()));
}

HeadlessHost::~HeadlessHost() {}

uint64_t HeadlessHost::GetTime() const
{
    std::lock_guard<std::mutex> guard(m_Lock);
    return m_TimeMilliseconds;
}

bool HeadlessHost::InternalIsActive() const
{
    return m_Runtime && m_Runtime->GetApplication().GetState() == HostApplication::State::kActive;
}

int HeadlessHost::Run()
{
    // A folder that cannot be written into fails the run before it starts,
    // not at its first frame.
    if (m_PngSink && !PngFrameSink::MakeFolder(m_Options.outputFolder)) {
        QX_LOG(log::error) << "HeadlessHost: no folder for the frames at " << m_Options.outputFolder
                           << "; the run does not start\n";
        return 1;
    }
    // A failure reported by an earlier run of this process is not this one's.
    RunStatus::Clear();
    HeadlessWindow window;
    window.SetScreen(m_Options.screenWidthPoints, m_Options.screenHeightPoints, m_Options.contentScale);
    m_Window = &window;
    HostRuntime::Options runtimeOptions;
    runtimeOptions.screenWidthPoints = m_Options.screenWidthPoints;
    runtimeOptions.screenHeightPoints = m_Options.screenHeightPoints;
    runtimeOptions.services = m_Options.services;
    runtimeOptions.engineSeed = m_Options.engineSeed;
    runtimeOptions.lockstep = m_Options.lockstep;
    HostRuntime runtime(window, runtimeOptions);
    m_Runtime = &runtime;
    // SIGTERM and SIGINT end the run as its last frame would.
    HostSignals signals;
    m_WallStartMicroseconds = InternalWallClock();

    Platform& platform = Platform::GetPlatform();
    platform.SetTimeSource([this] { return GetTime(); });
    const float width = m_Options.screenWidthPoints;
    const float height = m_Options.screenHeightPoints;
    const float scale = m_Options.contentScale;
    gles::GLESSurfaceFactory::Set([this, width, height, scale] {
        std::unique_ptr<gles::HeadlessGLESSurface> surface(new gles::HeadlessGLESSurface(
            width, height, scale,
            [this](int w, int h, const std::vector<uint8_t>& rgba) { OnGameFrame(w, h, rgba); }));
        // Most frames of a run are never looked at: under a software
        // rasteriser drawing them is most of the run's time.
        surface->SetNextFrameQuery([this] { return IsNextFrameLookedAt(); });
        return std::unique_ptr<gles::GLESSurface>(std::move(surface));
    });

    if (!runtime.Start()) {
        QX_LOG(log::error) << "HeadlessHost: the program did not start\n";
        m_Failed = true;
    } else {
        InternalRunCommands(0);
    }
    while (!m_Failed && !m_Terminated && m_Frame < InternalEndFrame() && !runtime.IsExitRequested() &&
           !HostSignals::IsRequested()) {
        if (InternalIsActive()) {
            if (!InternalRunNextOrEnd(runtime)) {
                QX_LOG(log::error) << "HeadlessHost: no frame for " << m_Options.stallMilliseconds
                                   << " ms while active; the run ends\n";
                m_Failed = true;
            }
        } else {
            // Nothing is drawn while inactive: the host counts the frame.
            runtime.RunPending();
            if (!InternalIsActive()) {
                InternalAdvance();
                InternalRunCommands(m_Frame);
            }
        }
    }
    if (!m_Terminated) {
        // What the game draws from here on is no frame of the run's.
        {
            std::lock_guard<std::mutex> guard(m_Lock);
            m_Ending = true;
        }
        InternalSetFreeRun(true);
        if (!runtime.Finish())
            m_Failed = true;
        m_Terminated = true;
    }

    gles::GLESSurfaceFactory::Clear();
    platform.SetTimeSource(boost::function<uint64_t()>());
    InternalSetFreeRun(true);
    m_Runtime = nullptr;
    m_Window = nullptr;
    // A frame is part of the run once it is on disk.
    if (m_PngSink && !m_PngSink->Flush())
        m_Failed = true;
    // The run goes on to its end after the game reported a failure (ending
    // it then would stop the engine under a loader still at work); it is
    // judged here, with whatever the shutdown reported too.
    InternalCheckRunStatus();
    // The frames the run did have, not the frames it was asked for.
    if (m_Failed)
        QX_LOG(log::error) << "HeadlessHost: the run failed after " << m_Frame << " frames, " << m_Presented
                           << " drawn\n";
    else
        QX_LOG(log::info) << "HeadlessHost: " << m_Frame << " frames, " << m_Presented << " drawn\n";
    return m_Failed ? 1 : 0;
}

bool HeadlessHost::InternalRunNextOrEnd(HostRuntime& runtime)
{
    // In slices, so that an end asked for while the game thread holds a
    // frame (a loader's step in lockstep) is seen within one: the shutdown
    // then asks the loader to stop, and the frame ends with its step.
    const int stall = std::max(m_Options.stallMilliseconds, 0);
    int waited = 0;
    for (;;) {
        const int slice = std::min(kEndCheckMilliseconds, stall - waited);
        if (runtime.GetMainThreadQueue().RunNextFor(slice))
            return true;
        waited += slice;
        if (runtime.IsExitRequested() || HostSignals::IsRequested())
            return true;
        if (waited >= stall)
            return false;
    }
}

void HeadlessHost::InternalCheckRunStatus()
{
    if (!RunStatus::HasFailed())
        return;
    m_Failed = true;
    const uint32_t count = RunStatus::GetFailureCount();
    QX_LOG(log::error) << "HeadlessHost: the game could not load what the run must show: " << RunStatus::GetFailure()
                       << (count > 1 ? " (and " + std::to_string(count - 1) + " more)" : std::string()) << "\n";
}

void HeadlessHost::OnGameFrame(int width, int height, const std::vector<uint8_t>& rgbaBottomUp)
{
    uint64_t index = 0;
    bool freeRun = false;
    std::vector<uint8_t> pixels;
    {
        std::lock_guard<std::mutex> guard(m_Lock);
        index = ++m_Posted;
        freeRun = m_FreeRun;
        if (!freeRun && !m_SparePixels.empty()) {
            pixels.swap(m_SparePixels.back());
            m_SparePixels.pop_back();
        }
    }
    // A frame drawn while the host works through a step of the life cycle
    // is not one of the run's: how many the game thread gets to draw then
    // depends on the machine, and counting them would move every later
    // command.
    if (freeRun)
        return;
    // The frame is megabytes, copied once a frame into a buffer an earlier
    // frame left (a new one would be fresh pages to clear and fault in each
    // frame), with memcpy, which the address checker passes to the C
    // library's own, where a vector's copy goes through its byte-at-a-time
    // memmove (most of a long run's time).
    std::shared_ptr<Frame> frame(new Frame);
    frame->width = width;
    frame->height = height;
    frame->drawn = !rgbaBottomUp.empty();
    frame->rgbaBottomUp.swap(pixels);
    frame->rgbaBottomUp.resize(rgbaBottomUp.size());
    if (!rgbaBottomUp.empty())
        std::memcpy(frame->rgbaBottomUp.data(), rgbaBottomUp.data(), rgbaBottomUp.size());
    HostRuntime* runtime = m_Runtime;
    if (!runtime || !runtime->GetMainThreadQueue().Post([this, frame, index] { InternalHandleFrame(frame, index); }))
        return;
    std::unique_lock<std::mutex> guard(m_Lock);
    m_Changed.wait(guard, [&] { return m_FreeRun || m_Released >= index; });
}

void HeadlessHost::InternalRecycle(std::vector<uint8_t>& pixels)
{
    if (pixels.capacity() == 0)
        return;
    std::lock_guard<std::mutex> guard(m_Lock);
    if (m_SparePixels.size() < kSpareFrames) {
        m_SparePixels.emplace_back();
        m_SparePixels.back().swap(pixels);
    }
}

void HeadlessHost::InternalAdvance()
{
    ++m_Frame;
    const uint64_t time = static_cast<uint64_t>(m_Frame) * 1000u / kFramesPerSecond;
    if (m_Options.paced)
        InternalPaceTo(time);
    std::lock_guard<std::mutex> guard(m_Lock);
    m_TimeMilliseconds = time;
}

uint64_t HeadlessHost::InternalWallClock() const
{
    if (m_Options.wallClockMicroseconds)
        return m_Options.wallClockMicroseconds();
    return static_cast<uint64_t>(
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now().time_since_epoch())
            .count());
}

void HeadlessHost::InternalPaceTo(uint64_t milliseconds)
{
    const uint64_t due = m_WallStartMicroseconds + milliseconds * 1000u;
    // In slices, so that an end asked for meanwhile is seen within one.
    const uint64_t slice = static_cast<uint64_t>(kEndCheckMilliseconds) * 1000u;
    for (uint64_t now = InternalWallClock(); now < due; now = InternalWallClock()) {
        if (HostSignals::IsRequested() || (m_Runtime && m_Runtime->IsExitRequested()))
            return;
        const uint64_t wait = std::min(due - now, slice);
        if (m_Options.sleepMicroseconds)
            m_Options.sleepMicroseconds(wait);
        else
            std::this_thread::sleep_for(std::chrono::microseconds(wait));
    }
}

void HeadlessHost::InternalHandleFrame(const std::shared_ptr<Frame>& frame, uint64_t index)
{
    // Frames the game draws while the run is being ended are not the run's.
    if (m_Frame >= InternalEndFrame()) {
        InternalRecycle(frame->rgbaBottomUp);
        InternalRelease(index);
        return;
    }
    ++m_Presented;
    InternalAdvance();

    // The views over the game's frame (text fields, web pages), on the
    // upright screen as the frame is: their pictures of this frame's time
    // are taken now and laid over it only if the frame is looked at.
    m_DrawnPictures.clear();
    if (m_Window && m_Options.screenWidthPoints > 0.0f) {
        m_DrawnPictures = m_Window->GetCompositor().GetPictures(Platform::GetPlatform().GetTime());
        m_DrawnPixelsPerPoint = static_cast<float>(frame->width) / m_Options.screenWidthPoints;
    }

    // The screen as the player holds it.
    int32_t degrees = 0;
    if (boost::shared_ptr<Orientation> orientation = Platform::GetPlatform().GetViewOrientation())
        degrees = orientation->GetAngle();
    m_Drawn.width = frame->width;
    m_Drawn.height = frame->height;
    m_Drawn.drawn = frame->drawn;
    m_Drawn.rgbaBottomUp.swap(frame->rgbaBottomUp);
    InternalRecycle(frame->rgbaBottomUp);
    m_DrawnDegrees = degrees;
    m_LastTurned = false;
    const bool everyFrame = m_PngSink && m_Options.writeEveryFrame;
    if (everyFrame || !m_Options.sinks.empty())
        InternalTurnLast();
    if (everyFrame && !m_PngSink->OnFrame(m_Last.width, m_Last.height, m_Last.rgbaBottomUp))
        m_Failed = true;
    for (IFrameSink* sink : m_Options.sinks)
        if (sink)
            sink->OnFrame(m_Last.width, m_Last.height, m_Last.rgbaBottomUp);

    // Input of this frame reaches the game before its next tick; the life
    // cycle releases the game thread first.
    InternalRunCommands(m_Frame);
    {
        const bool lookedAt = InternalMayLookAt(m_Frame + 1);
        std::lock_guard<std::mutex> guard(m_Lock);
        m_NextFrameLookedAt = lookedAt || m_FreeRun;
    }
    InternalRelease(index);
}

bool HeadlessHost::InternalMayLookAt(int32_t frame) const
{
    if ((m_PngSink && m_Options.writeEveryFrame) || !m_Options.sinks.empty())
        return true;
    // The commands that could run once that frame is handled: the script's
    // clock only stands still (waits), so none later than these. A step of
    // the life cycle may be the last frame drawn for a while, which a
    // snapshot while the game is inactive shows.
    typedef HostScriptCommand C;
    const std::vector<HostScriptCommand>& commands = m_Options.script.GetCommands();
    for (size_t i = m_NextCommand; i < commands.size() && commands[i].frame <= frame - m_WaitedFrames; ++i)
        switch (commands[i].kind) {
        case C::kSnapshot:
        case C::kResign:
        case C::kActive:
        case C::kBackground:
        case C::kForeground:
        case C::kTerminate: return true;
        default: break;
        }
    return false;
}

bool HeadlessHost::IsNextFrameLookedAt() const
{
    std::lock_guard<std::mutex> guard(m_Lock);
    return m_NextFrameLookedAt;
}

void HeadlessHost::InternalTurnLast()
{
    if (m_LastTurned)
        return;
    m_LastTurned = true;
    if (!m_DrawnPictures.empty()) {
        ViewCompositor::CompositePictures(m_DrawnPictures, m_Drawn.width, m_Drawn.height, m_DrawnPixelsPerPoint,
                                          m_Drawn.rgbaBottomUp);
        m_DrawnPictures.clear();
    }
    // Bottom-up rows are the upright picture mirrored top to bottom, and a
    // turn seen in a mirror is the opposite turn: turning the rows as they
    // are by -degrees gives the upright frame's bottom-up rows, with no
    // flip on either side.
    m_Last.drawn = m_Drawn.drawn;
    if (!m_Drawn.drawn) {
        m_Last.width = m_Drawn.width;
        m_Last.height = m_Drawn.height;
        m_Last.rgbaBottomUp.clear();
    } else if (((m_DrawnDegrees % 360) + 360) % 360 == 0) {
        m_Last.width = m_Drawn.width;
        m_Last.height = m_Drawn.height;
        m_Last.rgbaBottomUp.swap(m_Drawn.rgbaBottomUp);
    } else {
        TurnFrame(m_Drawn.width, m_Drawn.height, m_Drawn.rgbaBottomUp, -m_DrawnDegrees, m_Last.width, m_Last.height,
                  m_Last.rgbaBottomUp);
    }
}

void HeadlessHost::InternalRelease(uint64_t frame)
{
    std::lock_guard<std::mutex> guard(m_Lock);
    m_Released = std::max(m_Released, frame);
    m_Changed.notify_all();
}

void HeadlessHost::InternalSetFreeRun(bool on)
{
    std::lock_guard<std::mutex> guard(m_Lock);
    m_FreeRun = on;
    if (on) {
        m_Released = m_Posted;
        // Which of the frames drawn meanwhile is the run's next is not
        // known: each is drawn, unless the run is over.
        m_NextFrameLookedAt = !m_Ending;
    }
    m_Changed.notify_all();
}

bool HeadlessHost::InternalRunCommands(int32_t frame)
{
    // Frames handed over while a life-cycle step waits are only counted.
    if (m_InLifeCycle)
        return true;
    // A device always feels gravity: it lies still and level until the
    // script tilts it, once its readings have started.
    if (!m_Tilted && m_Runtime && m_Runtime->GetAccelerometer().GetUpdateIntervalSeconds() > 0.0) {
        m_Runtime->Tilt(static_cast<double>(GetTime()) * 0.001, 0.0, 0.0, -1.0);
        m_Tilted = true;
    }
    const std::vector<HostScriptCommand>& commands = m_Options.script.GetCommands();
    bool ok = true;
    while (m_NextCommand < commands.size() && commands[m_NextCommand].frame <= frame - m_WaitedFrames &&
           !m_Terminated) {
        const HostScriptCommand& command = commands[m_NextCommand];
        if (command.kind == HostScriptCommand::kWaitScreen || command.kind == HostScriptCommand::kWaitLoaded) {
            if (m_WaitBegan < 0)
                m_WaitBegan = frame;
            if (!InternalWaitOver(command)) {
                // The script's clock stands this frame.
                ++m_WaitedFrames;
                break;
            }
            m_WaitBegan = -1;
            ++m_NextCommand;
            continue;
        }
        ++m_NextCommand;
        ok = InternalRunCommand(command) && ok;
    }
    if (!ok)
        m_Failed = true;
    return ok;
}

bool HeadlessHost::InternalLifeCycle(bool (*step)(HostRuntime&), const char* name, bool waitsForGame)
{
    // A step that waits for the frame lock or for the game thread to park
    // must not find the game thread waiting for the host meanwhile. The
    // others (becoming active, the foreground) wait for nothing: the game
    // thread keeps its pace with the host through them.
    //
    // A resignation lets the game thread go only once it waits for it, that
    // is, once it has asked for the frame lock: the game thread, which waits
    // for this frame's release, then parks at its next tick. Let go
    // before, it could start that tick first and update the game once more,
    // at the next frame's time, as the threads happened to be scheduled (and
    // an effect that draws from a generator at each update then differed in
    // every later frame).
    const bool letGoWhenWaited = waitsForGame && step == &ResignStep;
    if (letGoWhenWaited)
        m_Runtime->SetWaitHook([this] {
            if (!m_FreeRunWhileWaited) {
                m_FreeRunWhileWaited = true;
                InternalSetFreeRun(true);
            }
        });
    else if (waitsForGame)
        InternalSetFreeRun(true);
    m_InLifeCycle = true;
    bool ok = step(*m_Runtime);
    if (letGoWhenWaited) {
        m_Runtime->SetWaitHook(boost::function<void()>());
        m_FreeRunWhileWaited = false;
        InternalSetFreeRun(true);
    }
    // The game thread sees a deactivation at its next tick; the run goes on
    // only once it has, so the same frames pass between the same commands
    // however the threads are scheduled.
    if (ok && step == &ResignStep)
        ok = InternalWaitForPark();
    m_InLifeCycle = false;
    if (waitsForGame)
        InternalSetFreeRun(false);
    if (!ok)
        QX_LOG(log::error) << "HeadlessHost: \"" << name << "\" was refused\n";
    return ok;
}

bool HeadlessHost::InternalWaitForPark()
{
    IApplication* application = m_Options.services.getApplication ? m_Options.services.getApplication() : nullptr;
    M3GApplication* frame = dynamic_cast<M3GApplication*>(application);
    if (!frame)
        return true;  // an application of its own kind: nothing to wait for
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(m_Options.stallMilliseconds);
    for (;;) {
        const int32_t state = frame->GetState();
        if (state == M3GApplication::kStateParked || state == M3GApplication::kStateSuspended ||
            state == M3GApplication::kStateDestroyed || frame->IsGameThreadEnded())
            return true;
        if (std::chrono::steady_clock::now() > deadline) {
            QX_LOG(log::error) << "HeadlessHost: the game thread did not stop after the resignation\n";
            return false;
        }
        // Its last update may wait for this thread (a view pushed).
        m_Runtime->GetMainThreadQueue().RunWaited();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

bool HeadlessHost::InternalRunCommand(const HostScriptCommand& command)
{
    typedef HostScriptCommand C;
    HostRuntime& runtime = *m_Runtime;
    auto finger = std::find_if(m_Fingers.begin(), m_Fingers.end(),
                               [&](const Finger& f) { return f.id == command.finger; });
    switch (command.kind) {
    case C::kPress: {
        if (finger != m_Fingers.end()) {
            QX_LOG(log::error) << "HeadlessHost: line " << command.line << ": finger " << command.finger
                               << " is already down\n";
            return false;
        }
        m_Fingers.push_back(Finger{command.finger, command.x, command.y});
        PlatformTouch touch;
        touch.x = touch.previousX = command.x;
        touch.y = touch.previousY = command.y;
        runtime.TouchesBegan({touch});
        return true;
    }
    case C::kMove:
    case C::kRelease: {
        if (finger == m_Fingers.end()) {
            QX_LOG(log::error) << "HeadlessHost: line " << command.line << ": finger " << command.finger
                               << " is not down\n";
            return false;
        }
        PlatformTouch touch;
        touch.previousX = finger->x;
        touch.previousY = finger->y;
        if (command.kind == C::kMove) {
            touch.x = finger->x = command.x;
            touch.y = finger->y = command.y;
            runtime.TouchesMoved({touch});
        } else {
            touch.x = finger->x;
            touch.y = finger->y;
            m_Fingers.erase(finger);
            runtime.TouchesEnded({touch});
        }
        return true;
    }
    case C::kTilt:
        m_Tilted |= runtime.GetAccelerometer().GetUpdateIntervalSeconds() > 0.0;
        runtime.Tilt(static_cast<double>(GetTime()) * 0.001, command.tilt[0], command.tilt[1], command.tilt[2]);
        return true;
    case C::kText:
    case C::kBackspace:
    case C::kReturn:
    case C::kDismiss:
        return InternalKeyboard(command);
    case C::kDone:
        // Pressing a button that is not there is no mistake of the script.
        if (!runtime.PressWebViewDone())
            QX_LOG(log::info) << "HeadlessHost: line " << command.line << ": no web view to press done on\n";
        return true;
    case C::kResign:
        return InternalLifeCycle(&ResignStep, "resign", true);
    case C::kActive:
        return InternalLifeCycle(&ActiveStep, "active", false);
    case C::kBackground:
        return InternalLifeCycle(&BackgroundStep, "background", true);
    case C::kForeground:
        return InternalLifeCycle(&ForegroundStep, "foreground", false);
    case C::kTerminate: {
        const bool ok = InternalLifeCycle(&TerminateStep, "terminate", true);
        m_Terminated = true;
        return ok;
    }
    case C::kOrientation:
        return runtime.GetApplication().ChangeDeviceOrientation(command.orientation);
    case C::kSnapshot:
        return InternalWriteSnapshot(command.text);
    case C::kEvent:
        if (!m_Options.loadEvent || !m_Options.loadEvent(command.text)) {
            QX_LOG(log::error) << "HeadlessHost: line " << command.line << ": the game has no event " << command.text
                               << " to race\n";
            return false;
        }
        return true;
    case C::kScreen: {
        IApplication* application = InternalApplication();
        if (!application || !application->ShowScreen(command.screenId)) {
            QX_LOG(log::error) << "HeadlessHost: line " << command.line << ": the game shows no screen "
                               << command.screenId << "\n";
            return false;
        }
        return true;
    }
    case C::kTap:
        return InternalTap(command);
    case C::kWaitScreen:
    case C::kWaitLoaded:
        return true;  // waits are run by InternalRunCommands
    case C::kRace: {
        IApplication* application = InternalApplication();
        if (!application || !application->LoadEventByID(command.text)) {
            QX_LOG(log::error) << "HeadlessHost: line " << command.line << ": the game has no event " << command.text
                               << " to load\n";
            return false;
        }
        return true;
    }
    case C::kDebug: {
        // The game thread stands still between frames: the console's action
        // runs alone, as it does from the debug menu's screens.
        std::ostringstream out;
        const bool ok = debug::DebugMenuConsole::RunCommand(command.text, out);
        if (!out.str().empty())
            QX_LOG(log::info) << out.str() << (out.str().back() == '\n' ? "" : "\n");
        if (!ok)
            QX_LOG(log::error) << "HeadlessHost: line " << command.line << ": the debug menu refused \""
                               << command.text << "\"\n";
        return ok;
    }
    case C::kAutodrive: {
        // A game that cannot drive itself just is not driven: the script
        // goes on.
        IApplication* application =
            m_Options.services.getApplication ? m_Options.services.getApplication() : nullptr;
        if (!application || !application->SetAutodrive(command.on))
            QX_LOG(log::info) << "HeadlessHost: line " << command.line << ": the game has no autodrive\n";
        return true;
    }
    }
    return false;
}

IApplication* HeadlessHost::InternalApplication() const
{
    return m_Options.services.getApplication ? m_Options.services.getApplication() : nullptr;
}

bool HeadlessHost::InternalWaitOver(const HostScriptCommand& command)
{
    ScriptScreenCondition condition;
    condition.screenId = command.screenId;
    condition.screenState = command.screenState;
    condition.loaded = command.kind == HostScriptCommand::kWaitLoaded;
    IApplication* application = InternalApplication();
    if (application && application->IsScriptConditionMet(condition)) {
        // A script's log says what each wait found, so that a run can be
        // checked from it.
        if (condition.loaded)
            QX_LOG(log::info) << "HeadlessHost: line " << command.line << ": loaded\n";
        else
            QX_LOG(log::info) << "HeadlessHost: line " << command.line << ": screen " << command.screenId
                              << " in state " << command.screenState << "\n";
        return true;
    }
    if (m_Frame - m_WaitBegan < kMaxWaitFrames)
        return false;
    if (condition.loaded)
        QX_LOG(log::error) << "HeadlessHost: line " << command.line << ": nothing had loaded within "
                           << kMaxWaitFrames / kFramesPerSecond << " s; the script goes on\n";
    else
        QX_LOG(log::error) << "HeadlessHost: line " << command.line << ": screen " << command.screenId
                           << " was not in state " << command.screenState << " within "
                           << kMaxWaitFrames / kFramesPerSecond << " s; the script goes on\n";
    return true;
}

bool HeadlessHost::InternalTap(const HostScriptCommand& command)
{
    IApplication* application = InternalApplication();
    float x = 0.0f, y = 0.0f;
    if (!application || !application->FindTapPoint(command.text, x, y)) {
        QX_LOG(log::error) << "HeadlessHost: line " << command.line << ": nothing to tap at " << command.text
                           << "\n";
        return false;
    }
    // A finger of its own: down and up again at the point, in one frame.
    PlatformTouch touch;
    touch.x = touch.previousX = x;
    touch.y = touch.previousY = y;
    m_Runtime->TouchesBegan({touch});
    m_Runtime->TouchesEnded({touch});
    return true;
}

bool HeadlessHost::InternalKeyboard(const HostScriptCommand& command)
{
    typedef HostScriptCommand C;
    HostRuntime& runtime = *m_Runtime;
    // A keyboard with no field being edited types nothing, as on the device;
    // the script goes on.
    if (!runtime.GetEditingField()) {
        QX_LOG(log::info) << "HeadlessHost: line " << command.line << ": no text field is being edited\n";
        return true;
    }
    switch (command.kind) {
    case C::kText:
        // One keystroke a character: each changes the text once.
        for (const std::string& character : utf8::SplitCharacters(command.text))
            if (!runtime.TypeText(character))
                return false;
        return true;
    case C::kBackspace: return runtime.DeleteBackward();
    // An empty field's return key does nothing, which is no failure.
    case C::kReturn: runtime.PressReturn(); return true;
    case C::kDismiss: return runtime.DismissKeyboard();
    default: return false;
    }
}

bool HeadlessHost::InternalWriteSnapshot(const std::string& name)
{
    if (!m_PngSink) {
        QX_LOG(log::warn) << "HeadlessHost: snapshot \"" << name << "\" without an output folder; skipped\n";
        return true;
    }
    InternalTurnLast();
    if (m_Last.width <= 0) {
        QX_LOG(log::warn) << "HeadlessHost: snapshot \"" << name << "\" before any frame; skipped\n";
        return true;
    }
    if (!m_Last.drawn) {
        QX_LOG(log::error) << "HeadlessHost: snapshot \"" << name << "\" of frame " << m_Frame
                           << ", which was not drawn\n";
        return false;
    }
    return m_PngSink->WriteNamed(name, m_Last.width, m_Last.height, m_Last.rgbaBottomUp);
}

}  // namespace qx
