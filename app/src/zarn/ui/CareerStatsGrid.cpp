// The achievements grid of CareerStatsLayoutLayer (screens 22, 24 and 45):
// 24 icons tinted by level, a detail panel for the selected one, and the
// blink of achievements reached in the last race until they are looked at.

#include <algorithm>
#include <cwchar>

#include "qx/layout/AbstractColoredEntity.h"
#include "qx/layout/AbstractImageEntity.h"
#include "qx/layout/AbstractText.h"
#include "qx/layout/Layout.h"
#include "qx/layout/SubLayout.h"
#include "qx/layout/text/Format.h"
#include "zarn/gamedata/Achievements.h"
#include "zarn/gamedata/achievements/AchievementStringDescription.h"
#include "zarn/sound/SoundLoader.h"
#include "zarn/ui/CareerStatsLayoutLayer.h"
#include "zarn/ui/LayoutButton.h"
#include "zarn/ui/LocaleUtilities.h"
#include "zarn/ui/ScreenIds.h"

namespace zarn {
namespace ui {

using qx::layout::AbstractImageEntity;
using qx::layout::AbstractText;
using qx::layout::Layout;
using qx::layout::SubLayout;
using GridLayoutPtr = boost::shared_ptr<Layout>;
using gamedata::achievements::AchievementInfo;
using gamedata::achievements::AchievementStringDescription;
namespace Ids = gamedata::AchievementID;

namespace {

// The image number of each grid index, police then racer.
const int kGridImages[CareerStatsLayoutLayer::kGridSize][2] = {
    {9, 34},  {4, 4},   {1, 25},  {2, 26},  {3, 27},  {21, 21}, {10, 10}, {11, 32},
    {12, 31}, {13, 33}, {23, 23}, {24, 24}, {6, 28},  {7, 29},  {8, 30},  {22, 22},
    {5, 5},   {14, 14}, {15, 15}, {16, 16}, {20, 20}, {18, 18}, {17, 17}, {19, 19}};

// Two digits at least, as "%.2d" gives them.
qx::String TwoDigits(int value)
{
    // Sixteen places hold the longest int, a sign and ten digits, and its terminator. swprintf
    // takes its limit in characters, so the byte size is divided by the size of one.
    wchar_t digits[16] = {};
    std::swprintf(digits, sizeof digits / sizeof digits[0], L"%.2d", value);
    return qx::String(digits);
}

}  // namespace

qx::String CareerStatsLayoutLayer::AchievementIconName(int index)
{
    // Entity names count from 1 while grid indices count from 0: index 0 gives
    // ICON_ACHIEVEMENTS_01 and index 23 gives ICON_ACHIEVEMENTS_24.
    return L"ICON_ACHIEVEMENTS_" + TwoDigits(index + 1);
}

qx::String CareerStatsLayoutLayer::AchievementImageName(int index, gamedata::CareerType::CareerType career)
{
    // The check must come before the table lookup; an index outside the grid gives an empty name.
    if (index < 0 || index >= kGridSize)
        return qx::String();
    // Index 2 reads the pair {1, 25}, so a cop gets ui_achievement_01.tif and a racer
    // ui_achievement_25.tif. Pairs with equal numbers share one picture between the careers.
    const int image = kGridImages[index][career == gamedata::CareerType::Cop ? 0 : 1];
    return L"stats_screens/ui_achievement_" + TwoDigits(image) + L".tif";
}

int CareerStatsLayoutLayer::InternalLevel(int index) const
{
    const auto id = static_cast<Ids::AchievementID>(index);
    // A level callback in the services takes precedence over the achievements object. With neither
    // set, the level is 0 and the grid still draws.
    if (m_Services.achievementLevel)
        return m_Services.achievementLevel(id, m_CareerType);
    return m_Services.achievements ? m_Services.achievements->GetAchievementLevel(id, m_CareerType) : 0;
}

int CareerStatsLayoutLayer::InternalMaxLevel(int index) const
{
    const auto id = static_cast<Ids::AchievementID>(index);
    // Same precedence as InternalLevel. With no source at all, both give 0, so
    // OnAchievementPressed sees level and maximum as equal and shows no next level.
    if (m_Services.maxAchievementLevel)
        return m_Services.maxAchievementLevel(id, m_CareerType);
    return m_Services.achievements ? m_Services.achievements->GetMaxAchievementLevel(id, m_CareerType) : 0;
}

void CareerStatsLayoutLayer::InternalMeasureGrid()
{
    // The results screen is preferred when this layer holds it. If neither screen is held, the
    // steps keep the values they had.
    const int screen = ContainsScreen(kResultsAchievementsScreen) ? kResultsAchievementsScreen : kCopAchievementsScreen;
    if (!ContainsScreen(screen))
        return;
    const GridLayoutPtr grid = InternalSubLayout(GetLayout(screen), L"UI_STATS_ACHIEVEMENTS_ALL");
    if (!grid)
        return;
    const qx::BaseRectangle<float> view = GetFullViewRect();
    // The steps below are divided by these sizes, so an empty view must stop here.
    if (view.width <= 0.0f || view.height <= 0.0f)
        return;
    // Index kGridColumns + 1 sits one column right of and one row below index 0, so this one pair
    // of icons yields both steps.
    const qx::BaseRectangle<float> first = grid->GetEntityRect(AchievementIconName(0), 0.0f, 0.0f, view.width, view.height);
    const qx::BaseRectangle<float> diagonal =
        grid->GetEntityRect(AchievementIconName(kGridColumns + 1), 0.0f, 0.0f, view.width, view.height);
    // The steps are kept as fractions of the view. With the icons at x 100 and 180 in a view 800
    // wide, the step is 80 / 800 = 0.1.
    m_GridStepX = (diagonal.x - first.x) / view.width;
    m_GridStepY = (diagonal.y - first.y) / view.height;
}

int CareerStatsLayoutLayer::ChooseSelectedAchievement() const
{
    // The lowest of the race's achievements that has a place in the grid.
    int lowest = kGridSize;
    // Starting at kGridSize lets one comparison drop ids beyond the grid as well: from 7, 3 and 30
    // the result is 3.
    for (const int id : m_RaceAchievements)
        if (id >= 0 && id < lowest)
            lowest = id;
    if (lowest < kGridSize)
        return lowest;
    // With nothing new from the race, the first achievement that has a level is chosen, and index
    // 0 if there is none, so the result is a valid grid index in each case.
    for (int i = 0; i < kGridSize; ++i)
        if (InternalLevel(i) > 0)
            return i;
    return 0;
}

void CareerStatsLayoutLayer::InitialiseAchievements()
{
    const GridLayoutPtr layout = GetCurrentLayout();
    const GridLayoutPtr grid = InternalSubLayout(layout, L"UI_STATS_ACHIEVEMENTS_ALL");
    if (!grid)
        return;
    for (int i = 0; i < kGridSize; ++i) {
        const boost::shared_ptr<AbstractImageEntity> icon =
            grid->GetEntityRef<AbstractImageEntity>(AchievementIconName(i).c_str());
        // A layout may leave out an icon; the others are still filled.
        if (!icon)
            continue;
        icon->imageName = AchievementImageName(i, m_CareerType);
        icon->SetColor(AchievementStringDescription::GetAchievementColor(static_cast<Ids::AchievementID>(i),
                                                                         m_CareerType, InternalLevel(i)));
    }
    // Going through the press handler fills the detail panel and places the frame just as a tap
    // does. It also counts the selected achievement as looked at, so that one does not blink.
    OnAchievementPressed(m_SelectedAchievement);
}

void CareerStatsLayoutLayer::AddAchievementButtons(int screenId)
{
    const GridLayoutPtr layout = GetLayout(screenId);
    const boost::shared_ptr<SubLayout> sub =
        layout ? layout->GetSubLayout(L"UI_STATS_ACHIEVEMENTS_ALL") : boost::shared_ptr<SubLayout>();
    if (!sub)
        return;
    // The clone comes before referencedLayout() is read, so the buttons are bound to the layout
    // the sub-layout refers to from then on.
    sub->CloneReferencedLayout();
    const GridLayoutPtr grid = sub->referencedLayout();
    if (!grid)
        return;
    // Handlers hold a weak reference to the cell with the layer's address, not the layer itself.
    // They can outlive the layer and then return false.
    const boost::weak_ptr<CareerStatsLayoutLayer*> self = m_Self;
    for (int n = 1; n <= kGridSize; ++n) {
        const qx::String name = AchievementIconName(n - 1);
        if (!grid->GetEntity(name))
            continue;
        // n is captured by value, so each button keeps its own number; n - 1 turns it back into
        // the grid index.
        AddButton(new LayoutButton(
            grid, name,
            [self, n] {
                const boost::shared_ptr<CareerStatsLayoutLayer*> layer = self.lock();
                return layer && *layer && (*layer)->OnAchievementPressed(n - 1);
            },
            sound::SoundLoader::GetUISoundToggle(), true));
    }
}

const wchar_t* CareerStatsLayoutLayer::ChooseNameFont(float entityWidth, float textWidth, int locale)
{
    // Japanese text must leave 10 units spare. A name 195 wide in an entity of 200 keeps the
    // normal font elsewhere, but in Japanese 190 < 195 selects the localization font.
    if (locale == LocaleUtilities::kJapanese)
        entityWidth -= 10.0f;
    return entityWidth < textWidth ? L"FONT_LOCALIZATION_XSMALL_WHITE" : L"FONT_XSMALL_WHITE";
}

void CareerStatsLayoutLayer::InternalFitNameFont(const qx::String& name)
{
    const GridLayoutPtr layout = GetCurrentLayout();
    const boost::shared_ptr<AbstractText> text = layout ? layout->GetTextEntity(L"ACHIEVEMENT_NAME")
                                                        : boost::shared_ptr<AbstractText>();
    if (!text)
        return;
    // The name has to be in the entity before its bounding box is read, or the box would belong to
    // the previous text.
    layout->SetMutableText(L"ACHIEVEMENT_NAME", name);
    const qx::BaseRectangle<float> view = GetFullViewRect();
    const float width = layout->GetEntityRect(L"ACHIEVEMENT_NAME", 0.0f, 0.0f, view.width, view.height).width;
    // The normal font is restored before measuring; otherwise a font chosen for an earlier name
    // would decide the width for this one.
    text->SetFontDescriptionId(L"FONT_XSMALL_WHITE");
    const int locale = m_Services.locale ? m_Services.locale() : LocaleUtilities::kUndefined;
    text->SetFontDescriptionId(ChooseNameFont(width, text->GetTextBoundingBox().width, locale));
}

bool CareerStatsLayoutLayer::OnAchievementPressed(int index)
{
    // An index outside the grid leaves the selection and the panel untouched, yet the press still
    // returns true.
    if (index < 0 || index >= kGridSize)
        return true;
    m_SelectedAchievement = index;
    const auto id = static_cast<Ids::AchievementID>(index);
    const int level = InternalLevel(index);
    const int maxLevel = InternalMaxLevel(index);
    const AchievementInfo info = AchievementStringDescription::GetAchievementInfo(id, m_CareerType, level);
    const GridLayoutPtr layout = GetCurrentLayout();
    if (layout) {
        qx::String next;
        // Below the maximum the text describes level + 1, so at level 2 of 3 it is the one for
        // level 3. At the maximum the empty string clears the line left by the previous selection.
        if (level != maxLevel)
            next = InternalString(L"UI_NEXT_COLON") +
                   AchievementStringDescription::GetAchievementInfo(id, m_CareerType, level + 1).m_Description;
        layout->SetMutableText(L"ACHIEVEMENT_DESCRIPTION_NEXT", next);
        // The remainder gives the column and the quotient the row, each multiplied by its measured
        // step; index 0 puts the frame back at its anchor.
        if (const boost::shared_ptr<qx::layout::Entity> frame = layout->GetEntity(L"BTN_SELECTED"))
            frame->SetAnchorOffset(static_cast<float>(index % kGridColumns) * m_GridStepX,
                                   static_cast<float>(index / kGridColumns) * m_GridStepY);
        const qx::String name = InternalString(info.m_Title);
        qx::String title = InternalString(L"UI_ACHIEVEMENT_HEADER");
        qx::internal::Replace(qx::FormatOptions::Default, title, 0, name);
        qx::internal::Replace(qx::FormatOptions::Default, title, 1, level);
        qx::internal::Replace(qx::FormatOptions::Default, title, 2, maxLevel);
        // This must run before the title is set, because it writes the bare name into the same
        // entity to measure it.
        InternalFitNameFont(name);
        layout->SetMutableText(L"ACHIEVEMENT_NAME", title);
        // Level 0 has no reached level to describe, so the line is blanked.
        layout->SetMutableText(L"ACHIEVEMENT_DESCRIPTION_CURRENT", level == 0 ? qx::String() : info.m_Description);
        if (const GridLayoutPtr large = InternalSubLayout(layout, L"UI_ICON_ACHIEVEMENTS"))
            if (const boost::shared_ptr<AbstractImageEntity> icon =
                    large->GetEntityRef<AbstractImageEntity>(L"ACHIEVEMENT_ICON_01")) {
                icon->imageName = AchievementImageName(index, m_CareerType);
                icon->SetColor(info.m_Color);
            }
    }
    // Once off the list, the achievement is no longer touched by UpdateNewAchievements.
    const auto seen = std::find(m_RaceAchievements.begin(), m_RaceAchievements.end(), id);
    if (seen != m_RaceAchievements.end())
        m_RaceAchievements.erase(seen);
    // The blink may have stopped at a low alpha, so the icon is made opaque again here; nothing
    // later in the blink would do it.
    if (const GridLayoutPtr grid = InternalGridLayout(layout))
        grid->SetColoredEntityAlpha(AchievementIconName(index).c_str(), 255);
    return true;
}

void CareerStatsLayoutLayer::UpdateNewAchievements()
{
    const GridLayoutPtr grid = InternalGridLayout(GetCurrentLayout());
    if (!grid)
        return;
    // The blink runs between 0 and 1. Halfway down, at 250 ms, 0.5 * 255 = 127.5 is cut to 127.
    const uint8_t alpha = static_cast<uint8_t>(static_cast<int>(m_NewAchievementBlink.GetValue() * 255.0f));
    // Ids without a place in the grid stay in the list but have no icon to blink.
    for (const Ids::AchievementID id : m_RaceAchievements)
        if (id >= 0 && id < kGridSize)
            grid->SetColoredEntityAlpha(AchievementIconName(id).c_str(), alpha);
}

}  // namespace ui
}  // namespace zarn
