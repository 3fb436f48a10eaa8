/*
 * Feeds the time attack's clock, checkpoint count and bonus to the HUD, reading the race through a
 * small adapter that holds it weakly. OnInsert binds that adapter. Until then, or when the race is
 * of another kind, m_Race is null and the timer and texts are left alone. OnUpdate turns a rise in
 * the crossed-checkpoint count into a bonus countdown, and the drawing and text getters only read
 * that state.
 */
#include "zarn/layers/TimeAttackHUDLayer.h"

#include <algorithm>

#include <boost/make_shared.hpp>

#include "qx/layout/Layout.h"
#include "qx/layout/LayoutData.h"
#include "qx/layout/MutableText.h"
#include "qx/layout/text/Format.h"
#include "qx/layout/text/FormatOptions.h"
#include "zarn/debug/Tweaks.h"
#include "zarn/event/timeattack/TimeAttackComponent.h"
#include "zarn/layers/ModeHUDSupport.h"
#include "zarn/layers/scene/IRaceComponent.h"
#include "zarn/ui/LocaleUtilities.h"

namespace zarn {
namespace layers {

const wchar_t* const TimeAttackHUDLayer::kTimerEntity = L"TIMER_TIMEATTACK";
const wchar_t* const TimeAttackHUDLayer::kCheckpointTitleID = L"RACE_CHECKPOINT_COUNT";

namespace {

// White stands in when there is no layout database, so the constructor can run without one.
qx::Color TimeAttackColour(const wchar_t* id)
{
    const qx::layout::LayoutData* data = qx::layout::LayoutData::GetInstance();
    return data ? data->GetColorByID(id) : qx::Color::WHITE;
}

// The time-attack component behind the HUD's race, asked anew at every
// question so that a race whose actor has gone answers as no race.
class TimeAttackOfComponent : public TimeAttackHUDLayer::Race {
public:
    // Held weakly, so the HUD does not keep the race component alive; each getter locks it again
    // and answers 0 once it has gone.
    explicit TimeAttackOfComponent(const boost::shared_ptr<IRaceComponent>& race) : m_Race(race) {}

    float GetTimeRemaining() const override
    {
        const event::TimeAttackComponent* race = TimeAttack();
        return race ? race->GetTimeRemaining() : 0.0f;
    }
    int32_t GetNumCheckLinesCrossed() const override
    {
        const event::TimeAttackComponent* race = TimeAttack();
        return race ? race->GetNumCheckLinesCrossed() : 0;
    }
    int32_t GetNumCheckpoints() const override
    {
        const event::TimeAttackComponent* race = TimeAttack();
        return race ? race->GetNumCheckpoints() : 0;
    }
    float GetTimeAddedPerCheckpoint() const override
    {
        const event::TimeAttackComponent* race = TimeAttack();
        return race ? race->GetTimeAddedPerCheckpoint() : 0.0f;
    }
    // With the race gone this passes null, the same "no race" map that InternalBuildLineMap makes
    // before binding.
    LineMap MakeLineMap() const override { return LineMap(TimeAttack(), GetInGameTexturePack()); }

private:
    event::TimeAttackComponent* TimeAttack() const
    {
        return dynamic_cast<event::TimeAttackComponent*>(GetModeRaceComponent(m_Race.lock()));
    }

