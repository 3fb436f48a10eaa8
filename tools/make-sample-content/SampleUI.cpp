#include "SampleUI.h"

#include <vector>

#include "Canvas.h"
#include "SampleFonts.h"
#include "TexturePackFile.h"
#include "WriterBasics.h"

namespace samplecontent {

const char kSampleUIPackPath[] = "published/texturepacks_ui/sample_ui.m3g";

namespace {

// The manifest: every id the screens are made of.
struct Panel {
    const wchar_t* layout;
    const wchar_t* colour;  // of its BACK
    uint32_t argb;
    const char* icon;  // image of the pack
};
struct Screen {
    const wchar_t* layout;
    Panel a, b;  // PANEL_A and PANEL_B
};
const Screen kScreens[] = {
    {L"SAMPLE_SCREEN_1",
     {L"SAMPLE_PANEL_1A", L"SAMPLE_UI_PANEL_1A", 0xFF1E3A5Au, "sample_ui_badge_1a"},
     {L"SAMPLE_PANEL_1B", L"SAMPLE_UI_PANEL_1B", 0xFF5A1E3Au, "sample_ui_badge_1b"}},
    {L"SAMPLE_SCREEN_2",
     {L"SAMPLE_PANEL_2A", L"SAMPLE_UI_PANEL_2A", 0xFF1E5A3Au, "sample_ui_badge_2a"},
     {L"SAMPLE_PANEL_2B", L"SAMPLE_UI_PANEL_2B", 0xFF5A4A1Eu, "sample_ui_badge_2b"}},
};
const wchar_t kButtonLayout[] = L"SAMPLE_BUTTON_NEXT";
const char kButtonIcon[] = "sample_ui_next";
const wchar_t kTitleStyle[] = L"SAMPLE_UI_TITLE";
const wchar_t kBackdropColour[] = L"SAMPLE_UI_BACKDROP";
const wchar_t kButtonColour[] = L"SAMPLE_UI_BUTTON";
const wchar_t kWhite[] = L"SAMPLE_UI_WHITE";

// The widget page (SAMPLE_SCREEN_2): an arrow box and a slider box on the
// upper panel, a list of rows on the lower one. Each widget's layout is in
// screen points and placed over the whole screen, as the widgets hit-test
// their pieces in the screen's area.
const wchar_t kArrowBoxLayout[] = L"SAMPLE_ARROW_BOX";
const wchar_t kArrowLeftLayout[] = L"SAMPLE_ARROW_LEFT";
const wchar_t kArrowRightLayout[] = L"SAMPLE_ARROW_RIGHT";
const wchar_t kSliderBoxLayout[] = L"SAMPLE_SLIDER_BOX";
const wchar_t kStepMinusLayout[] = L"SAMPLE_STEP_MINUS";
const wchar_t kStepPlusLayout[] = L"SAMPLE_STEP_PLUS";
const wchar_t kBarLayout[] = L"SAMPLE_BAR";
const wchar_t kToggleLayout[] = L"SAMPLE_TOGGLE";
const wchar_t kToggleHalfLayout[] = L"SAMPLE_TOGGLE_HALF";
const wchar_t kListLayout[] = L"SAMPLE_LIST";
const wchar_t kListRowLayout[] = L"SAMPLE_LIST_ROW";
const wchar_t kRowStyle[] = L"SAMPLE_UI_ROW";
const wchar_t kWidgetBackColour[] = L"SAMPLE_UI_WIDGET_BACK";
const wchar_t kWidgetFillColour[] = L"SAMPLE_UI_WIDGET_FILL";
const wchar_t kArrowColour[] = L"SAMPLE_UI_ARROW";
const wchar_t kBarColour[] = L"SAMPLE_UI_BAR";
const wchar_t kRowColour[] = L"SAMPLE_UI_ROW";

constexpr int kBadgeSize = 96;
constexpr int kButtonIconSize = 48;
constexpr int kPageSize = 256;
// Between images on the page, so that linear filtering keeps to its own.
constexpr int kGutter = 4;

class Writer {
public:
    explicit Writer(LayoutFile& file) : m_File(file) {}

