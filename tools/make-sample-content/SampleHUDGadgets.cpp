/*
 * Builds the sample HUD's gadget buttons, health arc and spike strip guide as layout records,
 * pictures and text tables. AddSampleHUDGadgetLayouts defines the layouts,
 * MakeSampleHUDGadgetPlaces makes the entities that refer to them by layout id, and
 * MakeSampleHUDGadgetPictures draws the pictures they show. Layouts and pictures are tied together
 * by name alone, so a name such as "hud/pu_fill" has to be spelt the same in both functions.
 * Records are created in the caller's LayoutFile and handed back through its lists or the returned
 * vector; what is kept here between calls is constant tables.
 */
#include "SampleHUDGadgets.h"

#include <string>

#include "Canvas.h"
#include "LayoutRecords.h"
#include "WriterBasics.h"

namespace samplecontent {

// A const array at namespace scope is normally private to its source file. The extern declarations
// in the header, seen first, give these three external linkage, so the include above has to stay.
const wchar_t kSampleGadgetButtonLayout[] = L"HUD_POWERUPS";
const wchar_t kSampleHealthBarLayout[] = L"HUD_HEALTH_BAR";
const wchar_t kSampleSpikeStripLayout[] = L"HUD_SPIKE_STRIP";

namespace {

// Free pixels between neighbours on the page, so a 64-pixel picture is followed by the next one 68
// further on.
constexpr int kGadgetGutter = 4;
constexpr float kButton = static_cast<float>(kSampleGadgetButtonSize);
// (64 - 40) / 2 = 12 on both axes, which centres the icon on the button.
constexpr float kIconInset = (kButton - static_cast<float>(kSampleGadgetIconSize)) * 0.5f;
// The places' row: from the right edge, its top this far above the bottom
// (clear of the accelerator's 144-point pad 16 points up).
constexpr float kPlaceStep = 72.0f;
// This is the top edge of a place's box, counted from the bottom of the screen. The 64-point box
// covers 240 down to 176 above the bottom, and the accelerator's pad ends at 16 + 144 = 160, which
// leaves 16 points between them.
constexpr float kPlacesBottom = -240.0f;
// The guide's panel: under the race timer, centred.
constexpr float kSpikeStripTop = 92.0f;

const qx::Color kGadgetWhite(255, 255, 255, 255);

// Ties a picture's name on the page to the entity name the button layout gives it.
struct Icon {
    const char* image;
    const wchar_t* region;
};
// The order is shared with the switch in IconCanvas: entry i is the name under which drawing i is
// packed. Moving an entry without its case puts the wrong drawing under a name.
const Icon kIcons[] = {
    {"hud/pu_overdrive", L"PU_OVERDRIVE_ICON"}, {"hud/pu_oilslick", L"PU_OILSLICK_ICON"},
    {"hud/pu_jammer", L"PU_JAMMER_ICON"},       {"hud/pu_roadblock", L"PU_ROADBLOCK_ICON"},
    {"hud/pu_spikestrip", L"PU_STRIPSPIKE_ICON"}, {"hud/pu_emp", L"PU_EMP_ICON"},
};

// Starts an entity with its type and name and no position; the caller still has to add the
// vertices.
sb::Object Entity(LayoutFile& file, const wchar_t* type, const wchar_t* name)
{
    const sb::Object entity = file.Record();
    file.Text(entity, L"type", type).Text(entity, L"entityName", name);
    return entity;
}

// Writes the visibility in both cases, as 1 or 0, after the square picture has been made.
sb::Object Image(LayoutFile& file, const wchar_t* name, const char* image, float size, float x, float y, bool visible)
{
    const sb::Object entity = layoutrecords::Picture(file, name, image, x, y, size, size);
    file.Int(entity, L"isVisible", visible ? 1 : 0);
    return entity;
}

// A box from the bottom right corner of the area.
sb::Object BottomRightBox(LayoutFile& file, const sb::Object& entity, float left, float top)
{
    // The last two numbers of a vertex are its anchor as a fraction of the area. With 1, 1 the
    // offsets count from the bottom right corner, so negative values lead into the area.
    file.List(entity, L"vertices", {file.Vertex(left, top, 1.0f, 1.0f), file.Vertex(left + kButton, top + kButton, 1.0f, 1.0f)});
    return entity;
}

// A helper point is a single vertex, here measured from the top left corner of the area.
sb::Object Point(LayoutFile& file, const wchar_t* name, float x, float y)
{
    const sb::Object entity = Entity(file, L"HELPERPOINT", name);
    file.List(entity, L"vertices", {file.Vertex(x, y, 0.0f, 0.0f)});
    return entity;
}

Canvas Shape(int size, const Canvas::Distance& shape, const qx::Color& colour)
{
    Canvas canvas(size, size, ClearColour(colour));
    canvas.Fill(shape, colour);
    return canvas;
}

// Draws the icon for entry index of kIcons on a 40 x 40 canvas. The default case takes index 5 and
// whatever else has no case, so a new entry without a case of its own would come out as the EMP
// ring.
Canvas IconCanvas(int index)
{
    const float s = static_cast<float>(kSampleGadgetIconSize);
    const float c = s * 0.5f;
    switch (index) {
    case 0:  // overdrive: a five-pointed burst
        return Shape(kSampleGadgetIconSize, shapes::Star(c, c, 7.0f, 18.0f, 5), kGadgetWhite);
    case 1: {  // oil slick: a puddle and a drop
        Canvas canvas = Shape(kSampleGadgetIconSize, shapes::RoundedRectangle(4.0f, 18.0f, 32.0f, 16.0f, 8.0f), kGadgetWhite);
        // A 10 x 10 box with corner radius 5 is a disc. It ends at y 14, four pixels above the
        // puddle's top at 18, so the two stay apart.
        canvas.Fill(shapes::RoundedRectangle(15.0f, 4.0f, 10.0f, 10.0f, 5.0f), kGadgetWhite);
        return canvas;
    }
    case 2: {  // jammer: waves round a dot
        Canvas canvas = Shape(kSampleGadgetIconSize, shapes::Ring(c, c, 13.0f, 17.0f), kGadgetWhite);
        canvas.Fill(shapes::Ring(c, c, 6.0f, 9.0f), kGadgetWhite);
        canvas.Fill(shapes::RoundedRectangle(c - 2.5f, c - 2.5f, 5.0f, 5.0f, 2.5f), kGadgetWhite);
        return canvas;
    }
    case 3: {  // roadblock: a barrier on two legs
        Canvas canvas = Shape(kSampleGadgetIconSize, shapes::RoundedRectangle(3.0f, 12.0f, 34.0f, 10.0f, 3.0f), kGadgetWhite);
        // The legs start at y 22, where the barrier ends (12 + 10), so the three boxes read as one
        // shape.
        canvas.Fill(shapes::RoundedRectangle(8.0f, 22.0f, 4.0f, 14.0f, 1.0f), kGadgetWhite);
        canvas.Fill(shapes::RoundedRectangle(28.0f, 22.0f, 4.0f, 14.0f, 1.0f), kGadgetWhite);
        return canvas;
    }
    case 4:  // spike strip: many short spikes
        return Shape(kSampleGadgetIconSize, shapes::Star(c, c, 10.0f, 18.0f, 12), kGadgetWhite);
    default: {  // EMP: a ring with a burst inside
        Canvas canvas = Shape(kSampleGadgetIconSize, shapes::Ring(c, c, 15.0f, 18.0f), kGadgetWhite);
        // The burst reaches 11 from the centre and the ring begins at 15, which keeps a gap of 4
        // between them.
        canvas.Fill(shapes::Star(c, c, 4.0f, 11.0f, 4), kGadgetWhite);
        return canvas;
    }
    }
}

PackPicture Placed(const char* name, Canvas canvas, int x, int y)
{
    return PlaceSampleHUDPicture(name, std::move(canvas), x, y);
}

}  // namespace

// The source rectangle and the page rectangle have the same size, so the picture is neither
// cropped nor scaled. At (1348, 0) a 64 x 64 canvas gets the page rectangle {1348, 0, 64, 64}. The
// size is read first because the canvas is then moved into the result.
PackPicture PlaceSampleHUDPicture(const char* name, Canvas canvas, int x, int y)
{
    const int w = canvas.GetWidth(), h = canvas.GetHeight();
    return PackPicture{{name, 0, w, h, 1, {0, 0, w, h}, {x, y, w, h}}, std::move(canvas)};
}

void AddSampleHUDGadgetLayouts(LayoutFile& file, LayoutLists& lists)
{
    const struct {
        const wchar_t* id;
        uint32_t argb;
    } colours[] = {{L"UI_GREY1", 0xFF9A9A9Au}, {L"WHITE", 0xFFFFFFFFu}};  // UI_GREY2 comes with the HUD's
    for (const auto& colour : colours) {
        const sb::Object record = file.Record();
        // The record holds a signed number, so the cast keeps the bit pattern: 0xFFFFFFFF is
        // written as -1.
        file.Text(record, L"colorId", colour.id).Int(record, L"argb", static_cast<int32_t>(colour.argb));
        lists.colours.push_back(record);
    }

    // The button: the fill under the icon, then the glow, the jam and the
    // frame over it; only its own icon is shown.
    std::vector<sb::Object> button = {Image(file, L"PU_FILL", "hud/pu_fill", kButton, 0.0f, 0.0f, true)};
    // All six icons lie on the same spot, from 12 to 52 on both axes, and start hidden. That lets
    // one layout serve all five places, whichever gadget a place holds.
    for (const Icon& icon : kIcons)
        button.push_back(Image(file, icon.region, icon.image, static_cast<float>(kSampleGadgetIconSize), kIconInset,
                               kIconInset, false));
    button.push_back(Image(file, L"PU_GLOW", "hud/pu_glow", kButton, 0.0f, 0.0f, true));
    button.push_back(Image(file, L"PU_JAMMED", "hud/pu_jammed", kButton, 0.0f, 0.0f, true));
    button.push_back(Image(file, L"PU_FRAME", "hud/pu_frame", kButton, 0.0f, 0.0f, true));
    const sb::Object buttonLayout = file.Record();
    file.Text(buttonLayout, L"layoutId", kSampleGadgetButtonLayout).List(buttonLayout, L"entities", button);
    lists.layouts.push_back(buttonLayout);

    // The three ring pictures share one 192 x 192 box at the origin, so they cover each other
    // exactly. The flash starts hidden.
    const float arc = static_cast<float>(kSampleHealthArcSize);
    const sb::Object health = file.Record();
    file.Text(health, L"layoutId", kSampleHealthBarLayout)
        .List(health, L"entities",
              {Image(file, L"HEALTH_BAR_BG", "hud/health_bar_bg", arc, 0.0f, 0.0f, true),
               Image(file, L"HEALTH_BAR", "hud/health_bar", arc, 0.0f, 0.0f, true),
               Image(file, L"HEALTH_BAR_FLASH", "hud/health_bar_flash", arc, 0.0f, 0.0f, false)});
    lists.layouts.push_back(health);

    // The guide: the bar, and the needle over it at the bar's left end
    // (the HUD moves it along by its anchor offset).
    const float frameWidth = static_cast<float>(kSampleSpikeStripFrameWidth);
    // The frame leaves the needle 200 - 22 = 178 points to travel. In an area 1024 wide, a run of
    // 0.173 is about 177, so the needle stays within the frame; a change to either width changes
    // that limit.
    const float needleWidth = static_cast<float>(kSampleSpikeStripNeedleWidth);
    const float height = static_cast<float>(kSampleSpikeStripHeight);
    lists.layouts.push_back(layoutrecords::Layout(
        file, kSampleSpikeStripLayout,
        {layoutrecords::Picture(file, L"SPIKE_STRIP_FRAME", "hud/spike_strip_frame", 0.0f, 0.0f, frameWidth, height),
         layoutrecords::Picture(file, L"SPIKE_STRIP_GUIDE", "hud/spike_strip_guide", 0.0f, 0.0f, needleWidth, height)}));
}

// Each group has its own anchor: the buttons the bottom right corner, the arc and the minimap's
// centre the top right, the guide the top middle. They therefore keep their distance from that
// edge on any screen size.
std::vector<sb::Object> MakeSampleHUDGadgetPlaces(LayoutFile& file, float minimapFromRight, float minimapFromTop)
{
    std::vector<sb::Object> places;
    for (int n = 1; n <= 5; ++n) {
        const std::wstring place = L"PU_" + std::to_wstring(n);
        const std::wstring tap = L"HLP_" + place;
        // Place 1 is the leftmost: n = 1 gives -72 * 5 = -360 and n = 5 gives -72. With boxes 64
        // wide, 8 points stay free between neighbours and at the right edge.
        const float left = -kPlaceStep * static_cast<float>(6 - n);
        // Hidden until a button shows it.
        const sb::Object sub = Entity(file, L"SUBLAYOUT", place.c_str());
        file.Text(sub, L"layout", kSampleGadgetButtonLayout).Int(sub, L"isVisible", 0);
        places.push_back(BottomRightBox(file, sub, left, kPlacesBottom));
        // The tap area takes the same corner as its button, so the two boxes match; a change to
        // one needs the same change to the other.
        places.push_back(BottomRightBox(file, Entity(file, L"HELPERRECT", tap.c_str()), left, kPlacesBottom));
    }
    // The arc's box about the minimap's centre, from the top right.
    const float half = static_cast<float>(kSampleHealthArcSize) * 0.5f;
    // The argument counts to the left from the right edge, while offsets count to the right, hence
    // the sign. With both arguments at 100 the box runs from -196 to -4 across and from 4 to 196
    // down; an argument below 96 would put part of it off the screen.
    const float centreX = -minimapFromRight;
    const sb::Object bar = Entity(file, L"SUBLAYOUT", L"HUD_HEALTH_BAR");
    file.Text(bar, L"layout", kSampleHealthBarLayout);
    file.List(bar, L"vertices",
              {file.Vertex(centreX - half, minimapFromTop - half, 1.0f, 0.0f),
               file.Vertex(centreX + half, minimapFromTop + half, 1.0f, 0.0f)});
    places.push_back(bar);
    // The arc runs from the left of the centre a quarter turn up: the
    // centre is the minimap's; the two helper points are read in the arc's
    // box, at the middle of its left and of its top edge.
    const sb::Object centre = Entity(file, L"HELPERPOINT", L"HUD_MINIMAP_CENTRE");
    file.List(centre, L"vertices", {file.Vertex(centreX, minimapFromTop, 1.0f, 0.0f)});
    places.push_back(centre);
    // The half side is 96, so the points are (0, 96) and (96, 0). Both lie 96 from the box's
    // centre at (96, 96), a quarter turn apart.
    places.push_back(Point(file, L"HELP_HEALTH_END", 0.0f, half));
    places.push_back(Point(file, L"HELP_HEALTH", half, 0.0f));
    // The guide's box: the HUD draws the panel at its top left corner.
    const float frameHalf = static_cast<float>(kSampleSpikeStripFrameWidth) * 0.5f;
    // This entity bears the layout's id as its name but has no "layout" text, so it marks the spot
    // without bringing the panel in. Its box is 200 wide about the middle and runs from y 92 to
    // 140.
    const sb::Object guide = Entity(file, L"HELPERRECT", kSampleSpikeStripLayout);
    file.List(guide, L"vertices",
              {file.Vertex(-frameHalf, kSpikeStripTop, 0.5f, 0.0f),
               file.Vertex(frameHalf, kSpikeStripTop + static_cast<float>(kSampleSpikeStripHeight), 0.5f, 0.0f)});
    places.push_back(guide);
    return places;
}

// Fills three rows from (1280, 0). The first holds the four button pictures and the spike strip, x
// 1280 to 1778; the second, at y 68, the icons up to x 1540; the third, at y 112, the three rings
// up to x 1864 and y 304. Anything else packed on the page has to stay out of that band.
std::vector<PackPicture> MakeSampleHUDGadgetPictures()
{
    const int size = kSampleGadgetButtonSize;
    const float s = static_cast<float>(size);
    const int left = kSampleHUDGadgetPicturesLeft;
    int y = kSampleHUDGadgetPicturesTop;
    std::vector<PackPicture> pictures;
    // The face runs from 4 to 60. The fill and the jam's outline both use it, so their edges
    // coincide on the button.
    const Canvas::Distance face = shapes::RoundedRectangle(4.0f, 4.0f, s - 8.0f, s - 8.0f, 8.0f);
    pictures.push_back(Placed("hud/pu_fill", Shape(size, face, kGadgetWhite), left, y));
    pictures.push_back(
        Placed("hud/pu_frame", Shape(size, shapes::Border(shapes::RoundedRectangle(2.0f, 2.0f, s - 4.0f, s - 4.0f, 10.0f), 3.0f), kGadgetWhite),
               left + (size + kGadgetGutter), y));
    // The jam: the face crossed out.
    Canvas jammed = Shape(size, shapes::Border(face, 4.0f), kGadgetWhite);
    // The cross reaches 26 from the centre at 32, so it spans 6 to 58 and stays inside the face.
    jammed.Fill(shapes::Star(s * 0.5f, s * 0.5f, 3.0f, 26.0f, 4), kGadgetWhite);
    pictures.push_back(Placed("hud/pu_jammed", std::move(jammed), left + 2 * (size + kGadgetGutter), y));
    pictures.push_back(Placed("hud/pu_glow",
                              Shape(size, shapes::Border(shapes::RoundedRectangle(0.0f, 0.0f, s, s, 12.0f), 6.0f),
                                    qx::Color(255, 255, 255, 170)),
                              left + 3 * (size + kGadgetGutter), y));
    // The spike strip's guide beside them: a bar with spikes along it and
    // a notch at its middle, and the needle, a post with a point under it.
    {
        const int w = kSampleSpikeStripFrameWidth, h = kSampleSpikeStripHeight;
        const float fw = static_cast<float>(w);
        Canvas frame(w, h, ClearColour(kGadgetWhite));
        // The bar covers y 14 to 34, centred on 24, the middle of the 48-pixel canvas.
        const Canvas::Distance bar = shapes::RoundedRectangle(2.0f, 14.0f, fw - 4.0f, 20.0f, 8.0f);
        frame.Fill(bar, qx::Color(255, 255, 255, 70));
        frame.Fill(shapes::Border(bar, 3.0f), kGadgetWhite);
        // The centres are 168 / 8 = 21 apart, from x 16 to 184. The fifth one, at 16 + 4 * 21 =
        // 100, falls on the middle, in line with the notch.
        for (int k = 0; k < 9; ++k)
            frame.Fill(shapes::Star(16.0f + static_cast<float>(k) * (fw - 32.0f) / 8.0f, 24.0f, 2.5f, 6.0f, 4),
                       qx::Color(255, 255, 255, 160));
        // The notch is two posts, at y 2 to 12 and 36 to 46, each ending 2 pixels short of the
        // bar.
        frame.Fill(shapes::RoundedRectangle(fw * 0.5f - 2.0f, 2.0f, 4.0f, 10.0f, 2.0f), kGadgetWhite);
        frame.Fill(shapes::RoundedRectangle(fw * 0.5f - 2.0f, 36.0f, 4.0f, 10.0f, 2.0f), kGadgetWhite);
        // Four button pictures come before it, so this is 1280 + 4 * 68 = 1552.
        const int at = left + 4 * (size + kGadgetGutter);
        pictures.push_back(Placed("hud/spike_strip_frame", std::move(frame), at, y));
        const float nc = static_cast<float>(kSampleSpikeStripNeedleWidth) * 0.5f;
        Canvas needle(kSampleSpikeStripNeedleWidth, h, ClearColour(kGadgetWhite));
        needle.Fill(shapes::RoundedRectangle(nc - 3.0f, 2.0f, 6.0f, 34.0f, 3.0f), kGadgetWhite);
        // The point's centre is 8 above the bottom and its outer radius is 8, so it may reach y 48
        // but not leave the canvas. It overlaps the post, which ends at 36, and so leaves no gap.
        needle.Fill(shapes::Star(nc, 40.0f, 3.0f, 8.0f, 3), kGadgetWhite);
        pictures.push_back(Placed("hud/spike_strip_guide", std::move(needle), at + w + kGadgetGutter, y));
    }
    // The button pictures, at 64, are the tallest of the row, so their size sets the step.
    y += size + kGadgetGutter;
    for (int i = 0; i < 6; ++i)
        pictures.push_back(Placed(kIcons[i].image, IconCanvas(i), left + i * (kSampleGadgetIconSize + kGadgetGutter), y));
    y += kSampleGadgetIconSize + kGadgetGutter;
    // The arc round the minimap: a dim backing, the bar and its flash, all
    // the whole ring (the HUD cuts them to their part).
    const int arc = kSampleHealthArcSize;
    const float c = static_cast<float>(arc) * 0.5f;
    // The radii are 82 and 92 in a 192-pixel picture, which leaves 4 clear pixels at the edge. The
    // one shape is used for all three pictures, so backing, bar and flash line up.
    const Canvas::Distance ring = shapes::Ring(c, c, c - 14.0f, c - 4.0f);
    pictures.push_back(Placed("hud/health_bar_bg", Shape(arc, ring, qx::Color(255, 255, 255, 90)), left, y));
    pictures.push_back(Placed("hud/health_bar", Shape(arc, ring, kGadgetWhite), left + (arc + kGadgetGutter), y));
    pictures.push_back(Placed("hud/health_bar_flash", Shape(arc, ring, kGadgetWhite), left + 2 * (arc + kGadgetGutter), y));
    return pictures;
}

const std::vector<SampleString>& GetSampleHUDGadgetStrings()
{
    // Each entry is the text's id, the English and the French, with accented letters as UTF-8
    // bytes. A hex escape takes in as many hex digits as follow it, so a letter from a to f after
    // an accent needs a literal of its own, as in "\xA9" "e". The table is built on the first call
    // and the reference stays valid afterwards.
    static const std::vector<SampleString> kStrings = {
        {"PU_PLAYER_ACTIVATED_OVERDRIVE", "Overdrive!", "Surr\xC3\xA9gime !"},
        {"PU_PLAYER_ACTIVATED_OILSLICK", "Oil slick dropped", "Nappe d'huile larg\xC3\xA9" "e"},
        {"PU_PLAYER_ACTIVATED_JAMMER", "Jammer on", "Brouilleur activ\xC3\xA9"},
        {"PU_PLAYER_ACTIVATED_ROADBLOCK", "Roadblock called", "Barrage demand\xC3\xA9"},
        {"PU_PLAYER_ACTIVATED_SPIKESTRIP", "Spike strip armed", "Herse arm\xC3\xA9" "e"},
        {"PU_PLAYER_ACTIVATED_EMP", "EMP locking on", "IEM en verrouillage"},
        {"PU_OPPONENT_ACTIVATED_OVERDRIVE", "Opponent in overdrive", "Adversaire en surr\xC3\xA9gime"},
        {"PU_OPPONENT_ACTIVATED_OILSLICK", "Oil slick ahead", "Huile devant"},
        {"PU_OPPONENT_ACTIVATED_JAMMER", "You are jammed", "Vous \xC3\xAAtes brouill\xC3\xA9"},
        {"PU_OPPONENT_ACTIVATED_ROADBLOCK", "Roadblock ahead", "Barrage devant"},
        {"PU_OPPONENT_ACTIVATED_SPIKESTRIP", "Spike strip ahead", "Herse devant"},
        {"PU_OPPONENT_ACTIVATED_EMP", "EMP locking on you", "IEM sur vous"},
        {"PU_PLAYER_FAILED_OILSLICK", "Oil slick missed", "Huile manqu\xC3\xA9" "e"},
        {"PU_PLAYER_FAILED_JAMMER", "Jammer missed", "Brouilleur manqu\xC3\xA9"},
        {"PU_PLAYER_FAILED_ROADBLOCK", "Roadblock missed", "Barrage manqu\xC3\xA9"},
        {"PU_PLAYER_FAILED_SPIKESTRIP", "Spike strip missed", "Herse manqu\xC3\xA9" "e"},
        {"PU_PLAYER_FAILED_EMP", "EMP missed", "IEM manqu\xC3\xA9" "e"},
        {"RACER_ACTION_EMP_EVADED", "EMP evaded", "IEM \xC3\xA9vit\xC3\xA9" "e"},
        {"RACER_ACTION_SPIKESTRIP_DODGED", "Spike strip dodged", "Herse \xC3\xA9vit\xC3\xA9" "e"},
    };
    return kStrings;
}

std::string MakeSampleHUDGadgetSoundEvents()
{
    // The blocks are joined as they stand, so each has to end with its own newline after "end".
    // Both events play the same "pickup" sample.
    std::string events;
    for (const char* name : {"nitro_ready", "nitro_full"})
        events += std::string("event powerups/") + name +
                  "\n  category sounds/in_game/powerups\n  layer effects.fsb pickup\nend\n";
    return events;
}

}  // namespace samplecontent
