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
// The buttons with a label of the string table, and the bar.
const struct {
    const wchar_t* entity;
    const wchar_t* layout;
    const wchar_t* stringId;
    float left, right;
} kTextButtons[] = {
    {L"BTN_BAR", L"SAMPLE_BUTTON_BAR", L"SAMPLE_BAR", 352.0f, 560.0f},
    {L"BTN_LANGUAGE", L"SAMPLE_BUTTON_LANGUAGE", L"SAMPLE_LANGUAGE", 568.0f, 776.0f},
};
const wchar_t kBarLayout[] = L"SAMPLE_BAR";
const wchar_t kBarTrackColour[] = L"SAMPLE_UI_BAR_TRACK";
const wchar_t kLabelStyle[] = L"SAMPLE_UI_LABEL";
// The entities that take the screen's interface colour.
constexpr int32_t kInterfaceColourFlag = 1;
const char kButtonIcon[] = "sample_ui_next";
const wchar_t kTitleStyle[] = L"SAMPLE_UI_TITLE";
const wchar_t kBackdropColour[] = L"SAMPLE_UI_BACKDROP";
const wchar_t kButtonColour[] = L"SAMPLE_UI_BUTTON";
const wchar_t kWhite[] = L"SAMPLE_UI_WHITE";

// The interface colours the screens are tinted in (UI_GREEN comes with the
// HUD's colours).
const struct {
    const wchar_t* id;
    uint32_t argb;
} kInterfaceColours[] = {
    {L"COP_BLUE", 0xFF2F6FE0u},
    {L"RACER_ORANGE", 0xFFF08020u},
    {L"DUELNET_STEEL", 0xFF7890A0u},
};

// The menus' layouts, as named shells (a full-screen clear fill), one a
// name of the screen table.
const wchar_t* const kMenuShells[] = {
    L"UI_EVENT_SELECT_COP", L"UI_EVENT_SELECT_RACER", L"UI_EVENT_DETAILS", L"UI_EVENT_SELECT_COP_1",
    L"UI_EVENT_SELECT_COP_2", L"UI_EVENT_SELECT_COP_3", L"UI_EVENT_SELECT_COP_4", L"UI_EVENT_SELECT_RACER_1",
    L"UI_EVENT_SELECT_RACER_2", L"UI_EVENT_SELECT_RACER_3", L"UI_EVENT_SELECT_RACER_4", L"UI_MAIN_MENU",
    L"UI_CAREER_SELECT", L"UI_CAREER_SELECT_COP", L"UI_STATS_CAREER", L"UI_STATS_ACHIEVEMENTS",
    L"UI_CAR_SELECT_COP", L"UI_CAR_SELECT_RACER", L"UI_CONFIRMATION_SHOWROOM", L"UI_OPTIONS_1", L"UI_OPTIONS_2",
    L"UI_INFO", L"UI_ABOUT", L"UI_USAGE", L"UI_QUICKRACE", L"UI_FREELOOK", L"UI_CAR_COLOUR", L"UI_MULTIPLAYER",
    L"UI_MULTIPLAYER_JOIN", L"UI_MULTIPLAYER_HOST", L"UI_MULTIPLAYER_RESULTS_1", L"HUD_PAUSE",
    L"UI_RESULTS_CAREER", L"UI_RESULTS_ACHIEVEMENTS_1", L"UI_RESULTS_BUSTED", L"UI_RESULTS_ESCAPED",
    L"HUD_PAUSE_OPTIONS_1", L"HUD_PAUSE_OPTIONS_2", L"UI_NOTIFICATION", L"UI_CONFIRMATION", L"UI_NOTIFICATION_OK",
    L"UI_NOTIFICATION_CANCEL", L"UI_CREDITS", L"UI_RESULTS_CONGRATULATIONS", L"UI_NOTIFICATION_FIRSTPLAY",
    L"UI_DUELNET_LOGIN", L"UI_DUELNET_PERSONA", L"UI_DUELNET_RECOMMENDS", L"UI_DUELNET_MAIN_MENU",
    L"UI_DUELNET_FRIENDS", L"UI_DUELNET_RESULTS",
};
const wchar_t kShellColour[] = L"SAMPLE_UI_SHELL";

