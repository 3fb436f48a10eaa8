/*
 * Writes the layout records for choosing a car, looking at it and painting it, and supplies the
 * strings they show. The Entities helper turns each call into a record of the LayoutFile, and
 * AddSampleCarSelectLayouts gathers those records into the colour, font, style and layout lists.
 * Records refer to one another by text id, so a colour, style or sublayout id has to be spelled
 * the same where it is defined and where it is used. Styles are the exception: they find their
 * font by its position in the font list.
 */
#include "SampleCarSelect.h"

#include <cstdint>
#include <string>

#include "SampleButtonLabels.h"
#include "LayoutFile.h"
#include "SampleFonts.h"
#include "WriterBasics.h"

namespace samplecontent {

namespace {

// Colours and styles of these screens; the interface colour (flag 1) tints
// the arrows, bar fills and handles.
const wchar_t kCarSelectPanelColour[] = L"SAMPLE_CAR_SELECT_PANEL";
const wchar_t kTrackColour[] = L"SAMPLE_CAR_SELECT_TRACK";
// Same value as the white below, yet a separate id, so the strip over the lock panel can be
// recoloured without touching texts, icons and handles.
const wchar_t kLockColour[] = L"SAMPLE_CAR_SELECT_LOCK";
const wchar_t kWhiteColour[] = L"SAMPLE_CAR_SELECT_WHITE";
const wchar_t kNameStyle[] = L"SAMPLE_CAR_SELECT_NAME";
const wchar_t kLockStyle[] = L"SAMPLE_CAR_SELECT_LOCK";
// The speed label is measured in this style before its own is chosen.
const wchar_t kMeasureStyle[] = L"FONT_SMALL_ITALIC_WHITE";
// Used by the stat row labels. Unlike the three styles above, it is not among those that
// AddSampleCarSelectLayouts adds.
const wchar_t kStatStyle[] = L"FONT_XSMALL_WHITE";
constexpr int32_t kCarSelectInterfaceFlag = 1;

// The first two layouts are defined in AddSampleCarSelectLayouts; the button layout is merely
// referred to there by its id.
const wchar_t kBarLayout[] = L"UI_CAR_STATS_BAR";
const wchar_t kLockedBgLayout[] = L"UI_CAR_LOCKED_BG";
const wchar_t kButtonLayout[] = L"UI_BUTTON";

// Makes entity records. Apart from Style, which appends to the lists itself, the methods return a
// record that belongs to no list yet: the caller has to place it in a layout or a list, or nothing
// refers to it. It keeps a reference to the file, so it must not outlive it.
class Entities {
public:
    explicit Entities(LayoutFile& file) : m_File(file) {}