    sb::Object Entity(const wchar_t* type, const wchar_t* name)
    {
        const sb::Object entity = m_File.Record();
        m_File.Text(entity, L"type", type).Text(entity, L"entityName", name);
        return entity;
    }
    // From (left, top) to (right, bottom) of the area, both from its top
    // left corner; anchorRight puts the second corner at the area's bottom
    // right instead.
    void Box(const sb::Object& entity, float left, float top, float right, float bottom, bool anchorRight = false)
    {
        const float anchor = anchorRight ? 1.0f : 0.0f;
        m_File.List(entity, L"vertices", {m_File.Vertex(left, top, 0.0f, 0.0f), m_File.Vertex(right, bottom, anchor, anchor)});
    }
    sb::Object Fill(const wchar_t* name, const wchar_t* colour)
    {
        const sb::Object fill = Entity(L"FILLRECT", name);
        m_File.Text(fill, L"colorId", colour);
        Box(fill, 0.0f, 0.0f, 0.0f, 0.0f, true);
        return fill;
    }
    sb::Object Image(const char* image, float size, float x, float y)
    {
        const sb::Object entity = Entity(L"IMAGE", L"ICON");
        m_File.Text(entity, L"image", Wide(image).c_str())
            .Text(entity, L"blendMode", L"ALPHA")
            .Float(entity, L"width", size)
            .Float(entity, L"height", size);
        m_File.List(entity, L"vertices", {m_File.Vertex(x, y, 0.0f, 0.0f)});
        return entity;
    }
    sb::Object Mutable(const wchar_t* name, float left, float top, float right, float bottom,
                       const wchar_t* style = kTitleStyle, const wchar_t* align = L"HCENTER|VCENTER")
    {
        const sb::Object entity = Entity(L"MUTABLETEXT", name);
        m_File.Text(entity, L"font", style).Text(entity, L"colorId", kWhite).Text(entity, L"align", align);
        Box(entity, left, top, right, bottom);
        return entity;
    }
    // A fill of the box; inset from the area's edges with anchorRight.
    sb::Object FillBox(const wchar_t* name, const wchar_t* colour, float left, float top, float right, float bottom,
                       bool anchorRight = false, bool hidden = false)
    {
        const sb::Object fill = Entity(L"FILLRECT", name);
        m_File.Text(fill, L"colorId", colour);
        Box(fill, left, top, right, bottom, anchorRight);
        if (hidden)
            m_File.Int(fill, L"isVisible", 0);
        return fill;
    }
    sb::Object HelperBox(const wchar_t* name, float left, float top, float right, float bottom)
    {
        const sb::Object entity = Entity(L"HELPERRECT", name);
        Box(entity, left, top, right, bottom);
        return entity;
    }
    sb::Object Hidden(const sb::Object& entity)
    {
        m_File.Int(entity, L"isVisible", 0);
        return entity;
    }
    sb::Object Sub(const wchar_t* name, const wchar_t* layout, float left, float top, float right, float bottom,
                   bool anchorRight = false)
    {
        const sb::Object entity = Entity(L"SUBLAYOUT", name);
        m_File.Text(entity, L"layout", layout);
        Box(entity, left, top, right, bottom, anchorRight);
        return entity;
    }
    sb::Object Layout(const wchar_t* id, const std::vector<sb::Object>& entities)
    {
        const sb::Object layout = m_File.Record();
        m_File.Text(layout, L"layoutId", id).List(layout, L"entities", entities);
        return layout;
    }
    sb::Object Colour(const wchar_t* id, uint32_t argb)
    {
        const sb::Object colour = m_File.Record();
        m_File.Text(colour, L"colorId", id).Int(colour, L"argb", static_cast<int32_t>(argb));
        return colour;
    }

private:
    LayoutFile& m_File;
};

Canvas Solid(const std::string& name, int size)
{
    const qx::Color colour = SampleUIImageColour(name);
    Canvas canvas(size, size, ClearColour(colour));
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
            canvas.Blend(x, y, colour, 1.0f);
    return canvas;
}

PackPicture Picture(const char* name, int size, int x, int y)
{
    return {{name, 0, size, size, 1, {0, 0, size, size}, {x, y, size, size}}, Solid(name, size)};
}

// A button face of the widgets: its back, the three highlight fills
// (hidden until pressed) and the coloured mark that the button recolours.
sb::Object ButtonFace(Writer& writer, const wchar_t* id, const wchar_t* mark, float inset, float insetY)
{
    return writer.Layout(id, {writer.Fill(L"BACK", kButtonColour),
                              writer.FillBox(L"BTN_FILL_L", kWidgetFillColour, 0, 0, 6, 0, false, true),
                              writer.FillBox(L"BTN_FILL_M", kWidgetFillColour, 6, 0, -6, 0, true, true),
                              writer.FillBox(L"BTN_FILL_R", kWidgetFillColour, -6, 0, 0, 0, true, true),
                              writer.FillBox(mark, kArrowColour, inset, insetY, -inset, -insetY, true)});
}

void AddWidgetLayouts(Writer& writer, LayoutFile& file, LayoutLists& lists)
{
    const sb::Object font = file.Record();
    file.Text(font, L"fileName", Wide(kSampleRegularFontFile).c_str()).Float(font, L"size", 20.0f);
    const int fontIndex = static_cast<int>(lists.fonts.size());
    lists.fonts.push_back(font);
    const sb::Object style = file.Record();
    file.Text(style, L"descriptionId", kRowStyle)
        .Int(style, L"fontIndex", fontIndex)
        .Int(style, L"fallbackFontIndex", -1)
        .Int(style, L"argb", static_cast<int32_t>(0xFFFFFFFFu));
    lists.styles.push_back(style);
    lists.colours.push_back(writer.Colour(kWidgetBackColour, 0xFF10202Cu));
    lists.colours.push_back(writer.Colour(kWidgetFillColour, 0xFF60C0E0u));
    lists.colours.push_back(writer.Colour(kArrowColour, 0xFFF0F0F0u));
    lists.colours.push_back(writer.Colour(kBarColour, 0xFF40C060u));
    lists.colours.push_back(writer.Colour(kRowColour, 0xFF304858u));

    // The arrow box: arrows (240..296) and (560..616), the text between,
    // the swipe area over all three, y 232..288.
    lists.layouts.push_back(ButtonFace(writer, kArrowLeftLayout, L"ARROW_LEFT_B", 20, 16));
    lists.layouts.push_back(ButtonFace(writer, kArrowRightLayout, L"ARROW_RIGHT_B", 20, 16));
    lists.layouts.push_back(writer.Layout(
        kArrowBoxLayout, {writer.FillBox(L"BACK", kWidgetBackColour, 240, 232, 616, 288),
                          writer.Sub(L"BTN_LEFT", kArrowLeftLayout, 240, 232, 296, 288),
                          writer.Mutable(L"TEXT_LEFT_RIGHT", 296, 232, 560, 288),
                          writer.Sub(L"BTN_RIGHT", kArrowRightLayout, 560, 232, 616, 288),
                          writer.HelperBox(L"BTN_SWIPE", 240, 232, 616, 288)}));

    // The slider box: minus (640..696), the bar (704..848, y 240..280),
    // plus (856..912).
    lists.layouts.push_back(ButtonFace(writer, kStepMinusLayout, L"MINUS", 14, 24));
    lists.layouts.push_back(ButtonFace(writer, kStepPlusLayout, L"PLUS", 14, 14));
    lists.layouts.push_back(writer.Layout(kBarLayout, {writer.Fill(L"BAR", kBarColour)}));
    lists.layouts.push_back(writer.Layout(
        kSliderBoxLayout, {writer.FillBox(L"BAR_BACK", kWidgetBackColour, 704, 240, 848, 280),
                           writer.Sub(L"BTN_MINUS", kStepMinusLayout, 640, 232, 696, 288),
                           writer.Sub(L"BAR_FILL", kBarLayout, 704, 240, 848, 280),
                           writer.Sub(L"BTN_PLUS", kStepPlusLayout, 856, 232, 912, 288)}));

    // A two-way toggle: two halves with a label each.
    lists.layouts.push_back(writer.Layout(
        kToggleHalfLayout, {writer.Fill(L"BACK", kButtonColour),
                            writer.FillBox(L"BTN_FILL_L", kWidgetFillColour, 0, 0, 6, 0, false, true),
                            writer.FillBox(L"BTN_FILL_M", kWidgetFillColour, 6, 0, -6, 0, true, true),
                            writer.FillBox(L"BTN_FILL_R", kWidgetFillColour, -6, 0, 0, 0, true, true),
                            writer.Mutable(L"LABEL", 0, 0, 120, 48, kRowStyle)}));
    lists.layouts.push_back(writer.Layout(
        kToggleLayout, {writer.Sub(L"UI_BUTTON_ROUNDED_ANGLE_LARGE_L", kToggleHalfLayout, 0, 0, 120, 48),
                        writer.Sub(L"UI_BUTTON_ROUNDED_ANGLE_LARGE_R", kToggleHalfLayout, 120, 0, 240, 48)}));

    // The list: its view (240..904, 512..616) and its first row, 36 high,
    // hidden (the list draws copies of it).
    lists.layouts.push_back(writer.Layout(
        kListRowLayout, {writer.FillBox(L"BACK", kRowColour, 0, 0, 0, -3, true),
                         writer.Mutable(L"POS", 8, 0, 64, 33, kRowStyle),
                         writer.Mutable(L"NAME", 72, 0, 460, 33, kRowStyle, L"LEFT|VCENTER"),
                         writer.Mutable(L"TIME", 470, 0, 656, 33, kRowStyle)}));
    lists.layouts.push_back(writer.Layout(
        kListLayout, {writer.FillBox(L"BACK", kWidgetBackColour, 240, 512, 904, 616),
                      writer.HelperBox(L"LIST_CLIP", 240, 512, 904, 616),
                      writer.Hidden(writer.Sub(L"UI_LIST_BUTTON_1", kListRowLayout, 240, 512, 904, 548))}));
}

}  // namespace

qx::Color SampleUIImageColour(const std::string& name)
{
    uint32_t hash = 2166136261u;
    for (const char c : name) {
        hash ^= static_cast<uint8_t>(c);
        hash *= 16777619u;
    }
    return qx::Color(static_cast<uint8_t>(hash), static_cast<uint8_t>(hash >> 8), static_cast<uint8_t>(hash >> 16),
                     255);
}

void AddSampleUILayouts(LayoutFile& file, LayoutLists& lists)
{
    Writer writer(file);
    const sb::Object font = file.Record();
    file.Text(font, L"fileName", Wide(kSampleBoldFontFile).c_str()).Float(font, L"size", 28.0f);
    const int fontIndex = static_cast<int>(lists.fonts.size());
    lists.fonts.push_back(font);
    const sb::Object style = file.Record();
    file.Text(style, L"descriptionId", kTitleStyle)
        .Int(style, L"fontIndex", fontIndex)
        .Int(style, L"fallbackFontIndex", -1)
        .Int(style, L"argb", static_cast<int32_t>(0xFFFFFFFFu))
        .Text(style, L"caseTransform", L"UPPERCASE");
    lists.styles.push_back(style);
    lists.colours.push_back(writer.Colour(kBackdropColour, 0xA0000000u));
    lists.colours.push_back(writer.Colour(kButtonColour, 0xFF2060C0u));
    lists.colours.push_back(writer.Colour(kWhite, 0xFFFFFFFFu));

    lists.layouts.push_back(writer.Layout(kButtonLayout, {writer.Fill(L"BACK", kButtonColour),
                                                          writer.Image(kButtonIcon, kButtonIconSize, 16.0f, 16.0f),
                                                          writer.Mutable(L"LABEL", 72.0f, 0.0f, 208.0f, 80.0f)}));
    AddWidgetLayouts(writer, file, lists);
    for (const Screen& screen : kScreens) {
        for (const Panel* panel : {&screen.a, &screen.b}) {
            lists.colours.push_back(writer.Colour(panel->colour, panel->argb));
            lists.layouts.push_back(writer.Layout(panel->layout, {writer.Fill(L"BACK", panel->colour),
                                                                  writer.Image(panel->icon, kBadgeSize, 24.0f, 24.0f),
                                                                  writer.Mutable(L"TITLE", 144.0f, 24.0f, 808.0f, 120.0f)}));
        }
        std::vector<sb::Object> entities{writer.Fill(L"BACKDROP", kBackdropColour),
                                         writer.Sub(L"PANEL_A", screen.a.layout, 96, 96, 928, 336),
                                         writer.Sub(L"PANEL_B", screen.b.layout, 96, 384, 928, 624),
                                         writer.Sub(L"BTN_NEXT", kButtonLayout, 784, 664, 992, 744)};
        // The second screen is the widget page.
        if (&screen == &kScreens[1]) {
            entities.push_back(writer.Sub(L"ARROW_BOX", kArrowBoxLayout, 0, 0, 0, 0, true));
            entities.push_back(writer.Sub(L"SLIDER_BOX", kSliderBoxLayout, 0, 0, 0, 0, true));
            entities.push_back(writer.Sub(L"LIST", kListLayout, 0, 0, 0, 0, true));
        }
        lists.layouts.push_back(writer.Layout(screen.layout, entities));
    }
}

std::string MakeSampleUIPack()
{
    std::vector<PackPicture> pictures;
    int slot = 0;
    for (const Screen& screen : kScreens) {
        for (const Panel* panel : {&screen.a, &screen.b}) {
            const int x = (slot % 2) * (kBadgeSize + kGutter);
            const int y = (slot / 2) * (kBadgeSize + kGutter);
            pictures.push_back(Picture(panel->icon, kBadgeSize, x, y));
            ++slot;
        }
    }
    pictures.push_back(Picture(kButtonIcon, kButtonIconSize, 2 * (kBadgeSize + kGutter), 0));
    return MakeTexturePackFile(kPageSize, pictures);
}

}  // namespace samplecontent
