// Breaking a run of glyphs into lines: at newlines, spaces and soft
// hyphens, with a line never empty; the lines' widths and the block's
// height.

#include "qx/TextLayout.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "microedition/m3g/Texture2D.h"
#include "qx/Glyph.h"
#include "support/Captured.h"
#include "support/FakeFont.h"

namespace {

using qx::BaseRectangle;
using qx::Glyph;
using qx::TextLayout;
using qx::testsupport::FakeFont;

// Strings are turned into runs of glyphs, broken into lines by TextLayout at a given width, and
// read back as text and width for comparison with a table. GlyphRun owns the glyphs, while the
// layout's lines only point at them, so a run must live until its lines have been read. The table
// is used twice: with a fresh layout for each case, and with one layout reused for all of them.
// The other tests cover replaced lines, the block's height, summed advances and a null glyph.
constexpr wchar_t kShy = 0xAD;

// Glyphs of a text, each 10 points wide unless the table says otherwise.
class GlyphRun {
public:
    // The font is passed on to each glyph, and through the glyphs it supplies the line height that
    // GetHeight uses. Characters missing from the map take the default advance.
    GlyphRun(const FakeFont& font, const std::wstring& text, const std::map<wchar_t, float>& advances = {})
    {
        for (wchar_t c : text) {
            const auto found = advances.find(c);
            // The texture is null and both rectangles are empty: breaking and measuring need only
            // the advance, the font and the character.
            m_Owned.emplace_back(new Glyph(boost::intrusive_ptr<m3g::Texture2D>(), BaseRectangle<int>(),
                                           BaseRectangle<int>(), found == advances.end() ? 10.0f : found->second, font,
                                           c));
            // The raw pointer stays valid when m_Owned grows, because each glyph is a heap object
            // of its own and only the unique_ptr moves.
            m_Glyphs.push_back(m_Owned.back().get());
        }
    }
    const std::vector<Glyph*>& Get() const { return m_Glyphs; }

private:
    std::vector<std::unique_ptr<Glyph>> m_Owned;
    std::vector<Glyph*> m_Glyphs;
};

// Spaces, newlines and soft hyphens that remain in a line are part of the result, so a comparison
// also catches a wrongly kept or dropped invisible character.
std::wstring Text(const TextLayout::Line& line)
{
    std::wstring s;
    for (const Glyph* g : line.glyphs)
        s += g->GetCharacter();
    return s;
}

struct Line {
    std::wstring text;
    float width;
};

struct BreakCase {
    const char* name;
    std::wstring text;
    float width;
    std::vector<Line> lines;
};

// Every glyph of the tables is 10 points wide, but 'W' is 50.
const std::map<wchar_t, float> kWideW = {{L'W', 50.0f}};

void PrintTo(const BreakCase& c, std::ostream* os)
{
    *os << c.name;
}

// A line may fill the width exactly: three glyphs fit in 30. A soft hyphen counts while the line
// is being filled, even if it vanishes later: in EverySoftHyphenAtABreakShows the rest "cd",
// hyphen, "ef" adds up to 50 and is broken at 45, though its visible letters take 40. The hyphen
// is joined on as a separate string because a hex escape would swallow the letters c and d after
// it as digits.
const std::vector<BreakCase> kBreakCases = {
    BreakCase{"FitsOnOneLine", L"abc", 30.0f, {{L"abc", 30.0f}}},
    // The space stays at the end of the first line and counts in its width.
    BreakCase{"BreaksAfterTheSpace", L"ab cd", 35.0f, {{L"ab ", 30.0f}, {L"cd", 20.0f}}},
    BreakCase{"TheOverflowingSpaceStays", L"abc d", 30.0f, {{L"abc ", 40.0f}, {L"d", 10.0f}}},
    BreakCase{"AWordWithoutBreaksIsCut", L"abcdef", 30.0f, {{L"abc", 30.0f}, {L"def", 30.0f}}},
    BreakCase{"CutAgainAndAgain", L"abcdefgh", 30.0f, {{L"abc", 30.0f}, {L"def", 30.0f}, {L"gh", 20.0f}}},
    // A space that begins the line is not a place to break.
    BreakCase{"ALeadingSpaceIsNoBreak", L" abc", 25.0f, {{L" a", 20.0f}, {L"bc", 20.0f}}},
    BreakCase{"TheSoftHyphenShowsWhereTheWordBreaks", std::wstring(L"ab") + kShy + L"cd", 35.0f,
              {{std::wstring(L"ab") + kShy, 30.0f}, {L"cd", 20.0f}}},
    BreakCase{"UnusedSoftHyphensVanish", std::wstring(L"a") + kShy + L"b", 100.0f, {{L"ab", 20.0f}}},
    BreakCase{"EverySoftHyphenAtABreakShows", std::wstring(L"ab") + kShy + L"cd" + kShy + L"ef", 45.0f,
              {{std::wstring(L"ab") + kShy, 30.0f}, {std::wstring(L"cd") + kShy, 30.0f}, {L"ef", 20.0f}}},
    BreakCase{"ASpaceWinsOverALaterHyphen", std::wstring(L"a b") + kShy + L"cd", 45.0f,
              {{L"a ", 20.0f}, {L"bcd", 30.0f}}},
    BreakCase{"ASpaceWinsOverAnEarlierHyphen", std::wstring(L"a") + kShy + L"b cd", 45.0f,
              {{L"ab ", 30.0f}, {L"cd", 20.0f}}},
    BreakCase{"NewlinesEndLinesAndStayInThem", L"a\n\nb", 100.0f, {{L"a\n", 20.0f}, {L"\n", 10.0f}, {L"b", 10.0f}}},
    BreakCase{"ANewlineBeforeTheOverflow", L"ab\ncdef", 30.0f, {{L"ab\n", 30.0f}, {L"cde", 30.0f}, {L"f", 10.0f}}},
    BreakCase{"AGlyphWiderThanTheWidthIsALine", L"aWb", 30.0f, {{L"a", 10.0f}, {L"W", 50.0f}, {L"b", 10.0f}}},
    BreakCase{"NoWidthAtAll", L"ab", 0.0f, {{L"a", 10.0f}, {L"b", 10.0f}}},
    BreakCase{"NoGlyphsNoLines", L"", 100.0f, {}}};

// The layout's lines against the case's, each mismatch named.
void ExpectLines(const TextLayout& layout, const BreakCase& c)
{
    // A wrong count leaves this helper before the loop can index past the layout's lines. It does
    // not stop the caller, so the reuse test goes on with its next case.
    ASSERT_EQ(layout.GetLines().size(), c.lines.size()) << c.name;
    for (size_t i = 0; i < c.lines.size(); ++i) {
        EXPECT_EQ(Text(layout.GetLines()[i]), c.lines[i].text) << c.name << " line " << i;
        EXPECT_EQ(layout.GetLines()[i].width, c.lines[i].width) << c.name << " line " << i;
    }
}

class TextLayoutBreak : public ::testing::TestWithParam<BreakCase> {};

TEST_P(TextLayoutBreak, LinesAndWidths)
{
    const BreakCase& c = GetParam();
    FakeFont font;
    const GlyphRun run(font, c.text, kWideW);
    // The temporary layout lives until the end of this statement, and the run until the end of the
    // test, so the lines can be read inside ExpectLines.
    ExpectLines(TextLayout(run.Get(), c.width), c);
}

// The cases are read while static objects are being initialised, so kBreakCases has to stay
// defined above this line.
INSTANTIATE_TEST_SUITE_P(Texts, TextLayoutBreak, ::testing::ValuesIn(kBreakCases));

// One layout laid out again and again, as the sprite graphics lay out each
// text they draw, keeps the lines of earlier texts for the next: every case
// still gives its own lines, whatever came before it, through the table
// and back.
TEST(TextLayoutTest, AReusedLayoutGivesEveryTextItsOwnLines)
{
    FakeFont font;
    TextLayout layout;
    std::vector<const BreakCase*> order;
    for (const BreakCase& c : kBreakCases)
        order.push_back(&c);
    // Going back through the table makes each pair of neighbours follow one another in both
    // orders, so long texts come after short ones and the reverse. The empty text at the end is
    // laid out twice in a row.
    for (auto it = kBreakCases.rbegin(); it != kBreakCases.rend(); ++it)
        order.push_back(&*it);
    for (const BreakCase* c : order) {
        // The run dies at the end of each pass, so the lines must be compared before the next text
        // is laid out.
        const GlyphRun run(font, c->text, kWideW);
        layout.Layout(run.Get(), c->width);
        ExpectLines(layout, *c);
    }
}

TEST(TextLayoutTest, LayoutReplacesTheOldLines)
{
    FakeFont font;
    const GlyphRun first(font, L"abcdef");
    const GlyphRun second(font, L"xy");
    TextLayout layout;
    EXPECT_TRUE(layout.GetLines().empty());
    // Six glyphs of 10 points at a width of 20 give three lines; the next text needs one, so two
    // old lines have to disappear.
    layout.Layout(first.Get(), 20.0f);
    ASSERT_EQ(layout.GetLines().size(), 3u);
    layout.Layout(second.Get(), 20.0f);
    ASSERT_EQ(layout.GetLines().size(), 1u);
    EXPECT_EQ(Text(layout.GetLines()[0]), L"xy");
    EXPECT_EQ(layout.GetLines()[0].glyphs[0], second.Get()[0]) << "lines point at the caller's glyphs";
}

TEST(TextLayoutTest, HeightIsLinesTimesTheFirstGlyphsLineHeight)
{
    FakeFont first;
    first.SetMetrics(9.0f, -3.0f, 14.0f);
    FakeFont rest;
    rest.SetMetrics(20.0f, -5.0f, 30.0f);
    const GlyphRun a(first, L"a");
    const GlyphRun bc(rest, L"bcdef");
    std::vector<Glyph*> glyphs = a.Get();
    // The run begins with the one glyph of the low font, followed by five of the tall one, 60
    // points in all. At a width of 20 that is three lines of 14, and the taller font's 30 is not
    // used even for lines made up of its glyphs.
    glyphs.insert(glyphs.end(), bc.Get().begin(), bc.Get().end());

    EXPECT_EQ(TextLayout(glyphs, 20.0f).GetHeight(), 3 * 14.0f);
    EXPECT_EQ(TextLayout(glyphs, 100.0f).GetHeight(), 14.0f);
    EXPECT_EQ(TextLayout().GetHeight(), 0.0f);
    EXPECT_EQ(TextLayout(std::vector<Glyph*>(), 10.0f).GetHeight(), 0.0f);
}

TEST(TextLayoutTest, GlyphsWidthSumsTheAdvances)
{
    FakeFont font;
    const GlyphRun run(font, L"ab c", {{L'b', 2.5f}, {L' ', 4.0f}});
    // 10 + 2.5 + 4 + 10 = 26.5; the space counts like any other glyph.
    EXPECT_EQ(TextLayout::GetGlyphsWidth(run.Get()), 26.5f);
    EXPECT_EQ(TextLayout::GetGlyphsWidth(std::vector<Glyph*>()), 0.0f);
}

TEST(TextLayoutTest, ANullGlyphIsRefusedWithALine)
{
    FakeFont font;
    const GlyphRun run(font, L"ab");
    std::vector<Glyph*> glyphs = run.Get();
    glyphs.insert(glyphs.begin() + 1, nullptr);
    // The layout starts out with a line, so finding it empty afterwards shows that a refused run
    // also clears the earlier result.
    TextLayout layout(run.Get(), 100.0f);
    const std::string logged = qx::testsupport::CapturedStderr([&] { layout.Layout(glyphs, 100.0f); });
    // The count of 3 includes the null glyph itself.
    EXPECT_EQ(logged, "Layout: refused, !glyph: a null glyph among 3\n");
    EXPECT_TRUE(layout.GetLines().empty());
}

}  // namespace
