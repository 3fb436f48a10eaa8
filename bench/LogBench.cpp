// Log-line throughput with the console out of the way: a channel hands every
// finished line to a listener that drops it, so what is measured is the
// formatting, the line buffer, the piece splitting and the statement lock.

#include <benchmark/benchmark.h>

#include <string>

#include "qx/log/LogBuffer.h"

namespace {

class NullListener : public qx::log::ILogListener {
public:
    void OnMessage(const qx::log::LogBuffer&, const qx::log::LogBuffer&, const char* text, int length) override
    {
        benchmark::DoNotOptimize(text);
        benchmark::DoNotOptimize(length);
    }
};

NullListener g_Null;

void BM_LogShortLine(benchmark::State& state)
{
    qx::log::LogBuffer channel("bench/short/info", &g_Null, true, false);
    int frame = 0;
    for (auto _ : state)
        QX_LOG(channel) << "frame " << ++frame << " took " << 16.6f << " ms\n";
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_LogShortLine);

// Past 126 characters a line goes out in pieces.
void BM_LogLongLine(benchmark::State& state)
{
    qx::log::LogBuffer channel("bench/long/info", &g_Null, true, false);
    const std::string text(static_cast<size_t>(state.range(0)), 'x');
    for (auto _ : state)
        QX_LOG(channel) << text << "\n";
    state.SetItemsProcessed(state.iterations());
    state.SetBytesProcessed(state.iterations() * (state.range(0) + 1));
}
BENCHMARK(BM_LogLongLine)->Arg(100)->Arg(1000);

// An area channel passing to a standard channel, as most code writes.
void BM_LogThroughAreaChannel(benchmark::State& state)
{
    qx::log::LogBuffer standard("bench/warn", &g_Null, true, false);
    qx::log::LogBuffer area("bench/area/warn", &standard, true, false);
    for (auto _ : state)
        QX_LOG(area) << "VFS: cannot open " << "/published/data/missing.sb" << "\n";
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_LogThroughAreaChannel);

// Trace channels are built disabled; their statements must cost next to
// nothing.
void BM_LogDisabledChannel(benchmark::State& state)
{
    qx::log::LogBuffer channel("bench/trace", &g_Null, false, false);
    int frame = 0;
    for (auto _ : state) {
        // Makes the enabled flag be read again each time, as it is in code
        // that logs once in a while rather than in a tight loop.
        benchmark::ClobberMemory();
        QX_LOG(channel) << "frame " << ++frame << "\n";
    }
    benchmark::DoNotOptimize(frame);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_LogDisabledChannel);

// Several threads writing into one channel, each statement under its lock.
qx::log::LogBuffer g_Shared("bench/shared/info", &g_Null, true, false);

void BM_LogSharedChannelThreaded(benchmark::State& state)
{
    for (auto _ : state)
        QX_LOG(g_Shared) << "thread " << state.thread_index() << " step\n";
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_LogSharedChannelThreaded)->Threads(1)->Threads(4);

}  // namespace
