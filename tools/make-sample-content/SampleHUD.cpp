/*
 * Builds the race HUD in two halves that meet by name: layout records in a LayoutFile, and the
 * pictures those layouts show, placed on a page of the in-game pack. AddSampleHUDLayouts() appends
 * fonts, styles and colours to the caller's lists, then has a Writer make the entities of the
 * banners, the HUD and the countdown. MakeSampleHUDPictures() draws each entry of GetPictures() on
 * a canvas and finds it a free place among the pictures already placed. Both halves take their
 * picture names and sizes from the constants at the top, so a change there reaches the drawing and
 * the layout together.
 */
#include "SampleHUD.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <iostream>
#include <string>
#include <utility>
#include <vector>

#include "Canvas.h"
#include "SampleFonts.h"
#include "SampleHUDModes.h"
#include "SampleHUDGadgets.h"
#include "WriterBasics.h"

namespace samplecontent {

namespace {

// The entities that take the side's interface colour.
constexpr int32_t kSideColourFlag = 1;
// Between pictures on the page, so that linear filtering keeps to its own.
constexpr int kHUDGutter = 4;

// Colours of the layout database.
const wchar_t kNitroOrange[] = L"NITRO_BAR_ORANGE";
const wchar_t kGrey1[] = L"HUD_GREY1";
const wchar_t kGrey2[] = L"HUD_GREY2";
const wchar_t kUIGrey2[] = L"UI_GREY2";
const wchar_t kYellow[] = L"HUD_YELLOW";  // one of the interface colours (SampleUI.h)
const wchar_t kHUDWhite[] = L"HUD_WHITE";

struct NamedColour {
    const wchar_t* id;
    uint32_t argb;
};
// The values are alpha, red, green, blue from the top byte down. HUD_GREY1's alpha 0xB0 is 176 of
// 255, about 69 percent, so the road shows through the backs of the texts. HUD_GREY2 serves both
// the banner backs and the letters of the speed units, so changing it changes both.
const NamedColour kColours[] = {
    {kNitroOrange, 0xFFFF8C1Au}, {kUIGrey2, 0xFF9AA0A6u},  {kGrey1, 0xB0181C22u},    {kGrey2, 0xC82A3038u},
    {kHUDWhite, 0xFFFFFFFFu},       {L"HUD_DUSK", 0xFFF2DCC4u}, {L"HUD_NIGHT", 0xFFBCC6EAu},
};

// Font styles: the speed digits, values, labels, the warning, the banners.
const wchar_t kSpeedStyle[] = L"HUD_SPEED";
const wchar_t kValueStyle[] = L"HUD_VALUE";
const wchar_t kLabelStyle[] = L"HUD_LABEL";
const wchar_t kWarningStyle[] = L"HUD_WARNING";
const wchar_t kBannerStyle[] = L"HUD_BANNER";
const wchar_t kActionStyle[] = L"FONT_XSMALL_WHITE";
const wchar_t kNarrowActionStyle[] = L"FONT_LOCALIZATION_XSMALL_WHITE";

// A style and the font it needs: AddSampleHUDLayouts() makes one font record and one style record
// of each entry. With upper set the style carries an UPPERCASE transform, so the string tables can
// keep normal spelling.
struct Style {
    const wchar_t* id;
    const char* fontFile;
    float size;
    bool upper;
};
const Style kStyles[] = {
    {kSpeedStyle, kSampleBoldFontFile, 60.0f, false},   {kValueStyle, kSampleBoldFontFile, 28.0f, false},
    {kLabelStyle, kSampleBoldFontFile, 15.0f, true},    {kWarningStyle, kSampleBoldFontFile, 44.0f, true},
    {kBannerStyle, kSampleBoldFontFile, 22.0f, true},   {kActionStyle, kSampleBoldFontFile, 19.0f, true},
    {kNarrowActionStyle, kSampleRegularFontFile, 15.0f, true},
};

// The pictures of the in-game pack.
const char kPause[] = "hud_button_pause";
const char kCamera[] = "hud_button_camera";
const char kSpeedoBack[] = "hud_speedo_back";
const char kNitroBack[] = "hud_nitro_back";
const char kNitroFill[] = "hud_nitro_fill";
const char kNitroIcon[] = "hud_nitro_icon";
const char kMinimapBase[] = "hud_minimap_base";
const char kPedal[] = "hud_pedal";
const char kVignette[] = "hud_vignette";
const char kDiscPlate[] = "hud_disc_plate";
const char kDiscFace[] = "hud_disc_face";
const char kDiscTicks[] = "hud_disc_ticks";
const char kDiscStars[] = "hud_disc_stars";
const char kCount3[] = "hud_count_3";
const char kCount2[] = "hud_count_2";
const char kCount1[] = "hud_count_1";
const char kCountGo[] = "hud_count_go";

// Each size is used twice, for the canvas a picture is drawn on and for the width and height of
// its entity, so that a picture is shown unscaled. The drawing functions place many details at
// fixed coordinates within these sizes, which have to be adjusted by hand when a size changes.
constexpr int kButtonSize = 64;
constexpr int kSpeedoWidth = 240;
constexpr int kSpeedoHeight = 120;
constexpr int kNitroSize = 120;
constexpr int kNitroIconSize = 44;
constexpr int kMinimapSize = 160;
constexpr int kPedalWidth = 176;
constexpr int kPedalHeight = 144;
constexpr int kPlateSize = 200;
constexpr int kFaceSize = 180;
// The disc's ring turns about (0.5, 0.568) of its box: the ring's centre
// sits there.
constexpr int kRingWidth = 176;
constexpr int kRingHeight = 204;
// As a share of the height: 204 * 0.568 is about 115.9, so the ring turns about a point 13.9 below
// the middle of its picture. DrawDiscRing() draws about this point and AddCounterLayouts() moves
// the picture up to suit it.
constexpr float kRingPivotY = 0.568f;
constexpr int kDigitWidth = 96;
constexpr int kDigitHeight = 132;
constexpr int kGoWidth = 176;
constexpr int kGoHeight = 112;

// The disc's centre: the middle of the screen, 40 points above it, clear
// of the event banner.
constexpr float kDiscRise = 40.0f;

// The alpha is a share from 0 to 1, rounded to the nearest step: 0.85 * 255 + 0.5 = 217.25 gives
// 217. A share outside that range would not fit the byte.
qx::Color Grey(uint8_t level, float alpha)
{
    return qx::Color(level, level, level, static_cast<uint8_t>(alpha * 255.0f + 0.5f));
}

// The shape turned by `angle` (clockwise on the screen) about (cx, cy).
Canvas::Distance Turned(const Canvas::Distance& shape, float cx, float cy, float angle)
{
    // The point asked about is turned back by the angle, rather than the shape forward. At a
    // quarter turn c is 0 and s is 1, so a point 10 right of the centre asks the shape about the
    // point 10 above it: what stood on top now appears on the right.
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    // Captured by value, shape included, because the returned function is called after this one's
    // arguments are gone.
    return [=](float x, float y) {
        const float dx = x - cx;
        const float dy = y - cy;
        return shape(cx + dx * c + dy * s, cy - dx * s + dy * c);
    };
}

// The distance to several shapes together is the smallest of their distances. Joining the parts
// before filling gives them one common outline, with no edge drawn where they meet. An empty list
// answers 1e30 everywhere, which is far outside, so nothing is filled.
Canvas::Distance Union(const std::vector<Canvas::Distance>& parts)
{
    return [parts](float x, float y) {
        float d = 1e30f;
        for (const Canvas::Distance& part : parts)
            d = std::min(d, part(x, y));
        return d;
    };
}

// A seven-segment glyph in the box: segments "abcdefg" clockwise from the
// top, g the middle bar, h the right half of the middle bar.
Canvas::Distance Segments(const std::string& on, float left, float top, float width, float height, float thickness)
{
    // The upright segments are half the height plus half a thickness long, so that the upper and
    // lower ones overlap across the middle bar. For a digit (top 10, height 112, thickness 17) the
    // middle is 66: b runs from 10 to 74.5 and c from 57.5 to 122, which closes the joint even in
    // the 1, where no middle bar is drawn.
    const float right = left + width;
    const float bottom = top + height;
    const float middle = top + height * 0.5f;
    const float half = height * 0.5f + thickness * 0.5f;
    const float r = thickness * 0.5f;
    std::vector<Canvas::Distance> parts;
    for (const char segment : on) {
        switch (segment) {
        case 'a':
            parts.push_back(shapes::RoundedRectangle(left, top, width, thickness, r));
            break;
        case 'b':
            parts.push_back(shapes::RoundedRectangle(right - thickness, top, thickness, half, r));
            break;
        case 'c':
            parts.push_back(shapes::RoundedRectangle(right - thickness, middle - r, thickness, half, r));
            break;
        case 'd':
            parts.push_back(shapes::RoundedRectangle(left, bottom - thickness, width, thickness, r));
            break;
        case 'e':
            parts.push_back(shapes::RoundedRectangle(left, middle - r, thickness, half, r));
            break;
        case 'f':
            parts.push_back(shapes::RoundedRectangle(left, top, thickness, half, r));
            break;
        case 'g':
            parts.push_back(shapes::RoundedRectangle(left, middle - r, width, thickness, r));
            break;
        case 'h':
            parts.push_back(shapes::RoundedRectangle(left + width * 0.5f, middle - r, width * 0.5f, thickness, r));
            break;
        // A letter outside a to h adds no part, so a slip in a segment string shows as a gap in
        // the glyph and not as an error.
        default:
            break;
        }
    }
    return Union(parts);
}

// White glyphs with a dark edge, so that they read over any scene.
void Outlined(Canvas& canvas, const Canvas::Distance& glyph)
{
    // The negative inset grows the glyph by 5 pixels. This dark copy has to be filled first, as
    // the white one then covers all but its rim. A glyph therefore needs at least 5 free pixels on
    // every side of its canvas.
    canvas.Fill(shapes::Inset(glyph, -5.0f), Grey(16, 0.85f));
    canvas.Fill(glyph, qx::Color::WHITE);
}

Canvas Blank(int width, int height)
{
    return Canvas(width, height, ClearColour(qx::Color::WHITE));
}

// The round-cornered dark button back with a light edge.
void ButtonBack(Canvas& canvas)
{
    // The width serves as the height too, so the canvas must be square. On a 64 pixel button the
    // back runs from 2 to 62.
    const float size = static_cast<float>(canvas.GetWidth());
    const Canvas::Distance back = shapes::RoundedRectangle(2.0f, 2.0f, size - 4.0f, size - 4.0f, 12.0f);
    canvas.Fill(back, Grey(24, 0.7f));
    canvas.Fill(shapes::Border(back, 2.0f), Grey(255, 0.75f));
}

Canvas DrawPause()
{
    Canvas canvas = Blank(kButtonSize, kButtonSize);
    ButtonBack(canvas);
    // Two bars from 21 to 29 and from 35 to 43, even about the button's middle at 32.
    canvas.Fill(shapes::RoundedRectangle(21.0f, 18.0f, 8.0f, 28.0f, 2.0f), qx::Color::WHITE);
    canvas.Fill(shapes::RoundedRectangle(35.0f, 18.0f, 8.0f, 28.0f, 2.0f), qx::Color::WHITE);
    return canvas;
}

Canvas DrawCamera()
{
    Canvas canvas = Blank(kButtonSize, kButtonSize);
    ButtonBack(canvas);
    canvas.Fill(shapes::RoundedRectangle(24.0f, 17.0f, 14.0f, 8.0f, 2.0f), qx::Color::WHITE);
    canvas.Fill(shapes::RoundedRectangle(13.0f, 22.0f, 38.0f, 25.0f, 5.0f), qx::Color::WHITE);
    // The lens is painted over the body in two discs (rings with no inner radius), dark and then a
    // smaller white one. Its centre (32, 34.5) is the body's: 13 + 38 / 2 and 22 + 25 / 2.
    canvas.Fill(shapes::Ring(32.0f, 34.5f, 0.0f, 8.5f), Grey(24, 1.0f));
    canvas.Fill(shapes::Ring(32.0f, 34.5f, 0.0f, 4.0f), qx::Color::WHITE);
    return canvas;
}

Canvas DrawSpeedoBack()
{
    Canvas canvas = Blank(kSpeedoWidth, kSpeedoHeight);
    const Canvas::Distance back =
        shapes::RoundedRectangle(1.0f, 1.0f, kSpeedoWidth - 2.0f, kSpeedoHeight - 2.0f, 22.0f);
    // Light, so that the speed's digits in the side's colour stand out.
    canvas.Fill(back, Grey(236, 0.8f));
    canvas.Fill(shapes::Border(back, 2.0f), Grey(30, 0.6f));
    return canvas;
}

// The nitro gauge: a quarter ring about the picture's top left corner,
// which the fill turns about.
Canvas DrawNitroBack()
{
    // Centred on the picture's corner, the ring leaves one quarter on the canvas. The dark band
    // runs from radius 78 to 116, and its two light edges take the outer and the inner 3 pixels of
    // it.
    Canvas canvas = Blank(kNitroSize, kNitroSize);
    canvas.Fill(shapes::Ring(0.0f, 0.0f, 78.0f, 116.0f), Grey(20, 0.75f));
    canvas.Fill(shapes::Ring(0.0f, 0.0f, 113.0f, 116.0f), Grey(255, 0.8f));
    canvas.Fill(shapes::Ring(0.0f, 0.0f, 78.0f, 81.0f), Grey(255, 0.8f));
    return canvas;
}

Canvas DrawNitroFill()
{
    Canvas canvas = Blank(kNitroSize, kNitroSize);
    // The band from 83 to 110 lies between the back's light edges, which end at 81 and begin at
    // 113, so the edges stay visible when the gauge is full. It is white because the layout
    // colours it with NITRO_BAR_ORANGE.
    canvas.Fill(shapes::Ring(0.0f, 0.0f, 83.0f, 110.0f), qx::Color::WHITE);
    return canvas;
}

// A nitro bottle.
Canvas DrawNitroIcon()
{
    Canvas canvas = Blank(kNitroIconSize, kNitroIconSize);
    // Body, neck and cap overlap (the neck ends at 17, the body starts at 14), so their union is
    // one shape, and the dark edge below runs round the whole bottle without crossing it.
    const Canvas::Distance bottle = Union({shapes::RoundedRectangle(12.0f, 14.0f, 20.0f, 27.0f, 7.0f),
                                           shapes::RoundedRectangle(18.0f, 7.0f, 8.0f, 10.0f, 2.0f),
                                           shapes::RoundedRectangle(15.0f, 3.0f, 14.0f, 5.0f, 2.0f)});
    canvas.Fill(shapes::Inset(bottle, -2.0f), Grey(16, 0.7f));
    canvas.Fill(bottle, qx::Color::WHITE);
    return canvas;
}

Canvas DrawMinimapBase()
{
    Canvas canvas = Blank(kMinimapSize, kMinimapSize);
    const float c = kMinimapSize * 0.5f;
    // The disc has a radius of 78 and its light rim takes the outer 4 pixels, from 74. The
    // layout's HUD_MINIMAP_EDGE point, 72 from the centre, thus lies just inside the rim.
    canvas.Fill(shapes::Ring(c, c, 0.0f, c - 2.0f), Grey(20, 0.45f));
    canvas.Fill(shapes::Ring(c, c, c - 6.0f, c - 2.0f), Grey(255, 0.6f));
    return canvas;
}

// A pedal's glow: drawn at the highlight's strength over its touch region.
Canvas DrawPedal()
{
    Canvas canvas = Blank(kPedalWidth, kPedalHeight);
    const Canvas::Distance pad = shapes::RoundedRectangle(4.0f, 4.0f, kPedalWidth - 8.0f, kPedalHeight - 8.0f, 24.0f);
    canvas.Fill(pad, Grey(255, 0.3f));
    canvas.Fill(shapes::Border(pad, 4.0f), Grey(255, 0.8f));
    return canvas;
}

// Clear in the middle, darkening towards the edges; stretched over the
// screen.
Canvas DrawVignette()
{
    const int width = 128;
    const int height = 96;
    // Cleared from black, unlike the canvases of Blank(), as black is the one colour blended in
    // here.
    Canvas canvas(width, height, ClearColour(qx::Color::BLACK));
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const float nx = (x + 0.5f) / width * 2.0f - 1.0f;
            const float ny = (y + 0.5f) / height * 2.0f - 1.0f;
            // The distance from the middle, scaled so that a corner is 1 whatever the picture's
            // proportions. The middle of a side is then at about 0.71.
            const float r = std::sqrt(nx * nx + ny * ny) / std::sqrt(2.0f);
            // Nothing is darkened up to 0.45, and from there t rises to 1 at the corners. In the
            // middle of a side t is about 0.47, which the square below turns into a strength of
            // about 0.17, against nearly 0.8 in the corners. Squaring keeps the start of the
            // darkening from showing as a line.
            const float t = std::min(1.0f, std::max(0.0f, (r - 0.45f) / 0.55f));
            canvas.Blend(x, y, qx::Color::BLACK, 0.8f * t * t);
        }
    }
    return canvas;
}

