#pragma once
// The fixed iteration counts and repetitions some benchmarks' figures take
// (a frame count, a number of loads). With QX_BENCH_ONCE set in the
// environment, as CI's run of every benchmark once sets it
// (scripts/bench-once.py), each takes one: that run shows that the
// benchmark still runs, not its figure.

#include <cstdlib>

#include <benchmark/benchmark.h>

namespace benchruns {

inline bool Once()
{
    const char* once = std::getenv("QX_BENCH_ONCE");
    return once != nullptr && *once != '\0';
}

inline benchmark::IterationCount FixedIterations(benchmark::IterationCount n)
{
    return Once() ? 1 : n;
}

inline int FixedRepetitions(int n)
{
    return Once() ? 1 : n;
}

}  // namespace benchruns
