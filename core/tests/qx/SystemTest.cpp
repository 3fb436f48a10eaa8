#include "qx/System.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "qx/debug/ActionList.h"
#include "qx/debug/DebugMenu.h"
#include "qx/debug/DebugMenuConsole.h"

namespace {

// Writes its deletion to standard error, after the holder's "Shutdown " line.
struct Probe {
    explicit Probe(const char* name) : m_Name(name) {}
    ~Probe() { std::fprintf(stderr, "deleted %s\n", m_Name); }
    const char* m_Name;
};

// System::Shutdown ends every singleton of the process, so each case runs
// in a child of its own.
class SystemTest : public ::testing::Test {
protected:
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

TEST_F(SystemTest, ShutdownRunsTheNewestItemFirstAndEmptiesTheList)
{
    auto child = [] {
        // Held as the singleton accessors hold theirs.
        static qx::SystemShutdownPointer<Probe> a(new Probe("A"), "A");
        static qx::SystemShutdownPointer<Probe> b(new Probe("B"), "B");
        static qx::SystemShutdownPointer<Probe> c(new Probe("C"), nullptr);
        qx::System::Shutdown();
        std::exit(qx::System::GetShutdownList().IsEmpty() ? 0 : 1);
    };
    EXPECT_EXIT(child(), ::testing::ExitedWithCode(0), "^deleted C\nShutdown B\ndeleted B\nShutdown A\ndeleted A\n");
}

TEST_F(SystemTest, AnItemDestroyedAfterShutdownLeavesTheListEmpty)
{
    auto child = [] {
        auto* item = new qx::SystemShutdownPointer<Probe>(new Probe("late"), nullptr);
        qx::System::Shutdown();
        delete item;  // already shut down: nothing left to delete
        std::exit(qx::System::GetShutdownList().IsEmpty() ? 0 : 1);
    };
    EXPECT_EXIT(child(), ::testing::ExitedWithCode(0), "^deleted late\ngroup ");
}

// An item that makes another singleton while shutting down: the new one is
// run as well, and nothing is run twice.
struct Spawner : qx::SystemShutdownItem {
    void Shutdown() override
    {
        std::fprintf(stderr, "spawner\n");
        static qx::SystemShutdownPointer<Probe> spawned(new Probe("spawned"), nullptr);
    }
};

TEST_F(SystemTest, ItemsMadeDuringShutdownAreShutDownToo)
{
    auto child = [] {
        static Spawner spawner;
        qx::System::Shutdown();
        std::exit(qx::System::GetShutdownList().IsEmpty() ? 0 : 1);
    };
    EXPECT_EXIT(child(), ::testing::ExitedWithCode(0), "^spawner\ndeleted spawned\ngroup ");
}

TEST_F(SystemTest, InitMakesTheMenuWithAllocationItemsAndShutdownEndsIt)
{
    auto child = [] {
        qx::System::Init();
        qx::debug::DebugMenuConsole::Items items;
        const bool listed = qx::debug::DebugMenuConsole::List(qx::StringFromCString("Core/Allocations"), items) &&
                            items.size() == 9 && qx::StringToStdString(items[0].name) == "Format CSV";
        // The menu's lists are in use before the end, as in a running game.
        const bool lists = qx::debug::DebugMenu::GetAutosaveItems().size() == 1 &&
                           qx::debug::DebugMenu::GetWhitelistItems().empty();
        qx::System::Shutdown();
        const bool gone = qx::debug::ActionList::GetActionList() == nullptr;
        // Menu calls after the tree has gone do nothing.
        bool flag = false;
        qx::debug::DebugMenu::Add(qx::StringFromCString("Late/Flag"), &flag);
        qx::debug::DebugMenu::AddWhitelistItem(qx::StringFromCString("Late"));
        qx::debug::DebugMenu::AddAutosaveItem(qx::StringFromCString("Late"));
        const bool quiet = qx::debug::DebugMenu::IsWhitelisted(qx::StringFromCString("Anything")) &&
                           qx::debug::DebugMenu::GetAutosaveItems().empty();
        std::exit((listed ? 0 : 1) | (lists ? 0 : 2) | (gone ? 0 : 4) | (quiet ? 0 : 8));
    };
    EXPECT_EXIT(child(), ::testing::ExitedWithCode(0), "");
}

}  // namespace
