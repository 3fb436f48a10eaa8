// The HUD's drawing: countdown, overlay, speedometer, nitro gauge, race
// timer, pedal highlights, banners, warning line and the HUD layout itself.

#include <algorithm>
#include <cmath>

#include "qx/BaseRectangle.h"
#include "qx/SpriteGraphics.h"
#include "qx/layout/AbstractColoredEntity.h"
#include "qx/layout/ImageRegion.h"
#include "qx/layout/Layout.h"
#include "qx/layout/LayoutData.h"
#include "qx/layout/MutableText.h"
#include "qx/layout/SubLayout.h"
#include "qx/layout/text/Format.h"
#include "qx/layout/text/FormatOptions.h"
#include "zarn/car/simulation/Driver.h"
#include "zarn/debug/DebugOptions.h"
#include "zarn/debug/Tweaks.h"
#include "zarn/driveractions/DriverActionManager.h"
#include "zarn/gamedata/Options.h"
#include "zarn/layers/HUDLayer.h"
#include "zarn/layers/scene/IRaceComponent.h"
#include "zarn/minimap/Minimap.h"
#include "zarn/powerups/PowerUpManager.h"
#include "zarn/powerups/PowerUpState.h"
#include "zarn/powerups/ids/PowerUpID.h"
#include "zarn/ui/LayoutLayerFactory.h"
#include "zarn/ui/LocaleUtilities.h"

