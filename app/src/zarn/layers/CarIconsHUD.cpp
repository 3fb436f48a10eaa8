/*
 * Styles a row of icon sub-layouts from the answers of a Race object. ComponentRace gives those
 * answers over the game's race component, which it casts once to each of the two supported modes.
 * Reset must come before drawing: it binds the icons, fixes which are visible and prepares the
 * number texts, then draws once. DrawCarIcons later refreshes the same icons, picks the car and
 * the out state for each by mode, and leaves the styling to SetCarIconState.
 */
#include "zarn/layers/CarIconsHUD.h"

#include <algorithm>
#include <string>

#include <boost/make_shared.hpp>

#include "qx/layout/Layout.h"
#include "qx/layout/LayoutData.h"
#include "qx/layout/SubLayout.h"
#include "qx/layout/text/Format.h"
#include "qx/layout/text/FormatOptions.h"
#include "zarn/car/simulation/Driver.h"
#include "zarn/car/simulation/RaycastCarComponent.h"
#include "zarn/car/simulation/RaycastDriver.h"
#include "zarn/event/crackdown/CrackdownComponent.h"
#include "zarn/event/eliminator/EliminatorComponent.h"

namespace zarn {
namespace layers {

const wchar_t* const CarIconsHUD::kLayoutName = L"HUD_ELIMINATOR";

namespace {

// White stands in while there is no layout data, so callers always get a usable colour.
qx::Color LayoutColour(const wchar_t* id)
{
    const qx::layout::LayoutData* data = qx::layout::LayoutData::GetInstance();
    return data ? data->GetColorByID(id) : qx::Color::WHITE;
}

boost::shared_ptr<qx::layout::Layout> DatabaseLayout(const wchar_t* name)
{
    qx::layout::LayoutData* data = qx::layout::LayoutData::GetInstance();
    return data ? data->GetLayout(name) : boost::shared_ptr<qx::layout::Layout>();
}

// On false the colour is left as it was, which lets a caller put its default in first and ignore
// the result.
bool PaintColour(const car::Driver* driver, qx::Color& colour)
{
    const car::RaycastDriver* raycast = dynamic_cast<const car::RaycastDriver*>(driver);
    if (!raycast || !raycast->GetCar())
        return false;
    colour = raycast->GetCar()->GetPaintColor();
    return true;
}

// The race component's answers.
class ComponentRace : public CarIconsHUD::Race {
public:
    // The casts are made once, so each later question only tests a pointer. A race of neither mode
    // leaves both null and the answers fall back to false, 0 or -1.
    explicit ComponentRace(event::RaceComponent* race)
        : m_Race(race),
          m_Crackdown(dynamic_cast<event::CrackdownComponent*>(race)),
          m_Eliminator(dynamic_cast<event::EliminatorComponent*>(race))
    {
    }
    bool IsEliminator() const override { return m_Eliminator != nullptr; }
    bool IsMultiTakedown() const override { return m_Crackdown != nullptr; }
    int32_t GetRacerCount() const override
    {
        return m_Eliminator ? static_cast<int32_t>(m_Eliminator->GetRacerDescriptions().size()) : 0;
    }
    int32_t GetActiveRacerCount() const override { return m_Eliminator ? m_Eliminator->GetActiveRacerCount() : 0; }
    int32_t GetRankingOfRacer(int32_t index) const override
    {
        if (index < 0 || index >= GetRacerCount())
            return -1;
        const event::RaceComponent::DriverPtr& driver =
            m_Eliminator->GetRacerDescriptions()[static_cast<size_t>(index)].driver;
        // A description may have no driver; its racer then counts as unranked.
        return driver ? m_Eliminator->GetRanking(driver) : -1;
    }
    bool IsRacerPlayer(int32_t index) const override
    {
        if (index < 0 || index >= GetRacerCount())
            return false;
        const event::RaceComponent::DriverPtr& driver =
            m_Eliminator->GetRacerDescriptions()[static_cast<size_t>(index)].driver;
        return driver && driver->IsPlayer();
    }
    bool GetLocalCarColour(qx::Color& colour) const override
    {
        // m_Race is used unchecked because CarIconsHUD builds this object only for a race that is
        // not null.
        return PaintColour(m_Race->GetLocalDriver().get(), colour);
    }
    bool GetCarColourInPlace(int32_t place, qx::Color& colour) const override
    {
        return m_Eliminator && PaintColour(m_Eliminator->GetOpponent(place).get(), colour);
    }
    int32_t GetOpponentCount() const override { return m_Crackdown ? m_Crackdown->GetOpponentCount() : 0; }
    int32_t GetNumTakedowns() const override { return m_Crackdown ? m_Crackdown->GetNumTakedowns() : 0; }
    bool GetOpponentColour(int32_t index, qx::Color& colour) const override
    {
        if (!m_Crackdown || index < 0 || index >= GetOpponentCount())
            return false;
        return PaintColour(m_Crackdown->GetOpponents()[static_cast<size_t>(index)].driver.get(), colour);
    }

private:
    // Not owned: the race component has to outlive this object. The two pointers below are views
    // of the same component.
    event::RaceComponent* m_Race;
    event::CrackdownComponent* m_Crackdown;
    event::EliminatorComponent* m_Eliminator;
};

}  // namespace

// Makes no Reset call, so it touches no layout and leaves the icon and number lists empty.
CarIconsHUD::CarIconsHUD() : m_OutText(L"X")
{
}

// A null race gives a null m_Race. Reset then still binds the icons but hides them all, as the
// count stays 0.
CarIconsHUD::CarIconsHUD(event::RaceComponent* race)
    : m_Race(race ? boost::make_shared<ComponentRace>(race) : boost::shared_ptr<Race>()), m_OutText(L"X")
{
    Reset();
}

CarIconsHUD::CarIconsHUD(const boost::shared_ptr<Race>& race) : m_Race(race), m_OutText(L"X")
{
    Reset();
}

void CarIconsHUD::Reset()
{
    // The row is an entity of the minimap layout, so it has to be made visible there besides the
    // icons' own flags below.
    if (const boost::shared_ptr<qx::layout::Layout> hud = DatabaseLayout(L"HUD_MINIMAP"))
        hud->SetEntityVisible(kLayoutName, true);
    m_Icons.clear();
    const boost::shared_ptr<qx::layout::Layout> row = DatabaseLayout(kLayoutName);
    int32_t count = 0;
    if (m_Race)
        count = m_Race->IsMultiTakedown() ? m_Race->GetOpponentCount()
                                          : (m_Race->IsEliminator() ? m_Race->GetActiveRacerCount() : 0);
    for (int32_t i = 0; row && i < kIconCount; ++i) {
        const std::wstring name = L"HUD_CAR_" + std::to_wstring(i + 1);
        const boost::shared_ptr<qx::layout::SubLayout> icon = row->GetSubLayout(name.c_str());
        // A slot missing from the layout is skipped, so m_Icons can hold fewer than six entries;
        // the drawing loops go by its size for that reason.
        if (!icon)
            continue;
        // Each icon styles a copy of its own.
        icon->CloneReferencedLayout();
        // Visibility is settled here and not by drawing. With four cars active now, slots 1 to 4
        // show and 5 and 6 are hidden; a car that drops out later keeps its icon and turns to the
        // out style.
        icon->visible = i < count;
        m_Icons.push_back(icon);
    }
    m_Numbers.clear();
    for (int32_t i = 1; i <= kIconCount; ++i) {
        // The texts are made once and looked up by zero-based place, so entry 0 reads 1 and entry
        // 5 reads 6.
        qx::String number(L"{0}");
        qx::internal::Replace(qx::FormatOptions::Default, number, 0, i);
        m_Numbers.push_back(number);
    }
    DrawCarIcons();
}

// Searches the racers in list order and takes the first whose ranking matches.
int32_t CarIconsHUD::GetIndexOfRacerWithRanking(int32_t position) const
{
    if (!m_Race || !m_Race->IsEliminator())
        return 0;
    const int32_t n = m_Race->GetRacerCount();
    for (int32_t i = 0; i < n; ++i) {
        if (m_Race->GetRankingOfRacer(i) == position)
            return i;
    }
    return 0;
}

void CarIconsHUD::DrawCarIcons()
{
    if (!m_Race)
        return;
    const int32_t icons = static_cast<int32_t>(m_Icons.size());
    if (m_Race->IsEliminator()) {
        if (icons == 0)
            return;
        const int32_t n = m_Race->GetRacerCount();
        const int32_t active = m_Race->GetActiveRacerCount();
        // Only as many icons as the row has: a race of more cars shows the
        // first six places.
        for (int32_t i = 0; i < active && i < icons; ++i) {
            // Icon i stands for place i, not for racer i. If racer 0 ranks 1 and racer 1 ranks 0,
            // icon 0 asks whether racer 1 is the player.
            const int32_t r = m_Race->GetRankingOfRacer(i);
            if (r >= 0 && r < n)
                SetCarIconState(m_Icons[static_cast<size_t>(i)], m_Race->IsRacerPlayer(GetIndexOfRacerWithRanking(i)),
                                false, i);
        }
        // Places from the active count up to n belong to cars that are out: with n 6 and active 4,
        // icons 4 and 5 get the X. The lower bound of 0 keeps a negative count from indexing
        // before the list.
        for (int32_t i = std::max(0, active); i < n && i < icons; ++i)
            SetCarIconState(m_Icons[static_cast<size_t>(i)], false, true, 0);
    } else if (m_Race->IsMultiTakedown()) {
        const int32_t count = std::min(m_Race->GetOpponentCount(), icons);
        const int32_t takedowns = m_Race->GetNumTakedowns();
        // The first icons are crossed out, as many as there are takedowns: with five opponents and
        // two takedowns, icons 0 and 1.
        for (int32_t i = 0; i < count; ++i)
            SetCarIconState(m_Icons[static_cast<size_t>(i)], false, i < takedowns, i);
    }
}

void CarIconsHUD::SetCarIconState(const boost::shared_ptr<qx::layout::SubLayout>& icon, bool player, bool out,
                                  int32_t index)
{
    const boost::shared_ptr<qx::layout::Layout> layout = icon ? icon->referencedLayout() : nullptr;
    if (!layout)
        return;
    // This grey remains when the race can't name a colour, since the lookups below leave it
    // untouched on failure.
    qx::Color colour = LayoutColour(L"HUD_GREY1");
    if (m_Race && m_Race->IsEliminator()) {
        if (player)
            m_Race->GetLocalCarColour(colour);
        else
            m_Race->GetCarColourInPlace(index, colour);
    } else if (m_Race && m_Race->IsMultiTakedown()) {
        m_Race->GetOpponentColour(index, colour);
    }
    // Comes after the lookups so that a car that is out loses its own paint colour whichever mode
    // set it.
    if (out)
        colour = LayoutColour(L"HUD_GREY2");
    layout->SetEntityVisible(L"CAR_ARROW_1", player);
    // A negative index is treated as 0, which keeps the unsigned conversion from producing a huge
    // value. An index past the prepared texts shows an empty number.
    const size_t number = static_cast<size_t>(std::max(0, index));
    layout->SetMutableText(L"CAR_NUMBER_1",
                           out ? m_OutText : (number < m_Numbers.size() ? m_Numbers[number] : qx::String()));
    layout->SetColoredEntityColor(L"CAR_NUMBER_1", LayoutColour(out ? L"UI_RED" : L"NITRO_BAR_ORANGE"));
    layout->SetColoredEntityColor(L"CAR_1", colour);
}

}  // namespace layers
}  // namespace zarn
