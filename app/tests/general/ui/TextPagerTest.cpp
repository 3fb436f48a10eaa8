// The text pager: page breaks in a font of known metrics, the spare heights
// the screens place their controls by, page turns, binding to an entity,
// and refused input.

#include "general/ui/TextPager.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include <boost/make_shared.hpp>

#include "qx/layout/FontDescription.h"
#include "qx/layout/FontLibrary.h"
#include "qx/layout/ImmutableText.h"
#include "qx/layout/Layout.h"
#include "qx/layout/LayoutData.h"
#include "qx/layout/MutableText.h"
#include "support/Captured.h"
#include "support/FakeFont.h"
#include "support/LayoutBuilder.h"

namespace {

using general::ui::TextPager;
using qx::String;
using support::At;

// The name that ties the parts together: SetUp puts the fake font in the style of this name, and
// Screen gives the entity the same name to find it by.
constexpr wchar_t kStyle[] = L"pager";
constexpr wchar_t kEntity[] = L"ABOUT";
// The fake font: every character 10 wide, lines 12 high.
constexpr float kLineHeight = 12.0f;
// An entity 101 wide makes a box 100 wide: ten characters a line.
constexpr float kEntityWidth = 101.0f;
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// Lines of exactly ten characters ("aaaa bbbb ", "cccc dddd ", ...), each
// broken after its second space.
String Lines(int count)
{
    String s;
    for (int i = 0; i < count; ++i) {
        const wchar_t a = static_cast<wchar_t>(L'a' + (2 * i) % 26);
        const wchar_t b = static_cast<wchar_t>(L'a' + (2 * i + 1) % 26);
        // Four letters, a space, four letters and a space make ten characters, 100 wide in the
        // fake font, which fills the box exactly.
        s += String(4, a) + L" " + String(4, b) + L" ";
    }
    return s;
}

// Makes failure messages readable. Each character is cut to a char, so it suits plain ASCII only;
// the soft hyphen test compares the wide strings themselves.
std::string Narrow(const String& s)
{
    return std::string(s.begin(), s.end());
}

// A screen layout with one mutable text "ABOUT" in the fake font's style
// at (5, 7), kEntityWidth wide and boxHeight high, in an area at (0, 0).
class TextPagerTest : public ::testing::Test {
protected:
    void SetUp() override { Style().font = m_Font; }
    // The style is reached through the one LayoutData instance, not through the fixture, and tests
    // alter it, so the library is emptied after each of them.
    void TearDown() override
    {
        if (qx::layout::LayoutData* data = qx::layout::LayoutData::GetInstance())
            data->GetFontLibrary().Clear();
    }

    // Returns a reference, so a test changes the style in place, for instance its case or its
    // font. Do that before the text is paged, since the pages come from the style as it is then.
    static qx::layout::FontDescription& Style()
    {
        return qx::layout::LayoutData::GetInstance()->GetFontDescription(kStyle);
    }

    boost::shared_ptr<qx::layout::Layout> Screen(float boxHeight, const wchar_t* shown = L"")
    {
        // The second point is a corner, not a size: a box 36 high runs from (5, 7) to (106, 43).
        const auto layout =
            support::LayoutBuilder(L"HELP").Text(kEntity, At(5, 7), At(5 + kEntityWidth, 7 + boxHeight), shown).Build();
        layout->GetTextEntity(kEntity)->SetFontDescriptionId(kStyle);
        return layout;
    }
    // A pager bound to a fresh screen whose box is boxHeight high.
    void Bind(TextPager& pager, float boxHeight)
    {
        // The fixture keeps the layout because Shown reads from it. A second Bind replaces it, so
        // Shown then speaks of the new screen only.
        m_Layout = Screen(boxHeight);
        pager.SetTextEntity(m_Layout, kEntity, 0, 0, 320, 480);
    }
    // The fixture's pager bound to a box boxHeight high and given that many
    // ten-character lines.
    TextPager& Paged(float boxHeight, int lines)
    {
        // Binding comes first, so SetText already has a box to break pages for. The result is the
        // fixture's single pager, so a second call in the same test changes the first one's pager
        // too.
        Bind(m_Pager, boxHeight);
        m_Pager.SetText(Lines(lines));
        return m_Pager;
    }
    String Shown() const
    {
        // Reads the text from the layout, not through the pager, to check what has really reached
        // the screen. It needs a layout from Screen in m_Layout, as the cast gives null for an
        // entity that isn't a mutable text.
        return boost::dynamic_pointer_cast<qx::layout::MutableText>(m_Layout->GetTextEntity(kEntity))->text;
    }

