/*
 * Shows a chase through a mode object made from the race component. Binding hands the health of
 * both cars to their bars and builds the line map; updates then advance the opponent's bar, and
 * draws read the timer and the race state afresh. Binding normally happens at insertion, otherwise
 * at the first update, and until then the mode is null and each use of it is guarded. GetTimer
 * chooses the time for both the drawn and the reported text.
 */
#include "zarn/layers/SirenrunHUDLayer.h"

#include "qx/layout/Layout.h"
#include "zarn/debug/DebugOptions.h"
#include "zarn/layers/scene/IRaceComponent.h"
#include "zarn/ui/LocaleUtilities.h"

namespace zarn {
namespace layers {

void SirenrunHUDLayer::OnInsert()
{
    Bind(MakeChaseHUDRace(GetRace()));
}

void SirenrunHUDLayer::Bind(const boost::shared_ptr<ChaseHUDRace>& mode)
{
    // Set even when the mode is null, so OnUpdate does not try again each frame; a race that gave
    // no mode stays without one until the next insertion or Bind call.
    m_Bound = true;
    m_Mode = mode;
    // Empty healths are passed on too, so binding null takes the former race's cars off both bars.
    SetPlayerHealthBar(mode ? mode->GetLocalDriverHealth() : ChaseHUDRace::HealthPtr());
    m_Bar.Watch(mode ? mode->GetOpponentHealth() : ChaseHUDRace::HealthPtr());
    m_LineMap = mode ? mode->MakeLineMap(GetInGamePack()) : LineMap();
}

void SirenrunHUDLayer::Reset()
{
    HUDLayer::Reset();
    // The first reset, on the loader's task, has no mode yet: that map
    // places nothing until the insertion binds one.
    m_LineMap = m_Mode ? m_Mode->MakeLineMap(GetInGamePack()) : LineMap();
}

bool SirenrunHUDLayer::OnUpdate(const qx::Timestep& step)
{
    // Driven on no layer stack (as a headless run drives the race), the HUD
    // hears no insertion: it binds at its first update instead.
    if (!m_Bound)
        OnInsert();
    m_Bar.Update(step);
    return HUDLayer::OnUpdate(step);
}

void SirenrunHUDLayer::OnDraw(qx::SpriteGraphics& graphics)
{
    if (debug::DebugOptions::GetInstance()->HideHUD || !IsHUDVisible())
        return;
    const boost::shared_ptr<IRaceComponent> race = GetRace();
    const bool show = race && race->ShouldDrawHUD();
    // Placed whatever show is; the HUD layout draws the line itself.
    m_LineMap.OnDraw(graphics);
    // Called even when show is false, leaving the base to act on the flag. The opponent's bar
    // comes after it and so lies over the HUD.
    HUDLayer::OnDraw(graphics, show);
    if (show)
        DrawOpponentHealthBar(graphics);
}

void SirenrunHUDLayer::DrawOpponentHealthBar(qx::SpriteGraphics& graphics)
{
    const boost::shared_ptr<IRaceComponent> race = GetRace();
    // Tests the race and the mode itself, since this method is public and can be called without
    // the checks in OnDraw.
    if (!m_Bar.GetState() || !race || !race->IsInRaceState() || !m_Mode || !m_Mode->IsCopSpawned())
        return;
    m_Bar.Draw(*this, graphics, m_Mode->GetOpponentActor());
}

void SirenrunHUDLayer::OnUpdateCountdown(const qx::Timestep& step)
{
    HUDLayer::OnUpdateCountdown(step);
    const boost::shared_ptr<IRaceComponent> race = GetRace();
    // Without a bound mode the player counts as no cop; without a race the intro flag is false.
    FeedChaseCountdown(*this, race.get(), race && race->IsInIntro(), m_Mode && m_Mode->IsLocalDriverCop(),
                       kCountdownFull);
}

bool SirenrunHUDLayer::GetTimer(float& seconds, qx::Color& colour) const
{
    float second = 0.0f;
    if (m_Mode && m_Mode->GetSecondTimer(second)) {
        // The bust timer goes before the race time and is held at 0, so -0.2 shows as 0 in red.
        seconds = second > 0.0f ? second : 0.0f;
        colour = qx::Color::RED;
        return true;
    }
    const boost::shared_ptr<IRaceComponent> race = GetRace();
    float raceSeconds = 0.0f;
    if (!race || !race->GetRaceTimerSeconds(raceSeconds))
        return false;
    seconds = raceSeconds;
    // The limit itself is red: 30.0 gives red, 30.1 white. When neither timer exists, the false
    // return above leaves both outputs untouched.
    colour = raceSeconds <= kRedRaceTimeSeconds ? qx::Color::RED : qx::Color::WHITE;
    return true;
}

void SirenrunHUDLayer::DrawTimer(boost::shared_ptr<qx::layout::Layout> layout)
{
    float seconds = 0.0f;
    qx::Color colour = qx::Color::WHITE;
    if (!layout || !GetTimer(seconds, colour))
        return;
    // No timer sound in this mode.
    layout->SetMutableText(L"TIMER_GETAWAY", ui::LocaleUtilities::GetTimeString(seconds));
    layout->SetColoredEntityColor(L"TIMER_GETAWAY", colour);
}

void SirenrunHUDLayer::ResetEntities(const boost::shared_ptr<qx::layout::Layout>& layout)
{
    HUDLayer::ResetEntities(layout);
    if (!layout)
        return;
    // Hidden after the base's reset, so that the reset cannot bring the info panel's texts back.
    layout->SetEntityVisible(L"TEXT_INFO", false);
    layout->SetEntityVisible(L"TEXT_INFO_TITLE", false);
}

void SirenrunHUDLayer::GetModeTexts(orvostl::vector<ModeText>& texts) const
{
    float seconds = 0.0f;
    qx::Color colour = qx::Color::WHITE;
    if (GetTimer(seconds, colour))
        texts.push_back(ModeText{"timer", ui::LocaleUtilities::GetTimeString(seconds)});
}

}  // namespace layers
}  // namespace zarn