Canvas DrawDiscPlate()
{
    Canvas canvas = Blank(kPlateSize, kPlateSize);
    const float c = kPlateSize * 0.5f;
    canvas.Fill(shapes::Ring(c, c, 0.0f, c - 1.0f), Grey(22, 0.9f));
    canvas.Fill(shapes::Ring(c, c, c - 7.0f, c - 2.0f), Grey(255, 0.85f));
    return canvas;
}

// White, so that the entity's colour (the side's) shows; the notches turn
// with it.
Canvas DrawDiscFace()
{
    Canvas canvas = Blank(kFaceSize, kFaceSize);
    const float c = kFaceSize * 0.5f;
    canvas.Fill(shapes::Ring(c, c, 0.0f, c - 1.0f), qx::Color::WHITE);
    canvas.Fill(shapes::Ring(c, c, 54.0f, 58.0f), Grey(150, 1.0f));
    // One notch is described at the top of the face, from 4 to 26 pixels down, and turned by
    // quarter turns about the centre for the other three.
    for (int k = 0; k < 4; ++k) {
        const Canvas::Distance notch = shapes::RoundedRectangle(c - 4.0f, 4.0f, 8.0f, 22.0f, 3.0f);
        canvas.Fill(Turned(notch, c, c, static_cast<float>(k) * static_cast<float>(kPi) * 0.5f), Grey(120, 1.0f));
    }
    return canvas;
}

