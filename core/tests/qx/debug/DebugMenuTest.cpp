/*
 * Registers items with DebugMenu under slash-separated paths, then reads and drives them through
 * DebugMenuConsole, checking the effect on local variables that the items refer to. Both work on
 * one process-wide ActionList tree, which the fixture makes before a test and shuts down after it,
 * so a case starts without entries. The autosave list, the whitelist and the menu layer are not
 * part of that tree. The cases therefore allow for earlier autosave entries, run the whitelist in
 * a child process, and release the layer by hand.
 */
#include "qx/debug/DebugMenu.h"

#include <gtest/gtest.h>

#include <boost/function.hpp>
#include <boost/function.hpp>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "MenuFixture.h"
#include "qx/Layer.h"
#include "qx/debug/DebugMenuConsole.h"

namespace {

using menutest::W;
using Paths = std::vector<std::string>;
using qx::debug::DebugMenu;
using qx::debug::DebugMenuConsole;

class DebugMenuTest : public menutest::MenuFixture {
protected:
    // A failed read is reported with its path and the text is still returned. gtest's ASSERT
    // macros need a function returning void, so this one has to use EXPECT.
    std::string Annotation(const char* path)
    {
        qx::String text;
        EXPECT_TRUE(DebugMenuConsole::Read(W(path), text)) << path;
        return qx::StringToStdString(text);
    }
};

TEST_F(DebugMenuTest, IntSliderShowsTheIntAndStoresTruncatedValues)
{
    struct Case {
        int min;
        int max;
        float slider;
        int stored;
    };
    // The fraction is cut toward zero, not rounded or floored: -2.7 gives -2 where floor would
    // give -3, and 249.99 gives 249.
    const Case cases[] = {
        {0, 10, 3.7f, 3},
        {-5, 5, -2.7f, -2},
        {0, 10, 12.0f, 10},     // the slider stays within its range
        {-5, 5, -9.5f, -5},
        {-1, 250, 249.99f, 249},
    };
    for (const Case& c : cases) {
        // 7 lies outside the -5 to 5 ranges, and the item must still show "7.00": registering and
        // reading do not pull the variable into range, whereas setting through the slider does.
        int value = 7;
        DebugMenu::Add(W("Core/Draw Calls"), &value, c.min, c.max);
        EXPECT_EQ(Annotation("Core/Draw Calls"), "7.00");
        EXPECT_TRUE(DebugMenuConsole::SetValue(W("Core/Draw Calls"), c.slider));
        EXPECT_EQ(value, c.stored) << c.slider;
        // The item writes to value by address, and value ends with this pass, so the item has to
        // go first.
        DebugMenu::Remove(W("Core/Draw Calls"));
    }
}

TEST_F(DebugMenuTest, FloatItemsReadAndWriteTheVariableDirectly)
{
    // 0.5 and 1.25 are exact in binary, which lets the checks compare floats for equality.
    float speed = 0.5f;
    DebugMenu::Add(W("Tune/Speed"), &speed, 0.0f, 2.0f);
    EXPECT_EQ(Annotation("Tune/Speed"), "0.50");
    EXPECT_TRUE(DebugMenuConsole::SetValue(W("Tune/Speed"), 1.25f));
    EXPECT_EQ(speed, 1.25f);
    // NaN fails both range comparisons, so a clamp built from them could let it through to the
    // variable. It has to be turned away before the store.
    EXPECT_FALSE(DebugMenuConsole::SetValue(W("Tune/Speed"), std::nanf(""))) << "not a number is refused";
    EXPECT_EQ(speed, 1.25f);
}

TEST_F(DebugMenuTest, ANewItemAtAPathReplacesTheOldOne)
{
    bool flag = true;
    int commands = 0;
    DebugMenu::Add(W("Core/Thing"), &flag);
    // Same path, different kind of item. The list must still hold one "Core/Thing" below the
    // "Core" parent that the first Add made, and a press must run the command. Had the switch
    // stayed, the press would have turned flag to false.
    DebugMenu::Add(W("Core/Thing"), boost::function<void()>([&commands] { ++commands; }));
    EXPECT_EQ(EntryPaths(), (Paths{"Core", "Core/Thing"}));
    EXPECT_TRUE(DebugMenuConsole::Press(W("Core/Thing")));
    EXPECT_EQ(commands, 1);
    EXPECT_TRUE(flag) << "the switch is gone";
}

TEST_F(DebugMenuTest, BooleanItemsOverVariablesAndFunctions)
{
    bool variable = true;
    bool stored = false;
    DebugMenu::Add(W("Flags/Variable"), &variable);
    // A press on a boolean item reads the current state and stores its opposite. Here that goes
    // through the getter and setter pair, so stored turns from false to true, while the other item
    // flips its variable in place.
    DebugMenu::Add(W("Flags/Function"), boost::function<bool()>([&stored] { return stored; }),
                   boost::function<void(bool)>([&stored](bool v) { stored = v; }));
    EXPECT_TRUE(DebugMenuConsole::Press(W("Flags/Variable")));
    EXPECT_TRUE(DebugMenuConsole::Press(W("Flags/Function")));
    EXPECT_FALSE(variable);
    EXPECT_TRUE(stored);
}

TEST_F(DebugMenuTest, ChoiceWithoutValuesListsNothingAndShowsQuestionMark)
{
    enum Response { kDrop = 0, kApply = 1, kQueue = 2 };
    Response response = kApply;
    qx::debug::ChoiceActionRef<Response> ref = DebugMenu::AddChoice(W("Multiplayer/Future packet"), &response);
    orvostl::vector<qx::String> choices;
    // True means the path leads to a choice item, even one with an empty list; the missing values
    // show up as the "?" text.
    ASSERT_TRUE(DebugMenuConsole::ListChoices(W("Multiplayer/Future packet"), choices));
    EXPECT_TRUE(choices.empty());
    EXPECT_EQ(Annotation("Multiplayer/Future packet"), "?");

    // Values added through the handle after registration show in the tree.
    ref.Add(W("Queue"), kQueue).Add(W("Apply"), kApply);
    // The shown name is looked up by value, not by position: response holds 1, which belongs to
    // "Apply", the second value added.
    EXPECT_EQ(Annotation("Multiplayer/Future packet"), "Apply");
    EXPECT_TRUE(DebugMenuConsole::Choose(W("Multiplayer/Future packet"), W("Queue")));
    EXPECT_EQ(response, kQueue);
    // kDrop is in the enum but was not added to the item, so its name cannot be chosen.
    EXPECT_FALSE(DebugMenuConsole::Choose(W("Multiplayer/Future packet"), W("Drop")));
}

TEST_F(DebugMenuTest, MalformedPathsAreRefused)
{
    // These paths have an empty segment at the start, at the end or in the middle, or nothing
    // else. The list must stay empty, so a refused path such as "A//B" may not leave its parent
    // "A" behind.
    for (const char* path : {"", "/A", "A/", "A//B", "/"}) {
        DebugMenu::Add(W(path), boost::function<void()>([] {}));
        EXPECT_TRUE(EntryPaths().empty()) << '"' << path << '"';
    }
}

TEST_F(DebugMenuTest, AutosaveListStartsWithCoreAndKeepsDuplicatesInOrder)
{
    DebugMenu::AddAutosaveItem(W("Core"));
    DebugMenu::AddAutosaveItem(W("Tune"));
    Paths visited;
    DebugMenu::ForEachAutosaveItem([&visited](const qx::String& p) { visited.push_back(qx::StringToStdString(p)); });
    // Two items were added here, so three or more means that the leading "Core" was there already.
    // Entries from earlier tests may stand between, which is why the checks look at the first and
    // the last two.
    ASSERT_GE(visited.size(), 3u);
    EXPECT_EQ(visited[0], "Core");
    EXPECT_EQ(Paths(visited.end() - 2, visited.end()), (Paths{"Core", "Tune"}));
    EXPECT_EQ(DebugMenu::GetAutosaveItems().size(), visited.size());
    DebugMenu::SaveAllAutosaveItems();
    // An empty boost::function throws when called. The list is not empty, so the call happens and
    // the exception must reach the caller.
    EXPECT_THROW(DebugMenu::ForEachAutosaveItem(boost::function<void(const qx::String&)>()), boost::bad_function_call);
}

TEST(DebugMenuWithoutTreeTest, CallsWithoutATreeDoNothing)
{
    // This case uses no fixture, so it makes sure itself that no tree is in place.
    qx::debug::ActionList::Shutdown();
    bool flag = false;
    int value = 0;
    DebugMenu::Add(W("Core/Flag"), &flag);
    DebugMenu::Add(W("Core/Value"), &value, 0, 10);
    // AddChoice must return a handle that can still be chained when there is no item behind it.
    DebugMenu::AddChoice(W("Core/Choice"), &value).Add(W("One"), 1);
    DebugMenu::Remove(W("Core"));
    DebugMenu::Refresh();
    DebugMenu::Load(W("Core"));
    DebugMenu::SaveAllAutosaveItems();
    DebugMenuConsole::Items items;
    EXPECT_FALSE(DebugMenuConsole::List(W(""), items));
    EXPECT_FALSE(DebugMenuConsole::Press(W("Core/Flag")));
    // None of the calls above may make a tree on demand.
    EXPECT_EQ(qx::debug::ActionList::GetActionList(), nullptr);
}

// The whitelist lives for the whole process, so each case runs in a child.
class WhitelistTest : public menutest::MenuFixture {
protected:
    void SetUp() override
    {
        // In this style gtest starts the test program again for the child and runs this test from
        // its beginning, SetUp included, so the child has a tree of its own.
        GTEST_FLAG_SET(death_test_style, "threadsafe");
        MenuFixture::SetUp();
    }
};

TEST_F(WhitelistTest, OnlyEntriesUnderAWhitelistedPrefixAreListed)
{
    auto child = [this] {
        for (const char* p : {"Cheats/Money", "CheatsExtra/Cars", "Core/Draw Calls", "A/B/c"})
            DebugMenu::Add(W(p), boost::function<void()>([p] { (void)p; }));
        // With no whitelist item yet everything is listed, in the order of registration.
        const bool everything = Listed("") == Paths{"Cheats", "CheatsExtra", "Core", "A"};
        DebugMenu::AddWhitelistItem(W("Cheats"));
        // The prefix is compared as plain text, not by path segment, so "Cheats" lets
        // "CheatsExtra" through as well.
        const bool prefix = Listed("") == Paths{"Cheats", "CheatsExtra"};
        DebugMenu::AddWhitelistItem(W("A/B"));
        // "A" itself is not under "A/B", so nothing below it is reachable.
        const bool hidden = Listed("") == Paths{"Cheats", "CheatsExtra"} && Listed("A") == Paths{"B"};
        const bool items = DebugMenu::GetWhitelistItems().size() == 2;
        // Failed expectations in the child would not count in the parent, so the results are
        // folded into the exit code: 0 when all four hold, otherwise 1.
        std::exit(everything && prefix && hidden && items ? 0 : 1);
    };
    EXPECT_EXIT(child(), ::testing::ExitedWithCode(0), "");
}

TEST(DebugMenuLayerTest, OneLayerUntilReleasedThatPassesEveryEventOn)
{
    boost::shared_ptr<qx::Layer> layer = qx::debug::DebugMenu::GetDebugMenuLayer();
    ASSERT_TRUE(layer);
    EXPECT_EQ(layer, qx::debug::DebugMenu::GetDebugMenuLayer());
    EXPECT_FALSE(layer->ReceivesEvents());
    EXPECT_FALSE(layer->IsOpaque());
    qx::debug::DebugMenu::ReleaseDebugMenuLayer();
    // The menu's hold is gone; a holder keeps its layer, a new one is made.
    EXPECT_EQ(1, layer.use_count());
    // The old layer is still held here, so its address cannot be reused and differing pointers do
    // mean a new layer.
    EXPECT_NE(layer, qx::debug::DebugMenu::GetDebugMenuLayer());
    qx::debug::DebugMenu::ReleaseDebugMenuLayer();
}

// A module's screens come in through the factory; a factory that makes
// nothing, or none at all, leaves the placeholder. Setting the activation
// region makes the layer and keeps the rectangle.
TEST(DebugMenuLayerTest, TheInstalledFactoryMakesTheLayerAndTheRegionIsKept)
{
    using qx::debug::DebugMenu;
    // A type of its own lets the dynamic_cast below tell the factory's layer from the placeholder.
    class ScreensLayer : public qx::Layer {
    public:
        ScreensLayer() : qx::Layer("Screens") {}
        void OnDraw(const boost::intrusive_ptr<m3g::Renderer>&) override {}
    };
    int made = 0;
    // The order matters: the first factory refers to the local counter made, and the last case
    // installs an empty one, so that no factory pointing at this frame outlives the test.
    const struct {
        const char* name;
        DebugMenu::LayerFactory factory;
        bool screens;
    } cases[] = {
        {"screens", [&made] { ++made; return boost::shared_ptr<qx::Layer>(new ScreensLayer); }, true},
        {"a factory that makes nothing", [] { return boost::shared_ptr<qx::Layer>(); }, false},
        {"no factory", DebugMenu::LayerFactory(), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The layer is kept once made, so without this release the next case would get the
        // previous layer and its factory would not be asked.
        DebugMenu::ReleaseDebugMenuLayer();
        DebugMenu::SetDebugMenuLayerFactory(c.factory);
        EXPECT_EQ(qx::BaseRectangle<int>(-1, -1, -1, -1), DebugMenu::GetActivationRegion());
        // This call already makes the layer, so the factory has to be installed before it. The two
        // GetDebugMenuLayer calls below must then return that same layer, which is why made ends
        // at 1.
        DebugMenu::SetActivationRegion(qx::BaseRectangle<int>(100, 0, 160, 60));
        const boost::shared_ptr<qx::Layer> layer = DebugMenu::GetDebugMenuLayer();
        EXPECT_EQ(c.screens, dynamic_cast<ScreensLayer*>(layer.get()) != nullptr);
        EXPECT_EQ(layer, DebugMenu::GetDebugMenuLayer());
        EXPECT_EQ(qx::BaseRectangle<int>(100, 0, 160, 60), DebugMenu::GetActivationRegion());
        DebugMenu::SetActivationRegion(qx::BaseRectangle<int>(-1, -1, -1, -1));
    }
    EXPECT_EQ(1, made) << "made once, on the first call";
    DebugMenu::ReleaseDebugMenuLayer();
}

}  // namespace
