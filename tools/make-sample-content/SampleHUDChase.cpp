/*
 * Draws one pill-shaped bar twice, as an outlined dim track and as a solid fill, and packs both
 * into the page's bottom right corner. Sharing one outline keeps the fill inside the track's edge.
 * A separate getter supplies the text.
 */
#include "SampleHUDChase.h"

#include <utility>

#include "Canvas.h"

namespace samplecontent {

namespace {

constexpr int kBarGutter = 4;
const qx::Color kBarWhite(255, 255, 255, 255);

PackPicture BarPicture(const char* name, Canvas canvas, int x, int y)
{
    const int w = canvas.GetWidth(), h = canvas.GetHeight();
    return PackPicture{{name, 0, w, h, 1, {0, 0, w, h}, {x, y, w, h}}, std::move(canvas)};
}

}  // namespace

std::vector<PackPicture> MakeSampleHUDChasePictures(int pageSize)
{
    const int w = kSampleChaseBarWidth;
    const int h = kSampleChaseBarHeight;
    const float fw = static_cast<float>(w);
    const float fh = static_cast<float>(h);
    // The radius is half the inset height, (fh - 1) / 2, so the ends are full half circles.
    const Canvas::Distance bar = shapes::RoundedRectangle(0.5f, 0.5f, fw - 1.0f, fh - 1.0f, fh * 0.5f - 0.5f);
    // The frame: a bright edge round a dim inside, so the lost part reads.
    Canvas empty(w, h, ClearColour(kBarWhite));
    empty.Fill(shapes::Inset(bar, 2.0f), qx::Color(255, 255, 255, 70));
    empty.Fill(shapes::Border(bar, 2.0f), kBarWhite);
    Canvas full(w, h, ClearColour(kBarWhite));
    full.Fill(shapes::Inset(bar, 2.0f), kBarWhite);
    const int y = pageSize - h - kBarGutter;
    // Leaves 4 pixels after each bar: the second ends at pageSize - 4. The page must be at least 2
    // * (w + 4) wide, or x goes negative.
    const int x = pageSize - 2 * (w + kBarGutter);
    std::vector<PackPicture> pictures;
    pictures.push_back(BarPicture("hud/hud_damage_straight_empty.tif", std::move(empty), x, y));
    pictures.push_back(BarPicture("hud/hud_damage_straight_full.tif", std::move(full), x + w + kBarGutter, y));
    return pictures;
}

const std::vector<SampleString>& GetSampleHUDChaseStrings()
{
    // Built on the first call; the returned reference stays valid afterwards.
    static const std::vector<SampleString> kStrings = {
        {"RACE_SPEED_SCORE", "Speed score", "Score de vitesse"},
    };
    return kStrings;
}

}  // namespace samplecontent