// The ring that turns with the countdown: ticks for the racer, stars for
// the cop, about (0.5, 0.568) of the picture.
Canvas DrawDiscRing(bool stars)
{
    // Everything is drawn about (88, 115.9), not about the picture's middle. The ticks reach 86
    // out and their dark edge 1.5 more, so the ring ends at about 203.4 of the 204 pixels below
    // and at 175.5 of the 176 to the right; a longer reach would be cut off.
    Canvas canvas = Blank(kRingWidth, kRingHeight);
    const float cx = kRingWidth * 0.5f;
    const float cy = kRingHeight * kRingPivotY;
    // Eight stars stand 45 degrees apart and twelve ticks 30 degrees apart.
    const int count = stars ? 8 : 12;
    for (int k = 0; k < count; ++k) {
        const float angle = static_cast<float>(k) * 2.0f * static_cast<float>(kPi) / static_cast<float>(count);
        if (stars) {
            const Canvas::Distance star = shapes::Star(cx, cy - 75.0f, 4.5f, 10.0f, 5);
            canvas.Fill(Turned(shapes::Inset(star, -1.5f), cx, cy, angle), Grey(16, 0.8f));
            canvas.Fill(Turned(star, cx, cy, angle), qx::Color::WHITE);
        } else {
            // Every third tick is long and wide, which puts the four major ones at the quarter
            // turns. All ticks begin 86 from the centre, so the difference in length shows on the
            // inner side.
            const bool major = k % 3 == 0;
            const float length = major ? 18.0f : 11.0f;
            const Canvas::Distance tick =
                shapes::RoundedRectangle(cx - (major ? 3.5f : 2.5f), cy - 86.0f, major ? 7.0f : 5.0f, length, 2.0f);
            canvas.Fill(Turned(shapes::Inset(tick, -1.5f), cx, cy, angle), Grey(16, 0.8f));
            canvas.Fill(Turned(tick, cx, cy, angle), qx::Color::WHITE);
        }
    }
    return canvas;
}