// The menus' packs: one marker image each, named after the pack.
const char* const kMenuPacks[] = {"main_menu", "in_game", "dialog", "duel_net"};
constexpr int kMarkerSize = 16;
constexpr int kMarkerPageSize = 32;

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
    // A text of the string table, centred in its box.
    sb::Object Label(const wchar_t* name, const wchar_t* stringId, float left, float top, float right, float bottom)
    {
        const sb::Object entity = Entity(L"TEXT", name);
        m_File.Text(entity, L"font", kLabelStyle)
            .Text(entity, L"stringId", stringId)
            .Text(entity, L"colorId", kWhite)
            .Text(entity, L"align", L"HCENTER|VCENTER");
        Box(entity, left, top, right, bottom);
        return entity;
    }
    // The entity takes the screen's interface colour.
    sb::Object Tinted(const sb::Object& entity)
    {
        m_File.Int(entity, L"flags", kInterfaceColourFlag);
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
    const sb::Object label = file.Record();
    file.Text(label, L"descriptionId", kLabelStyle)
        .Int(label, L"fontIndex", fontIndex)
        .Int(label, L"fallbackFontIndex", -1)
        .Int(label, L"argb", static_cast<int32_t>(0xFFFFFFFFu));
    lists.styles.push_back(label);
    lists.colours.push_back(writer.Colour(kBackdropColour, 0xA0000000u));
    lists.colours.push_back(writer.Colour(kBarTrackColour, 0xFF303030u));
    lists.colours.push_back(writer.Colour(kButtonColour, 0xFF2060C0u));
    lists.colours.push_back(writer.Colour(kWhite, 0xFFFFFFFFu));
    lists.colours.push_back(writer.Colour(kShellColour, 0x00000000u));
    for (const auto& colour : kInterfaceColours)
        lists.colours.push_back(writer.Colour(colour.id, colour.argb));
    for (const wchar_t* shell : kMenuShells)
        lists.layouts.push_back(writer.Layout(shell, {writer.Fill(L"BACK", kShellColour)}));

    lists.layouts.push_back(writer.Layout(kButtonLayout, {writer.Tinted(writer.Fill(L"BACK", kButtonColour)),
                                                          writer.Image(kButtonIcon, kButtonIconSize, 16.0f, 16.0f),
                                                          writer.Mutable(L"LABEL", 72.0f, 0.0f, 208.0f, 80.0f)}));
    for (const auto& button : kTextButtons)
        lists.layouts.push_back(writer.Layout(button.layout, {writer.Tinted(writer.Fill(L"BACK", kButtonColour)),
                                                              writer.Label(L"LABEL", button.stringId, 0.0f, 0.0f,
                                                                           208.0f, 80.0f)}));
    lists.layouts.push_back(writer.Layout(kBarLayout, {writer.Tinted(writer.Fill(L"FILL", kButtonColour))}));
    for (const Screen& screen : kScreens) {
        for (const Panel* panel : {&screen.a, &screen.b}) {
            lists.colours.push_back(writer.Colour(panel->colour, panel->argb));
            lists.layouts.push_back(writer.Layout(panel->layout, {writer.Fill(L"BACK", panel->colour),
                                                                  writer.Image(panel->icon, kBadgeSize, 24.0f, 24.0f),
                                                                  writer.Mutable(L"TITLE", 144.0f, 24.0f, 808.0f, 120.0f)}));
        }
        const sb::Object track = writer.Entity(L"FILLRECT", L"BAR_TRACK");
        file.Text(track, L"colorId", kBarTrackColour);
        writer.Box(track, 96, 24, 496, 72);
        std::vector<sb::Object> entities = {writer.Fill(L"BACKDROP", kBackdropColour),
                                            writer.Sub(L"PANEL_A", screen.a.layout, 96, 96, 928, 336),
                                            writer.Sub(L"PANEL_B", screen.b.layout, 96, 384, 928, 624),
                                            writer.Sub(L"BTN_NEXT", kButtonLayout, 784, 664, 992, 744),
                                            track,
                                            writer.Sub(L"BAR", kBarLayout, 96, 24, 496, 72),
                                            writer.Mutable(L"BOUNTY", 96, 664, 344, 744)};
        for (const auto& button : kTextButtons)
            entities.push_back(writer.Sub(button.entity, button.layout, button.left, 664, button.right, 744));
        lists.layouts.push_back(writer.Layout(screen.layout, entities));
    }
}

std::string MakeSampleMenuPack(const std::string& name)
{
    const std::string image = "menu_" + name;
    return MakeTexturePackFile(kMarkerPageSize, {Picture(image.c_str(), kMarkerSize, 0, 0)});
}

std::vector<std::string> GetSampleMenuPackNames()
{
    return std::vector<std::string>(kMenuPacks, kMenuPacks + sizeof(kMenuPacks) / sizeof(kMenuPacks[0]));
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
