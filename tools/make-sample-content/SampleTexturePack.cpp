#include "SampleTexturePack.h"

#include "Canvas.h"
#include "TexturePackFile.h"

namespace samplecontent {

const char kSampleTexturePackPath[] = "published/texturepacks_ui/sample.m3g";

namespace {

constexpr int kPackPageSize = 256;

const qx::Color kPanelFill(36, 52, 92, 235);
const qx::Color kPanelBorder(230, 236, 255, 255);
const qx::Color kRingColour(255, 140, 40, 255);
const qx::Color kStarColour(255, 210, 64, 255);

Canvas DrawPanel(int width, int height)
{
    Canvas canvas(width, height, ClearColour(kPanelBorder));
    const auto outline =
        shapes::RoundedRectangle(0.0f, 0.0f, static_cast<float>(width), static_cast<float>(height), 16.0f);
    // Side by side, not one over the other: the fill is see-through and
    // must not show the border beneath it.
    canvas.Fill(shapes::Border(outline, 4.0f), kPanelBorder);
    canvas.Fill(shapes::Inset(outline, 4.0f), kPanelFill);
    return canvas;
}

Canvas DrawRing(int size)
{
    Canvas canvas(size, size, ClearColour(kRingColour));
    const float centre = static_cast<float>(size) * 0.5f;
    canvas.Fill(shapes::Ring(centre, centre, centre - 13.0f, centre - 4.0f), kRingColour);
    return canvas;
}

Canvas DrawStar(int size)
{
    Canvas canvas(size, size, ClearColour(kStarColour));
    const float centre = static_cast<float>(size) * 0.5f;
    canvas.Fill(shapes::Star(centre, centre + 2.0f, centre * 0.4f, centre - 4.0f, 5), kStarColour);
    return canvas;
}

// Each image at its place on the page; a gutter of 4 pixels keeps linear
// filtering from reaching a neighbour. Fields: name, page, source width and
// height, content scale, the area held, where it lies on the page.
std::vector<PackPicture> PackLayout()
{
    return {
        {{"panel", 0, 128, 96, 1, {0, 0, 128, 96}, {0, 0, 128, 96}}, DrawPanel(128, 96)},
        // The ring's outer edge is 4 pixels inside its 64-pixel image: the
        // atlas keeps only the middle 56 x 56.
        {{"ring", 0, 64, 64, 1, {4, 4, 56, 56}, {132, 0, 56, 56}}, DrawRing(64)},
        {{"star", 0, 128, 128, 2, {0, 0, 128, 128}, {0, 100, 128, 128}}, DrawStar(128)},
    };
}

}  // namespace

std::string MakeSampleTexturePack()
{
    return MakeTexturePackFile(kPackPageSize, PackLayout());
}

}  // namespace samplecontent
