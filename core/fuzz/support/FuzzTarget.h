#pragma once
// One reader's fuzz target: the libFuzzer entry function its file defines,
// the read it makes of the bytes, and the seeds the test-support byte
// builders make for it. Each target file defines its read and its seeds,
//     bool ReadInput(const uint8_t* data, size_t size)   // true: taken
//     qx::fuzz::Seeds MySeeds()
// and then, once,
//     QX_FUZZ_TARGET("reader", ReadInput, MySeeds);
// which defines the entry function
//     extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
// (it calls the read and returns 0) and registers the three.
//
// Under libFuzzer (the QX_FUZZ build) every file is an executable of its
// own. The ordinary test build renames each entry function (cmake/Qx.cmake,
// qx_fuzz_folder) so that one replay test calls them all on their seeds
// under the CI's sanitizers, and holds each reader to taking every whole
// seed: seeds that no longer reach past a reader's first check are noticed.
// No binary corpus is kept: the seeds are rebuilt each run.
//
// Thread: every call is made on the thread that runs the target.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace qx {
namespace fuzz {

using Seed = std::vector<uint8_t>;
using Seeds = std::vector<Seed>;
using Entry = int (*)(const uint8_t* data, size_t size);
using Reader = bool (*)(const uint8_t* data, size_t size);
using SeedMaker = Seeds (*)();

struct Target {
    const char* name;
    Entry entry;
    Reader read;
    SeedMaker seeds;
};

// Every target linked into this executable, in static-initialisation order.
std::vector<Target>& Targets();

struct Registration {
    Registration(const char* name, Entry entry, Reader read, SeedMaker seeds);
};

inline Seed ToSeed(const std::string& bytes)
{
    return Seed(bytes.begin(), bytes.end());
}

// The bytes as text, for readers of text and for the in-memory file system
// (libFuzzer may hand an empty input as a null pointer).
inline std::string ToText(const uint8_t* data, size_t size)
{
    return size ? std::string(reinterpret_cast<const char*>(data), size) : std::string();
}

// Writes each seed as "seed-NNN" into folder; false (with a line on stderr,
// this being a tool's own output) when a file cannot be written.
bool WriteSeeds(const Target& target, const std::string& folder);

// Turns the engine's log channels off, so that a run spends its time in the
// reader rather than on the console; QX_FUZZ_LOG=1 keeps them.
void MuteLogs();

// A limit on the CPU time (user and system, of the process) one input may
// take; 0, the default, sets none. Past it the target says so on stderr and
// aborts, which libFuzzer reports as a finding with the input. Its own
// time-out counts wall time, which a loaded machine or a low priority
// stretches for inputs that take milliseconds.
void SetInputCpuLimit(unsigned seconds);
// Around each input the entry function reads (QX_FUZZ_TARGET).
void InputStarted();
void InputEnded();

}  // namespace fuzz
}  // namespace qx

#define QX_FUZZ_TARGET(name, reader, seedMaker)                                        \
    extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)            \
    {                                                                                  \
        ::qx::fuzz::InputStarted();                                                    \
        reader(data, size);                                                            \
        ::qx::fuzz::InputEnded();                                                      \
        return 0;                                                                      \
    }                                                                                  \
    static const ::qx::fuzz::Registration qxFuzzRegistration(name, &LLVMFuzzerTestOneInput, &reader, &seedMaker)
