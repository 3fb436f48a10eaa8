// One headless frame (768 x 1024 RGBA, as GL reads it back) kept per
// iteration: the PNG frame sink, which encodes and writes it whole, against
// writing the same pixels raw through the same crash-safe save, which is
// the floor of any sink that keeps every frame on disk. The threaded
// writer's cost on the host's thread (queueing a copy) is measured beside
// them: that, not the encoder, is what the game waits for.
//
// The frame is generated: a sky gradient, a road with lane marks, and
// scenery of a repeated noise tile, so that the encoder's filters and
// matches see work like a game frame's (it encodes in about the time the
// demonstration's frames take).

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include <unistd.h>

#include "FixedRuns.h"
#include "platform/linux/qx/FrameSink.h"
#include "platform/linux/qx/ThreadedFrameWriter.h"
#include "platform/posix/qx/PosixFileSystem.h"

namespace {

constexpr int kWidth = 768;
constexpr int kHeight = 1024;

std::vector<uint8_t> GameLikeFrame()
{
    // One 32 x 32 texture tile of noise, repeated over the scenery as a
    // textured wall would be, with shading that changes along the row.
    constexpr int kTile = 32;
    std::vector<uint8_t> tile(kTile * kTile);
    uint32_t noise = 2166136261u;
    for (uint8_t& t : tile) {
        noise = noise * 1664525u + 1013904223u;
        t = static_cast<uint8_t>(noise >> 26);
    }
    std::vector<uint8_t> px(static_cast<size_t>(kWidth) * kHeight * 4u);
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            uint8_t* p = &px[(static_cast<size_t>(y) * kWidth + x) * 4u];
            if (y > kHeight / 2) {  // sky (GL's rows are bottom first)
                p[0] = static_cast<uint8_t>(90 + y / 16);
                p[1] = static_cast<uint8_t>(140 + y / 12);
                p[2] = 230;
            } else if (y > kHeight / 3) {  // scenery
                const uint8_t t = tile[(y % kTile) * kTile + x % kTile];
                p[0] = static_cast<uint8_t>(40 + t + x / 32);
                p[1] = static_cast<uint8_t>(100 + t);
                p[2] = static_cast<uint8_t>(30 + t / 2);
            } else {  // road, with a lane mark down the middle
                const bool mark = std::abs(x - kWidth / 2) < 6 && (y / 40) % 2 == 0;
                p[0] = p[1] = p[2] = mark ? 240 : static_cast<uint8_t>(70 + y / 64);
            }
            p[3] = 255;
        }
    }
    return px;
}

// A private folder under /tmp for one benchmark's files.
class BenchFolder {
public:
    BenchFolder()
    {
        char name[] = "/tmp/qx_framebench_XXXXXX";
        if (mkdtemp(name))
            m_Path = name;
    }
    ~BenchFolder()
    {
        if (m_Path.empty())
            return;
        for (const char* name : {"/frame.png", "/frame.rgba"})
            unlink((m_Path + name).c_str());
        rmdir(m_Path.c_str());
    }
    const std::string& Path() const { return m_Path; }

private:
    std::string m_Path;
};

void BM_FrameSinkPng(benchmark::State& state)
{
    const std::vector<uint8_t> frame = GameLikeFrame();
    BenchFolder folder;
    qx::PngFrameSink sink(folder.Path());
    for (auto _ : state) {
        if (!sink.WriteNamed("frame", kWidth, kHeight, frame))
            state.SkipWithError("the frame was not written");
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(frame.size()));
}
BENCHMARK(BM_FrameSinkPng)->Unit(benchmark::kMillisecond);

void BM_FrameSinkRawWrite(benchmark::State& state)
{
    const std::vector<uint8_t> frame = GameLikeFrame();
    BenchFolder folder;
    qx::PosixFileSystem fs;
    const qx::String path = qx::StringFromStdString(folder.Path() + "/frame.rgba");
    for (auto _ : state) {
        if (!fs.WriteFileAtomically(path, frame.data(), static_cast<int>(frame.size())))
            state.SkipWithError("the frame was not written");
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(frame.size()));
}
BENCHMARK(BM_FrameSinkRawWrite)->Unit(benchmark::kMillisecond);

// What the host's thread pays per frame when the workers keep up: only the
// call that queues is timed, and the queue is emptied after every frame.
// The iterations are fixed, since each one waits for a whole encoding.
void BM_FrameSinkThreadedQueue(benchmark::State& state)
{
    const std::vector<uint8_t> frame = GameLikeFrame();
    BenchFolder folder;
    qx::ThreadedFrameWriter writer(folder.Path(), 1);
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        if (!writer.WriteNamed("frame", kWidth, kHeight, frame))
            state.SkipWithError("the frame was not queued");
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        writer.Flush();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(frame.size()));
}
BENCHMARK(BM_FrameSinkThreadedQueue)
    ->UseManualTime()
    ->Iterations(benchruns::FixedIterations(40))
    ->Unit(benchmark::kMillisecond);

}  // namespace
