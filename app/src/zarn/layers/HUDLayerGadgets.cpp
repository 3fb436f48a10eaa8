// The HUD's gadget buttons, the nitro gesture, the gadget texts and the
// jam effect (shake and red tint while the player is jammed or hit by an
// EMP).

#include <algorithm>
#include <cmath>

#include <boost/make_shared.hpp>

#include "general/math/PerlinNoise.h"
#include "qx/ClipPolygon.h"
#include "qx/Event.h"
#include "qx/layout/AbstractColoredEntity.h"
#include "qx/layout/Entity.h"
#include "qx/layout/Layout.h"
#include "qx/layout/SubLayout.h"
#include "zarn/car/simulation/Driver.h"
#include "zarn/debug/Tweaks.h"
#include "zarn/layers/DrivingPointerInputLayer.h"
#include "zarn/layers/HUDFractions.h"
#include "zarn/layers/HUDLayer.h"
#include "zarn/layers/LayersLog.h"
#include "zarn/layers/scene/IRaceComponent.h"
#include "zarn/powerups/PowerUpManager.h"

namespace zarn {
namespace layers {

namespace {

// The jam fades in and out over 0.3 s.
const float kJamFadePerSecond = 3.3333333f;
// The shake's amplitude at full jam, in fractions of the screen, and its
// clock's rate per millisecond; each group of pieces shakes on its own
// stretch of the noise.
const float kShakeAmplitude = 0.013f;
// A 16 ms frame moves the clock by 6.4 units, and a full turn of 256 takes 640 ms.
const float kShakeClockPerMs = 0.4f;
const float kShakeHUDPhase = 20.0f;
const float kShakeHealthBarPhase = 40.0f;
const float kShakeButtonPhase = 60.0f;

// The places of one, two and three buttons.
const int kPlaces[3][3] = {{3, 0, 0}, {2, 4, 0}, {1, 3, 5}};

// Writes the offsets outright instead of adding to them, so calls in successive frames don't pile
// up and a call with zeros clears the shake. The loop stops at the shorter of the vertex list and
// count, so a count beyond the list does no harm.
void SetAnchorOffsets(qx::layout::Entity& entity, float x, float y, size_t count)
{
    qx::layout::Entity::VertexList& vertices = entity.GetVertices();
    for (size_t i = 0; i < vertices.size() && i < count; ++i) {
        vertices[i].anchorOffsetX = x;
        vertices[i].anchorOffsetY = y;
    }
}

// The player flag picks between the two wordings of one gadget. A gadget without a case gives
// nullptr, which ProcessPowerUpEvent answers with false instead of posting a message.
const wchar_t* ActivationText(int32_t gadget, bool player)
{
    switch (gadget) {
    case powerups::Overdrive:
        return player ? L"PU_PLAYER_ACTIVATED_OVERDRIVE" : L"PU_OPPONENT_ACTIVATED_OVERDRIVE";
    case powerups::OilSlick:
        return player ? L"PU_PLAYER_ACTIVATED_OILSLICK" : L"PU_OPPONENT_ACTIVATED_OILSLICK";
    case powerups::Jammer:
        return player ? L"PU_PLAYER_ACTIVATED_JAMMER" : L"PU_OPPONENT_ACTIVATED_JAMMER";
    case powerups::Roadblock:
        return player ? L"PU_PLAYER_ACTIVATED_ROADBLOCK" : L"PU_OPPONENT_ACTIVATED_ROADBLOCK";
    case powerups::SpikeStrip:
        return player ? L"PU_PLAYER_ACTIVATED_SPIKESTRIP" : L"PU_OPPONENT_ACTIVATED_SPIKESTRIP";
    case powerups::EMP:
        return player ? L"PU_PLAYER_ACTIVATED_EMP" : L"PU_OPPONENT_ACTIVATED_EMP";
    default:
        return nullptr;
    }
}

// Overdrive has no case here, so its failure yields nullptr and PowerupFailure stays silent about
// it.
const wchar_t* FailureText(int32_t gadget)
{
    switch (gadget) {
    case powerups::OilSlick:
        return L"PU_PLAYER_FAILED_OILSLICK";
    case powerups::Jammer:
        return L"PU_PLAYER_FAILED_JAMMER";
    case powerups::Roadblock:
        return L"PU_PLAYER_FAILED_ROADBLOCK";
    case powerups::SpikeStrip:
        return L"PU_PLAYER_FAILED_SPIKESTRIP";
    case powerups::EMP:
        return L"PU_PLAYER_FAILED_EMP";
    default:
        return nullptr;
    }
}

// Confirms the class behind an event id. Casting a pointer gives null on a mismatch, where casting
// a reference would throw, so callers must test the result before they read from it.
template <class T>
const T* As(const qx::Event& event)
{
    return dynamic_cast<const T*>(&event);
}

}  // namespace

// Places count from 1, which leaves 0 free to mean that there is no such button. The second of two
// buttons (count 2, index 1) reads kPlaces[1][1] and gets place 4. The range check also keeps the
// zeros that pad the shorter rows from being read as places.
int HUDLayer::GetGadgetPlace(int count, int index)
{
    if (count < 1 || count > 3 || index < 0 || index >= count)
        return 0;
    return kPlaces[count - 1][index];
}

// Rebuilds the buttons from nothing, so it can be called again on a reset. The list is emptied
// before the checks: without a layout or a local driver's gadget manager the HUD is left with no
// buttons, not with those of an earlier race.
void HUDLayer::InitPowerupHUD()
{
    m_PowerUpButtons.clear();
    const boost::shared_ptr<qx::layout::Layout> layout = InternalGetLayout();
    const boost::shared_ptr<IRaceComponent> race = GetRace();
    const boost::shared_ptr<car::Driver> driver = race ? race->GetLocalPlayerDriver() : boost::shared_ptr<car::Driver>();
    const powerups::PowerUpManager* gadgets = driver ? driver->GetPowerUpManager().get() : nullptr;
    if (!layout || !gadgets)
        return;
    const powerups::PowerUpID copGadgets[] = {powerups::SpikeStrip, powerups::Roadblock, powerups::EMP};
    const powerups::PowerUpID racerGadgets[] = {powerups::Overdrive, powerups::Jammer, powerups::OilSlick};
    const powerups::PowerUpID* candidates = IsLocalPlayerCop() ? copGadgets : racerGadgets;
    powerups::PowerUpID kept[3];
    int count = 0;
    // The usable gadgets are packed to the front in candidate order, since their number decides
    // the places. A racer without the Jammer keeps Overdrive and OilSlick, so count is 2 and they
    // go to places 2 and 4.
    for (int i = 0; i < 3; ++i) {
        if (gadgets->IsPowerUpAvailable(candidates[i]))
            kept[count++] = candidates[i];
    }
    for (int i = 0; i < count; ++i) {
        // Place 4 becomes the sub-layout name PU_4 and the tap area HLP_PU_4. Adding to the
        // character 0 works for a single digit, which the table's highest place, 5, respects.
        qx::String place(L"PU_");
        place += static_cast<wchar_t>(L'0' + GetGadgetPlace(count, i));
        const qx::String tapName = qx::String(L"HLP_") + place;
        const boost::shared_ptr<qx::layout::SubLayout> subLayout = layout->GetSubLayout(place);
        const boost::shared_ptr<qx::layout::Entity> tap = layout->GetEntity(tapName);
        // The order of these tests matters: the sub-layout is dereferenced for the region check
        // only after it is known to exist. An empty string at the end means that nothing is
        // lacking.
        qx::String missing;
        if (!subLayout)
            missing = place;
        else if (!tap)
            missing = tapName;
        else
            missing = PowerUpButton::FindMissingRegion(*subLayout, kept[i]);
        if (!missing.empty()) {
            // A data error of the layout: the gadget goes without its button
            // rather than the HUD drawing half of one.
            if (!m_GadgetLayoutMissingLogged)
                QX_LOG(g_LayersWarn) << "HUDLayer: the gadget button on \"" << place << "\" lacks \"" << missing
                                     << "\"; that button is left out\n";
            // One warning is enough for the layout: later buttons that are left out, in this call
            // or the next, find the flag set and are skipped silently. The count stays as it was,
            // so the remaining buttons keep their places.
            m_GadgetLayoutMissingLogged = true;
            continue;
        }
        m_PowerUpButtons.push_back(
            boost::make_shared<PowerUpButton>(kept[i], subLayout, tap, driver, m_InputLayer));
    }
}

// A tap outside the race state and the tutorial is dropped entirely, without touching the idle
// clock.
void HUDLayer::OnNitroTapped()
{
    const boost::shared_ptr<IRaceComponent> race = GetRace();
    if (!race || !(race->IsInRaceState() || race->IsInTutorial()))
        return;
    if (const boost::shared_ptr<DrivingPointerInputLayer> input = m_InputLayer.lock())
        input->ToggleNitro();
    // Runs even if the input layer is gone, so an accepted tap restarts the clock whether or not
    // the nitro could be toggled.
    m_NitroIdleClock = 0.0f;
}

void HUDLayer::InternalPostGadgetText(const wchar_t* textID)
{
    const HUDMessageOptions options(textID, 0);
    // In place of whatever waits: the latest gadget news counts.
    m_EventMessageQueue.AddMessage(HUDMessage(options), false);
}

// The failure texts are worded for the player, so an event without its flag posts nothing.
// ProcessPowerUpEvent still reports such an event as handled.
void HUDLayer::PowerupFailure(const powerups::PowerUpFailureEvent& event)
{
    if (!event.GetFlag())
        return;
    if (const wchar_t* text = FailureText(event.GetPowerUp()))
        InternalPostGadgetText(text);
}

// The id chooses the case and the cast then confirms the class. False means an unknown id, a class
// that doesn't fit the id, or an activation that has no text; an event that was recognised but
// needs no reaction still returns true.
bool HUDLayer::ProcessPowerUpEvent(const qx::Event& event)
{
    switch (event.GetEventId()) {
    case powerups::kActivatedPowerUpEventId: {
        const powerups::ActivatedPowerUpEvent* activated = As<powerups::ActivatedPowerUpEvent>(event);
        const wchar_t* text = activated ? ActivationText(activated->GetPowerUp(), activated->GetFlag()) : nullptr;
        if (!text)
            return false;
        InternalPostGadgetText(text);
        return true;
    }
    case powerups::kEvadedPowerUpEventId: {
        const powerups::EvadedPowerUpEvent* evaded = As<powerups::EvadedPowerUpEvent>(event);
        if (!evaded)
            return false;
        if (evaded->GetPowerUp() == powerups::EMP) {
            InternalPostGadgetText(L"RACER_ACTION_EMP_EVADED");
            // This changes just the target of the effect. UpdateJammerOrEMPEffect then fades the
            // intensity out over the next frames, so the shake and the tint don't stop with a
            // jolt.
            m_JamEffect = false;
        } else if (evaded->GetPowerUp() == powerups::SpikeStrip) {
            InternalPostGadgetText(L"RACER_ACTION_SPIKESTRIP_DODGED");
        }
        return true;
    }
    case powerups::kPowerUpSuccessEventId: {
        const powerups::PowerUpSuccessEvent* success = As<powerups::PowerUpSuccessEvent>(event);
        if (!success)
            return false;
        // The player's own oil slick may have caught the car behind.
        if (success->GetFlag() && success->GetPowerUp() == powerups::OilSlick)
            return OnLocalOilSlick();
        return true;
    }
    case powerups::kPowerUpFailureEventId: {
        const powerups::PowerUpFailureEvent* failure = As<powerups::PowerUpFailureEvent>(event);
        if (!failure)
            return false;
        PowerupFailure(*failure);
        return true;
    }
    case powerups::kStoppedBeingPowerUpTargetEventId: {
        const powerups::StoppedBeingPowerUpTargetEvent* stopped = As<powerups::StoppedBeingPowerUpTargetEvent>(event);
        if (!stopped)
            return false;
        // The end of another gadget must not cut short a jam that is still running, so the flag is
        // cleared for these two alone.
        if (stopped->GetPowerUp() == powerups::Jammer || stopped->GetPowerUp() == powerups::EMP)
            m_JamEffect = false;
        return true;
    }
    case powerups::kPowerUpDisablePowerUpsEventId:
        // One id, two kinds, told apart by class.
        if (As<powerups::PowerUpDisableMiniMapEvent>(event)) {
            const debug::Tweaks* tweaks = debug::Tweaks::GetInstance();
            // Only notes the request with its delay and duration. A second event before the first
            // has run its course overwrites both times; they don't add up.
            m_MinimapJamPending = true;
            m_MinimapJamDelay = tweaks->m_HUDJammerInterferenceDelay;
            m_MinimapJamDuration = tweaks->m_HUDJammerInterference;
            return true;
        }
        if (As<powerups::PowerUpDisablePowerUpsEvent>(event)) {
            m_JamEffect = true;
            return true;
        }
        return false;
    default:
        return false;
    }
}

void HUDLayer::InternalUpdatePowerUpButtons(const qx::Timestep& step)
{
    // Maps the sine from -1..1 to 0..1, so a clock of 0 gives a glow of 0.5. It is worked out once
    // per update, which keeps the buttons pulsing in step.
    const float glow = (std::sin(3.0f * m_PulseClock) + 1.0f) * 0.5f;
    for (const boost::shared_ptr<PowerUpButton>& button : m_PowerUpButtons) {
        // Jam and glow are set ahead of Update, so the button's step already works with this
        // frame's values.
        button->SetJamAmount(m_JamIntensity);
        button->SetGlowLevel(glow);
        button->Update(step);
    }
}

// m_JamEffect is the target and m_JamIntensity follows it at a fixed rate, in both directions. A
// 16 ms step moves it by about 0.053, so the full fade takes 19 such steps. A flag that flips
// halfway turns the fade around from where it stands.
void HUDLayer::UpdateJammerOrEMPEffect(const qx::Timestep& step)
{
    const float milliseconds = static_cast<float>(step.GetMilliseconds());
    const float dt = milliseconds * 0.001f;
    const float previous = m_JamIntensity;
    m_JamIntensity = ClampFraction(m_JamIntensity + (m_JamEffect ? dt : -dt) * kJamFadePerSecond);
    // The shake uses the intensity from before this step. On the first frame of a jam the offsets
    // are still zero, and on the first frame after the fade-out has ended they are written as zero
    // again, which brings the pieces back to rest.
    const float amplitude = previous * kShakeAmplitude;
    m_ShakeClock += milliseconds * kShakeClockPerMs;
    // The clock only matters through the noise, which repeats every 256.
    m_ShakeClock = std::fmod(m_ShakeClock, static_cast<float>(general::math::PerlinNoise::kTableSize));
    const qx::Color c1 = qx::Color::Interpolate(m_NitroColour, qx::Color::RED, m_JamIntensity);
    const qx::Color c2 = qx::Color::Interpolate(m_SideColour, qx::Color::RED, m_JamIntensity);

    // One noise value serves both axes and the whole list, so these pieces move together along a
    // diagonal and keep their distances to one another.
    const float hud = general::math::PerlinNoise::Noise1(m_ShakeClock + kShakeHUDPhase) * amplitude;
    for (const boost::shared_ptr<qx::layout::Entity>& entity : m_ShakeList) {
        if (entity)
            SetAnchorOffsets(*entity, hud, hud, entity->GetVertices().size());
    }
    // The reset puts HUD_HEALTH_BAR into m_ShakeList as well, so this has to follow that loop for
    // the bar's own stretch of noise to win on its first two vertices.
    if (m_HealthBarSubLayout) {
        const float bar = general::math::PerlinNoise::Noise1(m_ShakeClock + kShakeHealthBarPhase) * amplitude;
        SetAnchorOffsets(*m_HealthBarSubLayout, bar, bar, 2);
    }
    // The offset writes stand before the early return below because they must also run at rest:
    // that is how the last shake offset gets cleared.
    const float buttons = general::math::PerlinNoise::Noise1(m_ShakeClock + kShakeButtonPhase) * amplitude;
    for (const boost::shared_ptr<PowerUpButton>& button : m_PowerUpButtons)
        button->SetPositionOffset(buttons, buttons);
    // At rest (no jam now or a frame ago) the pieces keep the colours their
    // own drawing gives them; the frame the jam has faded out puts the base
    // colours back.
    if (m_JamIntensity <= 0.0f && previous <= 0.0f)
        return;
    // The index stands for the order in which InternalResetGadgetsAndHealth fills the list: 0 and
    // 1 are the nitro icon and its fill, 2 is the minimap base. Changing that order means changing
    // this test.
    for (size_t i = 0; i < m_TintList.size(); ++i) {
        if (m_TintList[i])
            m_TintList[i]->SetColor(i < 2 ? c1 : c2);
    }
    const boost::shared_ptr<qx::layout::Layout> bar =
        m_HealthBarSubLayout ? m_HealthBarSubLayout->referencedLayout() : boost::shared_ptr<qx::layout::Layout>();
    if (bar) {
        // Starts from the colour that UpdatePlayerHealthBar stored for the current health, so a
        // fading jam returns to that and not to a fixed colour.
        const qx::Color c3 = qx::Color::Interpolate(m_PlayerHealthColour, qx::Color::RED, m_JamIntensity);
        bar->SetColoredEntityColor(L"HEALTH_BAR_BG", c3);
        bar->SetColoredEntityColor(L"HEALTH_BAR", c3);
    }
}

void HUDLayer::InternalResetGadgetsAndHealth(qx::layout::Layout& layout)
{
    // Ends the jam as a target only. The intensity isn't touched here, so an effect that is
    // showing fades out in the following updates.
    m_JamEffect = false;
    InitPowerupHUD();
    m_ShakeList.clear();
    for (const wchar_t* name : {L"MINIMAP_BASE", L"ICON_NITRO_BG", L"ICON_NITRO", L"NITRO_FILL", L"HUD_HEALTH_BAR"})
        m_ShakeList.push_back(layout.GetEntity(name));
    // Names that the layout lacks still get their entry, as a null pointer. The loops skip nulls,
    // and the positions that the tinting relies on stay right.
    m_TintList.clear();
    for (const wchar_t* name : {L"ICON_NITRO", L"NITRO_FILL", L"MINIMAP_BASE"})
        m_TintList.push_back(layout.GetColoredEntity(name));
    m_HealthBarSubLayout = layout.GetSubLayout(L"HUD_HEALTH_BAR");
    // The arc's two clips, on the health-bar layout's bar and flash.
    if (!m_BarClip)
        m_BarClip = boost::make_shared<qx::ClipPolygon>(std::vector<Vectormath::Aos::Vector2>());
    // The polygons are made once and kept. The entities below share them, so GetHealthBarClip can
    // change the vertices in place without setting the clip region again.
    if (!m_FlashClip)
        m_FlashClip = boost::make_shared<qx::ClipPolygon>(std::vector<Vectormath::Aos::Vector2>());
    if (const boost::shared_ptr<qx::layout::Layout> bar =
            m_HealthBarSubLayout ? m_HealthBarSubLayout->referencedLayout() : boost::shared_ptr<qx::layout::Layout>()) {
        if (const boost::shared_ptr<qx::layout::Entity> flash = bar->GetEntity(L"HEALTH_BAR_FLASH"))
            flash->SetClipRegion(m_FlashClip);
        if (const boost::shared_ptr<qx::layout::Entity> fill = bar->GetEntity(L"HEALTH_BAR"))
            fill->SetClipRegion(m_BarClip);
    }
    // Start values until UpdatePlayerHealthBar cuts the wedges to the real health: a sliver of a
    // thousandth of the arc for the flash, and the full arc for the bar.
    GetHealthBarClip(m_FlashClip, 0.0f, 0.001f);
    GetHealthBarClip(m_BarClip, 0.0f, 1.0f);
}

}  // namespace layers
}  // namespace zarn
