// Interned symbols against a plain set of standard strings: what interning
// costs when a name is new, what finding a known name costs (both hash the
// text once), and what the identity comparison saves afterwards.

#include <benchmark/benchmark.h>

#include <string>
#include <unordered_set>
#include <vector>

#include "qx/Symbol.h"
#include "qx/SymbolPath.h"

namespace {

// Names shaped like the keys of scene and layout files.
std::vector<std::string> MakeNames(int count, const char* prefix)
{
    std::vector<std::string> names;
    names.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
        names.push_back(std::string(prefix) + "Component/" + std::to_string(i) + "/TrackFilename");
    return names;
}

// Empties the symbol table so the next batch interns afresh. The path table
// keeps "." and ".." in it, so it goes first and comes back after.
void ResetSymbols()
{
    qx::SymbolPath::Shutdown();
    qx::Symbol::Shutdown();
    qx::SymbolPath::Init();
}

void BM_SymbolInternNew(benchmark::State& state)
{
    const std::vector<std::string> names = MakeNames(static_cast<int>(state.range(0)), "New");
    for (auto _ : state) {
        state.PauseTiming();
        ResetSymbols();
        state.ResumeTiming();
        for (const std::string& n : names)
            benchmark::DoNotOptimize(qx::Symbol(n.c_str()).GetName());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
    ResetSymbols();
}
BENCHMARK(BM_SymbolInternNew)->Arg(64)->Arg(4096);

void BM_StdSetInsertNew(benchmark::State& state)
{
    const std::vector<std::string> names = MakeNames(static_cast<int>(state.range(0)), "New");
    for (auto _ : state) {
        std::unordered_set<std::string> set;
        for (const std::string& n : names)
            benchmark::DoNotOptimize(set.insert(n).first);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_StdSetInsertNew)->Arg(64)->Arg(4096);

void BM_SymbolLookupKnown(benchmark::State& state)
{
    const std::vector<std::string> names = MakeNames(static_cast<int>(state.range(0)), "Known");
    for (const std::string& n : names)
        qx::Symbol(n.c_str());
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(qx::Symbol(names[i].c_str()).GetName());
        if (++i == names.size())
            i = 0;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SymbolLookupKnown)->Arg(64)->Arg(4096);

void BM_StdSetFindKnown(benchmark::State& state)
{
    const std::vector<std::string> names = MakeNames(static_cast<int>(state.range(0)), "Known");
    const std::unordered_set<std::string> set(names.begin(), names.end());
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(set.find(names[i]));
        if (++i == names.size())
            i = 0;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_StdSetFindKnown)->Arg(64)->Arg(4096);

// Once interned, telling two names apart is one pointer comparison; the
// strings here share a long prefix, the usual case for keys in one file.
void BM_SymbolCompare(benchmark::State& state)
{
    const std::vector<std::string> names = MakeNames(64, "Compare");
    std::vector<qx::Symbol> symbols;
    for (const std::string& n : names)
        symbols.emplace_back(n.c_str());
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(symbols[i] == symbols[(i + 1) & 63]);
        i = (i + 1) & 63;
    }
}
BENCHMARK(BM_SymbolCompare);

void BM_StdStringCompare(benchmark::State& state)
{
    const std::vector<std::string> names = MakeNames(64, "Compare");
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(names[i] == names[(i + 1) & 63]);
        i = (i + 1) & 63;
    }
}
BENCHMARK(BM_StdStringCompare);

// Loader threads and the game thread interning at once, through the lock.
void BM_SymbolLookupKnownThreaded(benchmark::State& state)
{
    static const std::vector<std::string> names = MakeNames(1024, "Threaded");
    if (state.thread_index() == 0) {
        for (const std::string& n : names)
            qx::Symbol(n.c_str());
    }
    size_t i = static_cast<size_t>(state.thread_index()) * 131;
    for (auto _ : state) {
        benchmark::DoNotOptimize(qx::Symbol(names[i % names.size()].c_str()).GetName());
        ++i;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SymbolLookupKnownThreaded)->Threads(1)->Threads(4);

}  // namespace
