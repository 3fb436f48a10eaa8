/*
 * Turns the command line into a filled ProgramOptions and a status that says whether to run.
 * ParseCommandLine hands the arguments to ParseArguments, which loads the config file, lets the
 * platform take its machine settings and then matches what is left against the program's own
 * switches. CheckCombination works on the filled options and refuses switches that do not go
 * together, so it belongs after a successful parse. Both return kRunProgram to go on or an exit
 * status to stop with, and on the stopping paths they turn the final allocation report off.
 * Complaints go to standard error, the requested help to standard output.
 */
#include "platform/linux/ProgramOptions.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/linux/qx/HostScript.h"
#include "platform/linux/qx/PadStick.h"
#include "qx/KeyLean.h"
#include "qx/debug/AllocationMetrics.h"

namespace zarn {

namespace {

// The whole text is one printf format. Its two %s take the program name and its four %g take the
// key-lean and pad defaults, matched purely by position, so a placeholder added or moved in the
// text needs the same change in the argument list. A literal percent sign has to be written twice.
// The defaults come from the constants of KeyLean and PadStick, so the help follows when those
// change.
void PrintUsage(std::FILE* out, const char* program)
{
    std::fprintf(out,
                 "usage: %s [--help] [--frames N] [--script FILE] [--output DIR]\n"
                 "          [--snapshots-only] [--paced] [--window] [--demo] [--config FILE] [--KEY=VALUE]...\n"
                 "       %s [--debug-command LINE]... [--debug-menu]\n"
                 "  Runs the game headless: every frame is written as DIR/frame_00000.png ...,\n"
                 "  input and the life cycle come from the script, time from a virtual clock\n"
                 "  (60 frames a second). The game starts with its intro splash, loads the\n"
                 "  tutorial race (or, once the tutorial is done, the main menu) behind its\n"
                 "  loading screen and runs the race scene on the first event's track.\n"
                 "\n"
                 "  -h, --help              print this text and exit\n"
                 "  --frames N              run N frames (default: the script's \"frames\", else 60)\n"
                 "  --script FILE           commands of the run, one a line, e.g.\n"
                 "                            frames 120\n"
                 "                            at 10 press 1 100 200   at 12 move 1 120 200\n"
                 "                            at 14 release 1         at 20 tilt 0 -0.5 -0.8\n"
                 "                            at 30 resign   at 31 background   at 40 foreground\n"
                 "                            at 41 active   at 50 snapshot name   at 60 terminate\n"
                 "                            at 70 text \"hi\"   at 71 backspace   at 72 return\n"
                 "                            at 73 dismiss   at 74 done (a web view's button)\n"
                 "  --output DIR            where frames go, made when missing (default: frames)\n"
                 "  --snapshots-only        write only the script's snapshots\n"
                 "  --paced                 present no frame before its time on the virtual\n"
                 "                          clock has come on the wall clock (a run that fell\n"
                 "                          behind catches up), so two programs playing each\n"
                 "                          other keep one rate\n"
                 "  --window                run in an SDL2 window instead (needs a display):\n"
                 "                          the mouse is a finger; closing the window quits;\n"
                 "                          keys, by their place on the keyboard:\n"
                 "                            Left/Right or A/D  steer (lean the device)\n"
                 "                            Up/Down or W/S     lean it forward and back\n"
                 "                            Space              brake\n"
                 "                            Left Shift         handbrake\n"
                 "                            N                  nitro\n"
                 "                            1 2 3              gadget buttons from the left\n"
                 "                            C                  camera\n"
                 "                            P or Escape        pause (Escape quits outside\n"
                 "                                               a race)\n"
                 "                          a game pad, in a race: left stick steers, left\n"
                 "                          trigger brakes, right trigger handbrakes, A nitro,\n"
                 "                          X Y B the gadgets, Back camera, Start pause; in\n"
                 "                          the menus the left stick moves the pointer, the\n"
                 "                          D-pad nudges it, A taps;\n"
                 "                          a text field being edited takes the keyboard\n"
                 "                          (Escape then ends editing);\n"
                 "                          --frames N ends it after N frames;\n"
                 "                          --script and --output are refused with it\n"
                 "  --demo                  run the engine's sample program instead of the game\n"
                 "                          (shapes, text, a model, a layout, the sample track)\n"
                 "  --config FILE           machine settings, \"key = value\" lines\n"
                 "  --KEY=VALUE             one machine setting: resources, documents, machine,\n"
                 "                          device_type, content_scale, system_version,\n"
                 "                          open_urls (1: web views open http and https\n"
                 "                          addresses in the desktop's browser; off unless set),\n"
                 "                          debug_gesture (1: three quick taps at the top of the\n"
                 "                          screen open the debug menu and its cheats; off\n"
                 "                          unless set; a cheated session uploads nothing),\n"
                 "                          legal_url (the base address of the legal pages),\n"
                 "                          reachability (auto, online or offline: whether the\n"
                 "                          online features find a network; auto asks the\n"
                 "                          machine's interfaces),\n"
                 "                          device_name (the name shown to the other player;\n"
                 "                          \"Player\" unless set),\n"
                 "                          net_interface (the interface a Wi-Fi session plays\n"
                 "                          on; \"lo\" unless set), net_discovery_port (the UDP\n"
                 "                          port its hosts and browsers find each other on),\n"
                 "                          net_impair (loss, latency and more on the Wi-Fi\n"
                 "                          socket, as loss:20,latency:100,seed:7; none unless\n"
                 "                          set),\n"
                 "                          key_lean_degrees (how far a held steering key\n"
                 "                          leans the device: 0 to 80, default %g),\n"
                 "                          key_lean_rate (how fast it leans and comes back,\n"
                 "                          degrees a second: 0 to 10000, 0 at once;\n"
                 "                          default %g),\n"
                 "                          pad_dead_zone (the share of a game pad's stick\n"
                 "                          travel that steers nothing: 0 to 0.9, default %g),\n"
                 "                          pad_curve (the bend of the rest: 1 straight, more\n"
                 "                          gentler near the middle; 0.25 to 5, default %g)\n"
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
                 program, program, qx::KeyLean::kDefaultFullDegrees, qx::KeyLean::kDefaultDegreesPerSecond,
                 qx::PadStick::kDefaultDeadZone, qx::PadStick::kDefaultCurve);
}

// Returns false, naming the offending argument, on a bad command line.
bool ParseCount(const char* program, const char* text, int& value)
{
    // strtol leaves end at the first character it did not use. For "abc" or an empty text that is
    // the start, and for "60x" it is the x, so both are refused; "-5" converts but fails the range
    // test. Leading blanks and a plus sign are accepted, so "+60" is 60.
    char* end = nullptr;
    const long parsed = std::strtol(text, &end, 10);
    if (end == text || *end != '\0' || parsed < 0 || parsed > qx::HostScript::kMaxFrames) {
        std::fprintf(stderr, "%s: --frames needs a count from 0 to %d (try --help)\n", program,
                     qx::HostScript::kMaxFrames);
        return false;
    }
    // The range test above comes first, so the value fits an int; on a refusal the caller's value
    // is left as it was.
    value = static_cast<int>(parsed);
    return true;
}

// Works in three passes: the config file, the machine settings, then the switches. It stops at the
// first bad argument with a message and false, and by then the options may already be partly
// filled, so a caller should not use them after a failure.
bool ParseArguments(int argc, char** argv, ProgramOptions& options)
{
    // Machine settings first: "--key=value" for the platform.
    std::vector<std::string> rest;
    // Works on copies without the program name, so that arguments can be taken out of the list
    // while the caller's argv stays as it was.
    for (int i = 1; i < argc; ++i)
        rest.push_back(argv[i]);
    // Written as i + 1 < size so that a value is sure to follow, and so that an empty list does
    // not wrap around as size() - 1 would. A --config in last place is therefore not handled here
    // and stays in the list.
    for (size_t i = 0; i + 1 < rest.size(); ++i) {
        if (rest[i] == "--config") {
            options.config = rest[i + 1];
            if (!options.platform.LoadFile(options.config)) {
                std::fprintf(stderr, "%s: cannot use the config file '%s'\n", argv[0], options.config.c_str());
                return false;
            }
            // Takes out the switch and its value together: from --paced --config a.cfg --demo,
            // with i at 1, --paced --demo remains. The search ends here, so one such pair is used
            // and a second stays in the list.
            rest.erase(rest.begin() + static_cast<long>(i), rest.begin() + static_cast<long>(i) + 2);
            break;
        }
    }
    // Runs after the file is loaded, so the settings on the command line are applied later than
    // those of the file, wherever --config stood. The arguments it returns are the ones the loop
    // below has to explain.
    rest = options.platform.ApplyArguments(rest);
    std::vector<char*> left;
    left.push_back(argv[0]);
    // The pointers lead into the strings of rest, so r must be a reference, and rest must neither
    // change nor go away while left is in use.
    for (std::string& r : rest)
        left.push_back(&r[0]);
    // From here argc and argv mean the shortened list; they are this function's own copies, so the
    // caller sees no change. Unlike the array main receives, this one has no null pointer at the
    // end, so argc is its only bound.
    argc = static_cast<int>(left.size());
    argv = left.data();

    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        // Tells only that another argument follows. It is taken as the value whatever it looks
        // like, so "--script --paced" names a file called --paced, while "--frames --paced" fails
        // in ParseCount.
        const bool hasValue = i + 1 < argc;
        if (std::strcmp(arg, "--window") == 0) {
            options.window = true;
        } else if (std::strcmp(arg, "--demo") == 0) {
            options.demo = true;
        } else if (std::strcmp(arg, "--snapshots-only") == 0) {
            options.snapshotsOnly = true;
        } else if (std::strcmp(arg, "--paced") == 0) {
            options.paced = true;
        } else if (std::strcmp(arg, "--frames") == 0 || std::strcmp(arg, "--script") == 0 ||
                   std::strcmp(arg, "--output") == 0) {
            if (!hasValue) {
                std::fprintf(stderr, "%s: %s needs a value (try --help)\n", argv[0], arg);
                return false;
            }
            // Moving i past the value keeps the loop from reading it as a switch. When one of
            // these switches is repeated, the last value stands.
            const char* value = argv[++i];
            if (std::strcmp(arg, "--frames") == 0) {
                if (!ParseCount(argv[0], value, options.frames))
                    return false;
            } else if (std::strcmp(arg, "--script") == 0) {
                options.script = value;
            } else {
                options.output = value;
                // Records that the folder was named on the command line, because the text of
                // output alone need not tell that from a default.
                options.outputGiven = true;
            }
        } else if (std::strcmp(arg, "--help") == 0 || std::strcmp(arg, "-h") == 0) {
            // Only noted, and the parsing goes on: a bad argument after --help still fails the
            // command line, and the help is then not printed.
            options.help = true;
        } else if (std::strcmp(arg, "--debug-menu") == 0) {
            options.debugMenu = true;
        } else if (std::strcmp(arg, "--debug-command") == 0) {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "%s: --debug-command needs a command (try --help)\n", argv[0]);
                return false;
            }
            // Repeated switches add to the list in the order given, which is the order the help
            // promises for running them.
            options.debugCommands.push_back(argv[++i]);
        } else if (std::strncmp(arg, "--", 2) == 0 && std::strchr(arg, '=')) {
            // Switches are matched whole, with their value as a separate argument, so anything
            // still here with dashes and an equals sign is reported as a setting that
            // ApplyArguments handed back. The test must stand before the last branch, which would
            // call it an unknown argument.
            std::fprintf(stderr, "%s: bad machine setting '%s' (try --help)\n", argv[0], arg);
            return false;
        } else {
            std::fprintf(stderr, "%s: unknown argument '%s' (try --help)\n", argv[0], arg);
            return false;
        }
    }
    return true;
}

}  // namespace

