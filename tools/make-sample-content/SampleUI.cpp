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
    sb::Object Mutable(const wchar_t* name, float left, float top, float right, float bottom)
    {
        const sb::Object entity = Entity(L"MUTABLETEXT", name);
        m_File.Text(entity, L"font", kTitleStyle).Text(entity, L"colorId", kWhite).Text(entity, L"align", L"HCENTER|VCENTER");
        Box(entity, left, top, right, bottom);
        return entity;
    }
    sb::Object Sub(const wchar_t* name, const wchar_t* layout, float left, float top, float right, float bottom)
    {
        const sb::Object entity = Entity(L"SUBLAYOUT", name);
        m_File.Text(entity, L"layout", layout);
        Box(entity, left, top, right, bottom);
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
    for (const Screen& screen : kScreens) {
        for (const Panel* panel : {&screen.a, &screen.b}) {
            lists.colours.push_back(writer.Colour(panel->colour, panel->argb));
            lists.layouts.push_back(writer.Layout(panel->layout, {writer.Fill(L"BACK", panel->colour),
                                                                  writer.Image(panel->icon, kBadgeSize, 24.0f, 24.0f),
                                                                  writer.Mutable(L"TITLE", 144.0f, 24.0f, 808.0f, 120.0f)}));
        }
        lists.layouts.push_back(writer.Layout(screen.layout, {writer.Fill(L"BACKDROP", kBackdropColour),
                                                              writer.Sub(L"PANEL_A", screen.a.layout, 96, 96, 928, 336),
                                                              writer.Sub(L"PANEL_B", screen.b.layout, 96, 384, 928, 624),
                                                              writer.Sub(L"BTN_NEXT", kButtonLayout, 784, 664, 992, 744)}));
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