// The glyph's box is 68 by 112 at (14, 10), which leaves room for the 5 pixel edge on each side:
// its bottom at 122 becomes 127 of 132.
Canvas DrawDigit(const std::string& segments)
{
    Canvas canvas = Blank(kDigitWidth, kDigitHeight);
    Outlined(canvas, Segments(segments, 14.0f, 10.0f, 68.0f, 112.0f, 17.0f));
    return canvas;
}

Canvas DrawGo()
{
    Canvas canvas = Blank(kGoWidth, kGoHeight);
    // The G is an O without its upper right segment, with the right half of the middle bar added.
    // The letters end and begin at 82 and 94, so their 5 pixel edges come to 87 and 89 and stay 2
    // apart.
    Outlined(canvas, Union({Segments("afedch", 12.0f, 10.0f, 70.0f, 92.0f, 15.0f),
                            Segments("abcdef", 94.0f, 10.0f, 70.0f, 92.0f, 15.0f)}));
    return canvas;
}

// A picture's name is also what the layout entities give as their image, both from the same
// constant. A name that differs between the two would leave an entity without its picture.
struct HUDPicture {
    const char* name;
    std::function<Canvas()> draw;
};

// The order is the order of placing on the page. The large pictures come first, as the first-fit
// search fills gaps with small ones more easily than the other way round. Adding or moving an
// entry can move all that follow it.
const std::vector<HUDPicture>& GetPictures()
{
    static const std::vector<HUDPicture> pictures = {
        {kDiscPlate, DrawDiscPlate},
        {kDiscTicks, [] { return DrawDiscRing(false); }},
        {kDiscStars, [] { return DrawDiscRing(true); }},
        {kDiscFace, DrawDiscFace},
        {kMinimapBase, DrawMinimapBase},
        {kPedal, DrawPedal},
        {kCount3, [] { return DrawDigit("abgcd"); }},
        {kCount2, [] { return DrawDigit("abged"); }},
        {kCount1, [] { return DrawDigit("bc"); }},
        {kCountGo, DrawGo},
        {kSpeedoBack, DrawSpeedoBack},
        {kNitroBack, DrawNitroBack},
        {kNitroFill, DrawNitroFill},
        {kVignette, DrawVignette},
        {kPause, DrawPause},
        {kCamera, DrawCamera},
        {kNitroIcon, DrawNitroIcon},
    };
    return pictures;
}

// Two rectangles closer than the gutter count as overlapping. Next to one at x 0 and 64 wide, a
// place at 67 is refused and one at 68 is free, since 68 < 0 + 64 + 4 is false.
bool Overlap(const qx::BaseRectangle<int>& a, int x, int y, int width, int height)
{
    return x < a.x + a.width + kHUDGutter && a.x < x + width + kHUDGutter && y < a.y + a.height + kHUDGutter &&
           a.y < y + height + kHUDGutter;
}

// ------------------------------------------------------------- the layouts

// Writes the HUD's records into one file. Every vertex is (x, y) from an
// anchor of the area (0 its top or left edge, 1 its bottom or right).
class Writer {
public:
    // The file is kept by reference and has to outlive the writer. Every record made here belongs
    // to that file, so the entities given to Layout() must come from the same one.
    explicit Writer(LayoutFile& file) : m_File(file) {}
    // For the gadget and mode helpers, which write their own entities into the same file.
    LayoutFile& File() { return m_File; }

