/*
 * Writes the layouts, entities and pictures that the race modes add to the sample HUD: a row of
 * car icons, a line map and a second timer. AddSampleHUDModeLayouts defines the layouts, and
 * AppendSampleHUDModeEntities puts boxes for them on the in-game layout, hidden at first. The
 * sizes at the top feed both functions, so a layout's contents and its box stay in step.
 * MakeSampleHUDModePictures draws the tick and the arrow under the same name constants the line
 * map's images use.
 */
#include "SampleHUDModes.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "Canvas.h"
#include "LayoutRecords.h"
#include "WriterBasics.h"

namespace samplecontent {

namespace {

namespace lr = layoutrecords;

// The icon row: six icons of 56 x 52, 8 apart, under the race timer.
constexpr float kIconWidth = 56.0f;
constexpr float kIconHeight = 52.0f;
// The icon's width of 56 plus the gap of 8.
constexpr float kIconStep = 64.0f;
// The timer's box ends at y 76, so the row starts 12 below it and ends at 88 + 52 = 140.
constexpr float kRowTop = 88.0f;
// The line map: 480 wide, under the icon row, from the top middle.
constexpr float kLineHalfWidth = 240.0f;
// Six points below the icon row; the line map's box ends at 146 + 26 = 172.
constexpr float kLineTop = 146.0f;
constexpr float kLineHeight = 26.0f;
constexpr int kTickWidth = 4;
constexpr int kTickHeight = 14;
constexpr int kArrowWidth = 16;
constexpr int kArrowHeight = 10;
constexpr int kModeGutter = 4;

const char kTickPicture[] = "hud/line_checkpoint";
const char kArrowPicture[] = "hud/line_arrow";
const qx::Color kModeWhite(255, 255, 255, 255);

// Writes "isVisible" for hidden entities alone; a visible one goes without the attribute.
sb::Object ModeEntity(LayoutFile& file, const wchar_t* type, const wchar_t* name, bool visible)
{
    const sb::Object entity = file.Record();
    file.Text(entity, L"type", type).Text(entity, L"entityName", name);
    if (!visible)
        file.Int(entity, L"isVisible", 0);
    return entity;
}

// Both corners from the anchor (ax, ay) of the area.
void ModeBox(LayoutFile& file, const sb::Object& entity, float x0, float y0, float x1, float y1, float ax, float ay)
{
    file.List(entity, L"vertices", {file.Vertex(x0, y0, ax, ay), file.Vertex(x1, y1, ax, ay)});
}

sb::Object ModeText(LayoutFile& file, const wchar_t* name, const wchar_t* style, const wchar_t* colour, float x0,
                    float y0, float x1, float y1, float ax, float ay, bool visible)
{
    const sb::Object entity = ModeEntity(file, L"MUTABLETEXT", name, visible);
    file.Text(entity, L"font", style).Text(entity, L"colorId", colour).Text(entity, L"align", L"HCENTER|VCENTER");
    ModeBox(file, entity, x0, y0, x1, y1, ax, ay);
    return entity;
}

// The two corners have separate horizontal anchors, which ModeBox can't give. With 0 and 1 the
// fill stretches over the area's whole width; with equal anchors it has a fixed width.
sb::Object ModeFill(LayoutFile& file, const wchar_t* name, const wchar_t* colour, float x0, float y0, float x1,
                    float y1, float ax0, float ax1)
{
    const sb::Object entity = ModeEntity(file, L"FILLRECT", name, true);
    file.Text(entity, L"colorId", colour);
    file.List(entity, L"vertices", {file.Vertex(x0, y0, ax0, 0.0f), file.Vertex(x1, y1, ax1, 0.0f)});
    return entity;
}

sb::Object ModeSub(LayoutFile& file, const wchar_t* name, const wchar_t* layout, float x0, float y0, float x1,
                   float y1, float ax, bool visible)
{
    const sb::Object entity = ModeEntity(file, L"SUBLAYOUT", name, visible);
    file.Text(entity, L"layout", layout);
    ModeBox(file, entity, x0, y0, x1, y1, ax, 0.0f);
    return entity;
}

// One corner at (x, y) from the area's left edge: the line map slides the
// picture along the line by that corner's anchor.
sb::Object ModeImage(LayoutFile& file, const wchar_t* name, const char* image, int width, int height, float x,
                     float y, const wchar_t* colour, bool visible)
{
    const sb::Object entity = ModeEntity(file, L"IMAGE", name, visible);
    // Layout texts are wide strings and pack names are narrow ones, so the shared name is widened
    // here.
    file.Text(entity, L"image", Wide(image).c_str())
        .Text(entity, L"blendMode", L"ALPHA")
        .Float(entity, L"width", static_cast<float>(width))
        .Float(entity, L"height", static_cast<float>(height))
        .Text(entity, L"colorId", colour);
    file.List(entity, L"vertices", {file.Vertex(x, y, 0.0f, 0.0f)});
    return entity;
}

// The picture goes on the page whole and at its own size. Width and height are taken before the
// canvas is moved away.
PackPicture ModePicture(const char* name, Canvas canvas, int x, int y)
{
    const int w = canvas.GetWidth(), h = canvas.GetHeight();
    return PackPicture{{name, 0, w, h, 1, {0, 0, w, h}, {x, y, w, h}}, std::move(canvas)};
}

}  // namespace

// HUD_CAR is written once and the row refers to it six times by id, so a change to the icon shows
// in all six. In the icon the arrow ends at y 6 and the car's colour starts at 10; the arrow spans
// x 20 to 36, centred on the 56-point width.
void AddSampleHUDModeLayouts(LayoutFile& file, LayoutLists& lists)
{
    // The icon: the car's colour over its box, its place on it, the
    // player's arrow above.
    lists.layouts.push_back(lr::Layout(
        file, L"HUD_CAR",
        {ModeFill(file, L"CAR_1", L"HUD_GREY1", 0, 10, kIconWidth, kIconHeight, 0.0f, 0.0f),
         ModeText(file, L"CAR_NUMBER_1", L"HUD_VALUE", L"HUD_WHITE", 0, 10, kIconWidth, kIconHeight, 0.0f, 0.0f, true),
         ModeFill(file, L"CAR_ARROW_1", L"HUD_YELLOW", kIconWidth * 0.5f - 8.0f, 0, kIconWidth * 0.5f + 8.0f, 6, 0.0f,
                  0.0f)}));
    std::vector<sb::Object> icons;
    for (int i = 1; i <= 6; ++i) {
        const std::wstring name = L"HUD_CAR_" + std::to_wstring(i);
        // Names count from 1 but positions from 0: icon 1 covers 0 to 56 and icon 6 covers 320 to
        // 376, the full width of the row's box.
        const float x = kIconStep * static_cast<float>(i - 1);
        icons.push_back(ModeSub(file, name.c_str(), L"HUD_CAR", x, 0, x + kIconWidth, kIconHeight, 0.0f, true));
    }
    lists.layouts.push_back(lr::Layout(file, L"HUD_ELIMINATOR", icons));
    // The line: its ticks, the arrow over it and the car on it all stand at
    // the start (anchor 0) until the line map moves them.
    const float lineY = kLineHeight * 0.5f;
    // Both x offsets are 0 and the anchors are 0 and 1, so the line runs the whole width of the
    // box. It is 4 high, from y 11 to 15.
    std::vector<sb::Object> line = {ModeFill(file, L"LINE_BG", L"HUD_GREY1", 0, lineY - 2, 0, lineY + 2, 0.0f, 1.0f)};
    // The ticks start hidden. Half a tick's width to the left, -2, centres a tick on its anchor,
    // and 13 - 7 = 6 centres its 14 points on the line.
    for (int i = 1; i <= 10; ++i) {
        const std::wstring name = L"CHECKPOINT_" + std::to_wstring(i);
        line.push_back(ModeImage(file, name.c_str(), kTickPicture, kTickWidth, kTickHeight, -kTickWidth * 0.5f,
                                 lineY - kTickHeight * 0.5f, L"HUD_WHITE", false));
    }
    // The arrow covers y -4 to 6, so it begins above the box, and its tip ends 2 points over the
    // car's mark, which starts at y 8. Its x of -8 puts the tip on the anchor.
    line.push_back(ModeImage(file, L"ARROW", kArrowPicture, kArrowWidth, kArrowHeight, -kArrowWidth * 0.5f, -4,
                             L"HUD_YELLOW", true));
    line.push_back(ModeFill(file, L"CAR", L"HUD_YELLOW", -6, lineY - 5, 6, lineY + 5, 0.0f, 0.0f));
    lists.layouts.push_back(lr::Layout(file, L"HUD_SPEEDTRAP", line));
}

// The three entities hang from the top middle of the screen and start hidden. They go to the end
// of the caller's list, after whatever it already holds.
void AppendSampleHUDModeEntities(LayoutFile& file, std::vector<sb::Object>& entities)
{
    // Where the race timer shows; the HUD colours it.
    entities.push_back(
        ModeText(file, L"TIMER_TIMEATTACK", L"HUD_VALUE", L"HUD_YELLOW", -100, 34, 100, 76, 0.5f, 0.0f, false));
    // Five steps and one width, since no gap follows the last icon: (320 + 56) / 2 = 188. Six full
    // steps would push the row 4 points off centre.
    const float rowHalf = (kIconStep * 5.0f + kIconWidth) * 0.5f;
    entities.push_back(
        ModeSub(file, L"HUD_ELIMINATOR", L"HUD_ELIMINATOR", -rowHalf, kRowTop, rowHalf, kRowTop + kIconHeight, 0.5f,
                false));
    entities.push_back(ModeSub(file, L"HUD_SPEEDTRAP", L"HUD_SPEEDTRAP", -kLineHalfWidth, kLineTop, kLineHalfWidth,
                               kLineTop + kLineHeight, 0.5f, false));
}

std::vector<PackPicture> MakeSampleHUDModePictures()
{
    const float w = static_cast<float>(kArrowWidth);
    const float h = static_cast<float>(kArrowHeight);
    Canvas tick(kTickWidth, kTickHeight, ClearColour(kModeWhite));
    tick.Fill(shapes::RoundedRectangle(0.0f, 0.0f, static_cast<float>(kTickWidth), static_cast<float>(kTickHeight),
                                       1.0f),
              kModeWhite);
    // The arrow points down at the line: inside both slanted edges and
    // below the top.
    Canvas arrow(kArrowWidth, kArrowHeight, ClearColour(kModeWhite));
    // The length of a slanted edge, the square root of 8 * 8 + 10 * 10, about 12.8. Dividing by it
    // turns the edge formulas into distances in pixels.
    const float slope = std::sqrt((w * 0.5f) * (w * 0.5f) + h * h);
    arrow.Fill(
        [w, h, slope](float x, float y) {
            // This is zero along the edge from (16, 0) to the tip at (8, 10), and the next one
            // along the edge from (0, 0) to the tip. Both are negative towards the middle of the
            // arrow.
            const float left = (h * (x - w * 0.5f) + (w * 0.5f) * (y - h)) / slope;
            const float right = (-h * (x - w * 0.5f) + (w * 0.5f) * (y - h)) / slope;
            // The largest of the three distances is negative only where all three are, which is
            // inside the arrow. At (8, 4) they are about -3.7, -3.7 and -4, so the point is
            // inside; at (1, 8) the second is about 4.2, so it is outside.
            return std::max(std::max(left, right), -y);
        },
        kModeWhite);
    const int x = kSampleHUDModePicturesLeft;
    const int y = kSampleHUDModePicturesTop;
    // The tick takes x 1984 to 1988 and the arrow 1992 to 2008, within the 2048-pixel page. A
    // vector copies the elements of a braced list, so PackPicture has to stay copyable.
    return {ModePicture(kTickPicture, std::move(tick), x, y),
            ModePicture(kArrowPicture, std::move(arrow), x + kTickWidth + kModeGutter, y)};
}

const std::vector<SampleString>& GetSampleHUDModeStrings()
{
    // Built on the first call and kept, so the returned reference stays valid. Each entry is the
    // id, the English and the French.
    static const std::vector<SampleString> kStrings = {
        {"RACE_POSITION", "Position", "Position"},
        {"RACE_LAP", "Lap", "Tour"},
        {"RACE_CHECKPOINT_COUNT", "Checkpoints", "Points de passage"},
    };
    return kStrings;
}

}  // namespace samplecontent
