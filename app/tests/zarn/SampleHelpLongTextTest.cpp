// The help and about texts of the sample content paged in the sample
// fonts, in English and in the Japanese slot's long-text table: every page
// holds whole lines that fit the text box in its width and height, every
// page but the last is full, the pages together are the text, and the
// help text takes more pages in the longer language.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include <boost/make_shared.hpp>

#include "SampleScreenFixture.h"
#include "qx/IFont.h"
#include "qx/SpriteGraphics.h"
#include "qx/TextLayout.h"
#include "qx/layout/MutableText.h"
#include "qx/layout/text/TextManager.h"
#include "ui/ScreenTestKit.h"
#include "zarn/ui/HelpLegalLayoutLayer.h"
#include "zarn/ui/ScreenIds.h"
#include "zarn/ui/ScreenState.h"

namespace {

using zarn::ui::HelpLegalLayoutLayer;

const wchar_t kEnglishTable[] = L"/published/stringdata/ENG_US/zarn_sirenrun_iphone.bin";
const wchar_t kLongTextTable[] = L"/published/stringdata/JPN_JP/zarn_sirenrun_iphone.bin";

class SampleHelpLongTextTest : public zarntest::SampleScreenFixture {
protected:
    SampleHelpLongTextTest()
        : SampleScreenFixture({zarn::ui::kInfoScreen, zarn::ui::kAboutScreen, zarn::ui::kTermsScreen,
                               zarn::ui::kUsageScreen})
    {
    }
    void TearDown() override
    {
        if (qx::TextManager* texts = qx::TextManager::GetInstance())
            texts->LoadStringTable(kEnglishTable);
        SampleScreenFixture::TearDown();
    }

    // The pages of the screen's text in the table's language.
    std::vector<std::string> PagesOf(int screen, const wchar_t* table)
    {
        qx::TextManager* texts = qx::TextManager::GetInstance();
        EXPECT_TRUE(texts);
        if (!texts)
            return {};
        texts->LoadStringTable(table);
        HelpLegalLayoutLayer::Services services;
        services.m_IsTablet = [] { return false; };
        HelpLegalLayoutLayer::RegisterScreen(*m_Factory, services);
        const boost::shared_ptr<HelpLegalLayoutLayer> layer =
            boost::dynamic_pointer_cast<HelpLegalLayoutLayer>(m_Factory->CreateLayoutLayer(screen));
        EXPECT_TRUE(layer);
        if (!layer)
            return {};
        EXPECT_TRUE(zarntest::WaitForScreenState(*layer, zarn::ui::kScreenActive, screen));
        const general::ui::TextPager& pager = layer->GetPager();
        EXPECT_TRUE(pager.textEntity);
        std::vector<std::string> pages;
        if (!pager.textEntity)
            return pages;
        const boost::shared_ptr<qx::IFont> font = pager.textEntity->GetFont();
        EXPECT_TRUE(font);
        if (!font)
            return pages;
        // Laid out again page by page, at the box's width: each is whole
        // lines as many as the box holds, none wider than the box.
        const float lineHeight = font->GetLineHeight();
        const int fit = static_cast<int>(std::floor(pager.box.height / lineHeight));
        EXPECT_GE(fit, 2);
        std::string joined;
        for (size_t k = 0; k < pager.pages.size(); ++k) {
            const qx::String& page = pager.pages[k];
            const qx::TextLayout lines(qx::SpriteGraphics::GetSpriteGraphics().GetGlyphs(page, *font),
                                       pager.box.width);
            EXPECT_LE(static_cast<int>(lines.GetLines().size()), fit) << "page " << k;
            if (k + 1 < pager.pages.size()) {
                EXPECT_EQ(fit, static_cast<int>(lines.GetLines().size())) << "page " << k << " is not full";
            }
            for (const qx::TextLayout::Line& line : lines.GetLines())
                EXPECT_LE(line.width, pager.box.width) << "page " << k;
            pages.push_back(qx::StringToStdString(page));
            joined += pages.back();
        }
        EXPECT_EQ(qx::StringToStdString(pager.text), joined) << "the pages are not the whole text";
        m_Factory->ClearScreenStack();
        return pages;
    }
};

TEST_F(SampleHelpLongTextTest, TheLongTextPagesIntoPagesOfWholeLinesThatFit)
{
    const struct {
        int screen;
        // The help text's long lines wrap into more lines; the about text's
        // credits are short lines that fit either way.
        bool morePages;
    } cases[] = {{zarn::ui::kTermsScreen, true}, {zarn::ui::kAboutScreen, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.screen);
        const std::vector<std::string> english = PagesOf(c.screen, kEnglishTable);
        const std::vector<std::string> longer = PagesOf(c.screen, kLongTextTable);
        ASSERT_GE(english.size(), 2u);
        ASSERT_FALSE(longer.empty());
        EXPECT_EQ(0u, longer.front().find("[JA] ")) << longer.front();
        if (c.morePages) {
            EXPECT_GT(longer.size(), english.size());
        } else {
            EXPECT_EQ(longer.size(), english.size());
        }
    }
}

}  // namespace
