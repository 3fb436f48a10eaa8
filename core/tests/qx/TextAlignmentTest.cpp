// Where aligned text starts: the pen x of a line and the baseline of the
// first line, for every mode, with centred results rounded to whole points
// (halves away from zero).

#include "qx/TextAlignment.h"

#include <gtest/gtest.h>

#include "support/FakeFont.h"

namespace {

using qx::BaseRectangle;
using qx::TextAlignment;
using qx::testsupport::FakeFont;

// Two kinds of table drive TextAlignment: rows with a text width for GetX, and rows with a font's
// ascent for GetY. One parameterised test body per table builds the alignment from the row's mode,
// makes the call and compares the result. The vertical tests first give a FakeFont its metrics,
// since GetY reads them from the font it is passed. Results are compared exactly, which works
// because the inputs are quarters, halves and whole numbers that a float holds without error.
struct XCase {
    const char* name;
    TextAlignment::HorizontalAlignment mode;
    float textWidth;
    BaseRectangle<float> rect;
    float inRect;  // GetX with the rectangle
    float atX;     // GetX with the rectangle's x as the point
};

// GoogleTest finds this overload by argument-dependent lookup, so it has to stay in the namespace
// of XCase. Without it a failing row would be printed as raw bytes instead of its name.
void PrintTo(const XCase& c, std::ostream* os)
{
    *os << c.name;
}

class TextAlignmentX : public ::testing::TestWithParam<XCase> {};

TEST_P(TextAlignmentX, PenX)
{
    const XCase& c = GetParam();
    // The vertical mode is only a filler here; the expected pen positions depend on the horizontal
    // mode alone.
    const TextAlignment alignment(c.mode, TextAlignment::TOP);
    EXPECT_EQ(alignment.GetX(c.textWidth, c.rect), c.inRect);
    // The overload for a point has no width to align within, so CENTER puts the text's middle on
    // the point and RIGHT puts its end there.
    EXPECT_EQ(alignment.GetX(c.textWidth, c.rect.x), c.atX);
}

// RIGHT gives 10 + 100 - 30.5 = 79.5 in the rectangle and 10 - 30.5 = -20.5 at the point, both
// kept as they are. The last row casts a value that is none of the modes above and expects 0 from
// both overloads, not the rectangle's 10.
INSTANTIATE_TEST_SUITE_P(
    Modes, TextAlignmentX,
    ::testing::Values(XCase{"Left", TextAlignment::LEFT, 31.0f, {10.25f, 0, 100, 0}, 10.25f, 10.25f},
                      // 10 + 50 - 15.5 = 44.5; 10 - 15.5 = -5.5
                      XCase{"CentreHalvesAwayFromZero", TextAlignment::CENTER, 31.0f, {10, 0, 100, 0}, 45.0f, -6.0f},
                      // -100 + 0 - 15.5 = -115.5
                      XCase{"CentreNegativeHalf", TextAlignment::CENTER, 31.0f, {-100, 0, 0, 0}, -116.0f, -116.0f},
                      // 10 + 50 - 15.25 = 44.75; 10 - 15.25 = -5.25
                      XCase{"CentreNearest", TextAlignment::CENTER, 30.5f, {10, 0, 100, 0}, 45.0f, -5.0f},
                      XCase{"RightIsNotRounded", TextAlignment::RIGHT, 30.5f, {10, 0, 100, 0}, 79.5f, -20.5f},
                      XCase{"OutsideTheModes", static_cast<TextAlignment::HorizontalAlignment>(3), 31.0f,
                            {10, 0, 100, 0}, 0.0f, 0.0f}));

// Only the ascent varies between rows; the test body fixes the other metrics. The rectangles leave
// x and width at 0, as only y and height enter the expected values.
struct YCase {
    const char* name;
    TextAlignment::VerticalAlignment mode;
    float ascent;
    int lines;
    BaseRectangle<float> rect;
    float expected;
};

void PrintTo(const YCase& c, std::ostream* os)
{
    *os << c.name;
}

class TextAlignmentY : public ::testing::TestWithParam<YCase> {};

// Descent -3 and line height 14 throughout.
TEST_P(TextAlignmentY, FirstBaselineInARectangle)
{
    const YCase& c = GetParam();
    FakeFont font;
    // The arguments are ascent, descent and line height. The descent is negative and y grows
    // downwards, so adding it moves the baseline up: BOTTOM gives 50 - 3 = 47.
    font.SetMetrics(c.ascent, -3.0f, 14.0f);
    EXPECT_EQ(TextAlignment(TextAlignment::LEFT, c.mode).GetY(font, c.lines, c.rect), c.expected);
}

// The top edge is at 10 and the bottom edge at 10 + 40 = 50, the two figures the row comments
// start from.
const BaseRectangle<float> kBox(0, 10, 0, 40);
// An odd height puts the middle on a half, 10 + 20.5, so that the centred results need rounding.
const BaseRectangle<float> kOddBox(0, 10, 0, 41);
// The same half below zero tells rounding away from zero from rounding up: -76.5 has to become
// -77, not -76.
const BaseRectangle<float> kNegativeOddBox(0, -100, 0, 41);

// A single centred line is placed by a third of its ascent, several lines by half the block's
// height. The two rules do not meet: the second one applied to one line in kBox would give 10 + 20
// + 14 - 3 - 7 = 34, where the row expects 33.
INSTANTIATE_TEST_SUITE_P(
    Modes, TextAlignmentY,
    ::testing::Values(YCase{"TopOneLine", TextAlignment::TOP, 9.0f, 1, kBox, 19.0f},
                      YCase{"TopIgnoresTheLineCount", TextAlignment::TOP, 9.0f, 3, kBox, 19.0f},
                      YCase{"TopIsNotRounded", TextAlignment::TOP, 9.5f, 1, kBox, 19.5f},
                      YCase{"BaselineOneLine", TextAlignment::BASELINE, 9.0f, 1, kBox, 50.0f},
                      // 50 + 14 * (1 - 3)
                      YCase{"BaselineThreeLines", TextAlignment::BASELINE, 9.0f, 3, kBox, 22.0f},
                      // 10 + 20 + 9 / 3
                      YCase{"CentreOneLine", TextAlignment::VCENTER, 9.0f, 1, kBox, 33.0f},
                      // 10 + 20.5 + 3 = 33.5
                      YCase{"CentreOneLineHalf", TextAlignment::VCENTER, 9.0f, 1, kOddBox, 34.0f},
                      // -100 + 20.5 + 3 = -76.5
                      YCase{"CentreOneLineNegativeHalf", TextAlignment::VCENTER, 9.0f, 1, kNegativeOddBox, -77.0f},
                      // 10 + 20 + 14 - 3 - 21
                      YCase{"CentreThreeLines", TextAlignment::VCENTER, 9.0f, 3, kBox, 20.0f},
                      // 10 + 20.5 + 14 - 3 - 14 = 27.5
                      YCase{"CentreTwoLinesHalf", TextAlignment::VCENTER, 9.0f, 2, kOddBox, 28.0f},
                      // -100 + 20.5 + 14 - 3 - 14 = -82.5
                      YCase{"CentreTwoLinesNegativeHalf", TextAlignment::VCENTER, 9.0f, 2, kNegativeOddBox, -83.0f},
                      // 50 - 3: the descenders end on the bottom edge
                      YCase{"BottomOneLine", TextAlignment::BOTTOM, 9.0f, 1, kBox, 47.0f},
                      // 50 - 3 + 14 * (1 - 3)
                      YCase{"BottomThreeLines", TextAlignment::BOTTOM, 9.0f, 3, kBox, 19.0f}));

// A point has no height and this overload of GetY takes no line count, so a row needs just the
// mode, the ascent and y.
struct PointYCase {
    const char* name;
    TextAlignment::VerticalAlignment mode;
    float ascent;
    float y;
    float expected;
};

void PrintTo(const PointYCase& c, std::ostream* os)
{
    *os << c.name;
}

class TextAlignmentPointY : public ::testing::TestWithParam<PointYCase> {};

// The point is truncated toward zero before anything is added.
TEST_P(TextAlignmentPointY, BaselineFromAPoint)
{
    const PointYCase& c = GetParam();
    FakeFont font;
    font.SetMetrics(c.ascent, -3.0f, 14.0f);
    EXPECT_EQ(TextAlignment(TextAlignment::LEFT, c.mode).GetY(font, c.y), c.expected);
}

// The negative rows fix the direction of the truncation: -10.75 becomes -10, and -10 + 9 = -1,
// where rounding down would give -2. BOTTOM adds just the descent, 10 - 3 = 7.
INSTANTIATE_TEST_SUITE_P(
    Modes, TextAlignmentPointY,
    ::testing::Values(PointYCase{"Top", TextAlignment::TOP, 9.0f, 10.75f, 19.0f},
                      PointYCase{"TopNegative", TextAlignment::TOP, 9.0f, -10.75f, -1.0f},
                      PointYCase{"Baseline", TextAlignment::BASELINE, 9.0f, 10.75f, 10.0f},
                      // 10 + 4.5 / 3 = 11.5
                      PointYCase{"CentreHalf", TextAlignment::VCENTER, 4.5f, 10.75f, 12.0f},
                      // -10 + 1.5 = -8.5
                      PointYCase{"CentreNegativeHalf", TextAlignment::VCENTER, 4.5f, -10.75f, -9.0f},
                      PointYCase{"Bottom", TextAlignment::BOTTOM, 9.0f, 10.75f, 7.0f}));

TEST(TextAlignmentTest, KeepsItsModes)
{
    // Two modes from different ends of their axes, so an accessor that returned a fixed LEFT or
    // TOP would be noticed.
    const TextAlignment alignment(TextAlignment::RIGHT, TextAlignment::BOTTOM);
    EXPECT_EQ(alignment.GetHorizontal(), TextAlignment::RIGHT);
    EXPECT_EQ(alignment.GetVertical(), TextAlignment::BOTTOM);
}

}  // namespace