    // The base of every entity below. Flags and visibility are written when they differ from 0 and
    // visible, so an entity without these fields is a plain visible one.
    sb::Object Entity(const wchar_t* type, const wchar_t* name, int32_t flags = 0, bool visible = true)
    {
        const sb::Object entity = m_File.Record();
        m_File.Text(entity, L"type", type).Text(entity, L"entityName", name);
        if (flags != 0)
            m_File.Int(entity, L"flags", flags);
        if (!visible)
            m_File.Int(entity, L"isVisible", 0);
        return entity;
    }
    void At(const sb::Object& entity, float x, float y, float ax, float ay)
    {
        m_File.List(entity, L"vertices", {m_File.Vertex(x, y, ax, ay)});
    }
    // Each corner has its own anchor, which decides whether the box stretches. Offsets of 0 from
    // the anchors 0 and 1 fill the area whatever its size; two corners on one anchor make a box of
    // fixed size that keeps its place by that anchor.
    void Box(const sb::Object& entity, float x0, float y0, float ax0, float ay0, float x1, float y1, float ax1,
             float ay1)
    {
        m_File.List(entity, L"vertices", {m_File.Vertex(x0, y0, ax0, ay0), m_File.Vertex(x1, y1, ax1, ay1)});
    }
    // A picture at its own size, its top left corner at (x, y) from the
    // anchor (ax, ay).
    sb::Object Image(const wchar_t* name, const char* image, int width, int height, float x, float y, float ax,
                     float ay, const wchar_t* colour = nullptr, int32_t flags = 0)
    {
        const sb::Object entity = Entity(L"IMAGE", name, flags);
        m_File.Text(entity, L"image", Wide(image).c_str())
            .Text(entity, L"blendMode", L"ALPHA")
            .Float(entity, L"width", static_cast<float>(width))
            .Float(entity, L"height", static_cast<float>(height));
        // Without a colour the field is left out, as for the pause and camera buttons, whose
        // pictures carry their own shades.
        if (colour)
            m_File.Text(entity, L"colorId", colour);
        At(entity, x, y, ax, ay);
        return entity;
    }
    // A picture stretched over the whole area.
    sb::Object Stretch(const wchar_t* name, const char* image)
    {
        const sb::Object entity = Entity(L"STRETCH", name);
        m_File.Text(entity, L"image", Wide(image).c_str()).Text(entity, L"blendMode", L"ALPHA");
        Box(entity, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 1.0f);
        return entity;
    }
    sb::Object Text(const wchar_t* name, const wchar_t* style, const wchar_t* colour, const wchar_t* align,
                    float x0, float y0, float x1, float y1, float ax, float ay, int32_t flags = 0,
                    bool visible = true, const wchar_t* stringId = nullptr)
    {
        // With a string id the entity is a TEXT showing that string; without one it is a
        // MUTABLETEXT and has no text of its own here. Of the HUD's texts the title over the timer
        // is the fixed kind.
        const sb::Object entity = Entity(stringId ? L"TEXT" : L"MUTABLETEXT", name, flags, visible);
        m_File.Text(entity, L"font", style).Text(entity, L"colorId", colour).Text(entity, L"align", align);
        if (stringId)
            m_File.Text(entity, L"stringId", stringId);
        Box(entity, x0, y0, ax, ay, x1, y1, ax, ay);
        return entity;
    }
    sb::Object Fill(const wchar_t* name, const wchar_t* colour, float x0, float y0, float ax0, float ay0, float x1,
                    float y1, float ax1, float ay1, int32_t flags = 0)
    {
        const sb::Object entity = Entity(L"FILLRECT", name, flags);
        m_File.Text(entity, L"colorId", colour);
        Box(entity, x0, y0, ax0, ay0, x1, y1, ax1, ay1);
        return entity;
    }
    sb::Object HelperRect(const wchar_t* name, float x0, float y0, float x1, float y1, float ax, float ay)
    {
        const sb::Object entity = Entity(L"HELPERRECT", name);
        Box(entity, x0, y0, ax, ay, x1, y1, ax, ay);
        return entity;
    }
    sb::Object Point(const wchar_t* name, float x, float y, float ax, float ay)
    {
        const sb::Object entity = Entity(L"HELPERPOINT", name);
        At(entity, x, y, ax, ay);
        return entity;
    }
    sb::Object Sub(const wchar_t* name, const wchar_t* layout, float x0, float y0, float ax0, float ay0, float x1,
                   float y1, float ax1, float ay1, bool visible = true)
    {
        const sb::Object entity = Entity(L"SUBLAYOUT", name, 0, visible);
        m_File.Text(entity, L"layout", layout);
        Box(entity, x0, y0, ax0, ay0, x1, y1, ax1, ay1);
        return entity;
    }
    sb::Object Layout(const wchar_t* id, const std::vector<sb::Object>& entities)
    {
        const sb::Object layout = m_File.Record();
        m_File.Text(layout, L"layoutId", id).List(layout, L"entities", entities);
        return layout;
    }

private:
    LayoutFile& m_File;
};

// Anchors as shares of the area. The offsets are added to them: -104 from kMiddle lies 104 left of
// the centre line, and offsets from kRight or kBottom are negative to stay inside the area.
constexpr float kLeft = 0.0f;
constexpr float kTop = 0.0f;
constexpr float kMiddle = 0.5f;
constexpr float kRight = 1.0f;
constexpr float kBottom = 1.0f;

// The fixed numbers here belong to the boxes AddHUDLayout() gives these layouts. The event
// banner's 48 is the height from 176 to 224, and the profile banner's texts are 40 high and end at
// 272 because its box is 280 by 40 (16 to 296, 100 to 140). Change the two functions together.
void AddBannerLayouts(Writer& w, LayoutLists& lists)
{
    // The event banner is drawn at the HUD's banner y with its text's
    // width and no height: everything hangs from its top edge.
    lists.layouts.push_back(w.Layout(
        L"HUD_PU_NOTIFICATION",
        {w.Fill(L"PU_NOTIFICATION_BG", kGrey2, 0, 0, kLeft, kTop, 0, 48, kRight, kTop),
         w.Fill(L"PU_NOTIFICATION_LINE", kYellow, 0, 44, kLeft, kTop, 0, 48, kRight, kTop),
         w.Text(L"TEXT_PU", kBannerStyle, kHUDWhite, L"LEFT|VCENTER", 24, 0, 2000, 44, kLeft, kTop)}));
    // The profile-action banner fills its box.
    lists.layouts.push_back(w.Layout(
        L"HUD_PA_NOTIFICATION",
        {w.Fill(L"PROFILE_ACTIONS_BG", kGrey2, 0, 0, kLeft, kTop, 0, 0, kRight, kBottom),
         w.Fill(L"PROFILE_ACTIONS_LINE", kNitroOrange, 0, 0, kLeft, kTop, 4, 0, kLeft, kBottom),
         w.Text(L"TEXT_PA", kActionStyle, kHUDWhite, L"LEFT|VCENTER", 12, 0, 210, 40, kLeft, kTop),
         w.Text(L"TEXT_PA_NUMBERS", kActionStyle, kYellow, L"RIGHT|VCENTER", 200, 0, 272, 40, kLeft, kTop)}));
    // The text's 72 by 40 is the size of the HUD's box for it, from 304 to 376 and from 100 to
    // 140, which begins 8 to the right of the profile banner.
    lists.layouts.push_back(
        w.Layout(L"HUD_PA_COMBO", {w.Fill(L"COMBO_BG", kNitroOrange, 0, 0, kLeft, kTop, 0, 0, kRight, kBottom),
                                   w.Text(L"TEXT_COMBO", kActionStyle, kHUDWhite, L"HCENTER|VCENTER", 0, 0, 72, 40,
                                          kLeft, kTop)}));
    // "HUD_HEALTH_BAR" itself comes with the gadget buttons' layouts.
}

