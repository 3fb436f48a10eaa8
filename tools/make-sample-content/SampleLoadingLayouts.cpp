/*
 * Writes the loading screens' fonts, styles, colours and layouts as records of one layout file and
 * appends them to the caller's lists. AddSampleLoadingLayouts drives the work; the Screens helper
 * holds the file and the number of the first font, and each of its methods makes one record and
 * returns it. Layouts hold their entities directly, while entities name their styles and colours
 * by string id and styles point to fonts by position in the list. So ids must be spelt alike on
 * both sides, and fonts must be appended in the order that the styles count them.
 */
#include "SampleLoadingLayouts.h"

#include <cstdint>
#include <string>

#include "SampleFonts.h"
#include "WriterBasics.h"

namespace samplecontent {

namespace {

// Anchors, as fractions of the screen.
constexpr float kCentre = 0.5f;
constexpr float kEnd = 1.0f;

// The point that offsets are measured from. With (1, 1), the bottom right corner, an offset of
// (-96, -96) lies at (928, 672) on the 1024 x 768 screen.
struct Anchor {
    float x, y;
};
constexpr Anchor kScreenCentre = {kCentre, kCentre};
constexpr Anchor kBottomRight = {kEnd, kEnd};
constexpr Anchor kBottomCentre = {kCentre, kEnd};

// Writes the entities of the loading screens into one file.
class Screens {
public:
    // `firstFont` has to be the length of the font list before these screens add to it; Style adds
    // it to its own small numbers.
    Screens(LayoutFile& file, int firstFont) : m_File(file), m_FirstFont(firstFont) {}

    sb::Object Font(const char* fileName, float size)
    {
        // The record gets no id: a style finds it only by its position in the font list, so the
        // caller must append it in the right place.
        const sb::Object font = m_File.Record();
        m_File.Text(font, L"fileName", Wide(fileName).c_str()).Float(font, L"size", size);
        return font;
    }
    // `font` counts from the first font these screens add.
    sb::Object Style(const wchar_t* id, int font, uint32_t argb, const wchar_t* caseTransform, bool shadow)
    {
        const sb::Object style = m_File.Record();
        // The index is made absolute here: with two fonts already in the list, `font` 1 is written
        // as 3. Colours are stored as signed integers, so the cast keeps the bits and opaque
        // white, 0xFFFFFFFF, is written as -1. The shadow's colour and offsets are written for
        // every style, even where useDropShadow is 0.
        m_File.Text(style, L"descriptionId", id)
            .Int(style, L"fontIndex", m_FirstFont + font)
            .Int(style, L"fallbackFontIndex", -1)
            .Int(style, L"argb", static_cast<int32_t>(argb))
            .Text(style, L"caseTransform", caseTransform)
            .Int(style, L"useDropShadow", shadow ? 1 : 0)
            .Int(style, L"dropShadowColor", static_cast<int32_t>(0xC0000000u))
            .Int(style, L"dropShadowXOffset", 2)
            .Int(style, L"dropShadowYOffset", 2);
        return style;
    }
    sb::Object Colour(const wchar_t* id, uint32_t argb)
    {
        // Entities refer to a colour by this id, so renaming one means changing the literals in
        // Background, Panel, Text and Mutable too.
        const sb::Object colour = m_File.Record();
        m_File.Text(colour, L"colorId", id).Int(colour, L"argb", static_cast<int32_t>(argb));
        return colour;
    }

