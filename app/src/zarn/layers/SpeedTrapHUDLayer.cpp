/*
 * Puts the speed-trap event's own figures on top of the shared HUD. Bind keeps the mode made from
 * the race and takes the line map, the player's health and the cop's bar from it; the text
 * builders read scores and trap counts afresh from that mode at each call. Insertion binds, or
 * else the first update. A draw runs the base's layout first, then the line map, then the cop's
 * bar. The same text builders serve the drawn panels and GetModeTexts.
 */
#include "zarn/layers/SpeedTrapHUDLayer.h"

#include "qx/layout/Layout.h"
#include "qx/layout/text/Format.h"
#include "qx/layout/text/FormatOptions.h"
#include "zarn/debug/DebugOptions.h"
#include "zarn/layers/scene/IRaceComponent.h"
#include "zarn/ui/LocaleUtilities.h"

namespace zarn {
namespace layers {

const wchar_t* const SpeedTrapHUDLayer::kScoreTitleID = L"RACE_SPEED_SCORE";
const wchar_t* const SpeedTrapHUDLayer::kTrapsTitleID = L"RACE_CHECKPOINT_COUNT";

// Expects the ratings in ascending order. With 100, 200 and 300, a score of 100 still aims at 100,
// 150 aims at 200, and 350 stays at 300, as no higher rating follows.
int32_t SpeedTrapHUDLayer::GetTargetScore(int32_t score, int32_t bronze, int32_t silver, int32_t gold)
{
    int32_t target = bronze;
    if (score > target)
        target = silver;
    if (score > target)
        target = gold;
    return target;
}

void SpeedTrapHUDLayer::OnInsert()
{
    Bind(MakeChaseHUDRace(GetRace()));
}

void SpeedTrapHUDLayer::Bind(const boost::shared_ptr<ChaseHUDRace>& mode)
{
    // Set even for a null mode, so that OnUpdate binds once and does not try again every frame.
    m_Bound = true;
    m_Mode = mode;
    m_LineMap = mode ? mode->MakeLineMap(GetInGamePack()) : LineMap();
    SetPlayerHealthBar(mode ? mode->GetLocalDriverHealth() : ChaseHUDRace::HealthPtr());
    // The cop's driver exists from the event's loading on: its bar is made
    // now, and drawn once the cop is in.
    m_Bar.Watch(mode && mode->GetOpponentActor() ? mode->GetOpponentHealth() : ChaseHUDRace::HealthPtr());
}

void SpeedTrapHUDLayer::Reset()
{
    HUDLayer::Reset();
    m_LineMap = m_Mode ? m_Mode->MakeLineMap(GetInGamePack()) : LineMap();
}

bool SpeedTrapHUDLayer::OnEvent(const qx::Event& event)
{
    return HUDLayer::OnEvent(event);
}

bool SpeedTrapHUDLayer::OnUpdate(const qx::Timestep& step)
{
    // Driven on no layer stack (as a headless run drives the race), the HUD
    // hears no insertion: it binds at its first update instead.
    if (!m_Bound)
        OnInsert();
    m_Bar.Update(step);
    return HUDLayer::OnUpdate(step);
}

void SpeedTrapHUDLayer::OnDraw(qx::SpriteGraphics& graphics)
{
    HUDLayer::OnDraw(graphics, true);
    // Hiding the HUD stops only what this class adds; the base's draw has run by then.
    if (debug::DebugOptions::GetInstance()->HideHUD || !IsHUDVisible())
        return;
    // After the HUD layout has drawn: the marks placed now show next frame.
    m_LineMap.OnDraw(graphics);
    DrawOpponentHealthBar(graphics);
}

void SpeedTrapHUDLayer::DrawOpponentHealthBar(qx::SpriteGraphics& graphics)
{
    const boost::shared_ptr<IRaceComponent> race = GetRace();
    // The bar can have a state before the cop is in, because Bind starts the watch early; the
    // spawn test keeps it off the screen until then.
    if (!m_Bar.GetState() || !race || !race->IsInRaceState() || !m_Mode || !m_Mode->IsCopSpawned())
        return;
    m_Bar.Draw(*this, graphics, m_Mode->GetOpponentActor());
}

void SpeedTrapHUDLayer::OnUpdateCountdown(const qx::Timestep& step)
{
    HUDLayer::OnUpdateCountdown(step);
    const boost::shared_ptr<IRaceComponent> race = GetRace();
    FeedChaseCountdown(*this, race.get(), race && race->IsInIntro(), false, kCountdownFull);
}

bool SpeedTrapHUDLayer::GetTimer(float& seconds, qx::Color& colour) const
{
    const boost::shared_ptr<IRaceComponent> race = GetRace();
    if (!race || !race->GetRaceTimerSeconds(seconds))
        return false;
    // The limit is exclusive: 10.0 s is still white, 9.9 s takes the blink colour for that moment.
    colour = seconds < kBlinkBelowSeconds ? OpponentHealthBar::GetBlinkColour(seconds) : qx::Color::WHITE;
    return true;
}

void SpeedTrapHUDLayer::DrawTimer(boost::shared_ptr<qx::layout::Layout> layout)
{
    float seconds = 0.0f;
    qx::Color colour = qx::Color::WHITE;
    // Without a time to show, neither the base's timer draw nor the timer sound runs.
    if (!layout || !GetTimer(seconds, colour))
        return;
    layout->SetColoredEntityColor(L"TIMER_GETAWAY", colour);
    HUDLayer::DrawTimer(layout);
    UpdateRaceTimerSound(seconds);
}

qx::String SpeedTrapHUDLayer::GetScoreText() const
{
    const ChaseHUDRace::RatingScores ratings = m_Mode ? m_Mode->GetRatingScores() : ChaseHUDRace::RatingScores();
    // Every number in the player's unit before the comparisons.
    const int32_t score = MphToCurrentUnit(m_Mode ? m_Mode->GetLocalSpeedTrapValue() : 0.0f);
    const int32_t target =
        GetTargetScore(score, MphToCurrentUnit(static_cast<float>(ratings.bronze)),
                       MphToCurrentUnit(static_cast<float>(ratings.silver)),
                       MphToCurrentUnit(static_cast<float>(ratings.gold)));
    qx::String text(L"{0:n}/{1:n}");
    qx::internal::Replace(qx::FormatOptions::Default, text, 0, score);
    qx::internal::Replace(qx::FormatOptions::Default, text, 1, target);
    return text;
}

// Three of eight traps gives "3/8"; without a mode it reads "0/0".
qx::String SpeedTrapHUDLayer::GetTrapsText() const
{
    qx::String text(L"{0}/{1}");
    qx::internal::Replace(qx::FormatOptions::Default, text, 0, m_Mode ? m_Mode->GetNumCheckLinesCrossed() : 0);
    qx::internal::Replace(qx::FormatOptions::Default, text, 1, m_Mode ? m_Mode->GetNumCheckpoints() : 0);
    return text;
}

void SpeedTrapHUDLayer::DrawInfo(boost::shared_ptr<qx::layout::Layout> layout)
{
    if (!layout)
        return;
    // The base's entity reset hides the second panel.
    layout->SetEntityVisible(L"TEXT_INFO_2", true);
    layout->SetEntityVisible(L"TEXT_INFO_TITLE_2", true);
    layout->SetMutableText(L"TEXT_INFO_2", GetTrapsText());
    layout->SetMutableText(L"TEXT_INFO_TITLE_2", LookUpString(kTrapsTitleID));
    layout->SetMutableText(L"TEXT_INFO", GetScoreText());
    layout->SetMutableText(L"TEXT_INFO_TITLE", LookUpString(kScoreTitleID));
}

void SpeedTrapHUDLayer::ResetEntities(const boost::shared_ptr<qx::layout::Layout>& layout)
{
    HUDLayer::ResetEntities(layout);
}

void SpeedTrapHUDLayer::GetModeTexts(orvostl::vector<ModeText>& texts) const
{
    texts.push_back(ModeText{"score", GetScoreText()});
    texts.push_back(ModeText{"traps", GetTrapsText()});
    float seconds = 0.0f;
    qx::Color colour = qx::Color::WHITE;
    // The colour is there only because GetTimer needs somewhere to put it. A time below zero is
    // listed as zero, and without a timer the entry is left out.
    if (GetTimer(seconds, colour))
        texts.push_back(ModeText{"timer", ui::LocaleUtilities::GetTimeString(seconds > 0.0f ? seconds : 0.0f)});
}

}  // namespace layers
}  // namespace zarn
