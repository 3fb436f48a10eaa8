// The menus run's credits block as make-sample-content writes it, read
// against the generated layouts, strings and fonts: it opens the credits
// from the main menu, snapshots them while they scroll and goes back to the
// main menu, within its window; and at the snapshot the generated credits
// text (a box below its box's top when the screen is built, rising a tenth
// of the box a second) is in its box, however long the main menu's camera
// holds the screen change up.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "../SampleContentTool.h"
#include "SampleMenusScriptTest.h"
#include "platform/linux/qx/HostScript.h"
#include "qx/IFont.h"
#include "qx/VFS.h"
#include "qx/layout/AbstractText.h"
#include "qx/layout/Layout.h"
#include "qx/layout/text/TextManager.h"
#include "support/TempDir.h"
#include "zarn/ui/LayoutContainer.h"
#include "zarn/ui/LayoutLayerFactory.h"

namespace {

using qx::HostScriptCommand;

// The headless host's frames a second, the window the block keeps to, and
// the longest the main menu's camera move and the screens' transitions
// hold the credits screen's building up after the request.
constexpr int kCreditsRunFramesPerSecond = 60;
constexpr int kCreditsWindowFirst = 2720;
constexpr int kCreditsWindowLast = 3200;
constexpr float kCreditsLongestLagSeconds = 2.5f;

class SampleCreditsRunTest : public zarntest::SampleMenusScriptTest {
protected:
    void SetUp() override
    {
        SampleMenusScriptTest::SetUp();
        if (HasFatalFailure())
            return;
        // The block: from the command before its "screen 56" (the main
        // menu's wait) to the end of its window.
        const std::vector<HostScriptCommand>& commands = m_Script.GetCommands();
        for (size_t k = 0; k < commands.size(); ++k) {
            if (commands[k].kind == HostScriptCommand::kScreen && commands[k].screenId == 56) {
                m_Started = true;
                if (k > 0)
                    m_Before = commands[k - 1];
                m_Entered = commands[k].frame;
            } else if (m_Started && commands[k].frame > kCreditsWindowLast) {
                break;
            } else if (m_Started) {
                m_Block.push_back(commands[k]);
            }
        }
    }
    bool m_Started = false;
    HostScriptCommand m_Before;
    int32_t m_Entered = 0;
    std::vector<HostScriptCommand> m_Block;
};

TEST_F(SampleCreditsRunTest, TheBlockOpensTheCreditsFromTheMainMenuAndEndsBackOnIt)
{
    ASSERT_TRUE(m_Started) << "the script opens screen 56";
    ASSERT_FALSE(m_Block.empty());
    EXPECT_EQ(HostScriptCommand::kWaitScreen, m_Before.kind);
    EXPECT_EQ(16, m_Before.screenId) << "entered from the main menu, so left by a screen change";
    EXPECT_GE(m_Before.frame, kCreditsWindowFirst);
    std::vector<std::string> snapshots;
    std::vector<int> waited, shown;
    for (const HostScriptCommand& command : m_Block) {
        if (command.kind == HostScriptCommand::kSnapshot)
            snapshots.push_back(command.text);
        if (command.kind == HostScriptCommand::kScreen)
            shown.push_back(command.screenId);
        if (command.kind == HostScriptCommand::kWaitScreen) {
            waited.push_back(command.screenId);
            EXPECT_EQ(2, command.screenState) << command.line;
        }
    }
    EXPECT_EQ((std::vector<std::string>{"menu_credits"}), snapshots);
    EXPECT_EQ((std::vector<int>{16}), shown) << "back to the main menu";
    EXPECT_EQ((std::vector<int>{56, 16}), waited) << "in, then the main menu again";
    EXPECT_EQ(HostScriptCommand::kWaitScreen, m_Block.back().kind);
}

TEST_F(SampleCreditsRunTest, AtTheSnapshotTheCreditsAreInTheirBox)
{
    ASSERT_TRUE(m_Started);
    const auto container = zarn::ui::LayoutLayerFactory::GetInstance()->LoadScreenLayout(56);
    ASSERT_TRUE(container && container->GetLayout());
    const auto text = container->GetLayout()->GetTextEntity(L"CREDITS");
    ASSERT_TRUE(text);
    ASSERT_TRUE(container->GetLayout()->GetEntity(L"QX_LOGO"));
    const auto font = text->GetFont();
    ASSERT_TRUE(font);
    const qx::BaseRectangle<float> box = container->GetLayout()->GetEntityRect(L"CREDITS", 0.0f, 0.0f, 1024.0f, 768.0f);
    qx::TextManager english;
    english.LoadStringTable(L"/published/stringdata/ENG_US/zarn_sirenrun_iphone.bin");
    const qx::String credits = english.GetString(qx::String(L"UI_CREDITS_TEXT_1")) + L"\n" +
                               english.GetString(qx::String(L"UI_CREDITS_TEXT_2"));
    // Every line is short enough for the box: one line of text each.
    int lines = 1;
    size_t start = 0;
    for (size_t k = 0; k <= credits.size(); ++k) {
        if (k == credits.size() || credits[k] == L'\n') {
            EXPECT_LT(font->MeasureStringAdvance(credits.substr(start, k - start)), box.width);
            start = k + 1;
            lines += k < credits.size() ? 1 : 0;
        }
    }
    const float height = static_cast<float>(lines) * font->GetLineHeight();
    EXPECT_EQ(box.height, height) << "exactly one box high: " << lines << " lines of " << font->GetLineHeight();
    int32_t snapshot = -1;
    for (const HostScriptCommand& command : m_Block)
        if (command.kind == HostScriptCommand::kSnapshot)
            snapshot = command.frame;
    ASSERT_GT(snapshot, m_Entered);
    // The text's top below the box's top, in boxes, at the snapshot, for the
    // earliest and the latest start of the scroll.
    const float since = static_cast<float>(snapshot - m_Entered) / kCreditsRunFramesPerSecond;
    for (const float scrolled : {since, since - kCreditsLongestLagSeconds}) {
        SCOPED_TRACE(scrolled);
        const float top = 1.0f - 0.1f * scrolled;
        EXPECT_LT(top, 0.75f) << "a quarter of the box shows text";
        EXPECT_GT(top * box.height + height, 0.75f * box.height) << "and its end is still in the box";
    }
}

}  // namespace
