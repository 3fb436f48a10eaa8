// The program on Linux. It runs the engine's start-up and ordered shutdown;
// the game grows into it. Between the two, a terminal user can drive the
// debug menu that the engine's modules registered during start-up: run menu
// commands and print the whole tree.

#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>
#include <vector>

#include "qx/QXString.h"
#include "qx/System.h"
#include "qx/debug/DebugMenuConsole.h"
#include "qx/log/LogBuffer.h"

namespace {

constexpr int kExitOk = 0;
constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;

struct Options {
    bool help = false;
    bool debugMenu = false;
    std::vector<std::string> debugCommands;
};

void PrintUsage(std::FILE* out, const char* program)
{
    std::fprintf(out,
                 "usage: %s [--help] [--debug-command LINE]... [--debug-menu]\n"
                 "  Starts the engine, then shuts it down in order.\n"
                 "\n"
                 "  -h, --help              print this text and exit\n"
                 "  --debug-command LINE    after start-up, run one debug-menu command; may be\n"
                 "                          given more than once, the commands run in order:\n"
                 "                            list [PATH]   get PATH   press PATH\n"
                 "                            set PATH = VALUE   choose PATH = NAME   dump\n"
                 "  --debug-menu            after the commands, print the debug menu's tree\n"
                 "                          to standard output, one entry a line, indented\n"
                 "                          two spaces a level, branches ending in \"/\"\n"
                 "\n"
                 "exit status: 0 on success, 1 when a debug-menu command or the listing\n"
                 "failed, 2 for a bad command line\n",
                 program);
}

// Returns false, naming the offending argument, on a bad command line.
bool ParseArguments(int argc, char** argv, Options& options)
{
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        if (std::strcmp(arg, "--help") == 0 || std::strcmp(arg, "-h") == 0) {
            options.help = true;
        } else if (std::strcmp(arg, "--debug-menu") == 0) {
            options.debugMenu = true;
        } else if (std::strcmp(arg, "--debug-command") == 0) {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "%s: --debug-command needs a command (try --help)\n", argv[0]);
                return false;
            }
            options.debugCommands.push_back(argv[++i]);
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
