/*
 * Draws the sample world's textures in code and builds the ribbon-shaped meshes that can wear
 * them. The pixel helpers in samplepixels supply repeatable noise, colour mixing and a
 * bounds-checked canvas; each image maker fills a canvas texel by texel and hands the pixels out
 * at the end. AddSampleTexture then puts an image into an M3G file. On the geometry side, a line
 * of points becomes one or more ribbons, which AddSampleRibbonMesh joins into a single mesh. In
 * the file-adding functions a reference of 0 stands for failure.
 */
#include "SampleTextures.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "ModelCodes.h"

namespace samplecontent {

namespace samplepixels {

// A texel's own number from its place and a seed: the same on every run
// and every machine (integer arithmetic only).
uint32_t Hash(uint32_t x, uint32_t y, uint32_t seed)
{
    // Unsigned arithmetic wraps by definition, so overflow here is intended. The shifts fold high
    // bits into the low ones, which matter most because callers take a remainder or a mask. All
    // zeros hash to 0. Each use passes its own seed, so that two patterns over the same texels do
    // not line up.
    uint32_t h = x * 374761393u + y * 668265263u + seed * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return h ^ (h >> 16);
}

// -range..range from the hash.
int Grain(uint32_t x, uint32_t y, uint32_t seed, int range)
{
    // For a range of 3 the remainder is 0 to 6 and the result -3 to 3. The cast to int comes
    // before the subtraction, which would otherwise wrap instead of going negative. The range must
    // not be negative.
    return static_cast<int>(Hash(x, y, seed) % static_cast<uint32_t>(2 * range + 1)) - range;
}

// Smooth noise in 0..1 over a lattice of cell texels that wraps at the
// image's side, so that the texture tiles.
float ValueNoise(int x, int y, int cell, int side, uint32_t seed)
{
    // The cell must divide the side exactly, or the wrap falls in the wrong place; a cell larger
    // than the side would make this 0 and the remainders below divide by zero. With a side of 128
    // and a cell of 32 there are 4 cells.
    const int cells = side / cell;
    const int cx = x / cell;
    const int cy = y / cell;
    const float fx = static_cast<float>(x % cell) / static_cast<float>(cell);
    const float fy = static_cast<float>(y % cell) / static_cast<float>(cell);
    // The remainder makes the lattice wrap. At x = 127 with cells of 32, cx is 3 and its right
    // neighbour 4 becomes 0, so the last column blends towards the value that the first one starts
    // from.
    const auto at = [&](int i, int j) {
        return static_cast<float>(Hash(static_cast<uint32_t>(i % cells), static_cast<uint32_t>(j % cells), seed) &
                                  0xFFFFu) /
               65535.0f;
    };
    // Eases the blend so that its slope is zero at the lattice points and no creases show between
    // cells: a quarter of the way across gives about 0.16 instead of 0.25.
    const float sx = fx * fx * (3.0f - 2.0f * fx);
    const float sy = fy * fy * (3.0f - 2.0f * fy);
    const float bottom = at(cx, cy) + (at(cx + 1, cy) - at(cx, cy)) * sx;
    const float top = at(cx, cy + 1) + (at(cx + 1, cy + 1) - at(cx, cy + 1)) * sx;
    return bottom + (top - bottom) * sy;
}

// Without the limits the narrowing cast would wrap, and a channel of 265 would turn into 9, a dark
// speck in a bright place.
uint8_t Clamp(int value)
{
    return static_cast<uint8_t>(std::min(255, std::max(0, value)));
}

// Plain ints, so that grain may push a channel below 0 or above 255 for a while; Image::Set brings
// it back into range when the texel is stored.
struct Rgb {
    int r, g, b;
};

// The alpha byte is dropped; opacity is given separately to Image::Set.
Rgb FromArgb(uint32_t argb)
{
    return {static_cast<int>((argb >> 16) & 0xFFu), static_cast<int>((argb >> 8) & 0xFFu),
            static_cast<int>(argb & 0xFFu)};
}

// A t of 0 gives a and 1 gives b. It is not limited here, so callers keep it within that range.
Rgb Mix(const Rgb& a, const Rgb& b, float t)
{
    return {static_cast<int>(std::lround(a.r + (b.r - a.r) * t)), static_cast<int>(std::lround(a.g + (b.g - a.g) * t)),
            static_cast<int>(std::lround(a.b + (b.b - a.b) * t))};
}

class Image {
public:
    Image(int width, int height)
    {
        m_Image.width = width;
        m_Image.height = height;
        // Four bytes a texel, all zero: a texel that is never set stays transparent black.
        m_Image.rgba.assign(static_cast<size_t>(width) * static_cast<size_t>(height) * 4, 0);
    }
    void Set(int x, int y, const Rgb& c, int alpha = 255)
    {
        // Texels outside the image are ignored, so a drawing loop may run over the edge.
        if (x < 0 || y < 0 || x >= m_Image.width || y >= m_Image.height)
            return;
        // Rows follow one another from y = 0. In a 256-wide image the texel (2, 1) starts at byte
        // (256 + 2) * 4 = 1032.
        uint8_t* texel = &m_Image.rgba[(static_cast<size_t>(y) * static_cast<size_t>(m_Image.width) +
                                        static_cast<size_t>(x)) *
                                       4];
        texel[0] = Clamp(c.r);
        texel[1] = Clamp(c.g);
        texel[2] = Clamp(c.b);
        texel[3] = Clamp(alpha);
    }
    // Moves the pixels out, so this has to be the last call on an Image.
    SampleImage Take() { return std::move(m_Image); }

private:
    SampleImage m_Image;
};

Rgb Grained(const Rgb& c, int grain)
{
    return {c.r + grain, c.g + grain, c.b + grain};
}

bool InAsphaltLine(int x, int y)
{
    // The range is half open, so a line is exactly kAsphaltLineWidth texels wide.
    const auto within = [](int v, int first) { return v >= first && v < first + kAsphaltLineWidth; };
    // The second line starts its own width further in from the far side, which makes the two edge
    // lines mirror each other.
    const bool edge = within(x, kAsphaltEdgeLine) || within(x, kAsphaltSize - kAsphaltEdgeLine - kAsphaltLineWidth);
    // The dash fills only half of the image's height, so a repeated texture shows dashes and gaps
    // of equal length.
    const bool dash = within(x, kAsphaltCentreLine) && y < kAsphaltSize / 2;
    return edge || dash;
}

// The atlas's parts, in texels: x, y (bottom row 0), width, height.
struct Area {
    int x, y, w, h;
};

// The single table of where the parts lie, used both to paint them and to give out their
// coordinates, so the two cannot drift apart. The areas must not overlap. Two parts of 128 fill
// the lower half, four of 64 the row above it, and rows 192 to 255 are unused.
Area AtlasTexels(SampleAtlasPart part)
{
    switch (part) {
    case SampleAtlasPart::Facade:
        return {0, 0, 128, 128};
    case SampleAtlasPart::Tree:
        return {128, 0, 128, 128};
    // No loop paints this part: it shows the grey laid over the whole atlas first.
    case SampleAtlasPart::Roof:
        return {0, 128, 64, 64};
    case SampleAtlasPart::Glow:
        return {64, 128, 64, 64};
    case SampleAtlasPart::Chequer:
        return {128, 128, 64, 64};
    case SampleAtlasPart::Metal:
        return {192, 128, 64, 64};
    }
    // Reached only by a value that is not in the enum; one texel keeps the area valid.
    return {0, 0, 1, 1};
}

constexpr int kAtlasSize = 256;

}  // namespace samplepixels

// Stored as R, G, B, A but returned as 0xAARRGGBB. A place outside the image gives 0, the same as
// a fully transparent black texel. The casts come before the shifts because a byte promoted to int
// could overflow when moved up by 24.
uint32_t SampleImage::Texel(int x, int y) const
{
    if (x < 0 || y < 0 || x >= width || y >= height)
        return 0;
    const uint8_t* t = &rgba[(static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4];
    return (static_cast<uint32_t>(t[3]) << 24) | (static_cast<uint32_t>(t[0]) << 16) |
           (static_cast<uint32_t>(t[1]) << 8) | t[2];
}

SampleImage MakeSampleAsphaltImage()
{
    samplepixels::Image image(kAsphaltSize, kAsphaltSize);
    const samplepixels::Rgb asphalt = samplepixels::FromArgb(kAsphaltColour);
    const samplepixels::Rgb marking = samplepixels::FromArgb(kAsphaltMarkingColour);
    for (int y = 0; y < kAsphaltSize; ++y) {
        for (int x = 0; x < kAsphaltSize; ++x) {
            const uint32_t ux = static_cast<uint32_t>(x);
            const uint32_t uy = static_cast<uint32_t>(y);
            // Markings are settled first and skip the rest, so no stones show through the paint.
            if (samplepixels::InAsphaltLine(x, y)) {
                image.Set(x, y, samplepixels::Grained(marking, samplepixels::Grain(ux, uy, 11u, 3)));
                continue;
            }
            // Fine grain, a light stone here and there.
            int grain = samplepixels::Grain(ux, uy, 7u, 7);
            // About one texel in 37 is a stone. Its own seed keeps it independent of the grain, so
            // a stone ends up 15 to 29 brighter than the base colour.
            if (samplepixels::Hash(ux, uy, 9u) % 37u == 0u)
                grain += 22;
            image.Set(x, y, samplepixels::Grained(asphalt, grain));
        }
    }
    return image.Take();
}

SampleImage MakeSampleKerbImage()
{
    constexpr int kSide = 64;
    samplepixels::Image image(kSide, kSide);
    const samplepixels::Rgb red{200, 32, 30};
    const samplepixels::Rgb white{236, 236, 232};
    for (int y = 0; y < kSide; ++y) {
        for (int x = 0; x < kSide; ++x) {
            // One red and one white block make up the image, so repeating it along the kerb
            // alternates them. The seam in row 0 then covers the join between one repeat's white
            // and the next one's red.
            samplepixels::Rgb c = y < kSide / 2 ? red : white;
            // A dark seam where the blocks meet.
            if (y == 0 || y == kSide / 2)
                c = samplepixels::Mix(c, samplepixels::Rgb{40, 40, 40}, 0.5f);
            image.Set(x, y, samplepixels::Grained(c, samplepixels::Grain(static_cast<uint32_t>(x), static_cast<uint32_t>(y), 13u, 4)));
        }
    }
    return image.Take();
}

SampleImage MakeSampleGrassImage()
{
    constexpr int kSide = 128;
    samplepixels::Image image(kSide, kSide);
    for (int y = 0; y < kSide; ++y) {
        for (int x = 0; x < kSide; ++x) {
            // Large patches with smaller ones on top. The weights add up to 1, which keeps the sum
            // within the 0 to 1 that Mix expects, and both cell sizes divide the side, so the
            // grass tiles.
            const float patches = samplepixels::ValueNoise(x, y, 32, kSide, 21u) * 0.6f + samplepixels::ValueNoise(x, y, 8, kSide, 22u) * 0.4f;
            samplepixels::Rgb c = samplepixels::Mix(samplepixels::Rgb{44, 112, 44}, samplepixels::Rgb{86, 160, 70}, patches);
            if (samplepixels::Hash(static_cast<uint32_t>(x), static_cast<uint32_t>(y), 23u) % 11u == 0u)
                c = samplepixels::Mix(c, samplepixels::Rgb{30, 80, 30}, 0.6f);  // a tuft's shadow
            image.Set(x, y, samplepixels::Grained(c, samplepixels::Grain(static_cast<uint32_t>(x), static_cast<uint32_t>(y), 24u, 6)));
        }
    }
    return image.Take();
}

SampleImage MakeSampleConcreteImage()
{
    constexpr int kSide = 128;
    samplepixels::Image image(kSide, kSide);
    for (int y = 0; y < kSide; ++y) {
        for (int x = 0; x < kSide; ++x) {
            const float stain = samplepixels::ValueNoise(x, y, 16, kSide, 31u);
            samplepixels::Rgb c = samplepixels::Mix(samplepixels::Rgb{132, 132, 126}, samplepixels::Rgb{170, 170, 164}, stain);
            // Panel joints, a cap along the top.
            if (x % (kSide / 2) < 2)
                c = samplepixels::Rgb{96, 96, 92};
            // Laid over the joints, not instead of them, so they still show faintly in the cap: a
            // joint's red of 96 becomes 162, where plain concrete ends between 173 and 184.
            if (y >= kSide - 10)
                c = samplepixels::Mix(c, samplepixels::Rgb{190, 190, 186}, 0.7f);
            image.Set(x, y, samplepixels::Grained(c, samplepixels::Grain(static_cast<uint32_t>(x), static_cast<uint32_t>(y), 32u, 5)));
        }
    }
    return image.Take();
}

SampleImage MakeSampleAtlasImage()
{
    samplepixels::Image image(samplepixels::kAtlasSize, samplepixels::kAtlasSize);
    // Whatever no part covers: roof grey.
    for (int y = 0; y < samplepixels::kAtlasSize; ++y)
        for (int x = 0; x < samplepixels::kAtlasSize; ++x)
            image.Set(x, y, samplepixels::Grained(samplepixels::Rgb{110, 110, 115}, samplepixels::Grain(static_cast<uint32_t>(x), static_cast<uint32_t>(y), 41u, 5)));

    // The facade: brick with mortar courses, four rows of four windows, a
    // seeded choice of them lit.
    const samplepixels::Area facade = samplepixels::AtlasTexels(SampleAtlasPart::Facade);
    for (int y = 0; y < facade.h; ++y) {
        for (int x = 0; x < facade.w; ++x) {
            // Courses are 4 texels high and bricks 8 long. Odd courses are shifted by half a
            // brick: at x = 4 there is brick in course 0 but an upright mortar joint in course 1.
            const int course = y / 4;
            const bool mortar = y % 4 == 0 || (x + (course % 2) * 4) % 8 == 0;
            samplepixels::Rgb c = mortar ? samplepixels::Rgb{170, 160, 150} : samplepixels::Rgb{150, 78, 60};
            const int cellX = x % 32;
            const int cellY = y % 32;
            // Windows repeat every 32 texels, each 20 wide and 18 high within its cell.
            if (cellX >= 6 && cellX < 26 && cellY >= 8 && cellY < 26) {
                // Hashes the window's number and not the texel's place, so that a whole window is
                // lit or dark together. Three of the five remainders mean lit.
                const bool lit = samplepixels::Hash(static_cast<uint32_t>(x / 32), static_cast<uint32_t>(y / 32), 42u) % 5u < 3u;
                c = lit ? samplepixels::Rgb{255, 214, 120} : samplepixels::Rgb{40, 50, 70};
                if (cellX == 16 || cellY == 17)
                    c = samplepixels::Rgb{60, 50, 45};  // the window's bars
            }
            image.Set(facade.x + x, facade.y + y,
                      samplepixels::Grained(c, samplepixels::Grain(static_cast<uint32_t>(x), static_cast<uint32_t>(y), 43u, 4)));
        }
    }

    // The tree: a trunk and a round crown, transparent round them (green
    // there too, so that filtering at the edge does not darken it).
    const samplepixels::Area tree = samplepixels::AtlasTexels(SampleAtlasPart::Tree);
    for (int y = 0; y < tree.h; ++y) {
        for (int x = 0; x < tree.w; ++x) {
            const float dx = static_cast<float>(x) - 64.0f;
            const float dy = static_cast<float>(y) - 78.0f;
            // The radius varies between 40 and 48 for a leafy outline. Around the centre at (64,
            // 78) the crown then reaches row 126 at most and stays inside its 128-texel area.
            const float ragged = 40.0f + 8.0f * samplepixels::ValueNoise(x, y, 8, 128, 44u);
            const bool crown = dx * dx + dy * dy < ragged * ragged;
            const bool trunk = x >= 58 && x < 70 && y < 50;
            samplepixels::Rgb c{40, 100, 40};
            int alpha = 0;
            // The crown is tested before the trunk because they overlap: the trunk goes up to row
            // 49, and the crown's underside must hide its upper end.
            if (crown) {
                c = samplepixels::Mix(samplepixels::Rgb{28, 84, 30}, samplepixels::Rgb{70, 140, 56}, samplepixels::ValueNoise(x, y, 4, 128, 45u));
                alpha = 255;
            } else if (trunk) {
                c = samplepixels::Rgb{90, 62, 40};
                alpha = 255;
            }
            image.Set(tree.x + x, tree.y + y, c, alpha);
        }
    }

    const samplepixels::Area glow = samplepixels::AtlasTexels(SampleAtlasPart::Glow);
    for (int y = 0; y < glow.h; ++y)
        for (int x = 0; x < glow.w; ++x)
            image.Set(glow.x + x, glow.y + y, samplepixels::Rgb{255, 246, 205});

    const samplepixels::Area chequer = samplepixels::AtlasTexels(SampleAtlasPart::Chequer);
    // Squares of 8 texels, eight each way; the first one is dark because its column and row
    // numbers add up to an even number.
    for (int y = 0; y < chequer.h; ++y)
        for (int x = 0; x < chequer.w; ++x)
            image.Set(chequer.x + x, chequer.y + y, ((x / 8) + (y / 8)) % 2 ? samplepixels::Rgb{245, 245, 245} : samplepixels::Rgb{20, 20, 20});

    const samplepixels::Area metal = samplepixels::AtlasTexels(SampleAtlasPart::Metal);
    for (int y = 0; y < metal.h; ++y)
        for (int x = 0; x < metal.w; ++x)
            image.Set(metal.x + x, metal.y + y,
                      samplepixels::Grained(samplepixels::Rgb{70, 75, 82}, samplepixels::Grain(static_cast<uint32_t>(x), static_cast<uint32_t>(y), 46u, 3)));
    return image.Take();
}

// Opaque 0xAARRGGBB. The sky image is painted from this and the zenith colour, so anything that
// has to blend into the horizon can take the same value. An unknown sky gives black.
uint32_t SampleSkyHorizonColour(SampleSky sky)
{
    switch (sky) {
    case SampleSky::Day:
        return 0xFFC8DCEBu;
    case SampleSky::Dusk:
        return 0xFFE6965Au;
    case SampleSky::Night:
        return 0xFF1E2440u;
    }
    return 0xFF000000u;
}

uint32_t SampleSkyZenithColour(SampleSky sky)
{
    switch (sky) {
    case SampleSky::Day:
        return 0xFF4678C8u;
    case SampleSky::Dusk:
        return 0xFF3C326Eu;
    case SampleSky::Night:
        return 0xFF050814u;
    }
    return 0xFF000000u;
}

SampleImage MakeSampleSkyImage(SampleSky sky)
{
    samplepixels::Image image(kSkyWidth, kSkyHeight);
    const samplepixels::Rgb horizon = samplepixels::FromArgb(SampleSkyHorizonColour(sky));
    const samplepixels::Rgb zenith = samplepixels::FromArgb(SampleSkyZenithColour(sky));
    for (int y = 0; y < kSkyHeight; ++y) {
        // Taken at the middle of the texel row, with v rising from the bottom of the image.
        const float v = (static_cast<float>(y) + 0.5f) / static_cast<float>(kSkyHeight);
        samplepixels::Rgb c = horizon;
        if (v > kSkyHorizonV) {
            const float t = (v - kSkyHorizonV) / (1.0f - kSkyHorizonV);
            // The square root makes the colour leave the horizon quickly and settle towards the
            // zenith: a quarter of the way up, half of the change is done.
            c = samplepixels::Mix(horizon, zenith, std::sqrt(t));
        } else {
            // Below the horizon the haze darkens a little towards the ground.
            c = samplepixels::Mix(horizon, zenith, 0.25f * (kSkyHorizonV - v) / kSkyHorizonV);
        }
        for (int x = 0; x < kSkyWidth; ++x) {
            samplepixels::Rgb texel = c;
            // Stars begin only above v = 0.3, at about one texel in 61. A second seed sets the
            // brightness, 170 to 255; the extra blue may reach 265 and is cut to 255 when stored.
            if (sky == SampleSky::Night && v > 0.3f &&
                samplepixels::Hash(static_cast<uint32_t>(x), static_cast<uint32_t>(y), 51u) % 61u == 0u) {
                const int bright = 170 + static_cast<int>(samplepixels::Hash(static_cast<uint32_t>(x), static_cast<uint32_t>(y), 52u) % 86u);
                texel = samplepixels::Rgb{bright, bright, bright + 10};
            }
            image.Set(x, y, texel);
        }
    }
    return image.Take();
}

// Pulled in by half a texel on each side, so that the corners lie on texel centres and linear
// filtering at full size does not pick up a neighbouring part. The facade runs from 0.5 / 256 to
// 127.5 / 256.
SampleAtlasArea SampleAtlasAreaOf(SampleAtlasPart part)
{
    const samplepixels::Area a = samplepixels::AtlasTexels(part);
    const float side = static_cast<float>(samplepixels::kAtlasSize);
    return {(static_cast<float>(a.x) + 0.5f) / side, (static_cast<float>(a.y) + 0.5f) / side,
            (static_cast<float>(a.x + a.w) - 0.5f) / side, (static_cast<float>(a.y + a.h) - 0.5f) / side};
}

M3GWriter::Ref AddSampleTexture(M3GWriter& file, const SampleImage& image)
{
    const M3GWriter::Ref pixels = file.AddImageRef(image.width, image.height, image.rgba, {});
    return pixels ? file.AddTexture({}, pixels) : 0;
}

// Moves sideways along (-tz, tx), the line's direction turned by a right angle. With the direction
// (0, 1) an offset of 2 lowers x by 2 and leaves z alone. The offset is a true distance only if
// the direction has length 1.
void SampleRibbonOffset(const SampleRibbonPoint& at, float offset, float& x, float& z)
{
    x = at.x - at.tz * offset;
    z = at.z + at.tx * offset;
}

// Each point of the line gives two vertices, the `fromOffset` side first, which is the zigzag
// order a triangle strip needs. Exchanging the two offsets turns the faces over. The texture goes
// once across and repeats along the line: at distance 10 with 5 metres per repeat, v is 2.
// `metresPerRepeat` must not be 0.
SampleRibbon MakeSampleRibbon(const std::vector<SampleRibbonPoint>& line, float fromOffset, float toOffset,
                              float height, float metresPerRepeat)
{
    SampleRibbon ribbon;
    for (const SampleRibbonPoint& p : line) {
        const float v = p.distance / metresPerRepeat;
        for (const float side : {fromOffset, toOffset}) {
            float x = 0.0f;
            float z = 0.0f;
            SampleRibbonOffset(p, side, x, z);
            ribbon.positions.insert(ribbon.positions.end(), {x, p.y + height, z});
            ribbon.coords.insert(ribbon.coords.end(), {side == fromOffset ? 0.0f : 1.0f, v});
        }
    }
    return ribbon;
}

// The same strip order, but with the bottom vertex before the top one. Here u runs along the line
// and v upwards, the other way round from the flat ribbon.
SampleRibbon MakeSampleUprightRibbon(const std::vector<SampleRibbonPoint>& line, float offset, float bottom,
                                     float top, float metresPerRepeat)
{
    SampleRibbon ribbon;
    for (const SampleRibbonPoint& p : line) {
        float x = 0.0f;
        float z = 0.0f;
        SampleRibbonOffset(p, offset, x, z);
        const float u = p.distance / metresPerRepeat;
        ribbon.positions.insert(ribbon.positions.end(), {x, p.y + bottom, z, x, p.y + top, z});
        ribbon.coords.insert(ribbon.coords.end(), {u, 0.0f, u, 1.0f});
    }
    return ribbon;
}

// Joins all ribbons into one vertex buffer and one submesh, so they share a single appearance.
// They need not touch each other.
M3GWriter::Ref AddSampleRibbonMesh(M3GWriter& file, const std::string& name, const std::vector<SampleRibbon>& ribbons,
                                   M3GWriter::Ref texture, M3GWriter::Ref compositing, M3GWriter::Ref polygon)
{
    std::vector<float> positions;
    std::vector<float> coords;
    std::vector<uint32_t> strips;
    for (const SampleRibbon& ribbon : ribbons) {
        const size_t count = ribbon.positions.size() / 3;
        // Refuses a ribbon without a full triangle, such as one from a line of a single point, or
        // with counts that do not match. One bad ribbon gives up the mesh, before anything has
        // been added to the file.
        if (count < 3 || ribbon.positions.size() != 3 * count || ribbon.coords.size() != 2 * count)
            return 0;
        positions.insert(positions.end(), ribbon.positions.begin(), ribbon.positions.end());
        coords.insert(coords.end(), ribbon.coords.begin(), ribbon.coords.end());
        // Each ribbon keeps a strip of its own, so no triangles stretch from one to the next.
        // Ribbons of 8 and 6 vertices use 0 to 7 and 8 to 13, which holds only while strips and
        // vertices are appended in the same order.
        strips.push_back(static_cast<uint32_t>(count));
    }
    if (strips.empty())
        return 0;
    M3GWriter::VertexBufferParts parts;
    parts.positions = file.AddVertexArray({}, 3, positions);
    parts.texCoords = file.AddVertexArray({}, 2, coords);
    parts.defaultArgb = kOpaqueWhite;
    if (!parts.positions || !parts.texCoords)
        return 0;
    const M3GWriter::Ref vertices = file.AddVertexBuffer({"vertices", {}, {}}, parts);
    const M3GWriter::Ref indices = file.AddTriangleStrips({"indices", {}, {}}, 0, strips);
    // A texture reference of 0 is not an error here: the mesh is made without one.
    const M3GWriter::Ref look = file.AddAppearance({"look", {}, {}}, compositing, polygon, kOpaqueWhite,
                                                   texture ? std::vector<M3GWriter::Ref>{texture}
                                                           : std::vector<M3GWriter::Ref>{});
    return file.AddMesh({name, {}, {}}, vertices, {file.AddSubmesh({}, indices, look)});
}

// Exchanges u and v at each vertex, so that a texture drawn to run along one axis can follow a
// ribbon laid out for the other: (0, 2) becomes (2, 0). Positions stay as they are, and the
// caller's ribbon is untouched because this works on a copy.
SampleRibbon SampleRibbonTurned(SampleRibbon ribbon)
{
    for (size_t k = 0; k + 1 < ribbon.coords.size(); k += 2)
        std::swap(ribbon.coords[k], ribbon.coords[k + 1]);
    return ribbon;
}

}  // namespace samplecontent