    sb::Object Entity(const wchar_t* type, const wchar_t* name)
    {
        const sb::Object entity = m_File.Record();
        m_File.Text(entity, L"type", type).Text(entity, L"entityName", name);
        return entity;
    }
    // From (left, top) to (right, bottom); with full, the whole area.
    sb::Object Boxed(const sb::Object& entity, float left, float top, float right, float bottom, bool full = false)
    {
        // The last two arguments of a vertex are its anchor. With full, just the second corner
        // gets anchor 1, 1, so its right and bottom count from the far corner: callers pass four
        // zeros and the box runs from 0, 0 at one corner to 0, 0 at the other.
        const float anchor = full ? 1.0f : 0.0f;
        m_File.List(entity, L"vertices",
                    {m_File.Vertex(left, top, 0.0f, 0.0f), m_File.Vertex(right, bottom, anchor, anchor)});
        return entity;
    }
    sb::Object Fill(const wchar_t* name, const wchar_t* colour, float left, float top, float right, float bottom,
                    int32_t flags = 0)
    {
        const sb::Object fill = Entity(L"FILLRECT", name);
        m_File.Text(fill, L"colorId", colour).Int(fill, L"flags", flags);
        return Boxed(fill, left, top, right, bottom);
    }
    // A fill of the whole area.
    sb::Object Whole(const wchar_t* name, const wchar_t* colour, int32_t flags)
    {
        const sb::Object fill = Entity(L"FILLRECT", name);
        m_File.Text(fill, L"colorId", colour).Int(fill, L"flags", flags);
        return Boxed(fill, 0, 0, 0, 0, true);
    }
    // Bounds and a name without colour or text, for places that other code looks up, such as the
    // arrows' areas and the slider tracks.
    sb::Object Helper(const wchar_t* name, float left, float top, float right, float bottom)
    {
        return Boxed(Entity(L"HELPERRECT", name), left, top, right, bottom);
    }
    // A single vertex, so it marks a position and has no extent.
    sb::Object Point(const wchar_t* name, float x, float y)
    {
        const sb::Object entity = Entity(L"HELPERPOINT", name);
        m_File.List(entity, L"vertices", {m_File.Vertex(x, y, 0.0f, 0.0f)});
        return entity;
    }
    // The name identifies this use and the layout id says what fills it. They may differ: BTN_OK
    // and BTN_FREELOOK both show the shared button layout, and the three stat bars share one bar
    // layout.
    sb::Object Sub(const wchar_t* name, const wchar_t* layout, float left, float top, float right, float bottom,
                   bool full = false)
    {
        const sb::Object entity = Entity(L"SUBLAYOUT", name);
        m_File.Text(entity, L"layout", layout);
        return Boxed(entity, left, top, right, bottom, full);
    }
    // Carries no stringId, unlike Label: its text has to be supplied at run time. The style and
    // alignment are the caller's choice, the colour is not.
    sb::Object Mutable(const wchar_t* name, const wchar_t* style, float left, float top, float right, float bottom,
                       const wchar_t* align)
    {
        const sb::Object entity = Entity(L"MUTABLETEXT", name);
        m_File.Text(entity, L"font", style).Text(entity, L"colorId", kWhiteColour).Text(entity, L"align", align);
        return Boxed(entity, left, top, right, bottom);
    }
    sb::Object Label(const wchar_t* name, const wchar_t* stringId, float left, float top, float right, float bottom)
    {
        const sb::Object entity = Entity(L"TEXT", name);
        m_File.Text(entity, L"font", kStatStyle)
            .Text(entity, L"stringId", stringId)
            .Text(entity, L"colorId", kWhiteColour)
            .Text(entity, L"align", L"LEFT|VCENTER");
        return Boxed(entity, left, top, right, bottom);
    }
    sb::Object Layout(const wchar_t* id, const std::vector<sb::Object>& entities)
    {
        const sb::Object layout = m_File.Record();
        m_File.Text(layout, L"layoutId", id).List(layout, L"entities", entities);
        return layout;
    }
    sb::Object Colour(const wchar_t* id, uint32_t argb)
    {
        // The file takes a signed 32-bit integer, so a colour with alpha 0x80 or more is stored as
        // a negative number with the same bits: 0xFF303030 becomes -13619152.
        const sb::Object colour = m_File.Record();
        m_File.Text(colour, L"colorId", id).Int(colour, L"argb", static_cast<int32_t>(argb));
        return colour;
    }
    void Style(LayoutLists& lists, const wchar_t* id, const char* fontFile, float size)
    {
        const sb::Object font = m_File.Record();
        m_File.Text(font, L"fileName", Wide(fontFile).c_str()).Float(font, L"size", size);
        // Taken before the push, so it is the index the new font is about to get: with four fonts
        // in the list, the new one is number 4. Styles hold this number, so inserting or removing
        // fonts ahead of it later would point them at another font. Each call adds a font record
        // of its own, even for a file already listed, because the size belongs to the font record.
        const int index = static_cast<int>(lists.fonts.size());
        lists.fonts.push_back(font);
        const sb::Object style = m_File.Record();
        m_File.Text(style, L"descriptionId", id)
            .Int(style, L"fontIndex", index)
            .Int(style, L"fallbackFontIndex", -1)
            .Int(style, L"argb", static_cast<int32_t>(0xFFFFFFFFu));
        lists.styles.push_back(style);
    }

