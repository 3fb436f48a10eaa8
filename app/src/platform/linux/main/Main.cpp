// The program on Linux. By default it runs the application headless: the
// frames go to PNG files, input and the life cycle come from a script, and
// time from a virtual clock, so a run repeats exactly. With --window it
// runs in an SDL2 window instead. With debug-menu options it only starts
// the engine, drives the debug menu from the terminal and shuts down.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>
#include <vector>

#include "platform/linux/qx/ApplicationDelegate.h"
#include "platform/linux/qx/HeadlessHost.h"
#include "platform/linux/qx/HostScript.h"
#include "platform/linux/qx/PlatformConfig.h"
#include "platform/linux/qx/sdl/SDLHost.h"
#include "qx/IApplication.h"
#include "qx/Platform.h"
#include "qx/QXString.h"
#include "qx/System.h"
#include "qx/debug/DebugMenuConsole.h"
#include "qx/log/LogBuffer.h"

// Builds with the leak checker: blocks that the window system's libraries
// keep for the whole process (the message bus SDL opens, Mesa's software
// rasteriser after its first draw) are theirs, not the program's.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libdbus-1.so\nleak:swrast_dri.so\n";
}

namespace {

constexpr int kExitOk = 0;
constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;

struct Options {
    bool help = false;
    bool debugMenu = false;
    std::vector<std::string> debugCommands;
    bool window = false;
    int frames = -1;
    std::string script;
    std::string output = "frames";
    bool snapshotsOnly = false;
    std::string config;
    qx::PlatformConfig platform = qx::PlatformConfig::Defaults();
};

void PrintUsage(std::FILE* out, const char* program)
{
    std::fprintf(out,
                 "usage: %s [--help] [--frames N] [--script FILE] [--output DIR]\n"
                 "          [--snapshots-only] [--window] [--config FILE] [--KEY=VALUE]...\n"
                 "       %s [--debug-command LINE]... [--debug-menu]\n"
                 "  Runs the game's application headless: every frame is written as\n"
                 "  DIR/frame_00000.png ..., input and the life cycle come from the script,\n"
                 "  time from a virtual clock (60 frames a second).\n"
                 "\n"
                 "  -h, --help              print this text and exit\n"
                 "  --frames N              run N frames (default: the script's \"frames\", else 60)\n"
                 "  --script FILE           commands of the run, one a line, e.g.\n"
                 "                            frames 120\n"
                 "                            at 10 press 1 100 200   at 12 move 1 120 200\n"
                 "                            at 14 release 1         at 20 tilt 0 -0.5 -0.8\n"
                 "                            at 30 resign   at 31 background   at 40 foreground\n"
                 "                            at 41 active   at 50 snapshot name   at 60 terminate\n"
                 "  --output DIR            where frames go (default: frames)\n"
                 "  --snapshots-only        write only the script's snapshots\n"
                 "  --window                run in an SDL2 window instead (needs a display):\n"
                 "                          the mouse is a finger, the arrow keys or WASD tilt\n"
                 "                          the device, Escape or closing the window quits;\n"
                 "                          --frames N ends it after N frames\n"
                 "  --config FILE           machine settings, \"key = value\" lines\n"
                 "  --KEY=VALUE             one machine setting: resources, documents, machine,\n"
                 "                          device_type, content_scale, system_version\n"
                 "\n"
                 "  With these two, the engine only starts, runs the commands and shuts down:\n"
                 "  --debug-command LINE    after start-up, run one debug-menu command; may be\n"
                 "                          given more than once, the commands run in order:\n"
                 "                            list [PATH]   get PATH   press PATH\n"
                 "                            set PATH = VALUE   choose PATH = NAME   dump\n"
                 "  --debug-menu            after the commands, print the debug menu's tree\n"
                 "                          to standard output, one entry a line, indented\n"
                 "                          two spaces a level, branches ending in \"/\"\n"
                 "\n"
                 "exit status: 0 on success, 1 when the run, a debug-menu command or the\n"
                 "listing failed, 2 for a bad command line\n",
                 program, program);
}

// Returns false, naming the offending argument, on a bad command line.
bool ParseCount(const char* program, const char* text, int& value)
{
    char* end = nullptr;
    const long parsed = std::strtol(text, &end, 10);
    if (end == text || *end != '\0' || parsed < 0 || parsed > qx::HostScript::kMaxFrames) {
        std::fprintf(stderr, "%s: --frames needs a count from 0 to %d (try --help)\n", program,
                     qx::HostScript::kMaxFrames);
        return false;
    }
    value = static_cast<int>(parsed);
    return true;
}

bool ParseArguments(int argc, char** argv, Options& options)
{
    // Machine settings first: "--key=value" for the platform.
    std::vector<std::string> rest;
    for (int i = 1; i < argc; ++i)
        rest.push_back(argv[i]);
    for (size_t i = 0; i + 1 < rest.size(); ++i) {
        if (rest[i] == "--config") {
            options.config = rest[i + 1];
            if (!options.platform.LoadFile(options.config)) {
                std::fprintf(stderr, "%s: cannot use the config file '%s'\n", argv[0], options.config.c_str());
                return false;
            }
            rest.erase(rest.begin() + static_cast<long>(i), rest.begin() + static_cast<long>(i) + 2);
            break;
        }
    }
    rest = options.platform.ApplyArguments(rest);
    std::vector<char*> left;
    left.push_back(argv[0]);
    for (std::string& r : rest)
        left.push_back(&r[0]);
    argc = static_cast<int>(left.size());
    argv = left.data();

    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (std::strcmp(arg, "--window") == 0) {
            options.window = true;
        } else if (std::strcmp(arg, "--snapshots-only") == 0) {
            options.snapshotsOnly = true;
        } else if (std::strcmp(arg, "--frames") == 0 || std::strcmp(arg, "--script") == 0 ||
                   std::strcmp(arg, "--output") == 0) {
            if (!hasValue) {
                std::fprintf(stderr, "%s: %s needs a value (try --help)\n", argv[0], arg);
                return false;
            }
            const char* value = argv[++i];
            if (std::strcmp(arg, "--frames") == 0) {
                if (!ParseCount(argv[0], value, options.frames))
                    return false;
            } else if (std::strcmp(arg, "--script") == 0) {
                options.script = value;
            } else {
                options.output = value;
            }
        } else if (std::strcmp(arg, "--help") == 0 || std::strcmp(arg, "-h") == 0) {
            options.help = true;
        } else if (std::strcmp(arg, "--debug-menu") == 0) {
            options.debugMenu = true;
        } else if (std::strcmp(arg, "--debug-command") == 0) {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "%s: --debug-command needs a command (try --help)\n", argv[0]);
                return false;
            }
            options.debugCommands.push_back(argv[++i]);
        } else if (std::strncmp(arg, "--", 2) == 0 && std::strchr(arg, '=')) {
            std::fprintf(stderr, "%s: bad machine setting '%s' (try --help)\n", argv[0], arg);
            return false;
        } else {
            std::fprintf(stderr, "%s: unknown argument '%s' (try --help)\n", argv[0], arg);
            return false;
        }
    }
    return true;
}