void AddHUDLayout(Writer& w, LayoutLists& lists)
{
    // With the sizes above this is -120 - 16 - 120 = -256, so the gauge ends at -136, 16 short of
    // the speedometer's left edge at -120. The gauge's back, its fill, the bottle and the POWERUP
    // label all hang from this corner and move with it.
    const float nitroX = -kSpeedoWidth * 0.5f - 16.0f - kNitroSize;  // from the bottom middle
    const float nitroY = -16.0f - kNitroSize;
    // The order matters, as later entities lie over earlier ones: the dark backs come before the
    // texts on them, and the gauge's back before its fill.
    std::vector<sb::Object> entities = {
        // The pedals' highlights over their touch regions, in the side's
        // colour: brake at the bottom left, accelerator at the bottom
        // right, hand brake at the top left.
        w.Image(L"BTN_BRAKE", kPedal, kPedalWidth, kPedalHeight, 16, -16 - kPedalHeight, kLeft, kBottom, kHUDWhite,
                kSideColourFlag),
        w.Image(L"BTN_ACCELERATOR", kPedal, kPedalWidth, kPedalHeight, -16 - kPedalWidth, -16 - kPedalHeight, kRight,
                kBottom, kHUDWhite, kSideColourFlag),
        w.Image(L"BTN_HAND_BRAKE", kPedal, kPedalWidth, kPedalHeight, 16, 152, kLeft, kTop, kHUDWhite, kSideColourFlag),
        // The backs of the texts.
        w.Fill(L"BOUNTY_BG", kGrey1, 88, 8, kLeft, kTop, 368, 80, kLeft, kTop),
        w.Fill(L"TIMER_BG", kGrey1, -104, 8, kMiddle, kTop, 104, 80, kMiddle, kTop),
        w.Fill(L"INFO_BG", kGrey1, -368, 8, kRight, kTop, -92, 80, kRight, kTop),
        w.Image(L"MINIMAP_BASE", kMinimapBase, kMinimapSize, kMinimapSize, -16 - kMinimapSize, 96, kRight, kTop,
                kHUDWhite),
        // The map's edge, 72 right of its centre (the centre is with the health arc's places).
        w.Point(L"HUD_MINIMAP_EDGE", -16 - kMinimapSize / 2 + 72, 96 + kMinimapSize / 2, kRight, kTop),
        // The buttons: the pictures, and a larger box the finger may hit.
        w.Image(L"ICON_PAUSE", kPause, kButtonSize, kButtonSize, 16, 16, kLeft, kTop),
        w.HelperRect(L"HLP_PAUSE", 4, 4, 84, 84, kLeft, kTop),
        w.Image(L"ICON_CAMERA", kCamera, kButtonSize, kButtonSize, -16 - kButtonSize, 16, kRight, kTop),
        w.HelperRect(L"HLP_CAMERA", -84, 4, -4, 84, kRight, kTop),
        // The speedometer, the nitro gauge left of it.
        w.Image(L"SPEEDO_BG", kSpeedoBack, kSpeedoWidth, kSpeedoHeight, -kSpeedoWidth * 0.5f, -16 - kSpeedoHeight,
                kMiddle, kBottom),
        w.Image(L"ICON_NITRO_BG", kNitroBack, kNitroSize, kNitroSize, nitroX, nitroY, kMiddle, kBottom, kHUDWhite),
        w.Image(L"NITRO_FILL", kNitroFill, kNitroSize, kNitroSize, nitroX, nitroY, kMiddle, kBottom, kNitroOrange),
        w.Image(L"ICON_NITRO", kNitroIcon, kNitroIconSize, kNitroIconSize, nitroX + 10, nitroY + 10, kMiddle, kBottom,
                kNitroOrange),
        // The banners: the HUD draws the two message banners itself.
        w.Sub(L"HUD_PU_NOTIFICATION_BG", L"HUD_PU_NOTIFICATION", 0, 176, kLeft, kTop, 0, 224, kRight, kTop, false),
        w.Sub(L"HUD_PA_NOTIFICATION_BG", L"HUD_PA_NOTIFICATION", 16, 100, kLeft, kTop, 296, 140, kLeft, kTop, false),
        w.Sub(L"HUD_PA_NOTIFICATION_COMBO", L"HUD_PA_COMBO", 304, 100, kLeft, kTop, 376, 140, kLeft, kTop),
        w.Point(L"HUD_PU_NOTIFICATION_POS", 0, 176, kMiddle, kTop),
        // The texts.
        w.Text(L"TEXT_BOUNTY_TITLE", kLabelStyle, kUIGrey2, L"LEFT|VCENTER", 100, 12, 360, 34, kLeft, kTop),
        w.Text(L"TEXT_BOUNTY", kValueStyle, kHUDWhite, L"LEFT|VCENTER", 100, 34, 360, 76, kLeft, kTop),
        w.Text(L"TIME", kLabelStyle, kUIGrey2, L"HCENTER|VCENTER", -100, 12, 100, 34, kMiddle, kTop, 0, true,
               L"UI_TIME"),
        w.Text(L"TIMER_GETAWAY", kValueStyle, kHUDWhite, L"HCENTER|VCENTER", -100, 34, 100, 76, kMiddle, kTop),
        w.Text(L"TEXT_INFO_TITLE", kLabelStyle, kUIGrey2, L"RIGHT|VCENTER", -360, 12, -100, 34, kRight, kTop),
        w.Text(L"TEXT_INFO", kValueStyle, kHUDWhite, L"RIGHT|VCENTER", -360, 34, -100, 76, kRight, kTop),
        w.Text(L"TEXT_INFO_TITLE_2", kLabelStyle, kUIGrey2, L"RIGHT|VCENTER", -360, 264, -16, 286, kRight, kTop, 0,
               false),
        w.Text(L"TEXT_INFO_2", kValueStyle, kHUDWhite, L"RIGHT|VCENTER", -360, 286, -16, 328, kRight, kTop, 0, false),
        w.Text(L"WRONG_WAY", kWarningStyle, kHUDWhite, L"HCENTER|VCENTER", -320, -40, 320, 24, kMiddle, kMiddle, 0,
               false),
        w.Text(L"POWERUP", kLabelStyle, kHUDWhite, L"LEFT|VCENTER", nitroX, nitroY - 30, nitroX + 200, nitroY - 8, kMiddle,
               kBottom),
        w.Text(L"SPEED", kSpeedStyle, kHUDWhite, L"HCENTER|VCENTER", -kSpeedoWidth * 0.5f, -16 - kSpeedoHeight + 4,
               kSpeedoWidth * 0.5f, -50, kMiddle, kBottom),
        w.Text(L"SPEED_UNITS", kLabelStyle, kGrey2, L"HCENTER|VCENTER", -kSpeedoWidth * 0.5f, -52,
               kSpeedoWidth * 0.5f, -24, kMiddle, kBottom),
    };
    // Over the rest: the gadget buttons' places, the health arc round the
    // minimap and the spike strip guide's box.
    const float minimapCentre = 16.0f + kMinimapSize * 0.5f;
    // The centre is given as distances from the right and top edges, 96 and 176. It must agree
    // with MINIMAP_BASE, whose box lies 176 to 16 from the right edge and 96 to 256 down, or the
    // health arc would no longer go round the map.
    for (const sb::Object& place : MakeSampleHUDGadgetPlaces(w.File(), minimapCentre, 96.0f + kMinimapSize * 0.5f))
        entities.push_back(place);
    // Appended before the layout is made, as the layout record takes the list as it stands at that
    // moment.
    AppendSampleHUDModeEntities(w.File(), entities);
    // Despite its id this layout holds the whole HUD. The game script's taps name it
    // ("HUD_MINIMAP/HLP_PAUSE", "HUD_MINIMAP/HLP_CAMERA"), so renaming the layout or those
    // entities would break the scripted run.
    lists.layouts.push_back(w.Layout(L"HUD_MINIMAP", entities));
}