    // The whole screen in black.
    sb::Object Background()
    {
        const sb::Object fill = Entity(L"FILLRECT", L"background");
        m_File.Text(fill, L"colorId", L"LOADING_BLACK");
        // Both offsets are zero and the two corners have different anchors, (0, 0) and (1, 1),
        // which makes the rectangle grow with the screen.
        m_File.List(fill, L"vertices", {m_File.Vertex(0.0f, 0.0f, 0.0f, 0.0f), m_File.Vertex(0.0f, 0.0f, kEnd, kEnd)});
        return fill;
    }
    sb::Object Panel(const wchar_t* name, float left, float top, float right, float bottom, Anchor anchor)
    {
        const sb::Object fill = Entity(L"FILLRECT", name);
        m_File.Text(fill, L"colorId", L"LOADING_PANEL");
        // Both corners share one anchor, so the panel keeps its size on any screen. From the
        // centre, (-360, -150) to (360, 130) is 720 x 280 points, at (152, 234) to (872, 514) on
        // the 1024 x 768 screen.
        m_File.List(fill, L"vertices",
                    {m_File.Vertex(left, top, anchor.x, anchor.y), m_File.Vertex(right, bottom, anchor.x, anchor.y)});
        return fill;
    }
    // Its top left corner at (x, y).
    sb::Object Image(const wchar_t* name, const wchar_t* image, float size, float x, float y, Anchor anchor)
    {
        const sb::Object entity = Entity(L"IMAGE", name);
        m_File.Text(entity, L"image", image)
            .Text(entity, L"blendMode", L"ALPHA")
            .Float(entity, L"width", size)
            .Float(entity, L"height", size);
        // One vertex is enough, as width and height give the size. To centre an image the caller
        // passes minus half its size, such as -48 for 96.
        m_File.List(entity, L"vertices", {m_File.Vertex(x, y, anchor.x, anchor.y)});
        return entity;
    }
    // A text of the table, centred on the pen's baseline at (x, y).
    sb::Object Text(const wchar_t* name, const wchar_t* font, const wchar_t* stringId, float x, float y,
                    Anchor anchor, const wchar_t* colour = L"LOADING_WHITE")
    {
        const sb::Object entity = Entity(L"TEXT", name);
        // The "font" field takes the id of a style, such as LOADING_BODY, not the name of a font
        // file.
        m_File.Text(entity, L"font", font)
            .Text(entity, L"stringId", stringId)
            .Text(entity, L"colorId", colour)
            .Text(entity, L"align", L"HCENTER|BASELINE");
        m_File.List(entity, L"vertices", {m_File.Vertex(x, y, anchor.x, anchor.y)});
        return entity;
    }
    // A text the program sets, centred in its box.
    sb::Object Mutable(const wchar_t* name, const wchar_t* font, float left, float top, float right, float bottom,
                       Anchor anchor)
    {
        const sb::Object entity = Entity(L"MUTABLETEXT", name);
        m_File.Text(entity, L"font", font)
            .Text(entity, L"colorId", L"LOADING_WHITE")
            .Text(entity, L"align", L"HCENTER|VCENTER");
        // Two corners instead of the single pen position of Text, since this text is centred
        // vertically as well and needs a box for that.
        m_File.List(entity, L"vertices",
                    {m_File.Vertex(left, top, anchor.x, anchor.y), m_File.Vertex(right, bottom, anchor.x, anchor.y)});
        return entity;
    }
    // The order of `entities` is the drawing order, so whatever lies underneath has to come first.
    // The caller appends the result to the list of layouts.
    sb::Object Layout(const wchar_t* id, const std::vector<sb::Object>& entities)
    {
        const sb::Object layout = m_File.Record();
        m_File.Text(layout, L"layoutId", id).List(layout, L"entities", entities);
        return layout;
    }

    // `icon` must be the name of a picture in the loading pack (SampleLoadingPack.cpp).
    struct Gadget {
        const wchar_t* icon;
        const wchar_t* name;  // string id
    };
    // A power-up page: a panel in the middle of the screen with a title and
    // three gadgets side by side, each its icon over its name.
    sb::Object GadgetPage(const wchar_t* id, const wchar_t* title, const Gadget (&gadgets)[3])
    {
        // The panel comes first, so that the title and the gadgets are drawn on top of it.
        std::vector<sb::Object> entities = {
            Panel(L"panel", -360.0f, -150.0f, 360.0f, 130.0f, kScreenCentre),
            Text(L"title", L"LOADING_TITLE", title, 0.0f, -100.0f, kScreenCentre, L"LOADING_GOLD")};
        for (int k = 0; k < 3; ++k) {
            // The centres are -240, 0 and 240 from the middle of the screen. The first icon, 48
            // wide, therefore starts at -264; its name is centred at -240, with the baseline 52
            // points below the icon's bottom edge (60 against 8).
            const float centre = -240.0f + 240.0f * static_cast<float>(k);
            const std::wstring slot = L"gadget" + std::to_wstring(k + 1);
            entities.push_back(
                Image((slot + L"_icon").c_str(), gadgets[k].icon, 48.0f, centre - 24.0f, -40.0f, kScreenCentre));
            entities.push_back(
                Text((slot + L"_name").c_str(), L"LOADING_BODY", gadgets[k].name, centre, 60.0f, kScreenCentre));
        }
        return Layout(id, entities);
    }

private:
    // The start shared by every kind of entity. The record stays open, and the caller adds the
    // fields of its own kind.
    sb::Object Entity(const wchar_t* type, const wchar_t* name)
    {
        const sb::Object entity = m_File.Record();
        m_File.Text(entity, L"type", type).Text(entity, L"entityName", name);
        return entity;
    }

