/*
 * Feeds the HUD of a road race or an eliminator from the running race. Inserting the layer binds
 * an adapter over the race component; the car icons, the player's health and the line map are
 * built from it, and the info panel asks it again at each draw. A reset can come before that
 * insertion, so the code here tests m_Race and otherwise falls back to an empty result or leaves
 * things as they are. GetInfo decides the panel's content for both DrawInfo and GetModeTexts, so
 * the drawn and the reported text follow one rule.
 */
#include "zarn/layers/RoadRaceHUDLayer.h"

#include <boost/make_shared.hpp>

#include "qx/layout/Layout.h"
#include "qx/layout/SubLayout.h"
#include "zarn/car/damage/HealthComponent.h"
#include "zarn/event/eliminator/EliminatorComponent.h"
#include "zarn/event/roadrace/RoadRaceComponent.h"
#include "zarn/layers/ModeHUDSupport.h"
#include "zarn/layers/scene/IRaceComponent.h"

namespace zarn {
namespace layers {

const wchar_t* const RoadRaceHUDLayer::kPositionTitleID = L"RACE_POSITION";
const wchar_t* const RoadRaceHUDLayer::kLapTitleID = L"RACE_LAP";

namespace {

// The road race (or eliminator) component behind the HUD's race, asked
// anew at every question so that a race whose actor has gone answers as no
// race.
class RoadRaceOfComponent : public RoadRaceHUDLayer::Race {
public:
    explicit RoadRaceOfComponent(const boost::shared_ptr<IRaceComponent>& race) : m_Race(race) {}

    bool IsEliminator() const override { return Eliminator() != nullptr; }
    // The value for no driver is -1 because 0 is the leader's rank; GetInfo adds one, so the panel
    // then shows position 0.
    int32_t GetLocalRanking() const override
    {
        event::RoadRaceComponent* race = RoadRace();
        const event::RaceComponent::DriverPtr local = race ? race->GetLocalDriver() : event::RaceComponent::DriverPtr();
        return local ? race->GetRanking(local) : -1;
    }
    int32_t GetDriverCount() const override
    {
        event::RoadRaceComponent* race = RoadRace();
        return race ? static_cast<int32_t>(race->GetDrivers().size()) : 0;
    }
    int32_t GetEliminatedCount() const override
    {
        const event::EliminatorComponent* eliminator = Eliminator();
        return eliminator ? eliminator->GetEliminatedCount() : 0;
    }
    int32_t GetLocalLapsCompleted() const override
    {
        event::EliminatorComponent* eliminator = Eliminator();
        const event::RaceComponent::DriverPtr local =
            eliminator ? eliminator->GetLocalDriver() : event::RaceComponent::DriverPtr();
        // The eliminator, its local driver or that driver's record may each be missing; any of
        // these gives 0 laps, which the panel shows as lap 1.
        const event::RoadRaceComponent::RacerInformation* info = local ? eliminator->GetInfoForDriver(local) : nullptr;
        return info ? info->lapsCompleted : 0;
    }
    int32_t GetNumLapsRequired() const override
    {
        const event::EliminatorComponent* eliminator = Eliminator();
        return eliminator ? eliminator->GetNumLapsRequired() : 0;
    }
    qx::componentsold::component_ptr<car::HealthComponent> GetLocalRacerHealth() const override
    {
        // The qualifier is needed: inside the class the plain name finds this member, which takes
        // no argument, and hides the namespace's function.
        return layers::GetLocalRacerHealth(RoadRace());
    }
    CarIconsHUD MakeCarIcons() const override
    {
        event::EliminatorComponent* eliminator = Eliminator();
        return eliminator ? CarIconsHUD(eliminator) : CarIconsHUD();
    }
    LineMap MakeLineMap() const override { return LineMap(RoadRace(), GetInGameTexturePack()); }

private:
    event::RoadRaceComponent* RoadRace() const
    {
        return dynamic_cast<event::RoadRaceComponent*>(GetModeRaceComponent(m_Race.lock()));
    }
    event::EliminatorComponent* Eliminator() const
    {
        return dynamic_cast<event::EliminatorComponent*>(GetModeRaceComponent(m_Race.lock()));
    }

