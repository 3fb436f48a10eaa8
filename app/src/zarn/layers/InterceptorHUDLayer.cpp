#include "zarn/layers/InterceptorHUDLayer.h"

#include "qx/layout/Layout.h"
#include "zarn/debug/DebugOptions.h"
#include "zarn/layers/scene/IRaceComponent.h"
#include "zarn/ui/LocaleUtilities.h"

namespace zarn {
namespace layers {

void InterceptorHUDLayer::OnInsert()
{
    Bind(MakeChaseHUDRace(GetRace()));
}

void InterceptorHUDLayer::Bind(const boost::shared_ptr<ChaseHUDRace>& mode)
{
    m_Bound = true;
    m_Mode = mode;
    SetPlayerHealthBar(mode ? mode->GetLocalDriverHealth() : ChaseHUDRace::HealthPtr());
    m_Bar.Watch(mode ? mode->GetOpponentHealth() : ChaseHUDRace::HealthPtr());
}

bool InterceptorHUDLayer::OnUpdate(const qx::Timestep& step)
{
    // Driven on no layer stack (as a headless run drives the race), the HUD
    // hears no insertion: it binds at its first update instead.
    if (!m_Bound)
        OnInsert();
    m_Bar.Update(step);
    return HUDLayer::OnUpdate(step);
}

void InterceptorHUDLayer::OnDraw(qx::SpriteGraphics& graphics)
{
    if (debug::DebugOptions::GetInstance()->HideHUD || !IsHUDVisible())
        return;
    const boost::shared_ptr<IRaceComponent> race = GetRace();
    const bool show = race && race->ShouldDrawHUD();
    HUDLayer::OnDraw(graphics, show);
    // Last, so that the bar lies over everything else.
    if (show)
        DrawOpponentHealthBar(graphics);
}

void InterceptorHUDLayer::DrawOpponentHealthBar(qx::SpriteGraphics& graphics)
{
    m_Bar.Draw(*this, graphics, m_Mode ? m_Mode->GetOpponentActor() : ChaseHUDRace::ActorPtr());
}

void InterceptorHUDLayer::OnUpdateCountdown(const qx::Timestep& step)
{
    HUDLayer::OnUpdateCountdown(step);
    const boost::shared_ptr<IRaceComponent> race = GetRace();
    const bool intro = race && race->IsInIntro();
    const bool tutorial = m_Mode && m_Mode->IsInTutorialIntro();
    // The tutorial's intro sets the counter with its pieces hidden.
    FeedChaseCountdown(*this, race.get(), intro || tutorial, m_Mode && m_Mode->IsLocalDriverCop(),
                       intro ? kCountdownFull : kCountdownHidden);
}

bool InterceptorHUDLayer::GetTimer(float& seconds, qx::Color& colour) const
{
    const boost::shared_ptr<IRaceComponent> race = GetRace();
    float raceSeconds = 0.0f;
    const bool raceTimer = race && race->GetRaceTimerSeconds(raceSeconds);
    float escapeSeconds = 0.0f;
    if (raceTimer && m_Mode && m_Mode->IsItTheFinalCountdown()) {
        seconds = raceSeconds;
        colour = OpponentHealthBar::GetBlinkColour(raceSeconds);
        return true;
    }
    if (m_Mode && m_Mode->GetSecondTimer(escapeSeconds)) {
        // An escape timer run below zero shows 0, never a negative time.
        seconds = escapeSeconds > 0.0f ? escapeSeconds : 0.0f;
        colour = qx::Color::RED;
        return true;
    }
    if (!raceTimer)
        return false;
    seconds = raceSeconds;
    colour = qx::Color::WHITE;
    return true;
}

void InterceptorHUDLayer::DrawTimer(boost::shared_ptr<qx::layout::Layout> layout)
{
    float seconds = 0.0f;
    qx::Color colour = qx::Color::WHITE;
    if (!layout || !GetTimer(seconds, colour))
        return;
    layout->SetMutableText(L"TIMER_GETAWAY", ui::LocaleUtilities::GetTimeString(seconds));
    layout->SetColoredEntityColor(L"TIMER_GETAWAY", colour);
    UpdateRaceTimerSound(seconds);
}

void InterceptorHUDLayer::ResetEntities(const boost::shared_ptr<qx::layout::Layout>& layout)
{
    HUDLayer::ResetEntities(layout);
    if (!layout)
        return;
    layout->SetEntityVisible(L"TEXT_INFO", false);
    layout->SetEntityVisible(L"TEXT_INFO_TITLE", false);
}

void InterceptorHUDLayer::GetModeTexts(orvostl::vector<ModeText>& texts) const
{
    float seconds = 0.0f;
    qx::Color colour = qx::Color::WHITE;
    if (GetTimer(seconds, colour))
        texts.push_back(ModeText{"timer", ui::LocaleUtilities::GetTimeString(seconds)});
}

}  // namespace layers
}  // namespace zarn