// Looks only at what conflicts with --window; without it every combination passes. Both conflicts
// are checked before returning, so a command line with --script and --output gets both messages in
// one go.
int CheckCombination(const char* program, const ProgramOptions& options)
{
    bool ok = true;
    if (options.window) {
        // The window's input is the player's and its frames go to the
        // screen: a script or a folder would be silently left unused.
        if (!options.script.empty()) {
            std::fprintf(stderr, "%s: --script cannot be used with --window (try --help)\n", program);
            ok = false;
        }
        if (options.outputGiven) {
            std::fprintf(stderr, "%s: --output cannot be used with --window (try --help)\n", program);
            ok = false;
        }
    }
    if (ok)
        return kRunProgram;
    // Reached only when the program is about to stop with a usage error; a run that goes on leaves
    // the report setting alone.
    qx::debug::AllocationMetrics::SetFinalReportEnabled(false);
    return kExitUsage;
}

// Gives kRunProgram when the options are ready for a run, kExitUsage for a bad command line and
// kExitOk once the help is printed. Callers must test for kRunProgram and not for success, since
// the help also succeeds but is no reason to start.
int ParseCommandLine(int argc, char** argv, ProgramOptions& options)
{
    const bool parsed = ParseArguments(argc, argv, options);
    if (parsed && !options.help)
        return kRunProgram;
    qx::debug::AllocationMetrics::SetFinalReportEnabled(false);
    // Tested before the help is printed, so an error wins when both occur: "--help --bogus" ends
    // with the usage status and only the error message.
    if (!parsed)
        return kExitUsage;
    PrintUsage(stdout, argv[0]);
    return kExitOk;
}

}  // namespace zarn
