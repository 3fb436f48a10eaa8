/*
 * Draws the loading screens' pictures from simple shapes and packs them onto one atlas page.
 * LoadingLayout pairs each picture's record with its canvas, and MakeTexturePackFile turns the
 * list into the file. A picture's size stands in both the record and the canvas, and the two must
 * agree.
 */
#include "SampleLoadingPack.h"

#include "Canvas.h"
#include "TexturePackFile.h"

namespace samplecontent {

const char kSampleLoadingPackPath[] = "published/texturepacks_ui/loading.m3g";

namespace {

constexpr int kLoadingPageSize = 256;
constexpr int kIconSize = 48;

const qx::Color kSpinnerColour(235, 240, 255, 255);
const qx::Color kGold(255, 208, 64, 255);

// One shape on a square image of its colour.
Canvas Draw(int size, const Canvas::Distance& shape, const qx::Color& colour)
{
    Canvas canvas(size, size, ClearColour(colour));
    canvas.Fill(shape, colour);
    return canvas;
}

Canvas DrawSpinner()
{
    Canvas canvas(64, 64, ClearColour(kSpinnerColour));
    canvas.Fill(shapes::Ring(32.0f, 32.0f, 18.0f, 24.0f), kSpinnerColour);
    // An inner radius of 0 gives a full disc. It spans y from 1 to 15, inside the image, and makes
    // the ring uneven so that its turning can be seen.
    canvas.Fill(shapes::Ring(32.0f, 8.0f, 0.0f, 7.0f), kSpinnerColour);
    return canvas;
}

Canvas DrawNotice()
{
    Canvas canvas(128, 128, ClearColour(kGold));
    canvas.Fill(shapes::Ring(64.0f, 64.0f, 54.0f, 60.0f), kGold);
    // The outer radius of 44 stays within the ring's inner 54, even with the centre 2 pixels
    // lower.
    canvas.Fill(shapes::Star(64.0f, 66.0f, 18.0f, 44.0f, 5), kGold);
    return canvas;
}

// Fields: name, page, source width and height, content scale, the area
// held, where it lies on the page; a gutter of 4 pixels keeps linear
// filtering from reaching a neighbour.
PackPicture Icon(const char* name, int x, int y, const Canvas& full)
{
    // The area held is the whole picture, so nothing is trimmed; only the place on the page
    // differs between icons.
    return {{name, 0, kIconSize, kIconSize, 1, {0, 0, kIconSize, kIconSize}, {x, y, kIconSize, kIconSize}}, full};
}

std::vector<PackPicture> LoadingLayout()
{
    const float c = kIconSize * 0.5f;
    // Places are set by hand: the spinner ends at x 64 and the dot starts at 68, the icon columns
    // are 132 to 180 and 184 to 232, and the last row ends at 220 of 256.
    return {
        {{"spinner", 0, 64, 64, 1, {0, 0, 64, 64}, {0, 0, 64, 64}}, DrawSpinner()},
        {{"dot", 0, 16, 16, 1, {0, 0, 16, 16}, {68, 0, 16, 16}}, Draw(16, shapes::Ring(8.0f, 8.0f, 0.0f, 6.0f), kGold)},
        {{"notice", 0, 128, 128, 1, {0, 0, 128, 128}, {0, 68, 128, 128}}, DrawNotice()},
        Icon("pu_jammer", 132, 68, Draw(kIconSize, shapes::Ring(c, c, 12.0f, 20.0f), qx::Color(80, 150, 255, 255))),
        Icon("pu_overdrive", 184, 68,
             Draw(kIconSize, shapes::Star(c, c, 8.0f, 21.0f, 8), qx::Color(255, 140, 40, 255))),
        Icon("pu_oilslick", 132, 120, Draw(kIconSize, shapes::Ring(c, c, 0.0f, 18.0f), qx::Color(70, 50, 110, 255))),
        Icon("pu_emp", 184, 120, Draw(kIconSize, shapes::Ring(c, c, 16.0f, 21.0f), qx::Color(90, 230, 240, 255))),
        Icon("pu_roadblock", 132, 172,
             Draw(kIconSize, shapes::RoundedRectangle(3.0f, 16.0f, 42.0f, 16.0f, 4.0f), qx::Color(230, 50, 40, 255))),
        Icon("pu_spikestrip", 184, 172,
             Draw(kIconSize, shapes::Star(c, c, 10.0f, 21.0f, 12), qx::Color(190, 195, 205, 255))),
    };
}

}  // namespace

std::string MakeSampleLoadingPack()
{
    return MakeTexturePackFile(kLoadingPageSize, LoadingLayout());
}

}  // namespace samplecontent
