// The headless race runner: generated events raced by the AI, as fast as
// the machine allows, into a JSON trace (see RaceRunner.h and --help).

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <system_error>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include <stdlib.h>

#include "JsonWriter.h"
#include "RaceRunner.h"
#include "RunnerOptions.h"
#include "TwoPlayerSession.h"
#include "qx/QXString.h"
#include "qx/log/LogBuffer.h"

// Blocks that Mesa's software rasteriser keeps for the whole process are
// its own, not the runner's.
extern "C" const char* __lsan_default_suppressions()
{
    // LeakSanitizer calls this hook by its fixed name; without the sanitizer nothing here calls
    // it. Each line of the string is one suppression, matched against the module, function or
    // source file names in a leak's stack.
    return "leak:swrast_dri.so\nleak:libEGL_mesa.so\n";
}

namespace {

// A documents folder of the run's own, so that every run starts without a
// save and leaves none behind.
class TemporaryFolder {
public:
    TemporaryFolder()
    {
        const char* base = std::getenv("TMPDIR");
        // An empty TMPDIR counts as unset. With TMPDIR=/scratch the pattern is
        // /scratch/race-runner-XXXXXX; mkdtemp requires the six trailing X's.
        std::string pattern = std::string(base && *base ? base : "/tmp") + "/race-runner-XXXXXX";
        // mkdtemp writes the chosen name over the X's in this buffer, so the string must be
        // writable. On failure m_Path stays empty, which Run takes as the sign that it cannot
        // start.
        if (mkdtemp(&pattern[0]))
            m_Path = pattern;
    }
    ~TemporaryFolder()
    {
        // The error_code overload reports a failed removal without throwing a filesystem error out
        // of the destructor, which would end the process.
        std::error_code error;
        if (!m_Path.empty())
            std::filesystem::remove_all(m_Path, error);
    }
    // A copy would remove the same folder a second time, perhaps while the first owner still uses
    // it.
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;
    const std::string& Path() const { return m_Path; }

private:
    std::string m_Path;
};

int Run(const racerunner::RunnerOptions& options, std::ostream& out)
{
    // Declared before the trace and the runner so that it is destroyed after both: the runner
    // shuts the game down while its documents folder still exists.
    const TemporaryFolder folder;
    if (folder.Path().empty()) {
        QX_LOG(qx::log::error) << "race runner: no temporary documents folder\n";
        return racerunner::kExitCannotRun;
    }
    const std::string& documents = folder.Path();
    std::vector<std::string> ids;
    const std::vector<std::string> arguments =
        options.events.empty() ? std::vector<std::string>{racerunner::kKitEventFolder} : options.events;
    // Matches are appended in argument order and duplicates stay, so an event found by two
    // arguments is raced and counted twice.
    for (const std::string& argument : arguments) {
        const std::vector<std::string> found = racerunner::ResolveEvents(options.content, argument);
        ids.insert(ids.end(), found.begin(), found.end());
    }

    racerunner::JsonWriter trace(out);
    trace.BeginObject();
    trace.Key("runs").BeginArray();
    racerunner::RaceRunner runner(options.run, trace);
    if (!runner.Start(options.content, documents)) {
        QX_LOG(qx::log::error) << "race runner: cannot start on " << options.content.c_str() << "\n";
        return racerunner::kExitCannotRun;
    }
    bool mismatch = false, twoPlayerFailed = false;
    int results = 0, limits = 0, failures = 0;
    if (!options.run.twoPlayer.empty()) {
        // One race against the other runner in place of the events.
        ids.assign(1, racerunner::TwoPlayerSession::kRaceId);
        const racerunner::RunSummary summary = runner.RunTwoPlayer();
        results += summary.outcome == racerunner::RunOutcome::kResult ? 1 : 0;
        limits += summary.outcome == racerunner::RunOutcome::kFrameLimit ? 1 : 0;
        failures += summary.outcome == racerunner::RunOutcome::kLoadFailed ? 1 : 0;
        // Stricter than the counters: a race that reached its result still fails here if the two
        // sides did not exchange it.
        twoPlayerFailed = summary.outcome != racerunner::RunOutcome::kResult || !summary.resultExchanged;
    }
    // A two-player run loops over an empty list; ids keeps its one entry for the "events" count
    // below.
    for (const std::string& id : options.run.twoPlayer.empty() ? ids : std::vector<std::string>()) {
        std::vector<std::string> first;
        for (int run = 0; run < options.repeat; ++run) {
            const racerunner::RunSummary summary = runner.RunEvent(qx::String(id.begin(), id.end()));
            // Only the first run of an event enters the totals, so 2 events repeated 3 times give
            // at most 2 results. Later runs are compared with the first digest by digest, and a
            // different number of digests is a mismatch too.
            if (run == 0) {
                first = summary.digests;
                results += summary.outcome == racerunner::RunOutcome::kResult ? 1 : 0;
                limits += summary.outcome == racerunner::RunOutcome::kFrameLimit ? 1 : 0;
                failures += summary.outcome == racerunner::RunOutcome::kLoadFailed ? 1 : 0;
            } else if (summary.digests != first) {
                QX_LOG(qx::log::error) << "race runner: " << id.c_str() << ": run " << run + 1
                                       << " gave other digests than the first\n";
                mismatch = true;
            }
        }
    }
    trace.EndArray();
    trace.Key("events").Int(static_cast<int64_t>(ids.size()));
    trace.Key("results").Int(results);
    trace.Key("frame_limits").Int(limits);
    trace.Key("failed").Int(failures);
    trace.Key("digest_mismatch").Bool(mismatch);
    trace.EndObject();
    // Buffered output may fail only when it is written out, so the flush has to come before the
    // stream is tested.
    out.flush();
    if (!out) {
        QX_LOG(qx::log::error) << "race runner: the trace could not be written\n";
        return racerunner::kExitCannotRun;
    }
    // Frame limits and failed loads of single events show only in the trace's counters and leave
    // the exit code at kExitOk.
    if (mismatch)
        return racerunner::kExitDigestMismatch;
    if (twoPlayerFailed) {
        QX_LOG(qx::log::error) << "race runner: the two-player race failed\n";
        return racerunner::kExitTwoPlayerFailed;
    }
    return racerunner::kExitOk;
}

// By the time the handler runs, unwinding has destroyed Run's locals, so the temporary folder is
// removed after an exception as well.
int RunCatching(const racerunner::RunnerOptions& options, std::ostream& out)
{
    // What throws inside a race is a fault of the game, reported as a
    // crash of its own rather than an abort without a word.
    try {
        return Run(options, out);
    } catch (const std::exception& error) {
        QX_LOG(qx::log::error) << "race runner: a run ended by an exception: " << error.what() << "\n";
    }
    return racerunner::kExitCrashed;
}

}  // namespace

int main(int argc, char** argv)
{
    racerunner::RunnerOptions options;
    // Any value but kRunEvents is already the process's exit code.
    const int early = racerunner::ParseRunnerCommandLine(argc, argv, options);
    if (early != racerunner::kRunEvents)
        return early;
    if (options.output.empty())
        return RunCatching(options, std::cout);
    // Opened before the game starts, so an unwritable path fails at once and not after the races.
    std::ofstream file(options.output, std::ios::binary | std::ios::trunc);
    if (!file) {
        std::fprintf(stderr, "race-runner: cannot write %s\n", options.output.c_str());
        return racerunner::kExitCannotRun;
    }
    return RunCatching(options, file);
}
