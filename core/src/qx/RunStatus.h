#pragma once
// Whether the run showed what it was asked to. A program that cannot load
// what it must show (the race it was asked for, its first screen, the
// description it starts from) reports so here with the reason; the host
// that runs it reads the report as the run ends and chooses its exit status
// from it, so a run of damaged content does not end as a good one. A load
// the program can do without (a sound, a screen the content does not have)
// is no failure of the run and is not reported.
//
// Process-wide, as the run is. Any thread may report (loaders run on their
// own workers); the first reason is kept, later ones only add to the count.
// The host clears the report before a run starts.

#include <cstdint>
#include <string>

namespace qx {

class RunStatus {
public:
    // Any thread. Notes that the run failed and why (one line, no newline);
    // an empty reason is kept as "no reason given".
    static void ReportFailure(const std::string& reason);
    // Any thread.
    static bool HasFailed();
    // The first reason reported; empty while the run has not failed.
    static std::string GetFailure();
    // How many failures were reported since the last Clear.
    static uint32_t GetFailureCount();
    // The host, before a run starts (and tests).
    static void Clear();
};

}  // namespace qx
