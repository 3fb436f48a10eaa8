// The main menu screen and the pop-up tips in the sample content: the
// layouts hold the entities the screens look up, of the kinds they need,
// and every text the screens show has a text in every sample table.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "qx/VFS.h"
#include "qx/layout/ImageRegion.h"
#include "qx/layout/Layout.h"
#include "qx/layout/LayoutData.h"
#include "qx/layout/MutableText.h"
#include "qx/layout/SubLayout.h"
#include "qx/layout/text/TextManager.h"
#include "support/TempDir.h"
#include "zarn/tips/PopUpTip.h"
#include "zarn/tips/PopUpTipManager.h"
#include "zarn/ui/MainMenuLayoutLayer.h"
#include "SampleContentTool.h"

namespace {

// Each test gets its own fixture object, and so its own folder of sample content, mounted in the
// process-wide engine file system. The tests read that content back through their own LayoutData
// and TextManager and compare it with the tables the menu and tip code itself uses, so nothing is
// drawn here.
class SampleMainMenuScreen : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(zarntest::MountSampleContent(m_Dir)); }
    // The mounts belong to the process, not to the fixture, and would reach the next test. gtest
    // calls this before it destroys m_Dir, so the mount goes before the folder's owner does.
    void TearDown() override { qx::VFS::GetVFS()->Clear(); }

    qx::testsupport::TempDir m_Dir;
};

TEST_F(SampleMainMenuScreen, TheLayoutsHoldWhatTheScreensLookUp)
{
    qx::layout::LayoutData data;
    ASSERT_TRUE(data.Load(L"/published/layoutdata/layouts.xml.sb", L"/published/fonts"));
    const boost::shared_ptr<qx::layout::Layout> menu = data.GetLayout(L"UI_MAIN_MENU");
    ASSERT_TRUE(menu);
    for (const wchar_t* name : {L"BTN_DUELNET", L"STRING_DUELNET", L"BTN_ORVO", L"STRING_ORVO", L"BANNER"})
        EXPECT_TRUE(menu->GetEntity(name)) << qx::StringToStdString(name);
    // Shown by the screen, not by the layout.
    EXPECT_FALSE(menu->GetEntity(L"BTN_DUELNET")->visible);
    // The ticker's text lies one level down: TXT_TICKER is looked up in the layout that TICKER
    // refers to, not in the menu. Both pointers are asserted first because the next check goes
    // through them.
    const boost::shared_ptr<qx::layout::SubLayout> ticker = menu->GetSubLayout(L"TICKER");
    ASSERT_TRUE(ticker && ticker->referencedLayout());
    EXPECT_TRUE(ticker->referencedLayout()->GetEntityRef<qx::layout::MutableText>(L"TXT_TICKER"));
    EXPECT_GT(menu->GetEntityRect(L"BANNER", 0, 0, 1024, 768).width, 0.0f);

    const boost::shared_ptr<qx::layout::Layout> button = data.GetLayout(L"UI_RADIAL_BUTTON");
    ASSERT_TRUE(button);
    // All the items' icons are image regions of this one button layout, so an item added to kItems
    // needs a region here named by its icon.
    for (const zarn::ui::MainMenuLayoutLayer::Item& item : zarn::ui::MainMenuLayoutLayer::kItems)
        EXPECT_TRUE(button->GetImageRegion(item.icon)) << qx::StringToStdString(item.icon);
    ASSERT_TRUE(data.GetLayout(L"UI_RADIAL_MENU"));

    const boost::shared_ptr<qx::layout::Layout> tip = data.GetLayout(L"UI_NOTIFICATION_FIRSTPLAY");
    ASSERT_TRUE(tip);
    EXPECT_TRUE(tip->GetEntityRef<qx::layout::MutableText>(L"CONFIRMATION"));
    EXPECT_TRUE(tip->GetSubLayout(L"BG_TEXT"));
}

TEST_F(SampleMainMenuScreen, EveryMenuAndTipTextIsInEveryTable)
{
    // The ids come mostly from the menu's item table and the tip registry, so a new item or tip is
    // checked without a change here.
    std::vector<qx::String> ids;
    for (const zarn::ui::MainMenuLayoutLayer::Item& item : zarn::ui::MainMenuLayoutLayer::kItems)
        ids.push_back(item.textId);
    for (const wchar_t* id : {L"UI_DUELNET", L"UI_MOREGAMES", zarn::ui::MainMenuLayoutLayer::kOfflineTickerId,
                              zarn::ui::MainMenuLayoutLayer::kNoInternetId})
        ids.push_back(id);
    const std::unique_ptr<zarn::tips::PopUpTipManager> tips(new zarn::tips::PopUpTipManager);
    for (const zarn::tips::PopUpTip* tip : tips->GetRegistry()) {
        // A tip's key is looked up as a text of its own, beside its text id.
        ids.push_back(tip->GetKey());
        ids.push_back(tip->GetTextId());
        // The second text is optional; an empty id means there is none to look up.
        if (!tip->GetSecondTextId().empty())
            ids.push_back(tip->GetSecondTextId());
    }
    for (const char* folder : {"ENG_US", "FRE_FR", "GER_DE"}) {
        // A new manager for each language, so that a text lacking in one table cannot be supplied
        // by a table loaded earlier.
        qx::TextManager texts;
        texts.LoadStringTable(qx::StringFromStdString(std::string("/published/stringdata/") + folder +
                                                      "/zarn_sirenrun_iphone.bin"));
        for (const qx::String& id : ids) {
            const qx::String text = texts.GetString(id);
            EXPECT_FALSE(text.empty()) << folder << " \"" << qx::StringToStdString(id) << "\"";
            // An entry that merely repeats its id, such as UI_MOREGAMES reading "UI_MOREGAMES",
            // passes the check for empty text but fails here.
            EXPECT_NE(text, id) << folder;
        }
        // The blank belongs to the id: without it there is no text.
        EXPECT_TRUE(texts.GetString(qx::String(L"RACER_TUTORIAL_ROADBLOCK_01")).empty()) << folder;
    }
}

}  // namespace