    // For the free functions, such as SampleButtonIcon, that write to the file directly.
    LayoutFile& File() { return m_File; }

private:
    LayoutFile& m_File;
};

// The entities both car select screens share: arrows, name, stats, lock.
std::vector<sb::Object> CarSelectEntities(Entities& e, const wchar_t* buttons, bool racer)
{
    // Each arrow is three entries on one rectangle: the panel, the helper area and the icon.
    // Moving an arrow means changing all three. The left and right arrows mirror each other about
    // x = 512 (16 to 80 against 944 to 1008). Backings come ahead of what lies on them, here and
    // in the entries appended below.
    std::vector<sb::Object> entities = {
        e.Sub(L"UI_BUTTON_BACK", L"UI_BUTTON_BACK", 0, 0, 0, 0, true),
        e.Sub(L"UI_TITLE", L"UI_TITLE", 0, 0, 0, 0, true),
        e.Sub(buttons, buttons, 0, 0, 0, 0, true),
        e.Fill(L"UI_ARROW_LEFT", kCarSelectPanelColour, 16, 320, 80, 420, kCarSelectInterfaceFlag),
        e.Helper(L"HLP_LEFT", 16, 320, 80, 420),
        e.Fill(L"UI_ARROW_RIGHT", kCarSelectPanelColour, 944, 320, 1008, 420, kCarSelectInterfaceFlag),
        e.Helper(L"HLP_RIGHT", 944, 320, 1008, 420),
        SampleButtonIcon(e.File(), L"ICON_ARROW_LEFT", kSampleLeftIcon, kWhiteColour, {16, 320, 80, 420}),
        SampleButtonIcon(e.File(), L"ICON_ARROW_RIGHT", kSampleRightIcon, kWhiteColour, {944, 320, 1008, 420}),
        e.Mutable(L"UI_CAR_TXT_BRANDS_MODEL", kNameStyle, 176, 104, 900, 152, L"LEFT|VCENTER"),
        e.Fill(L"UI_CAR_SELECT_STATS_BG", kCarSelectPanelColour, 24, 500, 424, 648),
    };
    // The tops are 44 apart. With labels 28 high, the rows run from 516 to 632, which leaves 16
    // above and below inside the background (500 to 648). A fourth row would need a taller
    // background.
    const struct {
        const wchar_t* label;
        const wchar_t* stringId;
        const wchar_t* track;
        const wchar_t* bar;
        float top;
    } rows[] = {
        {L"TXT_SPD", L"UI_CAR_STAT_SPEED", L"UI_CAR_STATS_BAR_BG_1", L"BAR_SPD", 516},
        {L"TXT_HDL", L"UI_CAR_STAT_HANDLING", L"UI_CAR_STATS_BAR_BG_2", L"BAR_HDL", 560},
        {L"TXT_ACC", L"UI_CAR_STAT_ACCELERATION", L"UI_CAR_STATS_BAR_BG_3", L"BAR_ACC", 604},
    };
    for (const auto& row : rows) {
        entities.push_back(e.Label(row.label, row.stringId, 36, row.top, 210, row.top + 28));
        entities.push_back(e.Fill(row.track, kTrackColour, 216, row.top + 4, 408, row.top + 24));
        // The bar lies exactly on its track, and its layout fills its whole area, so as laid out
        // here it covers the track completely. For the first row both run from y 520 to 540,
        // centred in the label's 516 to 544.
        entities.push_back(e.Sub(row.bar, kBarLayout, 216, row.top + 4, 408, row.top + 24));
    }
    // The panel, its 16-high strip along the top edge and the text share one box centred on x =
    // 512. The text is inset by 16 at the sides and starts 8 below the strip, so these three lines
    // have to move together.
    entities.push_back(e.Sub(L"LOCKED_BG", kLockedBgLayout, 272, 300, 752, 440));
    entities.push_back(e.Fill(L"LOCKED", kLockColour, 272, 300, 752, 316, kCarSelectInterfaceFlag));
    entities.push_back(e.Mutable(L"TEXT_LOCKED", kLockStyle, 288, 324, 736, 432, L"HCENTER|VCENTER"));
    // The role's disc goes in the same place on both screens; its name is also the id of the
    // layout it shows.
    entities.push_back(racer ? e.Sub(L"DISC_RACER", L"DISC_RACER", 24, 72, 152, 200)
                             : e.Sub(L"DISC_COP", L"DISC_COP", 24, 72, 152, 200));
    return entities;
}

}  // namespace

void AddSampleCarSelectLayouts(LayoutFile& file, LayoutLists& lists)
{
    // The colours and styles added first are the ones the layouts below name by id.
    Entities e(file);
    lists.colours.push_back(e.Colour(kCarSelectPanelColour, 0xB0101820u));
    lists.colours.push_back(e.Colour(kTrackColour, 0xFF303030u));
    lists.colours.push_back(e.Colour(kLockColour, 0xFFFFFFFFu));
    lists.colours.push_back(e.Colour(kWhiteColour, 0xFFFFFFFFu));
    e.Style(lists, kNameStyle, kSampleBoldFontFile, 30.0f);
    e.Style(lists, kLockStyle, kSampleBoldFontFile, 20.0f);
    e.Style(lists, kMeasureStyle, kSampleRegularFontFile, 11.0f);

    // The fill has no size of its own: it takes that of the sublayout that shows it, 192 x 20 in a
    // stat row. The flag lets the interface colour tint the white.
    lists.layouts.push_back(e.Layout(kBarLayout, {e.Whole(L"FILL", kWhiteColour, kCarSelectInterfaceFlag)}));
    // No interface flag, so the shade keeps the panel colour and its partial alpha.
    lists.layouts.push_back(e.Layout(kLockedBgLayout, {e.Whole(L"SHADE", kCarSelectPanelColour, 0)}));
    // The buttons of the shared kind, bottom right.
    const auto label = [&file](const wchar_t* button, const wchar_t* stringId, float left) {
        // The same box as the button it labels: 208 wide, from 664 to 744. The left edge passed
        // here has to match the button's, as 352 gives 352 to 560. Buttons start every 216,
        // leaving gaps of 8.
        return SampleButtonLabel(file, button, stringId, {left, 664, left + 208, 744});
    };
    lists.layouts.push_back(e.Layout(L"UI_BUTTON_CAR_SELECT_RACER",
                                     {e.Sub(L"BTN_CAR_COLOUR", kButtonLayout, 352, 664, 560, 744),
                                      e.Sub(L"BTN_FREELOOK", kButtonLayout, 568, 664, 776, 744),
                                      e.Sub(L"BTN_OK", kButtonLayout, 784, 664, 992, 744),
                                      label(L"STRING_BTN_CAR_COLOUR", L"LABEL_PAINT", 352),
                                      label(L"STRING_BTN_FREELOOK", L"LABEL_LOOK", 568),
                                      label(L"STRING_BTN_OK", L"LABEL_OK", 784)}));
    // No paint button on the police side. The other two keep their racer positions, so the slot at
    // 352 stays empty.
    lists.layouts.push_back(e.Layout(L"UI_BUTTON_CAR_SELECT_COP",
                                     {e.Sub(L"BTN_FREELOOK", kButtonLayout, 568, 664, 776, 744),
                                      e.Sub(L"BTN_OK", kButtonLayout, 784, 664, 992, 744),
                                      label(L"STRING_BTN_FREELOOK", L"LABEL_LOOK", 568),
                                      label(L"STRING_BTN_OK", L"LABEL_OK", 784)}));
    // The random button takes the slot that free look has on the car select screens, while OK
    // stays where it was.
    lists.layouts.push_back(e.Layout(L"UI_BUTTON_CAR_COLOUR",
                                     {e.Sub(L"BTN_RANDOM", kButtonLayout, 568, 664, 776, 744),
                                      e.Sub(L"BTN_OK", kButtonLayout, 784, 664, 992, 744),
                                      label(L"STRING_BTN_RANDOM", L"LABEL_RANDOM", 568),
                                      label(L"STRING_BTN_OK", L"LABEL_OK", 784)}));
    // The button layout's id is passed in and used both as the entity's name and as the layout it
    // shows, so it must match an id added above.
    lists.layouts.push_back(
        e.Layout(L"UI_CAR_SELECT_RACER", CarSelectEntities(e, L"UI_BUTTON_CAR_SELECT_RACER", true)));
    lists.layouts.push_back(e.Layout(L"UI_CAR_SELECT_COP", CarSelectEntities(e, L"UI_BUTTON_CAR_SELECT_COP", false)));
    lists.layouts.push_back(e.Layout(L"UI_FREELOOK", {e.Sub(L"UI_BUTTON_BACK", L"UI_BUTTON_BACK", 0, 0, 0, 0, true),
                                                      e.Sub(L"UI_TITLE", L"UI_TITLE", 0, 0, 0, 0, true)}));

    // The three bands, each a track with its handle and the far end of the
    // handle's travel (its width short of the track's end).
    // Nothing under the bands: they are drawn before the layout.
    std::vector<sb::Object> sliders;
    const struct {
        const wchar_t* track;
        const wchar_t* fill;
        const wchar_t* handle;
        const wchar_t* maximum;
        float top;
    } bands[] = {
        {L"HLP_H", L"COLOUR_FILL_H", L"COLOUR_SLIDER_H", L"COLOUR_H_MAX", kSampleHueBandTop},
        {L"HLP_S", L"COLOUR_FILL_S", L"COLOUR_SLIDER_S", L"COLOUR_S_MAX", kSampleHueBandTop + 60},
        {L"HLP_B", L"COLOUR_FILL_B", L"COLOUR_SLIDER_B", L"COLOUR_B_MAX", kSampleHueBandTop + 120},
    };
    // The bands' position and size come from shared constants, because the bands themselves are
    // drawn elsewhere and these helpers have to line up with them.
    const float left = kSampleHueBandLeft, right = kSampleHueBandLeft + kSampleHueBandWidth;
    // Used for the handle's width and for the end of its travel; the two must agree, or the handle
    // would stop short of the band's end or run past it.
    constexpr float kHandleWidth = 8.0f;
    for (const auto& band : bands) {
        // The fill helper is the band itself. The track helper and the handle reach 4 further
        // above and below, so the handle stands out over the band.
        sliders.push_back(e.Helper(band.fill, left, band.top, right, band.top + kSampleHueBandHeight));
        sliders.push_back(e.Helper(band.track, left, band.top - 4, right, band.top + kSampleHueBandHeight + 4));
        sliders.push_back(e.Fill(band.handle, kWhiteColour, left, band.top - 4, left + kHandleWidth,
                                 band.top + kSampleHueBandHeight + 4, kCarSelectInterfaceFlag));
        // A position for the handle's left edge: from left to right - 8, where the handle's right
        // edge meets the band's end. The travel is therefore 8 less than the band's width.
        sliders.push_back(e.Point(band.maximum, right - kHandleWidth, band.top));
    }
    lists.layouts.push_back(e.Layout(L"UI_COLOUR_SLIDER", sliders));
    // The slider layout is placed over the whole area, so the coordinates of its bands need no
    // offset. The disc is the racer's, as the racer screen is the one with a paint button.
    lists.layouts.push_back(e.Layout(L"UI_CAR_COLOUR", {e.Sub(L"UI_BUTTON_BACK", L"UI_BUTTON_BACK", 0, 0, 0, 0, true),
                                                        e.Sub(L"UI_TITLE", L"UI_TITLE", 0, 0, 0, 0, true),
                                                        e.Sub(L"UI_BUTTON_CAR_COLOUR", L"UI_BUTTON_CAR_COLOUR", 0, 0,
                                                              0, 0, true),
                                                        e.Sub(L"UI_COLOUR_SLIDER", L"UI_COLOUR_SLIDER", 0, 0, 0, 0,
                                                              true),
                                                        e.Sub(L"DISC_RACER", L"DISC_RACER", 24, 72, 152, 200)}));
}

const std::vector<SampleString>& GetSampleCarSelectStrings()
{
    // Built on the first call and kept for the rest of the run, so the returned reference stays
    // valid. Each entry is an id, the English text and the French, in UTF-8 bytes. A hex escape
    // swallows every hex digit after it, so a literal is split where the next letter is one:
    // "\xC3\xA9" "e" must not be joined, while "\xA9l" is fine. Both languages keep the same
    // numbered placeholders.
    static const std::vector<SampleString> strings = {
        {"UI_TITLE_SELECT_CAR", "Choose your car", "Choisissez votre voiture"},
        {"UI_TITLE_CAR_COLOUR", "Paint", "Peinture"},
        {"UI_LOCKED_CAR_REQUIREMENT_FORMAT", "{0} {1}: {2} to go", "{0} {1}\xC2\xA0: encore {2}"},
        {"UI_LOCKED_CAR_REQUIREMENT", "Locked. Unlocks at rank", "Verrouill\xC3\xA9" "e. D\xC3\xA9" "bloqu\xC3\xA9" "e au rang"},
        {"UI_UNSAVED_CAR_PROMPT", "Leave without taking this car?", "Partir sans prendre cette voiture\xC2\xA0?"},
        {"UI_UNSAVED_COLOR_PROMPT", "Leave without keeping this paint?",
         "Partir sans garder cette peinture\xC2\xA0?"},
        // French runs wider: its speed label takes the narrow font on a
        // phone, not on a tablet.
        {"UI_CAR_STAT_SPEED", "Speed", "Vitesse"},
        {"UI_CAR_STAT_HANDLING", "Handling", "Tenue"},
        {"UI_CAR_STAT_ACCELERATION", "Acceleration", "Acc\xC3\xA9l\xC3\xA9ration"},
        {"CAR_MAKER_HALVARD", "Halvard", "Halvard"},
        {"CAR_MODEL_SENTINEL", "Sentinel", "Sentinel"},
        {"CAR_MODEL_VIGIL", "Vigil", "Vigil"},
        {"CAR_MODEL_NOCTURNE", "Nocturne", "Nocturne"},
        {"CAR_MODEL_MIRAGE", "Mirage", "Mirage"},
        {"RANK_COP_04", "Commissioner", "Commissaire"},
        {"RANK_RACER_04", "Legend of the Road", "L\xC3\xA9gende de la route"},
    };
    return strings;
}

}  // namespace samplecontent