    // Weak, so the HUD does not keep the race component alive; both lookups above lock it anew for
    // each question.
    boost::weak_ptr<IRaceComponent> m_Race;
};

}  // namespace

boost::shared_ptr<RoadRaceHUDLayer::Race> RoadRaceHUDLayer::BindRace() const
{
    const boost::shared_ptr<IRaceComponent> race = GetRace();
    // The cast serves as a test only: a null component and one of another mode both fail it. The
    // adapter stores the component itself and casts again when asked.
    if (!dynamic_cast<event::RoadRaceComponent*>(GetModeRaceComponent(race)))
        return boost::shared_ptr<Race>();
    return boost::make_shared<RoadRaceOfComponent>(race);
}

void RoadRaceHUDLayer::OnDraw(qx::SpriteGraphics& graphics)
{
    m_LineMap.OnDraw(graphics);
    HUDLayer::OnDraw(graphics, true);
}

void RoadRaceHUDLayer::OnInsert()
{
    // Binding comes first because the icons, health and map below are all read from m_Race. The
    // icons are assigned in either case, so a new insertion drops those of an earlier race.
    m_Race = BindRace();
    m_CarIcons = m_Race && m_Race->IsEliminator() ? m_Race->MakeCarIcons() : CarIconsHUD();
    if (m_Race)
        SetPlayerHealthIfChanged(*this, m_Race->GetLocalRacerHealth());
    InternalBuildLineMap();
}

void RoadRaceHUDLayer::Reset()
{
    HUDLayer::Reset();
    InternalBuildLineMap();
}

void RoadRaceHUDLayer::InternalBuildLineMap()
{
    // Before the race is bound (the load's reset) the map has no race.
    m_LineMap = m_Race ? m_Race->MakeLineMap() : LineMap(nullptr, GetInGameTexturePack());
}

void RoadRaceHUDLayer::ResetEntities(const boost::shared_ptr<qx::layout::Layout>& layout)
{
    HUDLayer::ResetEntities(layout);
    if (!layout || !m_Race || !m_Race->IsEliminator())
        return;
    // Done after the base's reset, so this visibility is the one that stands. During the load's
    // reset m_Race is still null and the row is left as the base has it.
    layout->SetEntityVisible(CarIconsHUD::kLayoutName, true);
    const boost::shared_ptr<qx::layout::SubLayout> row = layout->GetSubLayout(CarIconsHUD::kLayoutName);
    // A layout without the row, or a row that refers to no layout, skips the reset; the icons are
    // still rebuilt below.
    if (const boost::shared_ptr<qx::layout::Layout> icons = row ? row->referencedLayout() : nullptr)
        icons->Reset();
    m_CarIcons = m_Race->MakeCarIcons();
}

bool RoadRaceHUDLayer::OnUpdate(const qx::Timestep& step)
{
    // A car the race has given a new health (a respawn) shows that one;
    // a cop's player keeps none.
    if (m_Race) {
        const qx::componentsold::component_ptr<car::HealthComponent> health = m_Race->GetLocalRacerHealth();
        // An empty health is not passed on, so the one shown stays. The change is made before the
        // base's update, which then already runs with the new health.
        if (health)
            SetPlayerHealthIfChanged(*this, health);
    }
    return HUDLayer::OnUpdate(step);
}

void RoadRaceHUDLayer::OnUpdateCountdown(const qx::Timestep& step)
{
    HUDLayer::OnUpdateCountdown(step);
    const boost::shared_ptr<IRaceComponent> race = GetRace();
    FeedIntroCountdown(*this, race.get(), IsLocalPlayerCop() ? kCopCounterLayout : kRacerCounterLayout);
}

bool RoadRaceHUDLayer::GetInfo(Info& info) const
{
    if (!m_Race)
        return false;
    const bool eliminator = m_Race->IsEliminator();
    // The lap takes the second half of the cycle: with a switch time of 8, say, timer values below
    // 4 show the position and values from 4 on the lap. Outside an eliminator this is false at any
    // time.
    info.lap = eliminator && !(GetInfoCycleTimer() < POS_LAP_COUNT_SWITCH_TIME * 0.5f);
    if (!info.lap) {
        // The ranking counts from 0; the field drops the racers already out.
        const int32_t field = m_Race->GetDriverCount() - (eliminator ? m_Race->GetEliminatedCount() : 0);
        // In an eliminator with 6 drivers, 2 of them out, a local ranking of 2 reads 3/4; a plain
        // road race subtracts nothing and would read 3/6.
        info.value = FormatCount(m_Race->GetLocalRanking() + 1, field);
        info.title = LookUpString(kPositionTitleID);
    } else {
        // Not held to the laps required: past the last lap it reads 6/5.
        info.value = FormatCount(m_Race->GetLocalLapsCompleted() + 1, m_Race->GetNumLapsRequired());
        info.title = LookUpString(kLapTitleID);
    }
    return true;
}

void RoadRaceHUDLayer::DrawInfo(boost::shared_ptr<qx::layout::Layout> layout)
{
    Info info;
    if (layout && GetInfo(info)) {
        layout->SetMutableText(L"TEXT_INFO", info.value);
        layout->SetMutableText(L"TEXT_INFO_TITLE", info.title);
    }
    // Outside the test above, so the icons are drawn even when there is no layout or no info to
    // write.
    m_CarIcons.DrawCarIcons();
}

void RoadRaceHUDLayer::GetModeTexts(orvostl::vector<ModeText>& texts) const
{
    Info info;
    if (GetInfo(info))
        texts.push_back(ModeText{info.lap ? "lap" : "position", info.value});
}

}  // namespace layers
}  // namespace zarn
