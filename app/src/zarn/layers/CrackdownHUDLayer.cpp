/*
 * Feeds a race HUD from a mode object that Bind takes from the current race and keeps in m_Mode.
 * OnUpdate compares the mode's present opponent with the one remembered in m_CurrentOpponent and
 * points the health bar at the newcomer, and OnDraw puts that bar over what the base draws. The
 * timer's layout and text forms both read through GetTimer, so they agree on when a time exists.
 * Binding has to come before the mode is used; until then the null checks yield no bar, no icons
 * and no takedown text.
 */
#include "zarn/layers/CrackdownHUDLayer.h"

#include "qx/QXString.h"
#include "qx/layout/Layout.h"
#include "qx/layout/text/Format.h"
#include "qx/layout/text/FormatOptions.h"
#include "zarn/debug/DebugOptions.h"
#include "zarn/layers/scene/IRaceComponent.h"
#include "zarn/ui/LocaleUtilities.h"

namespace zarn {
namespace layers {

void CrackdownHUDLayer::OnInsert()
{
    Bind(MakeChaseHUDRace(GetRace()));
}

void CrackdownHUDLayer::Bind(const boost::shared_ptr<ChaseHUDRace>& mode)
{
    // Set even when the mode is null, so OnUpdate does not bind again on each frame of a race that
    // yields none.
    m_Bound = true;
    m_Mode = mode;
    SetPlayerHealthBar(mode ? mode->GetLocalDriverHealth() : ChaseHUDRace::HealthPtr());
    m_CarIcons = mode ? mode->MakeCarIcons() : CarIconsHUD();
}

bool CrackdownHUDLayer::OnEvent(const qx::Event& event)
{
    return HUDLayer::OnEvent(event);
}

bool CrackdownHUDLayer::OnUpdate(const qx::Timestep& step)
{
    // Driven on no layer stack (as a headless run drives the race), the HUD
    // hears no insertion: it binds at its first update instead.
    if (!m_Bound)
        OnInsert();
    const ChaseHUDRace::ActorPtr car = m_Mode ? m_Mode->GetOpponentActor() : ChaseHUDRace::ActorPtr();
    const ChaseHUDRace::ActorPtr current = m_CurrentOpponent.lock();
    if (car != current) {
        if (car) {
            // A new racer starts with a bar of its own: no flash carries
            // over.
            m_CurrentOpponent = car;
            // A non-null car can only have come from m_Mode, so the mode needs no check here.
            m_Bar.Watch(m_Mode->GetOpponentHealth());
        } else {
            m_Bar.Drop();
            m_CurrentOpponent.reset();
        }
    } else if (!car) {
        // The remembered car is held weakly: once it is destroyed, lock() gives null, which equals
        // "no opponent", and the branch above sees no change. The bar is dropped here for that
        // case.
        m_Bar.Drop();
    }
    m_Bar.Update(step);
    return HUDLayer::OnUpdate(step);
}

void CrackdownHUDLayer::OnDraw(qx::SpriteGraphics& graphics)
{
    if (debug::DebugOptions::GetInstance()->HideHUD || !IsHUDVisible())
        return;
    const boost::shared_ptr<IRaceComponent> race = GetRace();
    const bool show = race && race->ShouldDrawHUD();
    // Called even when show is false, so the base is told to hide its pieces rather than being
    // skipped.
    HUDLayer::OnDraw(graphics, show);
    if (show && m_Bar.GetState() && m_Mode && m_Mode->IsOpponentEnabled())
        DrawOpponentHealthBar(graphics);
}

void CrackdownHUDLayer::DrawOpponentHealthBar(qx::SpriteGraphics& graphics)
{
    m_Bar.Draw(*this, graphics, m_CurrentOpponent.lock());
}

void CrackdownHUDLayer::OnUpdateCountdown(const qx::Timestep& step)
{
    HUDLayer::OnUpdateCountdown(step);
    const boost::shared_ptr<IRaceComponent> race = GetRace();
    // Without a race this passes a null pointer and false for the intro, so IsInIntro is not
    // called on null.
    FeedChaseCountdown(*this, race.get(), race && race->IsInIntro(), true, kCountdownFull);
}

bool CrackdownHUDLayer::GetTimer(float& seconds, qx::Color& colour) const
{
    const boost::shared_ptr<IRaceComponent> race = GetRace();
    if (!race || !race->GetRaceTimerSeconds(seconds))
        return false;
    // The limit itself stays white: 10.0 s gives WHITE, 9.9 s the blink colour for that moment.
    // When there is no race timer, colour is left as the caller set it.
    colour = seconds < kBlinkBelowSeconds ? OpponentHealthBar::GetBlinkColour(seconds) : qx::Color::WHITE;
    return true;
}

void CrackdownHUDLayer::DrawTimer(boost::shared_ptr<qx::layout::Layout> layout)
{
    float seconds = 0.0f;
    qx::Color colour = qx::Color::WHITE;
    if (!layout || !GetTimer(seconds, colour))
        return;
    layout->SetColoredEntityColor(L"TIMER_GETAWAY", colour);
    // The base writes the time, never below 0.
    HUDLayer::DrawTimer(layout);
    // Gets the seconds as read, without the clamp to 0 used for the text.
    UpdateRaceTimerSound(seconds);
}

void CrackdownHUDLayer::DrawInfo(boost::shared_ptr<qx::layout::Layout> layout)
{
    if (layout) {
        layout->SetEntityVisible(L"TEXT_INFO", false);
        layout->SetEntityVisible(L"TEXT_INFO_TITLE", false);
    }
    m_CarIcons.DrawCarIcons();
}

void CrackdownHUDLayer::ResetEntities(const boost::shared_ptr<qx::layout::Layout>& layout)
{
    HUDLayer::ResetEntities(layout);
    // The first reset, on the loader's task, has no mode yet: no icons.
    m_CarIcons = m_Mode ? m_Mode->MakeCarIcons() : CarIconsHUD();
}

void CrackdownHUDLayer::GetModeTexts(orvostl::vector<ModeText>& texts) const
{
    if (m_Mode) {
        // With 2 takedowns among 5 opponents the placeholders become "2/5".
        qx::String text(L"{0}/{1}");
        qx::internal::Replace(qx::FormatOptions::Default, text, 0, m_Mode->GetNumTakedowns());
        qx::internal::Replace(qx::FormatOptions::Default, text, 1, m_Mode->GetOpponentCount());
        texts.push_back(ModeText{"takedowns", text});
    }
    float seconds = 0.0f;
    qx::Color colour = qx::Color::WHITE;
    if (GetTimer(seconds, colour))
        texts.push_back(ModeText{"timer", ui::LocaleUtilities::GetTimeString(seconds > 0.0f ? seconds : 0.0f)});
}

}  // namespace layers
}  // namespace zarn