// The plate, the face, the ring's turning point and every number share one centre. In the 200 wide
// disc it is (100, 100): the ring's picture starts at 100 - 115.9 = -15.9, above the plate's top,
// to bring its pivot there. On the screen it is 40 above the middle.
void AddCounterLayouts(Writer& w, LayoutLists& lists)
{
    lists.layouts.push_back(w.Layout(L"HUD_VIGNETTE", {w.Stretch(L"VIGNETTE", kVignette)}));
    // The disc in its box: plate, the side's face, the turning ring.
    const float ringTop = kPlateSize * 0.5f - kRingHeight * kRingPivotY;
    // Half the difference of the sizes, (200 - 180) / 2 = 10, leaves an even margin of the plate
    // round the face.
    const float faceAt = (kPlateSize - kFaceSize) * 0.5f;
    // What differs between the sides; the loop makes a disc layout and a counter layout of each
    // row. The two colours are not among kColours, so the layouts depend on the database defining
    // them elsewhere.
    const struct {
        const wchar_t* disc;
        const wchar_t* layout;
        const wchar_t* colour;
        const char* ring;
        const wchar_t* counter;
    } sides[] = {{L"DISC_COP", L"HUD_DISC_COP", L"COP_BLUE", kDiscStars, L"HUD_COUNTER_COP"},
                 {L"DISC_RACER", L"HUD_DISC_RACER", L"RACER_ORANGE", kDiscTicks, L"HUD_COUNTER_RACER"}};
    const float half = kPlateSize * 0.5f;
    for (const auto& side : sides) {
        lists.layouts.push_back(w.Layout(
            side.layout,
            {w.Image(L"UI_DISC_BG_HUD", kDiscPlate, kPlateSize, kPlateSize, 0, 0, kLeft, kTop),
             w.Image(L"DISC_BG", kDiscFace, kFaceSize, kFaceSize, faceAt, faceAt, kLeft, kTop, side.colour),
             w.Image(L"DISC_NUMBERS", side.ring, kRingWidth, kRingHeight, (kPlateSize - kRingWidth) * 0.5f, ringTop,
                     kLeft, kTop)}));
        // Every number centred on the tick, which is the disc's centre.
        const auto number = [&](const wchar_t* name, const char* image, int width, int height, const wchar_t* colour) {
            // Half the picture's size is taken off, because an entity is placed by its top left
            // corner. A digit of 96 by 132 goes to (-48, -106) from the screen's middle, which
            // puts its centre at (0, -40).
            return w.Image(name, image, width, height, -width * 0.5f, -kDiscRise - height * 0.5f, kMiddle, kMiddle,
                           colour);
        };
        // From back to front: the vignette over the full screen, the disc, then the numbers. The
        // disc's box runs from (-100, -140) to (100, 60) from the middle, exactly the plate's 200
        // by 200, so the parts inside keep their size.
        lists.layouts.push_back(w.Layout(
            side.counter,
            {w.Sub(L"HUD_VIGNETTE", L"HUD_VIGNETTE", 0, 0, kLeft, kTop, 0, 0, kRight, kBottom),
             w.Sub(side.disc, side.layout, -half, -kDiscRise - half, kMiddle, kMiddle, half, -kDiscRise + half,
                   kMiddle, kMiddle),
             number(L"count_3", kCount3, kDigitWidth, kDigitHeight, kHUDWhite),
             number(L"count_2", kCount2, kDigitWidth, kDigitHeight, kHUDWhite),
             number(L"count_1", kCount1, kDigitWidth, kDigitHeight, kHUDWhite),
             number(L"count_go", kCountGo, kGoWidth, kGoHeight, kYellow),
             w.Point(L"tick_offset", 0, -kDiscRise, kMiddle, kMiddle),
             w.Point(L"back_pivot", 0, -kDiscRise, kMiddle, kMiddle)}));
    }
}

}  // namespace