    boost::weak_ptr<IRaceComponent> m_Race;
};

}  // namespace

TimeAttackHUDLayer::TimeAttackHUDLayer(const boost::shared_ptr<ZARNScene>& scene,
                                       const boost::shared_ptr<IRaceComponent>& race)
    : HUDLayer(scene, race),
      m_BonusColour(TimeAttackColour(L"UI_GREEN")),
      m_NormalColour(TimeAttackColour(L"HUD_YELLOW")),
      m_LowTimeColour(TimeAttackColour(L"UI_RED"))
{
}

boost::shared_ptr<TimeAttackHUDLayer::Race> TimeAttackHUDLayer::BindRace() const
{
    // The cast is only a test here: the adapter repeats it at each question. A null result is what
    // switches the other methods to their no-race paths.
    const boost::shared_ptr<IRaceComponent> race = GetRace();
    if (!dynamic_cast<event::TimeAttackComponent*>(GetModeRaceComponent(race)))
        return boost::shared_ptr<Race>();
    return boost::make_shared<TimeAttackOfComponent>(race);
}

void TimeAttackHUDLayer::OnDraw(qx::SpriteGraphics& graphics)
{
    m_LineMap.OnDraw(graphics);
    HUDLayer::OnDraw(graphics, true);
}

void TimeAttackHUDLayer::OnInsert()
{
    // Must come before the line map is built, since that asks m_Race for it.
    m_Race = BindRace();
    InternalBuildLineMap();
    qx::layout::LayoutData* data = qx::layout::LayoutData::GetInstance();
    const boost::shared_ptr<qx::layout::Layout> layout =
        data ? data->GetLayout(kLayoutName) : boost::shared_ptr<qx::layout::Layout>();
    m_TimerText = layout ? layout->GetEntityRef<qx::layout::MutableText>(kTimerEntity)
                         : boost::shared_ptr<qx::layout::MutableText>();
}

void TimeAttackHUDLayer::Reset()
{
    HUDLayer::Reset();
    m_BonusTime = 0.0f;
    // The binding stays, but the count starts over, so the first crossing after the reset shows
    // the bonus again.
    m_CheckLinesSeen = 0;
    InternalBuildLineMap();
}

void TimeAttackHUDLayer::InternalBuildLineMap()
{
    // Before the race is bound (the load's reset) the map has no race.
    m_LineMap = m_Race ? m_Race->MakeLineMap() : LineMap(nullptr, GetInGameTexturePack());
}

bool TimeAttackHUDLayer::OnUpdate(const qx::Timestep& step)
{
    if (m_Race) {
        const int32_t crossed = m_Race->GetNumCheckLinesCrossed();
        // Left to fall below 0: only "above 0" shows.
        m_BonusTime -= static_cast<float>(step.GetMilliseconds()) * 0.001f;
        // Tested after the subtraction, so a new bonus gets its full 3 s: with 0.5 s left, a
        // crossing sets 3.0 and does not add to the rest. Two checkpoints crossed in one step also
        // give a single 3 s.
        if (crossed > m_CheckLinesSeen)
            m_BonusTime = kBonusDisplaySeconds;
        // Follows the count down as well as up. If it drops from 4 to 0, the next crossing is
        // again above the last one seen.
        m_CheckLinesSeen = crossed;
    }
    return HUDLayer::OnUpdate(step);
}

void TimeAttackHUDLayer::OnUpdateCountdown(const qx::Timestep& step)
{
    HUDLayer::OnUpdateCountdown(step);
    const boost::shared_ptr<IRaceComponent> race = GetRace();
    FeedIntroCountdown(*this, race.get(), kCopCounterLayout);
}

qx::String TimeAttackHUDLayer::GetBonusText() const
{
    qx::String text(L"+{0}");
    // Fills "{0}" with the bonus in whole seconds; without a race the text is "+0".
    qx::internal::Replace(qx::FormatOptions::Default, text, 0,
                          m_Race ? TruncateSeconds(m_Race->GetTimeAddedPerCheckpoint()) : 0);
    return text;
}

bool TimeAttackHUDLayer::GetTimer(qx::String& text, qx::Color& colour) const
{
    if (!m_Race)
        return false;
    const float threshold = debug::Tweaks::GetInstance()->m_EventsTimeAttackLowTimeWarningThreshold;
    // May be below zero. Only the displayed text is held at 0; the colour test uses the raw value,
    // and a time exactly on the threshold is still drawn in the normal colour.
    const float left = m_Race->GetTimeRemaining();
    const qx::String time = ui::LocaleUtilities::GetTimeString(std::max(0.0f, left));
    if (IsBonusShown()) {
        // The bonus of one checkpoint, not a sum: the green wins over the
        // red.
        colour = m_BonusColour;
        text = time + L" " + GetBonusText();
    } else {
        colour = left < threshold ? m_LowTimeColour : m_NormalColour;
        text = time;
    }
    return true;
}

void TimeAttackHUDLayer::DrawTimer(boost::shared_ptr<qx::layout::Layout> layout)
{
    if (layout)
        layout->SetEntityVisible(L"TIMER_GETAWAY", false);
    qx::String text;
    qx::Color colour;
    if (!m_TimerText || !GetTimer(text, colour))
        return;
    m_TimerText->visible = true;
    m_TimerText->SetColor(colour);
    m_TimerText->SetText(text);
    // GetTimer has just returned true, so m_Race is set here. The sound gets the raw time, not the
    // one held at 0.
    UpdateRaceTimerSound(m_Race->GetTimeRemaining());
}

void TimeAttackHUDLayer::DrawInfo(boost::shared_ptr<qx::layout::Layout> layout)
{
    if (!layout || !m_Race)
        return;
    layout->SetMutableText(L"TEXT_INFO", FormatCount(m_Race->GetNumCheckLinesCrossed(), m_Race->GetNumCheckpoints()));
    layout->SetMutableText(L"TEXT_INFO_TITLE", LookUpString(kCheckpointTitleID));
}

void TimeAttackHUDLayer::GetModeTexts(orvostl::vector<ModeText>& texts) const
{
    if (!m_Race)
        return;
    texts.push_back(
        ModeText{"checkpoints", FormatCount(m_Race->GetNumCheckLinesCrossed(), m_Race->GetNumCheckpoints())});
    // The entry is added even while no bonus shows, with an empty text, so a bound race gives both
    // entries each time.
    texts.push_back(ModeText{"bonus", IsBonusShown() ? GetBonusText() : qx::String()});
}

}  // namespace layers
}  // namespace zarn
