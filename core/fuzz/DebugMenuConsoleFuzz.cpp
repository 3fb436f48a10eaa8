// The debug menu's console: each line of the input is one command run
// against a small menu of every item kind, made fresh for each input.

#include <sstream>
#include <string>

#include <boost/function.hpp>

#include "fuzz/support/FuzzTarget.h"
#include "qx/debug/ActionList.h"
#include "qx/debug/DebugMenu.h"
#include "qx/debug/DebugMenuConsole.h"

namespace {

using qx::debug::DebugMenu;

// Runs text as console commands against a menu bound to local variables, and accepts the input if
// at least one command succeeds. The seeds name the same item paths that ReadInput registers,
// mixing ordinary commands with awkward ones: a fraction and "nan" for an integer item, a set on
// an action, and "Resend", which is not among the choices.
qx::fuzz::Seeds ConsoleSeeds()
{
    return {
        qx::fuzz::ToSeed("list\nlist Core/Renderer\npress Core/Renderer/Merge Draw Calls\n"
                         "get Core/Renderer/Merge Draw Calls\nset Core/Draw Calls = 17.9\nget Core/Draw Calls\n"),
        qx::fuzz::ToSeed("set Core/Draw Calls = nan\nset Core/Shutdown = 1\npress Core/Shutdown\npress Core\n"),
        qx::fuzz::ToSeed("choose Multiplayer/Future packet = Drop\nget Multiplayer/Future packet\n"
                         "choose Multiplayer/Future packet = Resend\nget Cor\n"),
    };
}

}  // namespace

namespace {

bool ReadInput(const uint8_t* data, size_t size)
{
    // Init and Shutdown bracket each run, so no item outlives the locals whose addresses it was
    // given.
    qx::debug::ActionList::Init();
    int drawCalls = -1;
    bool merge = false;
    int response = 1;
    DebugMenu::Add(L"Core/Draw Calls", &drawCalls, -1, 250);
    DebugMenu::Add(L"Core/Renderer/Merge Draw Calls", &merge);
    DebugMenu::Add(L"Core/Shutdown", boost::function<void()>([] {}));
    DebugMenu::AddChoice(L"Multiplayer/Future packet", &response).Add(L"Drop", 0).Add(L"Apply", 1);

    std::istringstream lines(qx::fuzz::ToText(data, size));
    std::string line;
    std::ostringstream out;
    int done = 0;
    // A command that fails does not stop the run; later lines still meet the menu as earlier ones
    // left it.
    while (std::getline(lines, line))
        done += qx::debug::DebugMenuConsole::RunCommand(line, out) ? 1 : 0;
    qx::debug::ActionList::Shutdown();
    return done > 0;
}

}  // namespace

QX_FUZZ_TARGET("debugmenuconsole", ReadInput, ConsoleSeeds);
