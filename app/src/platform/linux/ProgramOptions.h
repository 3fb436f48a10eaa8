#pragma once
// The program's command line: what a run is asked to do, read from the
// arguments, and the exit statuses the program ends with.

#include <string>
#include <vector>

#include "platform/linux/qx/PlatformConfig.h"

namespace zarn {

// Exit statuses of the program.
constexpr int kExitOk = 0;
constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;
// ParseCommandLine's answer when the program goes on to run.
constexpr int kRunProgram = -1;

struct ProgramOptions {
    bool help = false;
    bool debugMenu = false;
    std::vector<std::string> debugCommands;
    bool window = false;
    // The sample program instead of the game.
    bool demo = false;
    int frames = -1;
    std::string script;
    std::string output = "frames";
    // Whether --output was given, not left at its default.
    bool outputGiven = false;
    bool snapshotsOnly = false;
    // A headless run keeps to the wall clock: no frame before its time.
    bool paced = false;
    std::string config;
    qx::PlatformConfig platform = qx::PlatformConfig::Defaults();
};

// Reads the arguments into options. Returns kRunProgram when the program is
// to run; otherwise the status to end with at once: kExitOk once --help has
// printed the usage to standard output, kExitUsage once a bad argument has
// been named on standard error. Ending at once, the program prints only that
// text: the allocation report at exit is turned off, since nothing ran.
int ParseCommandLine(int argc, char** argv, ProgramOptions& options);

// Whether the options read make one run together: kRunProgram when they
// do; otherwise kExitUsage once each option the run would not use (a
// window's run takes no --script or --output) has been named on standard
// error, with the allocation report turned off as ParseCommandLine does.
int CheckCombination(const char* program, const ProgramOptions& options);

}  // namespace zarn
