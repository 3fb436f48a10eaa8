/*
 * Lays out a radial menu's pictures, draws them and packs them onto a square texture page. The
 * layout is made once and shared: it gives each picture its name, size and place, and the drawing
 * step then recognises a picture by its address within that layout. The packer walks the layout,
 * draws each picture at its own size and records where on the page it lies. The menu's labels come
 * from a separate table.
 */
#include "SampleRadialMenu.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "Canvas.h"

namespace samplecontent {

namespace {

constexpr int kScreenWidth = 1024;
constexpr int kRadialGutter = 4;
constexpr float kBackdropRadius = 340.0f;
// Outer radii: each line is drawn from its radius inwards by kLineWidth, so the first covers 187
// to 190.
constexpr float kLineRadii[3] = {190.0f, 175.0f, 160.0f};
constexpr float kLineWidth = 3.0f;
constexpr int kArrowSize = 48;
constexpr int kArrowGlowSize = 64;
constexpr int kGlowImageSize = 64;
constexpr int kRadialIconSize = 96;

// An arc about the axis, as much of it as the screen shows: its box runs
// from the circle's left end to the screen's right edge.
RadialImage ArcImage(const std::string& name, float radius)
{
    const float edge = static_cast<float>(kScreenWidth) - kRadialAxisX;
    // Half the circle's chord at the screen's right edge. That is the tallest part in view only
    // while the axis lies on or beyond that edge, and the radius must be at least the axis's
    // distance from it, or the root is of a negative number. The 2 here and in x leaves a margin
    // round the arc.
    const int half = static_cast<int>(std::ceil(std::sqrt(radius * radius - edge * edge))) + 2;
    RadialImage image;
    image.name = name;
    image.x = std::floor(kRadialAxisX - radius) - 2.0f;
    image.y = kRadialAxisY - static_cast<float>(half);
    image.width = kScreenWidth - static_cast<int>(image.x);
    image.height = 2 * half;
    return image;
}

RadialImage Square(const std::string& name, int size, float x, float y)
{
    RadialImage image;
    image.name = name;
    image.width = image.height = size;
    image.x = x;
    image.y = y;
    return image;
}

// Arcs and arrows are placed in screen pixels; the fill, ring, glow and icons are placed relative
// to a button's own box, which is why the glow starts at -16.
RadialImages MakeImages()
{
    RadialImages images;
    images.backdrop = ArcImage("radial_bg", kBackdropRadius);
    for (int k = 0; k < 3; ++k)
        images.lines[k] = ArcImage("radial_line_" + std::to_string(k + 1), kLineRadii[k]);
    // The arrows above and below the neighbours, clear of the items.
    const float arrowX = kRadialNextX - kArrowSize / 2.0f;
    const float glowX = kRadialNextX - kArrowGlowSize / 2.0f;
    // The upper neighbour mirrors the lower one about the centre: with the centre at 300 and the
    // lower at 450, the upper is at 150.
    const float upperNextY = 2.0f * kRadialCentreY - kRadialNextY;
    images.arrowUp = Square("radial_arrow_up", kArrowSize, arrowX, upperNextY - 55.0f - kArrowSize);
    images.arrowDown = Square("radial_arrow_down", kArrowSize, arrowX, kRadialNextY + 55.0f);
    // Both glows share one name, so a single picture serves the two places. The 8 is half of 64 -
    // 48, which centres the glow on its arrow.
    images.glowUp = Square("radial_arrow_glow", kArrowGlowSize, glowX, images.arrowUp.y - 8.0f);
    images.glowDown = Square("radial_arrow_glow", kArrowGlowSize, glowX, images.arrowDown.y - 8.0f);
    images.fill = Square("radial_fill", kRadialButtonSize, 0.0f, 0.0f);
    images.ring = Square("radial_ring", kRadialButtonSize, 0.0f, 0.0f);
    images.glow = Square("radial_glow", kGlowImageSize, -16.0f, -16.0f);
    const float iconAt = (kRadialButtonSize - kRadialIconSize) / 2.0f;
    for (int k = 0; k < kRadialItemCount; ++k)
        images.icons.push_back(Square("radial_icon_" + std::to_string(k + 1), kRadialIconSize, iconAt, iconAt));
    return images;
}

qx::Color White(float alpha)
{
    // The cast drops the fraction, so 0.75 gives 191; alpha must lie within 0 to 1.
    return qx::Color(255, 255, 255, static_cast<uint8_t>(alpha * 255.0f));
}

Canvas Blank(const RadialImage& image)
{
    return Canvas(image.width, image.height, ClearColour(qx::Color::WHITE));
}

// The band of the circle about the axis, in the image's own pixels.
Canvas Arc(const RadialImage& image, float inner, float outer, const qx::Color& colour)
{
    Canvas canvas(image.width, image.height, ClearColour(colour));
    // Taking the image's corner from the axis moves the centre into the image's pixels; it also
    // keeps any fraction that the floor in ArcImage took off x.
    canvas.Fill(shapes::Ring(kRadialAxisX - image.x, kRadialAxisY - image.y, inner, outer), colour);
    return canvas;
}

// A triangle pointing up (or down), inset in its square.
Canvas Arrow(const RadialImage& image, bool up)
{
    Canvas canvas = Blank(image);
    const float size = static_cast<float>(image.width);
    // A star of three points makes the triangle. The downward arrow samples the same shape at size
    // - y, an exact mirror image.
    const Canvas::Distance star = shapes::Star(size / 2.0f, size * 0.55f, size * 0.18f, size * 0.4f, 3);
    canvas.Fill(up ? star : Canvas::Distance([star, size](float x, float y) { return star(x, size - y); }),
                White(0.9f));
    return canvas;
}

// The image must be a member of the given images itself, not a copy: the choice is made by
// address, and one that matches nothing comes back blank.
Canvas Draw(const RadialImages& images, const RadialImage& image)
{
    const float size = static_cast<float>(image.width);
    const float middle = size / 2.0f;
    if (&image == &images.backdrop)
        return Arc(image, 0.0f, kBackdropRadius, qx::Color(0, 0, 0, 120));
    for (int k = 0; k < 3; ++k) {
        if (&image == &images.lines[k])
            return Arc(image, kLineRadii[k] - kLineWidth, kLineRadii[k], White(0.75f));
    }
    if (&image == &images.arrowUp)
        return Arrow(image, true);
    if (&image == &images.arrowDown)
        return Arrow(image, false);
    Canvas canvas = Blank(image);
    if (&image == &images.glowUp) {
        canvas.Fill(shapes::Ring(middle, middle, 0.0f, middle - 2.0f), White(0.35f));
        canvas.Fill(shapes::Ring(middle, middle, 0.0f, middle - 10.0f), White(0.35f));
    } else if (&image == &images.fill) {
        // The fill reaches 2 pixels under the ring's inner edge, so no gap shows between them.
        canvas.Fill(shapes::Ring(middle, middle, 0.0f, middle - 8.0f), White(1.0f));
    } else if (&image == &images.ring) {
        canvas.Fill(shapes::Ring(middle, middle, middle - 10.0f, middle - 1.0f), White(1.0f));
    } else if (&image == &images.glow) {
        // Stretched 232 wide over the 200 box: the band outside the ring.
        canvas.Fill(shapes::Ring(middle, middle, middle * 0.86f, middle - 1.0f), White(0.45f));
        canvas.Fill(shapes::Ring(middle, middle, middle * 0.86f, middle * 0.93f), White(0.45f));
    } else {
        for (size_t k = 0; k < images.icons.size(); ++k) {
            // Icons are told apart by their points: the first has 3, the second 4, and so on.
            if (&image == &images.icons[k])
                canvas.Fill(shapes::Star(middle, middle, size * 0.2f, size * 0.46f, static_cast<int>(k) + 3),
                            White(1.0f));
        }
    }
    return canvas;
}

}  // namespace

// One instance for the whole run, which keeps the addresses that Draw compares unchanged.
const RadialImages& GetSampleRadialImages()
{
    static const RadialImages images = MakeImages();
    return images;
}

// The top is the first page row the pictures may use; rows above it are left alone.
std::vector<PackPicture> MakeSampleRadialPictures(int top)
{
    const RadialImages& images = GetSampleRadialImages();
    const auto picture = [&images](const RadialImage& image, int x, int y) {
        const int w = image.width, h = image.height;
        return PackPicture{{image.name, 0, w, h, 1, {0, 0, w, h}, {x, y, w, h}}, Draw(images, image)};
    };
    // The tall backdrop down the left; the rest on shelves beside it, a
    // new one when the page's width is used up.
    std::vector<PackPicture> pictures = {picture(images.backdrop, 0, top)};
    // The lower glow is absent because the upper one's picture has its name.
    std::vector<const RadialImage*> rest = {&images.fill,      &images.ring,     &images.glow,    &images.arrowUp,
                                            &images.arrowDown, &images.glowUp,   &images.lines[0], &images.lines[1],
                                            &images.lines[2]};
    for (const RadialImage& icon : images.icons)
        rest.push_back(&icon);
    const int left = images.backdrop.width + kRadialGutter;
    int x = left, y = top, shelf = 0;
    for (const RadialImage* image : rest) {
        // A shelf is as tall as its tallest picture. Only the start of a new shelf is handled
        // here, so each picture has to fit in the width beside the backdrop.
        if (x + image->width > kRadialPageSize) {
            x = left;
            y += shelf + kRadialGutter;
            shelf = 0;
        }
        pictures.push_back(picture(*image, x, y));
        x += image->width + kRadialGutter;
        shelf = std::max(shelf, image->height);
    }
    // All on the square page, or none.
    for (const PackPicture& each : pictures) {
        // An empty list tells the caller that the pictures did not fit below top.
        if (each.image.destRect.y + each.image.destRect.height > kRadialPageSize)
            return std::vector<PackPicture>();
    }
    return pictures;
}

// Numbered from 1, like the icon names.
const std::vector<SampleString>& GetSampleRadialStrings()
{
    static const std::vector<SampleString> kStrings = {
        {"SAMPLE_RADIAL_1", "Career", "Carri\xC3\xA8re"},
        {"SAMPLE_RADIAL_2", "Quick race", "Course rapide"},
        {"SAMPLE_RADIAL_3", "Statistics", "Statistiques"},
        {"SAMPLE_RADIAL_4", "Options", "Options"},
        {"SAMPLE_RADIAL_5", "Help", "Aide"},
        {"SAMPLE_RADIAL_6", "Multiplayer", "Multijoueur"},
    };
    return kStrings;
}

}  // namespace samplecontent