bool RunDebugCommands(const std::vector<std::string>& commands, std::ostream& out)
{
    bool ok = true;
    for (const std::string& command : commands) {
        if (!qx::debug::DebugMenuConsole::RunCommand(command, out)) {
            QX_LOG(qx::log::error) << "debug menu: command failed: " << command << "\n";
            ok = false;
        }
    }
    return ok;
}

bool PrintDebugMenu(std::ostream& out)
{
    // The listing itself cannot tell an empty menu from a missing one.
    qx::debug::DebugMenuConsole::Items top;
    if (!qx::debug::DebugMenuConsole::List(qx::String(), top)) {
        QX_LOG(qx::log::error) << "debug menu: no menu after start-up\n";
        return false;
    }
    qx::debug::DebugMenuConsole::Dump(out);
    return true;
}


int RunMenuOnly(const Options& options)
{
    qx::System::Init();
    QX_LOG(qx::log::info) << "engine started\n";

    bool ok = RunDebugCommands(options.debugCommands, std::cout);
    if (options.debugMenu)
        ok = PrintDebugMenu(std::cout) && ok;
    std::cout.flush();
    if (!std::cout) {
        QX_LOG(qx::log::error) << "could not write to standard output\n";
        ok = false;
    }

    QX_LOG(qx::log::info) << "engine shutting down\n";
    qx::System::Shutdown();
    return ok ? kExitOk : kExitFailure;
}

int RunHeadless(const Options& options)
{
    qx::HeadlessHost::Options host;
    if (!options.script.empty() && !host.script.Load(options.script))
        return kExitFailure;
    host.frames = options.frames;
    host.outputFolder = options.output;
    host.writeEveryFrame = !options.snapshotsOnly;
    host.services = qx::ApplicationDelegate::Services::Defaults();
    // Named here, so the game's application is what the program links.
    host.services.getApplication = &qx::IApplication::GetApplication;
    qx::HeadlessHost runner(host);
    const int result = runner.Run();
    std::printf("%d frames, %d drawn, into %s\n", runner.GetFrameCount(), runner.GetPresentedCount(),
                options.output.c_str());
    return result == 0 ? kExitOk : kExitFailure;
}

int RunWindowed(const Options& options)
{
    qx::SDLHost::Options host;
    host.services = qx::ApplicationDelegate::Services::Defaults();
    host.services.getApplication = &qx::IApplication::GetApplication;
    if (options.frames >= 0)
        host.frameLimit = static_cast<uint64_t>(options.frames);
    qx::SDLHost window(host);
    return window.Run() == qx::SDLHost::kExitOk ? kExitOk : kExitFailure;
}

}  // namespace

int main(int argc, char** argv)
{
    Options options;
    if (!ParseArguments(argc, argv, options))
        return kExitUsage;
    if (options.help) {
        PrintUsage(stdout, argv[0]);
        return kExitOk;
    }
    qx::Platform::Configure(options.platform);
    if (options.debugMenu || !options.debugCommands.empty())
        return RunMenuOnly(options);
    if (options.window)
        return RunWindowed(options);
    return RunHeadless(options);
}
