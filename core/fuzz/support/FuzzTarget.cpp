/*
 * Keeps the list of registered targets, writes their seeds to disk and limits the CPU time of one
 * input. Registration objects fill the list as they are constructed. For the limit,
 * SetInputCpuLimit stores the seconds and installs the signal handler, then InputStarted arms a
 * timer and InputEnded disarms it. If the timer runs out in between, the handler prints a line and
 * aborts.
 */
#include "fuzz/support/FuzzTarget.h"

#include <sys/time.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>

#include "qx/log/LogBuffer.h"

namespace qx {
namespace fuzz {

std::vector<Target>& Targets()
{
    // Built on the first call, so a Registration in another source file can add to it whatever the
    // order of static initialisation.
    static std::vector<Target> targets;
    return targets;
}

Registration::Registration(const char* name, Entry entry, Reader read, SeedMaker seeds)
{
    Targets().push_back(Target{name, entry, read, seeds});
}

bool WriteSeeds(const Target& target, const std::string& folder)
{
    const Seeds seeds = target.seeds();
    for (size_t i = 0; i < seeds.size(); ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "/seed-%03zu", i);
        const std::string path = folder + name;
        std::FILE* file = std::fopen(path.c_str(), "wb");
        if (!file) {
            std::fprintf(stderr, "%s: cannot write %s\n", target.name, path.c_str());
            return false;
        }
        const bool written = std::fwrite(seeds[i].data(), 1, seeds[i].size(), file) == seeds[i].size();
        // fclose comes first in the test so that the file is closed even after a short write; it
        // also reports buffered bytes that could not be flushed.
        if (std::fclose(file) != 0 || !written) {
            std::fprintf(stderr, "%s: cannot write %s\n", target.name, path.c_str());
            return false;
        }
    }
    return true;
}

void MuteLogs()
{
    const char* keep = std::getenv("QX_FUZZ_LOG");
    if (keep && keep[0] == '1')
        return;
    qx::log::LogBuffer::ForEachChannel([](qx::log::LogBuffer& channel) { channel.SetEnabled(false); });
}

namespace {

unsigned s_InputCpuSeconds = 0;

void OnInputCpuSpent(int)
{
    static const char kMessage[] = "fuzz: an input took more CPU time than its limit; aborting\n";
    // Only what a signal handler may call; a failed write changes nothing.
    const ssize_t written = write(STDERR_FILENO, kMessage, sizeof(kMessage) - 1);
    static_cast<void>(written);
    std::abort();
}

void SetProfileTimer(unsigned seconds)
{
    itimerval timer = {};
    // it_interval stays zero, so the timer fires once; a zero it_value disarms it.
    timer.it_value.tv_sec = static_cast<time_t>(seconds);
    setitimer(ITIMER_PROF, &timer, nullptr);
}

}  // namespace

void SetInputCpuLimit(unsigned seconds)
{
    s_InputCpuSeconds = seconds;
    if (seconds)
        std::signal(SIGPROF, &OnInputCpuSpent);
}

void InputStarted()
{
    if (s_InputCpuSeconds)
        SetProfileTimer(s_InputCpuSeconds);
}

void InputEnded()
{
    if (s_InputCpuSeconds)
        SetProfileTimer(0);
}

}  // namespace fuzz
}  // namespace qx