void AddSampleHUDLayouts(LayoutFile& file, LayoutLists& lists)
{
    // Taken before the loop, which lengthens the list. The lists may already hold fonts of other
    // layouts, and a style names its font by its place in the whole list: with 3 fonts there, the
    // styles here get 3, 4, 5 and so on.
    const int firstFont = static_cast<int>(lists.fonts.size());
    int index = 0;
    for (const Style& style : kStyles) {
        // Every style has its own font record even where the file is the same, because the size is
        // part of the font: the bold file appears here in six sizes. The font must be added in the
        // same pass as its style, or the indices no longer match.
        const sb::Object font = file.Record();
        file.Text(font, L"fileName", Wide(style.fontFile).c_str()).Float(font, L"size", style.size);
        lists.fonts.push_back(font);
        const sb::Object record = file.Record();
        file.Text(record, L"descriptionId", style.id)
            .Int(record, L"fontIndex", firstFont + index++)
            .Int(record, L"fallbackFontIndex", -1)
            .Int(record, L"argb", static_cast<int32_t>(0xFFFFFFFFu))
            .Int(record, L"useDropShadow", 1)
            .Int(record, L"dropShadowColor", static_cast<int32_t>(0xC0000000u))
            .Int(record, L"dropShadowXOffset", 2)
            .Int(record, L"dropShadowYOffset", 2);
        if (style.upper)
            file.Text(record, L"caseTransform", L"UPPERCASE");
        lists.styles.push_back(record);
    }
    for (const NamedColour& colour : kColours) {
        const sb::Object record = file.Record();
        // The field is a signed integer, so the cast keeps the bits and not the value: 0xFFFF8C1A
        // is stored as -29670.
        file.Text(record, L"colorId", colour.id).Int(record, L"argb", static_cast<int32_t>(colour.argb));
        lists.colours.push_back(record);
    }
    Writer writer(file);
    AddBannerLayouts(writer, lists);
    AddHUDLayout(writer, lists);
    AddCounterLayouts(writer, lists);
}

// The rectangles of the pictures already on the page are obstacles from the start, so the caller
// has to pass all of them. The result holds the new pictures alone, and is empty when one finds no
// room.
std::vector<PackPicture> MakeSampleHUDPictures(int pageSize, const std::vector<PackPicture>& placed)
{
    std::vector<qx::BaseRectangle<int>> taken;
    for (const PackPicture& picture : placed)
        taken.push_back(picture.image.destRect);
    std::vector<PackPicture> pictures;
    for (const HUDPicture& each : GetPictures()) {
        const Canvas canvas = each.draw();
        const int width = canvas.GetWidth();
        const int height = canvas.GetHeight();
        // The first free place from the top left, row by row.
        bool found = false;
        int x = 0;
        int y = 0;
        // Rows are tried every 4 pixels, the gutter's height. A picture may touch the page's edge,
        // as the gutter is kept between pictures and not towards the border.
        for (y = 0; !found && y + height <= pageSize; y += kHUDGutter) {
            for (x = 0; x + width <= pageSize;) {
                // Any picture in the way will do, not necessarily the leftmost, because the place
                // is tested again after each move.
                const auto hit = std::find_if(taken.begin(), taken.end(), [&](const qx::BaseRectangle<int>& other) {
                    return Overlap(other, x, y, width, height);
                });
                if (hit == taken.end()) {
                    found = true;
                    break;
                }
                // Straight to the first column that clears this picture: one at x 0 and 200 wide
                // sends the search to 204. An overlap means x was below that value, so x grows
                // with every step and the row comes to an end.
                x = hit->x + hit->width + kHUDGutter;
            }
            // Leaves before the loop's own step, which would add 4 to y and move the picture off
            // the place just found.
            if (found)
                break;
        }
        if (!found) {
            std::cerr << "make-sample-content: no room on the in-game page for the HUD's \""
                      << each.name << "\" (" << width << " x " << height << ")\n";
            // The pictures placed so far are dropped as well, so a caller gets all of the HUD's
            // pictures or none.
            return std::vector<PackPicture>();
        }
        const qx::BaseRectangle<int> place(x, y, width, height);
        // Recorded at once, so that the next picture in the list keeps clear of this one.
        taken.push_back(place);
        PackImage image;
        image.name = each.name;
        image.sourceWidth = width;
        image.sourceHeight = height;
        // The source is the whole canvas and the destination has the same size, so the picture
        // goes onto the page untrimmed and unscaled.
        image.sourceRect = qx::BaseRectangle<int>(0, 0, width, height);
        image.destRect = place;
        pictures.push_back(PackPicture{std::move(image), canvas});
    }
    return pictures;
}

// Each row is the id, the English and the French text, with accented letters as UTF-8 bytes. A hex
// escape takes in every hex digit that follows it, so a letter from a to f or a digit right after
// one needs the literal split in two. The kilometre and mile texts are lower case without an
// article, to read well in place of {0}: "One mile to go", "Encore un mile".
const std::vector<SampleString>& GetSampleHUDStrings()
{
    static const std::vector<SampleString> kStrings = {
        {"UI_BOUNTY", "Bounty", "Prime"},
        {"PLAYER_NOTIFY_WRONGWAY", "Wrong way!", "Mauvais sens\xC2\xA0!"},
        {"UNIVERSAL_SPEEDOMETER_METRIC", "km/h", "km/h"},
        {"UNIVERSAL_SPEEDOMETER_IMPERIAL", "mph", "mph"},
        {"UI_KILOMETRE", "kilometre", "kilom\xC3\xA8tre"},
        {"UI_MILE", "mile", "mile"},
        {"UI_INTENSITY_1_MIN", "One minute left", "Plus qu'une minute"},
        {"UI_INTENSITY_30_SECS", "30 seconds left", "Plus que 30 secondes"},
        {"UI_INTENSITY_50_HEALTH", "Health at half", "Sant\xC3\xA9 \xC3\xA0 moiti\xC3\xA9"},
        {"UI_INTENSITY_50_HEALTH_RACER", "The racer is half wrecked", "Le pilote est \xC3\xA0 moiti\xC3\xA9 \xC3\xA9pav\xC3\xA9"},
        {"UI_INTENSITY_25_HEALTH", "Health at a quarter", "Sant\xC3\xA9 au quart"},
        {"UI_INTENSITY_25_HEALTH_RACER", "The racer is nearly wrecked", "Le pilote est presque \xC3\xA9pav\xC3\xA9"},
        {"UI_INTENSITY_3_CHECKPOINTS", "3 checkpoints left", "Plus que 3 points de passage"},
        {"UI_INTENSITY_1_CHECKPOINT", "Last checkpoint", "Dernier point de passage"},
        {"UI_INTENSITY_3_SPEEDTRAPS", "3 speed traps left", "Plus que 3 radars"},
        {"UI_INTENSITY_1_SPEEDTRAP", "Last speed trap", "Dernier radar"},
        {"UI_INTENSITY_1_TARGET", "One target left", "Plus qu'une cible"},
        {"UI_INTENSITY_1_DISTANCE", "One {0} to go", "Encore un {0}"},
        {"UI_INTENSITY_1_LAP", "Last lap", "Dernier tour"},
    };
    return kStrings;
}

}  // namespace samplecontent
