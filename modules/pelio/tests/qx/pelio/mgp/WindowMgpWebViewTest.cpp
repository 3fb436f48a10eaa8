#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "MgpRig.h"
#include "platform/linux/qx/URLOpener.h"
#include "qx/pelio/MTXEvents.h"
#include "qx/pelio/mgp/WindowMgpWebView.h"
#include "support/Captured.h"

namespace qx {
namespace pelio {
namespace {

using mgptesting::MgpRig;

class WindowMgpWebViewTest : public ::testing::Test {
protected:
    WindowMgpWebViewTest()
    {
        rig.WriteBundle();
        rig.settings.makeWebView = [] { return MgpWebViewPtr(new WindowMgpWebView()); };
        rig.dir.WriteFile("opener", "#!/bin/sh\nprintf '%s\\n' \"$@\" >> \"$0.part\" && mv \"$0.part\" \"$0.out\"\n");
        chmod(rig.dir.Path("opener").c_str(), 0755);
        URLOpener::SetProgram(rig.dir.Path("opener"));
    }
    ~WindowMgpWebViewTest() override
    {
        URLOpener::SetEnabled(false);
        URLOpener::SetProgram("");
    }

    MgpRig rig;
};

TEST_F(WindowMgpWebViewTest, ThePageGoesToTheDesktopsBrowser)
{
    URLOpener::SetEnabled(true);
    MGPModule module(rig.settings);
    rig.Attach(module);
    ASSERT_EQ(1, module.MTXMGP_EnterMoreGames(5, 6, 12, "en", "1.0", 77, "menu"));
    for (int i = 0; i < 20000 && !rig.dir.Exists("opener.out"); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    const std::string opened = rig.dir.ReadFile("opener.out");
    EXPECT_EQ(0u, opened.find(module.Controller()->PageAddress("you")));
    // Nothing to read from the browser: no copy, no image, and the page
    // stays the live one.
    EXPECT_FALSE(module.HasCachedPage());
    EXPECT_FALSE(module.Controller()->View().showingLocalData);
    EXPECT_EQ(1u, rig.CountLogged(kMgpEventEntered));
    module.Controller()->View().backAction();
    EXPECT_EQ(1u, rig.hostEvents.size());
}

TEST_F(WindowMgpWebViewTest, WithOpeningOffTheLocalPageIsChosenAndNothingStarts)
{
    MGPModule module(rig.settings);
    rig.Attach(module);
    qx::testsupport::CapturedStderr([&] { module.MTXMGP_EnterMoreGames(5, 6, 12, "en", "1.0", 77, ""); });
    EXPECT_TRUE(module.Controller()->View().showingLocalData);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_FALSE(rig.dir.Exists("opener.out"));
    EXPECT_EQ("", module.Controller()->View().WebView()->EvaluateScript(IMgpWebView::kOuterHTMLScript));
}

TEST_F(WindowMgpWebViewTest, WithNothingOfThePageOnScreenItsNextStepClosesIt)
{
    // Handed to the browser, or (opening off) the local page not shown: the
    // game would stay behind its cover with nothing to close the page.
    for (const bool opening : {true, false}) {
        SCOPED_TRACE(opening ? "handed over" : "opening off");
        URLOpener::SetEnabled(opening);
        rig.hostEvents.clear();
        MGPModule module(rig.settings);
        rig.Attach(module);
        qx::testsupport::CapturedStderr([&] { module.MTXMGP_EnterMoreGames(5, 6, 12, "en", "1.0", 77, "menu"); });
        ASSERT_TRUE(module.bShowingMoreGames);
        EXPECT_EQ(opening, !module.Controller()->View().showingLocalData);
        EXPECT_TRUE(rig.hostEvents.empty());
        module.Update();
        EXPECT_FALSE(module.bShowingMoreGames);
        EXPECT_EQ(std::vector<int32_t>{MTX_EVENT_MORE_GAMES_EXIT}, rig.hostEvents);
        // Closed once: later steps hear nothing more.
        module.Update();
        module.Update();
        EXPECT_EQ(1u, rig.hostEvents.size());
        for (int i = 0; opening && i < 20000 && !rig.dir.Exists("opener.out"); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        std::remove(rig.dir.Path("opener.out").c_str());
    }
}

}  // namespace
}  // namespace pelio
}  // namespace qx
