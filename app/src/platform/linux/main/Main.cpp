// The program on Linux. By default it runs the game headless (with --demo
// the engine's sample program instead): the
// frames go to PNG files, input and the life cycle come from a script, and
// time from a virtual clock, so a run repeats exactly. With --window it
// runs in an SDL2 window instead. With debug-menu options it only starts
// the engine, drives the debug menu from the terminal and shuts down.

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "microedition/XMLParser.h"
#include "platform/linux/FrameTicks.h"
#include "platform/linux/ProgramOptions.h"
#include "platform/linux/qx/ApplicationDelegate.h"
#include "platform/linux/qx/HeadlessHost.h"
#include "platform/linux/qx/HostSignals.h"
#include "platform/linux/qx/sdl/SDLHost.h"
#include "qx/IApplication.h"
#include "qx/Platform.h"
#include "qx/QXString.h"
#include "qx/System.h"
#include "qx/SystemShutdown.h"
#include "qx/debug/AllocationMetrics.h"
#include "qx/debug/DebugMenu.h"
#include "qx/debug/DebugMenuConsole.h"
#include "qx/log/LogBuffer.h"
#include "qx/pelio/mgp/MgpMachine.h"
#include "zarn/Application.h"
#include "zarn/DemoApplication.h"
#include "zarn/event/simulation/RaceSeedSource.h"

// Builds with the leak checker: blocks that the window system's libraries
// keep for the whole process (the message bus SDL opens, Mesa's software
// rasteriser after its first draw) are theirs, not the program's; so is the
// error text SDL keeps per thread when the game thread finds no audio device.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libdbus-1.so\nleak:swrast_dri.so\nleak:libSDL2-2.0.so\n";
}

namespace {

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

int RunMenuOnly(const zarn::ProgramOptions& options)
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
    return ok ? zarn::kExitOk : zarn::kExitFailure;
}

// The sample program, made on the first call and deleted by the engine's
// ordered shutdown, as the game's application is.
qx::IApplication* GetDemoApplication()
{
    static qx::SystemShutdownPointer<zarn::DemoApplication>* demo = nullptr;
    if (!demo)
        demo = new qx::SystemShutdownPointer<zarn::DemoApplication>(new zarn::DemoApplication);
    return demo->Get();
}

qx::ApplicationDelegate::Services MakeServices(const zarn::ProgramOptions& options)
{
    qx::ApplicationDelegate::Services services = qx::ApplicationDelegate::Services::Defaults();
    // Named here, so the game's application is what the program links.
    services.getApplication = options.demo ? &GetDemoApplication : &qx::IApplication::GetApplication;
    return services;
}

int RunHeadless(const zarn::ProgramOptions& options)
{
    qx::HeadlessHost::Options host;
    if (!options.script.empty() && !host.script.Load(options.script))
        return zarn::kExitFailure;
    host.frames = options.frames;
    host.outputFolder = options.output;
    host.writeEveryFrame = !options.snapshotsOnly;
    host.paced = options.paced;
    host.services = MakeServices(options);
    // The script's "event NAME" picks the game's race.
    if (!options.demo) {
        host.loadEvent = [](const std::string& name) {
            qx::app::Application* game = dynamic_cast<qx::app::Application*>(qx::IApplication::GetApplication());
            return game && game->ChooseEvent(name);
        };
    }
    // Every race's draws follow from the run's seed, also those made on the
    // loader's thread, whose moment on the virtual clock varies: the game
    // hands the source to every race it builds. The source outlives the
    // application, which may be asked for until the program ends.
    static zarn::event::RepeatableRaceSeedSource seeds(static_cast<uint32_t>(host.engineSeed));
    if (!options.demo) {
        host.services.getApplication = []() -> qx::IApplication* {
            qx::app::Application* game = qx::app::Application::GetApplication();
            if (game)
                game->SetRaceSeedSource(&seeds);
            return game;
        };
    }
    qx::HeadlessHost runner(host);
    const int result = runner.Run();
    // The frames the run had; a failed run says so (its log says why).
    std::printf("%s%d frames, %d drawn, into %s\n", result == 0 ? "" : "the run failed after ",
                runner.GetFrameCount(), runner.GetPresentedCount(), options.output.c_str());
    return result == 0 ? zarn::kExitOk : zarn::kExitFailure;
}

int RunWindowed(const zarn::ProgramOptions& options)
{
    qx::SDLHost::Options host;
    host.services = MakeServices(options);
    host.keyLean = options.platform.keyLean;
    host.padStick = options.platform.padStick;
    // A virtual pad read from a named pipe, for drivers outside the
    // program (scripts/window-route.sh).
    if (const char* pad = std::getenv("ZARN_VIRTUAL_PAD"))
        host.virtualPadPath = pad;
    // The more-games page goes to the desktop's browser, as the web views do.
    qx::pelio::SetMgpWebViewHost(qx::pelio::MgpWebViewHost::kWindow);
    if (options.frames >= 0)
        host.frameLimit = static_cast<uint64_t>(options.frames);
    if (zarn::FrameTicks::IsWanted()) {
        const std::shared_ptr<zarn::FrameTicks> ticks = std::make_shared<zarn::FrameTicks>();
        host.onTurn = [ticks](qx::SDLHost& shown) { ticks->Update(shown.GetPresentedFrameCount()); };
    }
    qx::SDLHost window(host);
    return window.Run() == qx::SDLHost::kExitOk ? zarn::kExitOk : zarn::kExitFailure;
}

}  // namespace

int main(int argc, char** argv)
{
    // The allocation report at exit is for when something is counted; a
    // table of zeros says nothing.
    qx::debug::AllocationMetrics::SetFinalReportSkippedWhenEmpty(true);
    zarn::ProgramOptions options;
    const int early = zarn::ParseCommandLine(argc, argv, options);
    if (early != zarn::kRunProgram)
        return early;
    const int mixed = zarn::CheckCombination(argv[0], options);
    if (mixed != zarn::kRunProgram)
        return mixed;
    qx::Platform::Configure(options.platform);
    // Only a machine that asks for it opens the debug menu by taps.
    qx::debug::DebugMenu::SetGestureEnabled(options.platform.debugGesture);
    // The XML library is set up here, on the main thread, before any web
    // query's thread parses an answer.
    midp::XMLParser::InitializeLibrary();
    if (options.debugMenu || !options.debugCommands.empty())
        return RunMenuOnly(options);
    // From here SIGTERM and SIGINT end the run as closing its window does,
    // also before a host's loop begins and while its game is torn down.
    qx::HostSignals signals;
    if (options.window)
        return RunWindowed(options);
    return RunHeadless(options);
}
