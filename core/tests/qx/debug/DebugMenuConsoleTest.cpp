/*
 * These tests drive the debug menu as text, either by dumping the whole tree or by running one
 * command line at a time. The fixture registers items backed by its own members, so a command's
 * effect can be seen both in its answer and in the member. Commands find items by full path, and
 * failures are reported by a false result together with a message.
 */
#include "qx/debug/DebugMenuConsole.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "MenuFixture.h"
#include "qx/debug/DebugMenu.h"

namespace {

using menutest::W;
using qx::debug::DebugMenu;
using qx::debug::DebugMenuConsole;

class DebugMenuConsoleTest : public menutest::MenuFixture {
protected:
    void SetUp() override
    {
        MenuFixture::SetUp();
        // The range is -1 to 250, and the starting value of -1 is its lower end.
        DebugMenu::Add(W("Core/Draw Calls"), &drawCalls, -1, 250);
        DebugMenu::Add(W("Core/Renderer/Merge Draw Calls"), &merge);
        DebugMenu::Add(W("Core/Shutdown"), boost::function<void()>([this] { ++shutdowns; }));
        DebugMenu::AddChoice(W("Multiplayer/Future packet"), &response).Add(W("Drop"), 0).Add(W("Apply"), 1);
    }

    // Runs one command line; the answer text and whether it worked.
    std::pair<bool, std::string> Run(const std::string& line)
    {
        // A fresh stream for each command keeps earlier answers out of the comparison.
        std::ostringstream out;
        const bool ok = DebugMenuConsole::RunCommand(line, out);
        return std::make_pair(ok, out.str());
    }

    int drawCalls = -1;
    bool merge = false;
    int shutdowns = 0;
    int response = 1;
};

TEST_F(DebugMenuConsoleTest, DumpShowsTheWholeMenuInOrder)
{
    std::ostringstream out;
    DebugMenuConsole::Dump(out);
    // Branches end in a slash and indent their children by two spaces. An item with an empty
    // annotation, such as Shutdown, has no equals sign, and the choice shows the name for its
    // value of 1.
    EXPECT_EQ(out.str(),
              "Core/\n"
              "  Draw Calls = -1.00\n"
              "  Renderer/\n"
              "    Merge Draw Calls = \xE2\x9C\x98\n"
              "  Shutdown\n"
              "Multiplayer/\n"
              "  Future packet = Apply\n");
}

TEST_F(DebugMenuConsoleTest, CommandsDriveTheMenuByPath)
{
    struct Case {
        const char* line;
        bool ok;
        const char* answer;
    };
    // The rows share one menu and must run in this order, since each get reads what the row before
    // it did. Setting 17.9 on the integer leaves 17, and 1e9 is held to the maximum of 250. Text
    // that is not a number, and "nan", are refused. "Cor" finds nothing because part of a name
    // does not match.
    const Case cases[] = {
        {"list", true, "Core/\nMultiplayer/\n"},
        {"list Core/Renderer", true, "Merge Draw Calls = \xE2\x9C\x98\n"},
        {"press Core/Renderer/Merge Draw Calls", true, ""},
        {"get Core/Renderer/Merge Draw Calls", true, "\xE2\x9C\x94\n"},
        {"set Core/Draw Calls = 17.9", true, ""},
        {"get Core/Draw Calls", true, "17.00\n"},
        {"set Core/Draw Calls = 1e9", true, ""},
        {"get Core/Draw Calls", true, "250.00\n"},
        {"set Core/Draw Calls = many", false, "cannot set Core/Draw Calls to many\n"},
        {"set Core/Draw Calls = nan", false, "cannot set Core/Draw Calls to nan\n"},
        {"set Core/Shutdown = 1", false, "cannot set Core/Shutdown to 1\n"},
        {"press Core/Shutdown", true, ""},
        {"press Core", false, "cannot press Core\n"},
        {"press Core/Draw Calls", false, "cannot press Core/Draw Calls\n"},
        {"choose Multiplayer/Future packet = Drop", true, ""},
        {"get Multiplayer/Future packet", true, "Drop\n"},
        {"choose Multiplayer/Future packet = Resend", false, "no choice Resend at Multiplayer/Future packet\n"},
        {"get Core/Missing", false, "no item at Core/Missing\n"},
        {"get Cor", false, "no item at Cor\n"},
    };
    for (const Case& c : cases) {
        const std::pair<bool, std::string> result = Run(c.line);
        EXPECT_EQ(result.first, c.ok) << c.line;
        EXPECT_EQ(result.second, c.answer) << c.line;
    }
    // The members hold the sum of all rows: the refused commands left 250 in place, and the
    // command item ran once, from its press and not from the failed set.
    EXPECT_TRUE(merge);
    EXPECT_EQ(drawCalls, 250);
    EXPECT_EQ(shutdowns, 1);
    EXPECT_EQ(response, 0);
    // An unknown word and an empty line both count as failures.
    EXPECT_FALSE(Run("frobnicate").first);
    EXPECT_FALSE(Run("").first);
}

}  // namespace