    // The style shares this object, so SetMetrics on it changes the font that the pager measures
    // with.
    boost::shared_ptr<qx::testsupport::FakeFont> m_Font{new qx::testsupport::FakeFont()};
    boost::shared_ptr<qx::layout::Layout> m_Layout;
    TextPager m_Pager;
};

TEST_F(TextPagerTest, PagesHoldTheWholeLinesThatFit)
{
    struct Case {
        const char* name;
        float boxHeight;
        int lines;
        int linesPerPage;  // as the pages come out: 1 for a box under a line
        size_t pages;
        // What the box has left under its whole lines: 40 high holds three lines of 12 and leaves
        // 4. A box 10 high holds no whole line, so all 10 are spare although each page still gets
        // one line.
        float spare;
        // The height of the lines missing on the last page, without the spare above: four lines at
        // three a page leave one on the last, so two are missing, 24, and the 4 of a box 40 high
        // are not added.
        float lastSpare;
    };
    const Case cases[] = {
        {"two full pages", 36, 6, 3, 2, 0, 0},
        {"one line more: a third page of one line", 36, 7, 3, 3, 0, 2 * kLineHeight},
        {"room left under the lines", 40, 4, 3, 2, 4, 2 * kLineHeight},
        {"one page, not full", 36, 2, 3, 1, 0, kLineHeight},
        {"one line exactly", 12, 2, 1, 2, 0, 0},
        {"box lower than a line: one line a page", 10, 3, 1, 3, 10, 0},
        {"box of no height", 0, 2, 1, 2, 0, 0},
        {"empty text", 36, 0, 3, 0, 0, 0},
    };
    for (const Case& c : cases) {
        TextPager pager;
        Bind(pager, c.boxHeight);
        const String text = Lines(c.lines);
        pager.SetText(text);
        ASSERT_EQ(pager.pages.size(), c.pages) << c.name;
        EXPECT_FLOAT_EQ(pager.spareHeight, c.spare) << c.name;
        EXPECT_FLOAT_EQ(pager.lastPageSpareHeight, c.lastSpare) << c.name;
        EXPECT_EQ(pager.currentPage, 0) << c.name;
        // Every line has ten characters, so page i starts at i * perPage. With seven lines at
        // three a page the third page starts at 60, and substr cuts its length to the ten
        // characters left.
        const size_t perPage = static_cast<size_t>(c.linesPerPage) * 10;
        for (size_t i = 0; i < pager.pages.size(); ++i)
            EXPECT_EQ(Narrow(pager.pages[i]), Narrow(text.substr(i * perPage, perPage))) << c.name << ", page " << i;
        EXPECT_EQ(Narrow(Shown()), Narrow(pager.GetPage(0))) << c.name;
    }
}

TEST_F(TextPagerTest, BoxIsTheEntityRectangleLessOneOfWidth)
{
    TextPager pager;
    m_Layout = Screen(36);
    // The entity's place is added to the area's corner: 100 + 5 is 105 and 200 + 7 is 207. The
    // area's own size, 320 by 480, does not show in the box.
    pager.SetTextEntity(m_Layout, kEntity, 100, 200, 320, 480);
    ASSERT_TRUE(pager.textEntity);
    EXPECT_FLOAT_EQ(pager.box.x, 105);
    EXPECT_FLOAT_EQ(pager.box.y, 207);
    EXPECT_FLOAT_EQ(pager.box.width, kEntityWidth - 1);
    EXPECT_FLOAT_EQ(pager.box.height, 36);
}

TEST_F(TextPagerTest, LinesBreakAtNewlinesAndKeepThem)
{
    TextPager pager;
    // The box is one line high, so each page is one line and the pages show where the lines broke.
    // The empty line gets a page of its own, holding just its newline.
    Bind(pager, 12);
    pager.SetText(L"ab\ncd\n\nef");
    const std::vector<std::string> expected = {"ab\n", "cd\n", "\n", "ef"};
    ASSERT_EQ(pager.pages.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(Narrow(pager.pages[i]), expected[i]) << "page " << i;
}

TEST_F(TextPagerTest, SoftHyphensALineSkipsStillCountAsText)
{
    // The first line is "a-b-cd efg " with both soft hyphens left out of
    // its glyphs; the pages must still cut the text where the lines do and
    // lose nothing at its end.
    TextPager pager;
    // The first line draws 9 glyphs but takes 11 characters of the text. Cutting by glyphs would
    // end the first page two characters early, at "ef", and shift everything after it.
    Bind(pager, 12);
    const String text = L"a\u00ADb\u00ADcd efg hijk lmn";
    pager.SetText(text);
    ASSERT_EQ(pager.pages.size(), 2u);
    EXPECT_EQ(pager.pages[0], String(L"a\u00ADb\u00ADcd efg "));
    EXPECT_EQ(pager.pages[1], String(L"hijk lmn"));
}

TEST_F(TextPagerTest, TextIsPagedAsStoredNotAsDrawn)
{
    // Upper case belongs to the drawing. If the pager kept the transformed text, the second page
    // would read "CCCC DDDD ".
    Style().caseTransform = qx::layout::UPPERCASE;
    TextPager& pager = Paged(12, 2);
    ASSERT_EQ(pager.pages.size(), 2u);
    EXPECT_EQ(pager.pages[1], String(L"cccc dddd "));
}

TEST_F(TextPagerTest, PageTurnsWrapBothWays)
{
    TextPager& pager = Paged(12, 3);
    struct Step {
        bool next;
        int page;
    };
    // The third step goes from the last page to the first, the fourth from the first back to the
    // last.
    const Step steps[] = {{true, 1}, {true, 2}, {true, 0}, {false, 2}, {false, 1}, {false, 0}, {false, 2}};
    for (size_t i = 0; i < std::size(steps); ++i) {
        steps[i].next ? pager.NextPage() : pager.PreviousPage();
        EXPECT_EQ(pager.currentPage, steps[i].page) << "step " << i;
        EXPECT_EQ(Narrow(Shown()), Narrow(pager.GetPage(steps[i].page))) << "step " << i;
    }
    // A new text starts at its first page again.
    pager.SetText(Lines(2));
    EXPECT_EQ(pager.currentPage, 0);
    EXPECT_EQ(Narrow(Shown()), "aaaa bbbb ");
}

TEST_F(TextPagerTest, OnePageDoesNotTurn)
{
    TextPager& pager = Paged(36, 2);
    ASSERT_EQ(pager.pages.size(), 1u);
    // The text is changed behind the pager's back. If a turn with a single page wrote that page
    // again, this text would be lost and the last check would show it.
    pager.textEntity->SetText(L"changed by the screen");
    pager.NextPage();
    pager.PreviousPage();
    EXPECT_EQ(pager.currentPage, 0);
    EXPECT_EQ(Narrow(Shown()), "changed by the screen");
}

TEST_F(TextPagerTest, GetPageOutsideThePagesIsEmpty)
{
    TextPager& pager = Paged(12, 2);
    ASSERT_EQ(pager.pages.size(), 2u);
    // With two pages the valid numbers are 0 and 1, so these are the nearest ones outside on
    // either side.
    EXPECT_EQ(pager.GetPage(-1), String());
    EXPECT_EQ(pager.GetPage(2), String());
    EXPECT_EQ(pager.GetPage(1), String(L"cccc dddd "));
    // A copy, not the stored page.
    String page = pager.GetPage(0);
    page += L"x";
    EXPECT_EQ(pager.pages[0], String(L"aaaa bbbb "));
}

TEST_F(TextPagerTest, TextSetBeforeTheEntityIsPagedWhenBound)
{
    TextPager pager;
    // There is no box to break lines for yet, so the text is only kept. Binding then pages it
    // without another SetText: four lines at two a page make two pages.
    pager.SetText(Lines(4));
    EXPECT_TRUE(pager.pages.empty());
    EXPECT_EQ(pager.text, Lines(4));
    Bind(pager, 24);
    ASSERT_EQ(pager.pages.size(), 2u);
    EXPECT_EQ(Narrow(Shown()), Narrow(Lines(2)));
}

TEST_F(TextPagerTest, EmptyTextLeavesTheEntityAlone)
{
    TextPager pager;
    // The entity comes with a text of its own. Neither binding with no text set nor setting an
    // empty one may overwrite it.
    m_Layout = Screen(36, L"loaded");
    pager.SetTextEntity(m_Layout, kEntity, 0, 0, 320, 480);
    pager.SetText(String());
    EXPECT_TRUE(pager.pages.empty());
    EXPECT_EQ(Narrow(Shown()), "loaded");
}

TEST_F(TextPagerTest, OnlyAMutableTextIsBound)
{
    struct Case {
        const char* name;
        boost::shared_ptr<qx::layout::Layout> layout;
    };
    const Case cases[] = {
        {"a fill of that name", support::LayoutBuilder().Fill(kEntity, At(0, 0), At(100, 36)).Build()},
        {"a string-table text of that name",
         support::LayoutBuilder()
             .Add(boost::make_shared<qx::layout::ImmutableText>(), kEntity, {At(0, 0), At(100, 36)})
             .Build()},
        {"no entity of that name", Screen(36)},
        {"no layout", boost::shared_ptr<qx::layout::Layout>()},
    };
    for (const Case& c : cases) {
        TextPager pager;
        pager.SetText(Lines(4));
        // This case's screen does hold kEntity, so it is the name asked for that has to differ.
        // The choice goes by the case's name: rename the case above and this comparison must
        // change with it.
        pager.SetTextEntity(c.layout, c.name == std::string("no entity of that name") ? L"OTHER" : kEntity, 0, 0,
                            320, 480);
        EXPECT_FALSE(pager.textEntity) << c.name;
        EXPECT_TRUE(pager.pages.empty()) << c.name;
        EXPECT_EQ(pager.text, Lines(4)) << c.name;
        // With no pages there is no count to wrap by, so a turn must leave the page number at 0.
        pager.NextPage();
        EXPECT_EQ(pager.currentPage, 0) << c.name;
    }
}

TEST_F(TextPagerTest, RebindingUnbindsAndPagesAgain)
{
    TextPager pager;
    Bind(pager, 12);
    pager.SetText(Lines(4));
    ASSERT_EQ(pager.pages.size(), 4u);
    // Only the box changes. The pager breaks its stored text anew, and the four pages of one line
    // become two pages of two.
    Bind(pager, 24);
    EXPECT_EQ(pager.pages.size(), 2u);
    pager.SetTextEntity(support::LayoutBuilder().Build(), kEntity, 0, 0, 320, 480);
    EXPECT_TRUE(pager.pages.empty());
    EXPECT_FLOAT_EQ(pager.lastPageSpareHeight, 0) << "no page, nothing spare";
}

TEST_F(TextPagerTest, UnusableLineHeightGivesOneLineAPage)
{
    struct Case {
        const char* name;
        float lineHeight;
    };
    // Every ordered comparison with a NaN is false, so a check for "zero or less" alone would let
    // it through, and infinity passes that check as well.
    const Case cases[] = {{"zero", 0.0f}, {"negative", -12.0f}, {"not a number", kNaN}, {"infinite", kInf}};
    for (const Case& c : cases) {
        m_Font->SetMetrics(8, -2, c.lineHeight);
        TextPager pager;
        Bind(pager, 36);
        std::string log = qx::testsupport::CapturedStderr([&] { pager.SetText(Lines(3)); });
        EXPECT_NE(log.find("line height"), std::string::npos) << c.name << ": " << log;
        ASSERT_EQ(pager.pages.size(), 3u) << c.name;
        EXPECT_EQ(pager.pages[2], String(L"eeee ffff ")) << c.name;
        // No usable line height means no line counts as fitting, so the whole box is spare even
        // though each page carries one line.
        EXPECT_FLOAT_EQ(pager.spareHeight, 36) << c.name;
        EXPECT_FLOAT_EQ(pager.lastPageSpareHeight, 0) << c.name;
    }
}

TEST_F(TextPagerTest, TinyLineHeightMakesOnePage)
{
    // 36 divided by this is about 3.6e31 lines, far more than an int can hold, and converting such
    // a float to int is undefined. The number of lines a page has to be limited before it is used
    // as an integer.
    m_Font->SetMetrics(8, -2, 1e-30f);
    TextPager pager;
    Bind(pager, 36);
    pager.SetText(Lines(3));
    ASSERT_EQ(pager.pages.size(), 1u);
    EXPECT_EQ(pager.pages[0], Lines(3));
    EXPECT_TRUE(std::isfinite(pager.spareHeight));
}

TEST_F(TextPagerTest, StyleWithoutAFontMakesNoPage)
{
    // The style stays and only its font goes, so the entity binds as usual and the failure comes
    // when the text is paged. The text itself is kept.
    Style().font.reset();
    TextPager pager;
    Bind(pager, 36);
    const std::string log = qx::testsupport::CapturedStderr([&] { pager.SetText(Lines(3)); });
    EXPECT_NE(log.find("no font"), std::string::npos) << log;
    EXPECT_TRUE(pager.pages.empty());
    EXPECT_EQ(pager.text, Lines(3));
}

TEST_F(TextPagerTest, BadAreaIsRefusedAndChangesNothing)
{
    struct Case {
        const char* name;
        float x, y, width, height;
    };
    const Case cases[] = {
        {"x not a number", kNaN, 0, 320, 480},      {"y infinite", 0, kInf, 320, 480},
        {"width not a number", 0, 0, kNaN, 480},    {"height infinite", 0, 0, 320, -kInf},
        {"negative width", 0, 0, -320, 480},        {"negative height", 0, 0, 320, -1},
    };
    for (const Case& c : cases) {
        TextPager pager;
        Bind(pager, 12);
        pager.SetText(Lines(2));
        const auto bound = pager.textEntity;
        // A different screen with a taller box, so a call that was wrongly accepted would show:
        // the box would be 36 high instead of 12, and the two lines would fit on one page instead
        // of two.
        const auto other = Screen(36);
        const std::string log = qx::testsupport::CapturedStderr(
            [&] { pager.SetTextEntity(other, kEntity, c.x, c.y, c.width, c.height); });
        EXPECT_NE(log.find("refused"), std::string::npos) << c.name << ": " << log;
        EXPECT_EQ(pager.textEntity, bound) << c.name;
        EXPECT_FLOAT_EQ(pager.box.height, 12) << c.name;
        EXPECT_EQ(pager.pages.size(), 2u) << c.name;
    }
}

TEST_F(TextPagerTest, PageTurnFromAPageThatIsNotThereShowsTheFirst)
{
    // The pages are 0 to 2, so -1 and 3 lie just outside them and 1000 far beyond.
    const int bad[] = {-1, 3, 1000};
    for (int page : bad) {
        TextPager pager;
        Bind(pager, 12);
        pager.SetText(Lines(3));
        // Moves off the first page, so the entity shows the second one. The text check at the end
        // then proves that the first page was written again and not merely left there.
        pager.NextPage();
        pager.currentPage = page;
        // Plainly stepping back from 3 would land on page 2, which exists. Ending on 0 shows that
        // a number out of range starts over rather than being stepped from.
        const std::string log = qx::testsupport::CapturedStderr([&] { pager.PreviousPage(); });
        EXPECT_NE(log.find("page"), std::string::npos) << page;
        EXPECT_EQ(pager.currentPage, 0) << page;
        EXPECT_EQ(Narrow(Shown()), "aaaa bbbb ") << page;
    }
}

}  // namespace