    LayoutFile& m_File;
    int m_FirstFont;
};

}  // namespace

void AddSampleLoadingLayouts(LayoutFile& file, LayoutLists& lists)
{
    // This must come before the first push_back below: the length at this moment is the index that
    // the first added font will get.
    Screens screens(file, static_cast<int>(lists.fonts.size()));
    // These three lines fix the numbers that the styles use: 0 is the bold font at 32, 1 the
    // regular at 22 and 2 the regular at 18. A font put between them would shift the styles that
    // follow.
    lists.fonts.push_back(screens.Font(kSampleBoldFontFile, 32.0f));
    lists.fonts.push_back(screens.Font(kSampleRegularFontFile, 22.0f));
    lists.fonts.push_back(screens.Font(kSampleRegularFontFile, 18.0f));
    lists.styles.push_back(screens.Style(L"LOADING_TITLE", 0, 0xFFFFD040u, L"UPPERCASE", true));
    lists.styles.push_back(screens.Style(L"LOADING_BODY", 1, 0xFFFFFFFFu, L"", false));
    lists.styles.push_back(screens.Style(L"LOADING_PROMPT", 2, 0xFFFFFFFFu, L"UPPERCASE", true));
    lists.colours.push_back(screens.Colour(L"LOADING_BLACK", 0xFF000000u));
    lists.colours.push_back(screens.Colour(L"LOADING_WHITE", 0xFFFFFFFFu));
    // The same gold as kGold in SampleLoadingPack.cpp: 0xFFD040 is (255, 208, 64).
    lists.colours.push_back(screens.Colour(L"LOADING_GOLD", 0xFFFFD040u));
    lists.colours.push_back(screens.Colour(L"LOADING_PANEL", 0xE0182438u));

    // Entities are drawn in list order, the background first.
    const sb::Object notice = screens.Image(L"notice", L"notice", 128.0f, -64.0f, -200.0f, kScreenCentre);
    // The box starts 30 points above the centre, clear of the notice image, which spans -200 to
    // -72.
    const sb::Object psa = screens.Mutable(L"PSA", L"LOADING_BODY", -440.0f, -30.0f, 440.0f, 70.0f, kScreenCentre);
    lists.layouts.push_back(screens.Layout(L"UI_PSA", {screens.Background(), notice, psa}));

    const sb::Object bigSpinner = screens.Image(L"LOADING_CARS", L"spinner", 96.0f, -48.0f, -48.0f, kScreenCentre);
    // The style and the string id happen to be spelt alike: the first LOADING_TITLE selects the
    // style, the second the text.
    const sb::Object title =
        screens.Text(L"title", L"LOADING_TITLE", L"LOADING_TITLE", 0.0f, 110.0f, kScreenCentre, L"LOADING_GOLD");
    lists.layouts.push_back(screens.Layout(L"UI_LOADING_INTRO", {screens.Background(), bigSpinner, title}));

    const sb::Object dot = screens.Image(L"DOT", L"dot", 16.0f, -8.0f, -200.0f, kScreenCentre);
    const sb::Object tip = screens.Mutable(L"LOADING", L"LOADING_BODY", -440.0f, -80.0f, 440.0f, 80.0f, kScreenCentre);
    // At 96 points from the corner and 64 in size, it leaves a margin of 32 to the right and
    // bottom edges.
    const sb::Object spinner = screens.Image(L"LOADING_CARS", L"spinner", 64.0f, -96.0f, -96.0f, kBottomRight);
    const sb::Object prompt = screens.Text(L"STRING_TAP_TO_CONTINUE", L"LOADING_PROMPT", L"STRING_TAP_TO_CONTINUE",
                                           0.0f, -48.0f, kBottomCentre);
    lists.layouts.push_back(screens.Layout(L"UI_LOADING", {screens.Background(), dot, tip, spinner, prompt}));

    // GadgetPage takes a reference to an array of exactly three, so a list of another length does
    // not compile.
    const Screens::Gadget racer[3] = {{L"pu_jammer", L"LOADING_PU_JAMMER"},
                                      {L"pu_overdrive", L"LOADING_PU_OVERDRIVE"},
                                      {L"pu_oilslick", L"LOADING_PU_OILSLICK"}};
    const Screens::Gadget cop[3] = {{L"pu_emp", L"LOADING_PU_EMP"},
                                    {L"pu_roadblock", L"LOADING_PU_ROADBLOCK"},
                                    {L"pu_spikestrip", L"LOADING_PU_SPIKESTRIP"}};
    lists.layouts.push_back(screens.GadgetPage(L"UI_LOADING_PU_RACER", L"LOADING_PU_RACER_TITLE", racer));
    lists.layouts.push_back(screens.GadgetPage(L"UI_LOADING_PU_COP", L"LOADING_PU_COP_TITLE", cop));

    // The failed load's dialog over UI_LOADING, whose prompt stays below it.
    const sb::Object dialog = screens.Panel(L"panel", -360.0f, -90.0f, 360.0f, 90.0f, kScreenCentre);
    // The text box lies inside the panel, 30 points in from its sides and 20 from its top and
    // bottom.
    const sb::Object failed =
        screens.Mutable(L"LOAD_FAILED", L"LOADING_BODY", -330.0f, -70.0f, 330.0f, 70.0f, kScreenCentre);
    lists.layouts.push_back(screens.Layout(L"UI_LOADING_FAILED", {dialog, failed}));
}

}  // namespace samplecontent
