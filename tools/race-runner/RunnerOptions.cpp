/*
 * Turns the runner's command line into options and turns each event argument into the ids that are
 * to be run. The parser walks the arguments once, left to right, and ends at the first one it
 * refuses, with a line on standard error and a usage status. Event arguments are only collected
 * there; resolving them is a separate step, because it needs the content folder, which a later
 * argument may still change. Resolving reads the disk: a folder becomes the sorted list of the
 * event files below it, and a file or an id becomes one id.
 */
#include "RunnerOptions.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "platform/linux/qx/PlatformConfig.h"
#include "qx/log/LogBuffer.h"

namespace racerunner {

extern qx::log::LogBuffer g_RunnerWarn;

// The header's extern declaration gives this constant external linkage; without it a const at
// namespace scope would stay private to this source.
const char* const kKitEventFolder = "kit";

namespace {

// The defaults, the pace limits and the exit statuses are written out here by hand, so a change to
// RunOptions, RunnerOptions, kMinPace, kMaxPace or the kExit constants needs the same change in
// this text.
const char* const kUsage =
    "usage: race-runner [options] [event...]\n"
    "Runs generated events headless with the AI in place of the player and\n"
    "prints a JSON trace (one object per run) with a determinism digest\n"
    "every 300 frames.\n"
    "  event              an id below published/event/ (police_chase_test,\n"
    "                     kit/roadrace_01), a .prefabs.sb file there, or a\n"
    "                     folder there (every event below it, in name order);\n"
    "                     none runs the folder \"kit\"\n"
    "  --content DIR      the folder make-sample-content wrote (default content)\n"
    "  --seed N           the master seed of every random stream (default 1)\n"
    "  --max-frames N     33 ms frames before a run without a result ends\n"
    "                     (default 10000)\n"
    "  --repeat N         runs each event N times, exit 3 when the digests differ\n"
    "  --tutorial         runs with the tutorial pending, on its scripted input\n"
    "  --driver ai|keys   who drives the player's car (default ai); keys: a\n"
    "                     model of a person at the window's keys, who sees the\n"
    "                     track's centre line 15 to 60 m ahead and the car's\n"
    "                     heading, decides every 100 ms, acts 150 ms later,\n"
    "                     holds a key at least 80 ms and presses only the\n"
    "                     steering keys and the brake, through the window's\n"
    "                     key lean (--key_lean_degrees=D, --key_lean_rate=R as\n"
    "                     the program takes them; 0 is the constant lean)\n"
    "  --output FILE      writes the trace to FILE instead of standard output\n"
    "  --two-player host|join\n"
    "                     races racer_01_roadrace against another runner over\n"
    "                     the Wi-Fi backend: the host hosts and takes the first\n"
    "                     device that asks, the joiner joins the first host\n"
    "  --pace N           ties the 33 ms frames to the wall clock at N times\n"
    "                     real time (0.05 to 10; default as fast as it can)\n"
    "  --key_lean_degrees=D, --key_lean_rate=R,\n"
    "  --device_name=NAME, --net_interface=NAME, --net_discovery_port=N,\n"
    "  --net_impair=TEXT  machine settings, as the program takes them\n"
    "  --help             prints this text\n"
    "Exit status: 0 every event ran (a load failure or a frame limit is in the\n"
    "trace), 2 a bad argument, 3 a digest mismatch between repeats, 4 no\n"
    "content, GL context or trace file, 5 a run ended by an exception, 6 a\n"
    "two-player race failed (no session, no result, or the result not\n"
    "exchanged with the other device).\n";

const char* const kEventSuffix = ".prefabs.sb";
// No leading slash and one trailing slash: the same text is joined to the content folder as a
// relative path and searched for inside longer paths.
const char* const kEventFolder = "published/event/";

bool EndsWith(const std::string& text, const std::string& end)
{
    // The size test comes first because the subtraction is unsigned and would wrap round for a
    // text shorter than the ending.
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// A whole decimal in [low, high], nothing after it.
bool ParseInt(const char* text, long low, long high, long& value)
{
    // Null means the option was the last argument. An empty text has to be refused here, since
    // strtol would leave end on the terminator and it would pass as 0.
    if (!text || !*text)
        return false;
    // strtol sets errno on overflow but does not clear it on success, so an older error would
    // otherwise refuse a good number.
    errno = 0;
    char* end = nullptr;
    const long parsed = std::strtol(text, &end, 10);
    if (errno != 0 || *end != '\0' || parsed < low || parsed > high)
        return false;
    // Written only on success; a refused text leaves the caller's value as it was.
    value = parsed;
    return true;
}

constexpr double kMinPace = 0.05;
constexpr double kMaxPace = 10.0;

// The machine settings of a two-player run the runner passes on.
bool IsMachineSetting(const std::string& arg)
{
    // The "=" belongs to the match: "--device_name Host" as two arguments is not a machine setting
    // and ends as an unknown option.
    for (const char* key : {"--device_name=", "--net_interface=", "--net_discovery_port=", "--net_impair=",
                            "--key_lean_degrees=", "--key_lean_rate="})
        if (arg.compare(0, std::strlen(key), key) == 0)
            return true;
    return false;
}

// The part after "published/event/", less the suffix.
std::string IdOfFile(const std::string& path)
{
    std::string id = path;
    // The last occurrence counts, so a content folder that itself lies below such a path is cut at
    // the right place. "/data/published/event/kit/roadrace_01.prefabs.sb" gives "kit/roadrace_01";
    // a path without the folder only loses its suffix.
    const size_t folder = id.rfind(kEventFolder);
    if (folder != std::string::npos)
        id = id.substr(folder + std::strlen(kEventFolder));
    if (EndsWith(id, kEventSuffix))
        id.resize(id.size() - std::strlen(kEventSuffix));
    return id;
}

}  // namespace

int ParseRunnerCommandLine(int argc, char** argv, RunnerOptions& options)
{
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Looked up for each argument but used only by the options that take a value; these step i
        // once more, so that the value is not read as an event.
        const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
        long number = 0;
        if (arg == "--help") {
            std::fputs(kUsage, stdout);
            return kExitOk;
        } else if (arg == "--tutorial") {
            options.run.tutorial = true;
        } else if (arg == "--content" || arg == "--output") {
            if (!value || !*value) {
                std::fprintf(stderr, "race-runner: %s needs a path\n", arg.c_str());
                return kExitUsage;
            }
            (arg == "--content" ? options.content : options.output) = value;
            ++i;
        } else if (arg == "--seed") {
            if (!ParseInt(value, 0, static_cast<long>(UINT32_MAX), number)) {
                std::fprintf(stderr, "race-runner: --seed needs a whole number from 0 to %u\n", UINT32_MAX);
                return kExitUsage;
            }
            options.run.seed = static_cast<uint32_t>(number);
            ++i;
        } else if (arg == "--max-frames" || arg == "--repeat") {
            // INT_MAX as the upper limit keeps the cast to int below from losing anything.
            if (!ParseInt(value, 1, INT_MAX, number)) {
                std::fprintf(stderr, "race-runner: %s needs a whole number of at least 1\n", arg.c_str());
                return kExitUsage;
            }
            (arg == "--repeat" ? options.repeat : options.run.maxFrames) = static_cast<int>(number);
            ++i;
        } else if (arg == "--two-player") {
            if (!value || (std::strcmp(value, "host") != 0 && std::strcmp(value, "join") != 0)) {
                std::fprintf(stderr, "race-runner: --two-player needs host or join\n");
                return kExitUsage;
            }
            options.run.twoPlayer = value;
            ++i;
        } else if (arg == "--driver") {
            if (!value || (std::strcmp(value, "ai") != 0 && std::strcmp(value, "keys") != 0)) {
                std::fprintf(stderr, "race-runner: --driver needs ai or keys\n");
                return kExitUsage;
            }
            options.run.keyDriver = std::strcmp(value, "keys") == 0;
            ++i;
        } else if (arg == "--pace") {
            char* end = nullptr;
            const double pace = value ? std::strtod(value, &end) : 0.0;
            // The range test is written as a negated "inside" so that "nan", which strtod accepts,
            // is refused too: every comparison with it is false. The test for null stands before
            // the read through end, which strtod has not set in that case.
            if (!value || !*value || *end != '\0' || !(pace >= kMinPace && pace <= kMaxPace)) {
                std::fprintf(stderr, "race-runner: --pace needs a number from %g to %g\n", kMinPace, kMaxPace);
                return kExitUsage;
            }
            options.run.pace = pace;
            ++i;
        } else if (IsMachineSetting(arg)) {
            // Tried on a scratch configuration: one the platform refuses is
            // a usage error here, not a warning at the start.
            qx::PlatformConfig scratch = qx::PlatformConfig::Defaults();
            // Split at the first "=", which IsMachineSetting has already found:
            // "--device_name=Host" gives the key "device_name" and the value "Host", and a value
            // may hold further "=" signs.
            if (!scratch.ApplyArguments({arg}).empty() ||
                !scratch.Set(arg.substr(2, arg.find('=') - 2), arg.substr(arg.find('=') + 1))) {
                std::fprintf(stderr, "race-runner: the machine setting %s is refused\n", arg.c_str());
                return kExitUsage;
            }
            options.run.machineSettings.push_back(arg);
        } else if (arg.size() > 1 && arg[0] == '-') {
            std::fprintf(stderr, "race-runner: unknown option %s (try --help)\n", arg.c_str());
            return kExitUsage;
        } else {
            options.events.push_back(arg);
        }
    }
    return kRunEvents;
}

std::vector<std::string> ResolveEvents(const std::string& content, const std::string& argument)
{
    namespace fs = std::filesystem;
    std::error_code error;
    // An absolute argument replaces the whole path before it, as the path operator does, so the
    // second directory test below matters for folders given relative to the working directory.
    const fs::path below = fs::path(content) / kEventFolder / argument;
    fs::path folder;
    if (fs::is_directory(below, error))
        folder = below;
    else if (fs::is_directory(argument, error) && argument.find(kEventFolder) != std::string::npos)
        folder = argument;
    if (folder.empty()) {
        // An argument with the suffix is taken without looking on the disk; a bare id gets here
        // when its file exists.
        if (EndsWith(argument, kEventSuffix) || fs::is_regular_file(below.string() + kEventSuffix, error))
            return {IdOfFile(argument)};
        // Not a file of the content: a folder that is not there (the kit's
        // before its events exist), or an id the run reports as not loading.
        if (argument == kKitEventFolder || EndsWith(argument, "/")) {
            QX_LOG(g_RunnerWarn) << "race runner: no event folder " << below.string().c_str() << "\n";
            return {};
        }
        return {argument};
    }
    std::vector<std::string> files;
    // With an error code the walk ends on a failure instead of throwing, and the files found up to
    // then are still returned after the log line.
    for (fs::recursive_directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        if (it->is_regular_file(error) && EndsWith(it->path().string(), kEventSuffix))
            files.push_back(fs::absolute(it->path(), error).lexically_normal().string());
    }
    if (error)
        QX_LOG(g_RunnerWarn) << "race runner: cannot list " << folder.string().c_str() << ": "
                             << error.message().c_str() << "\n";
    // A directory walk has no set order; sorting gives the same run order each time. It compares
    // characters, not numbers, so "race_10" comes before "race_2".
    std::sort(files.begin(), files.end());
    std::vector<std::string> ids;
    for (const std::string& file : files)
        ids.push_back(IdOfFile(file));
    return ids;
}

}  // namespace racerunner