namespace zarn {
namespace layers {

namespace {

// Draws the HUD each frame, mostly by writing the current game state into layout entities and then
// drawing the layout. OnDraw decides what may show, draws the countdown, tutorial and minimap, and
// passes the rest to OnDraw2. That sets the gauge, timer, pedals and warning, draws banners and
// markers, and draws the main layout after them. DrawMessages also runs alone in the outro, when
// the rest of the HUD is off. The banner methods draw their own sub-layouts, clipped for the wipe.
const float kHalfPi = 1.5707964f;

uint8_t ToByte(float value)
{
    // Clamped before the cast because converting a float outside the byte's range is undefined.
    // The fraction is cut off, so 127.5 gives 127, and with this argument order NaN gives 0.
    return static_cast<uint8_t>(std::min(255.0f, std::max(0.0f, value)));
}

qx::String FormatNumber(const wchar_t* format, int value)
{
    qx::String text(format);
    qx::internal::Replace(qx::FormatOptions::Default, text, 0, value);
    return text;
}

// Counts as off while the factory or its options do not exist.
bool AutomaticAcceleration()
{
    const ui::LayoutLayerFactory* factory = ui::LayoutLayerFactory::GetInstance();
    const gamedata::Options* options = factory ? factory->GetOptions().get() : nullptr;
    return options && options->m_AutoAccelerate.GetValue();
}

}  // namespace

void HUDLayer::OnDraw(const boost::intrusive_ptr<::m3g::Renderer>& renderer)
{
    qx::SpriteGraphicsLayer::OnDraw(renderer);
}

void HUDLayer::OnDraw(qx::SpriteGraphics& graphics, bool markers)
{
    const boost::shared_ptr<IRaceComponent> race = GetRace();
    const bool drawHUD = race && race->ShouldDrawHUD();
    // Tested before the hide checks, so neither HideHUD nor m_Visible stops the outro messages.
    if (race && race->ShouldDrawHUDMessagesInOutro() && !drawHUD) {
        DrawMessages(graphics);
        return;
    }
    if (debug::DebugOptions::GetInstance()->HideHUD || !m_Visible)
        return;
    const float width = static_cast<float>(GetWidth());
    const float height = static_cast<float>(GetHeight());
    // The countdown and tutorial come before the drawHUD test and so show even while the race
    // keeps its HUD off, or when there is no race.
    if (m_CountdownLayout) {
        if (m_VignetteLayout)
            m_VignetteLayout->SetAlphaFactor(std::min(1.0f, std::max(0.0f, 1.0f - m_FadeIn)));
        m_CountdownLayout->Draw(graphics, m_Pack, 0.0f, 0.0f, width, height, 255);
    }
    m_Tutorial.SetScreenSize(width, height);
    m_Tutorial.Draw(graphics, m_Pack);
    if (!drawHUD)
        return;
    if (m_Minimap && m_Minimap->IsCreated() && m_Tutorial.IsMinimapVisible())
        m_Minimap->OnDraw(graphics);
    boost::shared_ptr<qx::layout::Layout> layout = InternalGetLayout();
    if (!layout)
        return;
    // The race is not null here, because drawHUD is true only with one.
    const boost::shared_ptr<car::Driver> driver = race->GetLocalPlayerDriver();
    if (m_SpeedText) {
        // Without a driver the speedometer reads as for a speed of 0. DrawTimer reuses
        // m_TextBuffer, so it holds a text only until the next one is formatted.
        m_TextBuffer = FormatNumber(L"{0}", GetSpeedometerValue(driver ? driver->GetScaledSpeed() : 0.0f));
        m_SpeedText->SetText(m_TextBuffer);
        m_SpeedText->SetColor(m_SpeedColour);
    }
    if (m_SpeedUnitsText)
        m_SpeedUnitsText->SetText(GetSpeedometerUnitsString());
    OnDraw2(graphics, layout, markers);
}

// Sets the gauge's colours and rotation and plays its sounds; the pieces appear when OnDraw2 draws
// the layout. The sound state moves from charging to ready to full, and each step up plays its
// sound once. An expired driver or a missing gadget counts as level 0.
void HUDLayer::InternalDrawNitro(qx::layout::Layout&)
{
    const boost::shared_ptr<car::Driver> driver = m_LocalDriver.lock();
    const powerups::PowerUpManager* gadgets = driver ? driver->GetPowerUpManager().get() : nullptr;
    const powerups::PowerUpState* nitro = gadgets ? gadgets->GetPowerUpState(powerups::Nitro) : nullptr;
    const float level = nitro ? nitro->GetDisplayLevel() : 0.0f;
    const debug::Tweaks* tweaks = debug::Tweaks::GetInstance();
    // Cops and racers have separate ready levels.
    const float ready = IsLocalPlayerCop() ? tweaks->m_HUDNitroReadyLevelCop : tweaks->m_HUDNitroReadyLevelRacer;
    const bool full = nitro && level >= 1.0f;
    bool blink = false;
    if (full) {
        // The full sound comes only from the ready state. A gauge that drops from full but stays
        // at or above the ready level goes back to ready silently, and filling up again replays
        // the full sound.
        if (m_NitroSoundState == kNitroSoundReady) {
            m_NitroSoundState = kNitroSoundFull;
            PlayInterfaceSound(kNitroFullSound);
        }
        // White for the first 100 ms of every 200: a clock of 0.25 s gives 250 % 200 = 50 and
        // blinks, 0.35 s gives about 150 and does not.
        blink = static_cast<int32_t>(m_NitroIdleClock * 1000.0f) % 200 <= 99;
    }
    const bool active = nitro && nitro->IsActive();
    qx::Color colour = m_NitroColour;
    if (active) {
        // Active nitro takes this branch even below the ready level, so the state returns to
        // charging only after the boost has ended.
        colour = qx::Color(0, 0, 255, 255);
    } else if (ready > level) {
        colour = qx::Color(220, 220, 220, 255);
        m_NitroSoundState = kNitroSoundCharging;
    }
    // No gadget, no sound: a missing nitro stays grey and silent.
    if (nitro && level >= ready && !full) {
        // Only a gauge coming up from charging sounds here; one coming down from full does not.
        if (m_NitroSoundState == kNitroSoundCharging)
            PlayInterfaceSound(kNitroReadySound);
        m_NitroSoundState = kNitroSoundReady;
    }
    // The gauge reddens with the jam like the pieces the jam tints.
    if (m_JamIntensity > 0.0f)
        colour = qx::Color::Interpolate(colour, qx::Color::RED, std::min(1.0f, m_JamIntensity));
    if (m_NitroIcon)
        m_NitroIcon->SetColor(blink && !active ? qx::Color::WHITE : colour);
    if (m_NitroFill) {
        m_NitroFill->SetColor(colour);
        m_NitroFill->transformed = true;
        // A level of 1 gives no rotation, 0.5 an eighth of a turn back and 0 a quarter turn back.
        m_NitroFill->rotation = (1.0f - level) * -kHalfPi;
        m_NitroFill->SetClip(0.0f, 1.0f, 0.0f, 1.0f);
    }
}

void HUDLayer::InternalDrawPedals(qx::layout::Layout&)
{
    if (m_Accelerator)
        m_Accelerator->SetAlpha(AutomaticAcceleration() ? 0 : ToByte(m_AcceleratorHighlight * 255.0f));
    if (m_HandBrake)
        m_HandBrake->SetAlpha(ToByte(m_HandBrakeHighlight * 255.0f));
    if (m_Brake)
        m_Brake->SetAlpha(ToByte(m_BrakeHighlight * 255.0f));
}

void HUDLayer::InternalDrawWarning(qx::layout::Layout&)
{
    if (!m_WarningEntity)
        return;
    const bool drawn = IsWarningMessageDrawn();
    // Written in both cases, because the entity keeps its flag between frames and would otherwise
    // stay on after the warning ends.
    m_WarningEntity->visible = drawn;
    if (!drawn)
        return;
    m_WarningEntity->SetText(m_WarningText);
    const qx::layout::LayoutData* data = qx::layout::LayoutData::GetInstance();
    const qx::Color red = data ? data->GetColorByID(L"UI_RED") : qx::Color::WHITE;
    // Maps the sine from -1..1 to 0..1, so the colour swings between the base red at 0 and white
    // at 1. A delay of 0 gives 0.5, which lifts a channel of 0 to 127. Alpha is left as it was.
    const float c = std::min(1.0f, std::max(0.0f, (std::sin(8.0f * m_WarningDelay) + 1.0f) * 0.5f));
    const auto channel = [c](uint8_t base) { return ToByte(c * 255.0f + (1.0f - c) * static_cast<float>(base)); };
    unsigned char alpha = 0, r = 0, g = 0, b = 0;
    red.GetARGB(alpha, r, g, b);
    m_WarningEntity->SetColor(qx::Color(channel(r), channel(g), channel(b), alpha));
}

// The first calls set up entities and must precede the layout's draw, or their values would show a
// frame late. Banners, markers and the spike-strip guide are drawn directly, before the layout, so
// the layout's pieces lie over them.
void HUDLayer::OnDraw2(qx::SpriteGraphics& graphics, boost::shared_ptr<qx::layout::Layout>& layout, bool markers)
{
    if (!layout)
        return;
    InternalDrawNitro(*layout);
    DrawTimer(layout);
    DrawInfo(layout);
    InternalDrawPedals(*layout);
    DrawMessages(graphics);
    InternalDrawWarning(*layout);
    // The markers of the cars behind feed the spike-strip guide as they
    // draw; without one the guide updates on its own.
    m_SpikeStrip.BeginDraw();
    if (markers)
        OnDrawMarkers(graphics);
    // IsBehindSeen has its answer only after the markers have drawn, so this test must stay below
    // them.
    if (!markers || !m_SpikeStrip.IsBehindSeen())
        UpdateSpikeStripHUD();
    if (m_SpikeStrip.IsDrawn())
        DrawSpikeStripHUD(graphics);
    const float width = static_cast<float>(GetWidth());
    const float height = static_cast<float>(GetHeight());
    // Images first, then texts, so that every text lies above every image.
    layout->Draw(graphics, m_Pack, 0.0f, 0.0f, width, height, 1);
    layout->Draw(graphics, m_Pack, 0.0f, 0.0f, width, height, 2);
    // Comes after both passes, so anything it changes in the bar's layout shows from the next
    // draw. Without a bar it gets a null pointer.
    UpdatePlayerHealthBar(m_HealthBarSubLayout ? m_HealthBarSubLayout->referencedLayout()
                                               : boost::shared_ptr<qx::layout::Layout>());
}

void HUDLayer::DrawTimer(boost::shared_ptr<qx::layout::Layout>)
{
    const boost::shared_ptr<IRaceComponent> race = GetRace();
    float seconds = 0.0f;
    // With no race or no reading, the text keeps the last time written. A negative time shows as
    // zero.
    if (!race || !race->GetRaceTimerSeconds(seconds) || !m_RaceTimerText)
        return;
    m_TextBuffer = ui::LocaleUtilities::GetTimeString(std::max(0.0f, seconds));
    m_RaceTimerText->SetText(m_TextBuffer);
}

float HUDLayer::GetComboFraction() const
{
    const boost::shared_ptr<driveractions::DriverActionManager> actions = m_DriverActions.lock();
    const float timeout = debug::Tweaks::GetInstance()->m_DriverActionsComboTimeout;
    // Written as a negated comparison so that a zero, negative or NaN timeout gives 0 instead of
    // reaching the division.
    if (!actions || !(timeout > 0.0f))
        return 0.0f;
    // 1.5 s left of a 3 s timeout gives 0.5. The result is not clamped here.
    return actions->GetComboTimer() / timeout;
}

// The main layout only supplies the place, through the rectangle of its background entity; the
// banner is a sub-layout drawn into that rectangle.
void HUDLayer::InternalDrawProfileAction(qx::SpriteGraphics& graphics, qx::layout::Layout& layout, float comboFraction)
{
    const boost::shared_ptr<qx::layout::Layout> banner =
        m_ProfileActionBanner ? m_ProfileActionBanner->referencedLayout() : nullptr;
    if (!banner || m_ProfileActionQueue.IsEmpty())
        return;
    const float width = static_cast<float>(GetWidth());
    const float height = static_cast<float>(GetHeight());
    const qx::BaseRectangle<float> area = layout.GetEntityRect(L"HUD_PA_NOTIFICATION_BG", 0.0f, 0.0f, width, height);
    const HUDMessage message = m_ProfileActionQueue.GetActiveMessage();
    // The banner fades as the combo runs down.
    banner->SetAlphaFactor(comboFraction);
    if (const boost::shared_ptr<qx::layout::MutableText> text = banner->GetEntityRef<qx::layout::MutableText>(L"TEXT_PA")) {
        text->SetText(message.m_RawText ? message.m_Text : LookUpString(message.m_Text));
        // The wide font is set again on every draw because the entity may still have the narrow
        // one from a longer message. The text is then measured, and only one wider than
        // kProfileActionWideText changes font.
        text->SetFontDescriptionId(L"FONT_XSMALL_WHITE");
        text->ClearCachedString();
        if (text->GetTextBoundingBox().width > kProfileActionWideText) {
            text->SetFontDescriptionId(L"FONT_LOCALIZATION_XSMALL_WHITE");
            text->ClearCachedString();
        }
    }
    // The message type serves as the number shown: 50 gives +50.
    banner->SetMutableText(L"TEXT_PA_NUMBERS", FormatNumber(L"+{0}", message.m_MessageType));
    // Wiped in from the left as the reveal grows.
    graphics.PushAppearance();
    // With a reveal of 0.25 and an area 200 wide, the first 50 units show. The push and pop around
    // it keep the clip from the draws that follow.
    graphics.SetClip(qx::BaseRectangle<float>(area.x, 0.0f, area.width * m_ProfileActionReveal, height));
    banner->Draw(graphics, m_Pack, area.x, area.y, area.width, area.height, 255);
    graphics.PopAppearance();
}

void HUDLayer::InternalDrawEventBanner(qx::SpriteGraphics& graphics)
{
    const boost::shared_ptr<qx::layout::Layout> banner = m_EventBanner ? m_EventBanner->referencedLayout() : nullptr;
    if (!banner || m_EventMessageQueue.IsEmpty())
        return;
    const HUDMessage message = m_EventMessageQueue.GetActiveMessage();
    const float alpha = message.GetAlphaFactor();
    banner->SetAlphaFactor(alpha);
    // Stays 0 when the banner has no text entity, and the clip is then empty.
    float width = 0.0f;
    if (const boost::shared_ptr<qx::layout::MutableText> text = banner->GetEntityRef<qx::layout::MutableText>(L"TEXT_PU")) {
        text->SetText(message.m_RawText ? message.m_Text : LookUpString(message.m_Text));
        const qx::BaseRectangle<float> box = text->GetTextBoundingBox();
        const float left = text->vertices.empty() ? 0.0f : text->vertices[0].x;
        // Repeats the left margin on the right and gives the text 3 percent to spare. A margin of
        // 10 and a box at 0 with width 100 give 20 + 103 = 123.
        width = 2.0f * left + 1.03f * (box.width - box.x);
    }
    const float x = static_cast<float>(GetWidth() / 2) - 0.5f * width;
    // The banner fades and wipes with the message.
    graphics.PushAppearance();
    // At alpha 0.5 a banner 123 wide shows its left 61.5. The left edge stays put, since x comes
    // from the full width.
    graphics.SetClip(qx::BaseRectangle<float>(x, 0.0f, alpha * width, static_cast<float>(GetHeight())));
    banner->Draw(graphics, m_Pack, x, m_EventBannerY, width, 0.0f, 255);
    graphics.PopAppearance();
    // Takes effect from the next draw.
    banner->SetEntityVisible(L"PU_NOTIFICATION_BG", !message.m_HideBackground);
    banner->SetEntityVisible(L"PROFILE_ACTIONS_BG", !message.m_HideBackground);
}

void HUDLayer::DrawMessages(qx::SpriteGraphics& graphics)
{
    const boost::shared_ptr<qx::layout::Layout> layout = InternalGetLayout();
    if (!layout)
        return;
    // Off first, so the combo banner stays hidden when only the outro messages are drawn.
    if (m_ComboBanner)
        m_ComboBanner->visible = false;
    // An expired action manager gives a bounty of 0 and a multiplier of 0, which also hides the
    // combo banner.
    const boost::shared_ptr<driveractions::DriverActionManager> actions = m_DriverActions.lock();
    if (m_BountyText)
        m_BountyText->SetText(ui::LocaleUtilities::GetBountyString(actions ? actions->GetBountyTotal() : 0));
    const float comboFraction = GetComboFraction();
    const boost::shared_ptr<IRaceComponent> race = GetRace();
    // Asked again here because the outro path also calls this method. Without the HUD, only the
    // event banner is drawn.
    if (race && race->ShouldDrawHUD()) {
        InternalDrawProfileAction(graphics, *layout, comboFraction);
        if (m_ComboBanner) {
            m_ComboBanner->visible = true;
            if (const boost::shared_ptr<qx::layout::Layout> combo = m_ComboBanner->referencedLayout())
                combo->SetAlphaFactor(comboFraction);
            const int32_t multiplier = actions ? actions->GetComboMultiplier() : 0;
            // A multiplier of 0 means no combo, and the banner is hidden again; 3 shows as x3. The
            // banner itself is not drawn here but with the main layout in OnDraw2.
            if (multiplier == 0)
                m_ComboBanner->visible = false;
            else if (const boost::shared_ptr<qx::layout::Layout> combo = m_ComboBanner->referencedLayout())
                combo->SetMutableText(L"TEXT_COMBO", FormatNumber(L"x{0}", multiplier));
        }
    }
    InternalDrawEventBanner(graphics);
}

}  // namespace layers
}  // namespace zarn
