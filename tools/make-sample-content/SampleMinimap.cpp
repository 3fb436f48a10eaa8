#include "SampleMinimap.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>

#include "M3GWriter.h"

namespace samplecontent {

namespace {

// Coverage (0..1) of the pixel centred at (x, y), in a square of side 1
// with its origin at the first pixel stored; rows are stored bottom first,
// so y runs upwards as a sprite is drawn, towards t = 1.
using Coverage = std::function<float(float x, float y)>;

std::string WhiteImage(const Coverage& coverage)
{
    const int size = kSampleMinimapImageSize;
    std::vector<uint8_t> rgba;
    rgba.reserve(static_cast<size_t>(size * size * 4));
    for (int row = 0; row < size; ++row)
        for (int column = 0; column < size; ++column) {
            const float x = (static_cast<float>(column) + 0.5f) / static_cast<float>(size);
            const float y = (static_cast<float>(row) + 0.5f) / static_cast<float>(size);
            const float a = std::min(1.0f, std::max(0.0f, coverage(x, y)));
            rgba.insert(rgba.end(), {255, 255, 255, static_cast<uint8_t>(std::lround(a * 255.0f))});
        }
    M3GWriter file;
    if (!file.AddImage(size, size, rgba, {}))
        return std::string();
    return file.Build();
}

// 1 inside, 0 outside, over about a pixel of edge at signed distance d
// (negative inside, in units of the side).
float Edge(float d)
{
    return 0.5f - d * static_cast<float>(kSampleMinimapImageSize);
}

float Radius(float x, float y)
{
    return std::hypot(x - 0.5f, y - 0.5f);
}

// A triangle with its tip at (0.5, tipY) and its base at baseY, as wide as
// the square's middle half at the base.
float Arrow(float x, float y, float tipY, float baseY)
{
    const float along = (y - tipY) / (baseY - tipY);  // 0 at the tip, 1 at the base
    if (along < 0.0f || along > 1.0f)
        return 0.0f;
    const float halfWidth = 0.38f * along;
    return Edge(std::fabs(x - 0.5f) - halfWidth);
}

}  // namespace

std::vector<SampleContentFile> MakeSampleMinimap()
{
    const struct {
        const char* name;
        Coverage coverage;
    } images[] = {
        {"circle_mask", [](float x, float y) { return Edge(Radius(x, y) - 0.5f); }},
        {"road_line", [](float x, float) { return Edge(std::fabs(x - 0.5f) - 0.4f); }},
        {"arrow", [](float x, float y) { return Arrow(x, y, 0.95f, 0.1f); }},
        {"arrow_follow", [](float x, float y) { return Arrow(x, y, 0.9f, 0.2f); }},
        {"roadblock",
         [](float x, float y) {
             const float box = Edge(std::max(std::fabs(x - 0.5f) - 0.45f, std::fabs(y - 0.5f) - 0.2f));
             // Stripes cut through the block.
             const bool stripe = std::fmod(x + y, 0.25f) < 0.08f;
             return stripe ? 0.5f * box : box;
         }},
        {"ring", [](float x, float y) { return Edge(std::fabs(Radius(x, y) - 0.46f) - 0.03f); }},
        {"icon_oilslick",
         [](float x, float y) {
             const float r = Radius(x, y);
             const float wobble = 0.06f * std::sin(5.0f * std::atan2(y - 0.5f, x - 0.5f));
             return Edge(r - 0.38f - wobble);
         }},
        {"icon_spikestrip",
         [](float x, float y) {
             const float tooth = 0.12f * std::fabs(std::fmod(x * 8.0f, 1.0f) - 0.5f);
             return Edge(std::max(std::fabs(x - 0.5f) - 0.46f, std::fabs(y - 0.5f) - 0.1f - tooth));
         }},
        {"icon_checkpoint", [](float, float y) { return Edge(std::fabs(y - 0.5f) - 0.08f); }},
    };
    std::vector<SampleContentFile> files;
    for (const auto& image : images) {
        const std::string bytes = WhiteImage(image.coverage);
        if (bytes.empty())
            return {};
        files.push_back({std::string("published/ui/texture_hud_minimap_") + image.name + ".m3g", bytes});
    }
    return files;
}

}  // namespace samplecontent
