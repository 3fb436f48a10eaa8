#pragma once
// The race runner's command line and exit statuses.

#include <string>
#include <vector>

#include "RaceRunner.h"

namespace racerunner {

// Exit statuses. A load failure or a frame limit is a finding of the trace,
// not of the exit status: only what stops the runner itself (or a replay
// that differs, or a two-player race that failed) is.
constexpr int kExitOk = 0;
constexpr int kExitUsage = 2;
// Two runs of one event in this process gave different digests.
constexpr int kExitDigestMismatch = 3;
// No content, no headless GL context or an unwritable trace.
constexpr int kExitCannotRun = 4;
// A run ended by an exception: the trace stops where it was.
constexpr int kExitCrashed = 5;
// A two-player race did not end in a result both devices hold: the session
// did not start, the race did not reach its result or the result was not
// exchanged.
constexpr int kExitTwoPlayerFailed = 6;
// ParseRunnerCommandLine's answer when the runner goes on to run.
constexpr int kRunEvents = -1;

struct RunnerOptions {
    std::string content = "content";
    // Event ids, event files or folders, as given; none runs the kit's.
    std::vector<std::string> events;
    // The trace's file; empty writes it to standard output.
    std::string output;
    // Each event this many times in a row, the digests compared.
    int repeat = 1;
    RunOptions run;
};

// kRunEvents, or the status to end with at once (after --help, kExitOk;
// after a bad argument, named on standard error, kExitUsage).
int ParseRunnerCommandLine(int argc, char** argv, RunnerOptions& options);

// The event ids of one argument, below the content's "/published/event/":
// a folder gives every ".prefabs.sb" file below it in name order, a file
// or an id itself. Empty, with a log line, for a folder that is not there.
std::vector<std::string> ResolveEvents(const std::string& content, const std::string& argument);

// The kit's folder below "/published/event/", run when no event is named.
extern const char* const kKitEventFolder;  // "kit"

}  // namespace racerunner
