#include "SampleCarMarkers.h"

#include <algorithm>
#include <cmath>
#include <iostream>
#include <string>

#include "Canvas.h"

namespace samplecontent {

namespace {

constexpr int kGutter = 4;
const qx::Color kWhite(255, 255, 255, 255);

// The arrow: a triangle with its point at the bottom centre.
Canvas DrawArrow()
{
    const float w = static_cast<float>(kSampleCarMarkerWidth);
    const float h = static_cast<float>(kSampleCarMarkerHeight);
    Canvas canvas(kSampleCarMarkerWidth, kSampleCarMarkerHeight, ClearColour(kWhite));
    // Inside all three edges: the top, and the two sides meeting at the
    // point; the distance of each edge's line, the largest one counting.
    const float topY = 2.0f;
    const float tipY = h - 2.0f;
    const float half = w * 0.5f - 2.0f;
    const float slope = std::hypot(half, tipY - topY);
    canvas.Fill(
        [=](float x, float y) {
            const float top = topY - y;
            const float side = ((tipY - topY) * std::fabs(x - w * 0.5f) + half * (y - tipY)) / slope;
            return std::max(top, side);
        },
        kWhite);
    return canvas;
}

// A digit of seven bars: a b c d e f g (top, top right, bottom right,
// bottom, bottom left, top left, middle).
Canvas DrawDigit(int digit)
{
    static const char* const kBars[] = {"abcdef", "bc", "abdeg", "abcdg", "bcfg"};
    const std::string bars = kBars[std::min(std::max(digit, 0), 4)];
    Canvas canvas(kSampleCarMarkerWidth, kSampleCarMarkerHeight, ClearColour(kWhite));
    const float left = 8.0f, right = 20.0f, top = 2.0f, middle = 12.0f, bottom = 22.0f, t = 3.0f;
    const auto bar = [&](char which) {
        switch (which) {
        case 'a': return shapes::RoundedRectangle(left, top, right - left, t, 1.0f);
        case 'b': return shapes::RoundedRectangle(right - t, top, t, middle - top, 1.0f);
        case 'c': return shapes::RoundedRectangle(right - t, middle, t, bottom - middle, 1.0f);
        case 'd': return shapes::RoundedRectangle(left, bottom - t, right - left, t, 1.0f);
        case 'e': return shapes::RoundedRectangle(left, middle, t, bottom - middle, 1.0f);
        case 'f': return shapes::RoundedRectangle(left, top, t, middle - top, 1.0f);
        default: return shapes::RoundedRectangle(left, middle - t * 0.5f, right - left, t, 1.0f);
        }
    };
    for (const char which : bars)
        canvas.Fill(bar(which), kWhite);
    return canvas;
}

bool Overlaps(const qx::BaseRectangle<int>& a, int x, int y, int w, int h)
{
    return x < a.x + a.width + kGutter && a.x < x + w + kGutter && y < a.y + a.height + kGutter &&
           a.y < y + h + kGutter;
}

}  // namespace

std::vector<PackPicture> MakeSampleCarMarkerPictures(int pageSize, const std::vector<PackPicture>& placed)
{
    std::vector<qx::BaseRectangle<int>> taken;
    for (const PackPicture& picture : placed)
        taken.push_back(picture.image.destRect);
    std::vector<std::pair<std::string, Canvas>> drawn;
    drawn.emplace_back("hud/hud_car_marker_behind.tif", DrawArrow());
    for (int n = 1; n <= 4; ++n)
        drawn.emplace_back("hud/hud_car_marker_number" + std::to_string(n) + ".tif", DrawDigit(n));
    std::vector<PackPicture> pictures;
    const int w = kSampleCarMarkerWidth;
    const int h = kSampleCarMarkerHeight;
    for (auto& each : drawn) {
        // The first free place from the bottom left, row by row upwards:
        // the other pictures fill the page from its top.
        bool found = false;
        int x = 0;
        int y = pageSize - h - kGutter;
        for (; !found && y >= 0; y -= kGutter) {
            for (x = 0; x + w <= pageSize; x += kGutter) {
                if (std::none_of(taken.begin(), taken.end(),
                                 [&](const qx::BaseRectangle<int>& other) { return Overlaps(other, x, y, w, h); })) {
                    found = true;
                    break;
                }
            }
            if (found)
                break;
        }
        if (!found) {
            std::cerr << "make-sample-content: no room on the in-game page for \"" << each.first << "\"\n";
            return std::vector<PackPicture>();
        }
        const qx::BaseRectangle<int> place(x, y, w, h);
        taken.push_back(place);
        PackImage image;
        image.name = each.first;
        image.sourceWidth = w;
        image.sourceHeight = h;
        image.sourceRect = qx::BaseRectangle<int>(0, 0, w, h);
        image.destRect = place;
        pictures.push_back(PackPicture{std::move(image), std::move(each.second)});
    }
    return pictures;
}

}  // namespace samplecontent
