/*
 * Checks the geometry and selection of the category and navigation bars, and the reading of PNG
 * sizes, without drawing anything. The bars get texts, image sizes and text widths through
 * callables, so the tests pass simple functions and can work out each expected frame by hand.
 * Touches go to one bar in sequence, where each result depends on the selection left by the one
 * before.
 */
#include <gtest/gtest.h>

#include <string>

#include "qx/pelio/mgp/MGPBars.h"

namespace qx {
namespace pelio {
namespace {

// Every category image 40 x 30 except "hot"'s, which are missing.
bool BarTestImages(const std::string& name, float& width, float& height)
{
    // False, with width and height left alone, tells the bar there is no image, which leads to the
    // second kind of frame in the table below.
    if (name.compare(0, 4, "hot_") == 0 || name.empty())
        return false;
    width = 40.0f;
    height = 30.0f;
    return true;
}

TEST(MGPBarsCategory, ButtonFramesAtBothScreenWidths)
{
    struct Case {
        float screenWidth;
        float screenHeight;
        int position;
        MgpRect image;
        MgpRect label;
    };
    // Cells are a fifth of the width: at 320, position 1 starts at 64 and its image at 64 + (64 -
    // 40) / 2 = 76. The heights fit a cell of 47 points: (47 - 30) / 2 + 2 = 10.5 with an image,
    // 47 - 2 = 45 without.
    const Case cases[] = {
        // 320 points: cells of 64; a 40 x 30 image centred, 2 points lower.
        {320.0f, 480.0f, 0, {12.0f, 10.5f, 40.0f, 30.0f}, {0.0f, 22.0f, 64.0f, 26.0f}},
        {320.0f, 480.0f, 1, {76.0f, 10.5f, 40.0f, 30.0f}, {64.0f, 22.0f, 64.0f, 26.0f}},
        // No image: the cell less 2 points each way.
        {320.0f, 480.0f, 2, {128.0f, 0.0f, 62.0f, 45.0f}, {128.0f, 22.0f, 64.0f, 26.0f}},
        {320.0f, 480.0f, 4, {268.0f, 10.5f, 40.0f, 30.0f}, {256.0f, 22.0f, 64.0f, 26.0f}},
        // 768 points: cells of 153.6.
        {768.0f, 1024.0f, 0, {56.8f, 10.5f, 40.0f, 30.0f}, {0.0f, 22.0f, 153.6f, 26.0f}},
        {768.0f, 1024.0f, 2, {307.2f, 0.0f, 151.6f, 45.0f}, {307.2f, 22.0f, 153.6f, 26.0f}},
        {768.0f, 1024.0f, 4, {671.2f, 10.5f, 40.0f, 30.0f}, {614.4f, 22.0f, 153.6f, 26.0f}},
    };
    for (const Case& c : cases) {
        MGPCatBar bar;
        // The "T:" prefix shows that displayText went through the text function instead of being
        // the bare title id.
        bar.initCatBar(MgpRect{0.0f, c.screenHeight - 50.0f, c.screenWidth, 50.0f},
                       [](const std::string& id) { return "T:" + id; }, &BarTestImages);
        const MGPCatButton& button = bar.Button(c.position);
        SCOPED_TRACE(std::to_string(c.screenWidth) + " position " + std::to_string(c.position));
        EXPECT_FLOAT_EQ(c.screenWidth / 5.0f, bar.ButtonWidth());
        EXPECT_FLOAT_EQ(c.image.x, button.imageFrame.x);
        EXPECT_FLOAT_EQ(c.image.y, button.imageFrame.y);
        EXPECT_FLOAT_EQ(c.image.width, button.imageFrame.width);
        EXPECT_FLOAT_EQ(c.image.height, button.imageFrame.height);
        EXPECT_FLOAT_EQ(c.label.x, button.labelFrame.x);
        EXPECT_FLOAT_EQ(c.label.y, button.labelFrame.y);
        EXPECT_FLOAT_EQ(c.label.width, button.labelFrame.width);
        EXPECT_FLOAT_EQ(c.label.height, button.labelFrame.height);
        EXPECT_EQ(std::string("T:") + MGPCatBar::kCategories[c.position].titleId, button.displayText);
    }
}

TEST(MGPBarsCategory, TouchesSelectTheCategoryUnderThem)
{
    MGPCatBar bar;
    bar.initCatBar(MgpRect{0.0f, 430.0f, 320.0f, 50.0f}, nullptr, &BarTestImages);
    EXPECT_EQ("you", bar.CurrentCategory());
    EXPECT_TRUE(bar.Button(0).m_bButPressed);
    struct Touch {
        float x;
        const char* changed;
        const char* current;
    };
    // With cells of 64, 130 falls in cell 2 and 319.9 in cell 4, while 320 would be cell 5, which
    // does not exist. -1 needs its own check: -1 / 64 truncated to an integer is 0 and would
    // select "you".
    const Touch touches[] = {
        {130.0f, "hot", "hot"},   // position 2
        {140.0f, "", "hot"},      // the selected one again: nothing
        {319.9f, "soon", "soon"}, // the last cell
        {320.0f, "", "soon"},     // the right edge selects nothing
        {-1.0f, "", "soon"},
        {0.0f, "you", "you"},
    };
    for (const Touch& t : touches) {
        EXPECT_EQ(t.changed, bar.receiveTouchPoint(t.x, 10.0f)) << t.x;
        EXPECT_EQ(t.current, bar.CurrentCategory()) << t.x;
    }
    int pressed = 0;
    for (int i = 0; i < MGPCatBar::kCategoryCount; ++i)
        pressed += bar.Button(i).m_bButPressed ? 1 : 0;
    // Selecting a category must also release the button pressed before it.
    EXPECT_EQ(1, pressed);
    // The selected button shows its selected image.
    bar.receiveTouchPoint(70.0f, 10.0f);
    EXPECT_TRUE(bar.Button(1).m_bButPressed);
    EXPECT_EQ("mgp_new_hi.png", bar.Button(1).m_SelImg);
}

TEST(MGPBarsNavigation, TitleArrangementsByLanguage)
{
    const TitleMeasure measure = [](const std::string& text) { return 8.0f * static_cast<float>(text.size()); };
    MGPNavBar bar;
    bar.initNavBar(320.0f, "en", "More", "Games", measure);
    // The 38-point logo is centred: (320 - 38) / 2 = 141. The labels keep 5 points from their
    // neighbours: the first runs from 42 to 136, the second from 184 to 315.
    EXPECT_EQ((MgpRect{141.0f, 12.0f, 38.0f, 20.0f}), bar.logo);
    ASSERT_EQ(2u, bar.labels.size());
    EXPECT_EQ((MgpRect{42.0f, 14.0f, 94.0f, 20.0f}), bar.labels[0]);
    EXPECT_EQ((MgpRect{184.0f, 14.0f, 131.0f, 20.0f}), bar.labels[1]);
    EXPECT_EQ((MgpRect{5.0f, 6.0f, 32.0f, 32.0f}), bar.backButton);

    bar.initNavBar(320.0f, "de", "Mehr", "Spiele", measure);
    // For "de" the second label starts right at the logo's end, 141 + 38 = 179, without the
    // 5-point gap.
    EXPECT_FLOAT_EQ(179.0f, bar.labels[1].x);

    // "fr": one label "Plus de Jeux " (13 characters, 104 points) centred,
    // the logo after it.
    bar.initNavBar(320.0f, "fr", "Plus de", "Jeux", measure);
    ASSERT_EQ(1u, bar.labels.size());
    EXPECT_EQ("Plus de Jeux ", bar.texts[0]);
    // (320 - 104) / 2 = 108, and the logo follows at 108 + 104 = 212.
    EXPECT_EQ((MgpRect{108.0f, 14.0f, 104.0f, 20.0f}), bar.labels[0]);
    EXPECT_FLOAT_EQ(212.0f, bar.logo.x);
    // A title wider than the room is held to it.
    bar.initNavBar(320.0f, "it", std::string(40, 'x'), "y", measure);
    EXPECT_FLOAT_EQ(131.0f, bar.labels[0].width);
}

TEST(MGPBarsImages, PngSizesComeFromTheHeader)
{
    // The length is given because the header contains zero bytes, at which a plain C string would
    // end. The 24 bytes stop right after the big-endian width (0x28 = 40) and height (0x1e = 30).
    std::string png("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR\0\0\0\x28\0\0\0\x1e", 24);
    float width = 0.0f;
    float height = 0.0f;
    ASSERT_TRUE(ReadPngSize(png, width, height));
    EXPECT_FLOAT_EQ(40.0f, width);
    EXPECT_FLOAT_EQ(30.0f, height);
    // One byte less cuts off the end of the height.
    EXPECT_FALSE(ReadPngSize(png.substr(0, 23), width, height));
    std::string notPng = png;
    notPng[1] = 'Q';
    EXPECT_FALSE(ReadPngSize(notPng, width, height));
    std::string zero = png;
    // Byte 19 is the low byte of the width; the three above it are already 0, so the width becomes
    // 0.
    zero[19] = '\0';
    EXPECT_FALSE(ReadPngSize(zero, width, height));
    MgpRect back;
    EXPECT_FALSE(ShowBackButton(BundleBarImages("/nonexistent-folder"), back));
}

}  // namespace
}  // namespace pelio
}  // namespace qx
