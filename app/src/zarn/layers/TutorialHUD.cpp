/*
 * Slides the tutorial's text panel in and out and fades the steering, brake, nitro and hand-brake
 * prompts. The show and hide calls mostly just set a state, a text and on/off flags. Update then
 * moves the panel offset, the prompt strengths and a gesture clock, and writes them into the
 * layouts, and Draw draws the popup that holds them. The reset, which the constructor also runs,
 * fetches the popup and its panel, and without them the calls still keep their state but have
 * nothing to move. The visibility flags for the minimap, gadget buttons, bounty and timers are
 * only recorded here.
 */
#include "zarn/layers/TutorialHUD.h"

#include <algorithm>
#include <cmath>

#include "qx/BaseRectangle.h"
#include "qx/layout/Entity.h"
#include "qx/layout/Layout.h"
#include "qx/layout/LayoutData.h"
#include "qx/layout/MutableText.h"
#include "qx/layout/SubLayout.h"
#include "zarn/layers/HUDLayer.h"

namespace zarn {
namespace layers {

const wchar_t* const TutorialHUD::kPopupLayoutName = L"HUD_TUTORIAL_POPUP";
const wchar_t* const TutorialHUD::kNitroLayoutName = L"HUD_TUTORIAL_NITRO";
const wchar_t* const TutorialHUD::kHandBrakeLayoutName = L"HUD_TUTORIAL_HAND_BRAKE";

namespace {

const wchar_t* const kHUDLayoutName = L"HUD_MINIMAP";
// A ring grows over the first part of a gesture cycle, then the finger and
// button move while fading: without and with the hand-brake turn.
const float kRingGrowth = 3.3333333f;
// Growth reaches 1 at this same point (0.3 x 3.3333 = 1), so the press starts as the ring
// vanishes. The press rate is 1 / 0.7, which brings the press to 1 exactly at the end of the
// cycle.
const float kPressStart = 0.3f;
const float kPressRate = 1.4285715f;
const float kHandBrakeRingGrowth = 4.1666669f;
// The same pairing with the ring, 0.24 x 4.1667 = 1. The rate here is 1 / 0.56, so the press is
// complete at 0.8 of the cycle and the finger stays faded out for the rest.
const float kHandBrakePressStart = 0.24f;
const float kHandBrakePressRate = 1.7857143f;
// Cycles per unit of the gesture clock: one cycle takes about 3.33 units, and the clock's own rate
// decides how long that is in seconds.
const float kCycleRate = 0.3f;

// Null without a layout database, so callers test the result before using it.
boost::shared_ptr<qx::layout::Layout> DatabaseLayout(const wchar_t* name)
{
    qx::layout::LayoutData* data = qx::layout::LayoutData::GetInstance();
    return data ? data->GetLayout(name) : boost::shared_ptr<qx::layout::Layout>();
}

// An empty id means no text and is not looked up.
qx::String PromptText(const qx::String& id)
{
    return id.empty() ? qx::String() : HUDLayer::LookUpString(id);
}

float Clamp01(float value)
{
    return std::min(1.0f, std::max(0.0f, value));
}

// Clamped before the cast, because converting a float outside the byte's range is undefined. The
// fraction is dropped: 127.5 gives 127.
uint8_t AlphaByte(float value)
{
    return static_cast<uint8_t>(std::min(255.0f, std::max(0.0f, value)));
}

// An unknown entity or a vertex it does not have is passed over.
void SetVertexOffsetY(qx::layout::Layout& layout, const wchar_t* name, size_t vertex, float offset)
{
    qx::layout::Entity* entity = layout.GetEntity<qx::layout::Entity>(name);
    if (entity && vertex < entity->vertices.size())
        entity->vertices[vertex].anchorOffsetY = offset;
}

void SetEntitiesVisible(const wchar_t* const* names, size_t count, bool visible)
{
    const boost::shared_ptr<qx::layout::Layout> hud = DatabaseLayout(kHUDLayoutName);
    if (!hud)
        return;
    for (size_t i = 0; i < count; ++i)
        hud->SetEntityVisible(names[i], visible);
}

// The finger, button and ring of one gesture layout.
void AnimateGesture(qx::layout::Layout& layout, const wchar_t* icon, float direction, float press, float growth,
                    float alpha)
{
    // Finger and button share one press value, so they move and fade together: at a press of 0.25
    // both are shifted by a quarter in the given direction and have alpha 191. Direction -1 is up,
    // 1 is down.
    const wchar_t* const moving[] = {icon, L"BTN_NITRO"};
    for (const wchar_t* name : moving) {
        SetVertexOffsetY(layout, name, 0, direction * press);
        layout.SetColoredEntityAlpha(name, AlphaByte((1.0f - press) * 255.0f));
    }
    // Growth runs on past 1, but the alpha below is already 0 from there, so the oversized ring is
    // not seen.
    layout.SetEntityScale(L"RING", 1.0f + growth);
    layout.SetColoredEntityAlpha(L"RING", AlphaByte(Clamp01(1.0f - growth) * 255.0f));
    // The prompt's own fade goes over the whole layout, on top of the alphas set above.
    layout.SetAlphaFactor(alpha);
}

// Linear and without memory: a prompt switched over in mid-fade turns round from the strength it
// has.
float StepTowards(float value, bool on, int32_t milliseconds)
{
    const float delta = static_cast<float>(milliseconds) * TutorialHUD::kPromptFadePerMs;
    return Clamp01(on ? value + delta : value - delta);
}

}  // namespace

TutorialHUD::TutorialHUD()
    : m_State(kHidden),
      m_HiddenOffset(1.0f),
      m_PanelOffset(1.0f),
      m_StateMilliseconds(0),
      m_SteeringOn(false),
      m_SteeringAlpha(0.0f),
      m_NitroOn(false),
      m_NitroAlpha(0.0f),
      m_HandBrakeOn(false),
      m_HandBrakeAlpha(0.0f),
      m_BrakeOn(false),
      m_BrakeAlpha(0.0f),
      m_GestureClock(0.0f),
      m_ScreenWidth(1024.0f),
      m_ScreenHeight(768.0f),
      m_MinimapVisible(true),
      m_GadgetButtonsVisible(true),
      m_BountyVisible(true),
      m_TimersVisible(true)
{
    InternalReset();
}

void TutorialHUD::SetScreenSize(float width, float height)
{
    // A size that is not positive is ignored, which keeps the height usable as a divisor in
    // InternalReset. The hidden offset takes up a new size at the next reset.
    if (width > 0.0f && height > 0.0f) {
        m_ScreenWidth = width;
        m_ScreenHeight = height;
    }
}

void TutorialHUD::ResetTutorial()
{
    InternalReset();
}

void TutorialHUD::InternalReset()
{
    m_Text.clear();
    m_Popup = DatabaseLayout(kPopupLayoutName);
    m_Panel.reset();
    if (m_Popup) {
        m_Popup->Reset();
        m_Panel = m_Popup->GetSubLayout(L"HUD_TUTORIAL");
    }
    // Kept when there is no panel to measure.
    m_HiddenOffset = 1.0f;
    if (m_Panel) {
        m_Panel->visible = false;
        if (const boost::shared_ptr<qx::layout::Layout> panel = m_Panel->referencedLayout())
            panel->SetMutableText(L"TXT_TUTORIAL", qx::String());
        // Just below the bottom edge, from the panel's place with the popup
        // over the whole screen.
        const qx::BaseRectangle<float> box = m_Popup->GetEntityRect(L"HUD_TUTORIAL", 0.0f, 0.0f, m_ScreenWidth, m_ScreenHeight);
        // The shift, as a share of the screen height, that takes the panel's top to the bottom
        // edge. With the top at 576 on a height of 768 it is 192 / 768 = 0.25.
        m_HiddenOffset = (m_ScreenHeight - box.y) / m_ScreenHeight;
    }
    m_State = kHidden;
    m_StateMilliseconds = 0;
    // Set before InternalPlacePanel, which writes this value into the panel.
    m_PanelOffset = m_HiddenOffset;
    InternalPlacePanel();
    InternalSetPrompts(false, false, false, false);
    // Clearing the flags alone would let the prompts fade out over the next updates; zeroing the
    // strengths drops them at once.
    m_SteeringAlpha = m_NitroAlpha = m_HandBrakeAlpha = m_BrakeAlpha = 0.0f;
    // The HUD layout's own reset shows its parts again.
    m_MinimapVisible = m_GadgetButtonsVisible = m_BountyVisible = m_TimersVisible = true;
}

void TutorialHUD::TutorialMessageStateTransition(TutorialMessageState state)
{
    // Looks at the old state, so it must run before m_State is overwritten. The label changes only
    // when a slide in begins or a slide out is over. A replaced message therefore leaves with its
    // old words, and the new ones come in with the next slide.
    if (state == kSlidingIn || m_State == kSlidingOut) {
        if (const boost::shared_ptr<qx::layout::Layout> panel = m_Panel ? m_Panel->referencedLayout() : nullptr)
            panel->SetMutableText(L"TXT_TUTORIAL", PromptText(m_Text));
    }
    m_State = state;
    m_StateMilliseconds = 0;
}

void TutorialHUD::ShowTutorialText(const qx::String& stringID)
{
    if (m_Panel)
        m_Panel->visible = true;
    m_Text = stringID;
    // A panel that is fully up goes out first and comes back with the new text. From any other
    // state a slide in starts at once, from the hidden place.
    TutorialMessageStateTransition(m_State == kShown ? kSlidingOut : kSlidingIn);
}

void TutorialHUD::HideTutorialText()
{
    // Update reads the empty text at the end of a slide out and stops at kHidden. This also
    // cancels a new message that was waiting for the old one to leave.
    m_Text.clear();
    // A panel already on its way out just goes on; none up has nowhere to
    // slide from.
    if (m_State == kSlidingIn || m_State == kShown)
        TutorialMessageStateTransition(kSlidingOut);
}

bool TutorialHUD::IsTutorialTextAnimating() const
{
    return m_State == kSlidingIn || m_State == kSlidingOut;
}

// Changes only the targets; the strengths follow in Update. As all four are set together, showing
// one prompt switches off those passed as false.
void TutorialHUD::InternalSetPrompts(bool steering, bool nitro, bool handBrake, bool brake)
{
    m_SteeringOn = steering;
    m_NitroOn = nitro;
    m_HandBrakeOn = handBrake;
    m_BrakeOn = brake;
}

// Nothing here hides the entity again when its prompt ends: it stays visible and fades through its
// alpha.
void TutorialHUD::InternalShowPopupEntity(const wchar_t* name)
{
    if (m_Popup)
        m_Popup->SetEntityVisible(name, true);
}

void TutorialHUD::ShowTutorialSteeringAnimation()
{
    InternalShowPopupEntity(L"STEERING");
    InternalSetPrompts(true, false, false, false);
}

void TutorialHUD::ShowTutorialBrakeAnimation()
{
    InternalShowPopupEntity(L"BTN_BRAKE");
    InternalSetPrompts(false, false, false, true);
}

void TutorialHUD::ShowTutorialNitroAnimation()
{
    InternalShowPopupEntity(L"HUD_TUTORIAL_NITRO");
    InternalSetPrompts(false, true, false, false);
}

void TutorialHUD::ShowTutorialHandBrakeAnimation()
{
    InternalShowPopupEntity(L"HUD_TUTORIAL_HAND_BRAKE");
    // Passes the brake prompt's flag through, so a brake prompt already on keeps pulsing beside
    // the hand brake's. HideTutorialHandBrakeAnimation leaves it on in the same way.
    InternalSetPrompts(false, false, true, m_BrakeOn);
}

void TutorialHUD::HideAllTutorialAnimations()
{
    InternalSetPrompts(false, false, false, false);
}

void TutorialHUD::HideTutorialHandBrakeAnimation()
{
    InternalSetPrompts(false, false, false, m_BrakeOn);
}

void TutorialHUD::InitialiseForTutorial()
{
    // These are parts of the race HUD's layout, not of the popup, so this BTN_BRAKE is a different
    // entity from the one the brake prompt shows.
    const wchar_t* const hidden[] = {L"HUD_POWERUPS", L"TEXT_BOUNTY", L"TEXT_BOUNTY_TITLE", L"TIMER",
                                     L"TIMER_GETAWAY", L"BTN_BRAKE", L"PU_1", L"PU_2",
                                     L"PU_3", L"PU_4", L"PU_5"};
    SetEntitiesVisible(hidden, sizeof(hidden) / sizeof(hidden[0]), false);
    if (m_Popup) {
        m_Popup->Reset();
        m_Popup->SetEntityVisible(L"STEERING", false);
        // The reset put the panel back as loaded: it keeps its place.
        if (m_Panel)
            m_Panel->visible = m_State != kHidden;
        // The offset has to be written again after the popup's reset, or a panel in mid-slide
        // would jump.
        InternalPlacePanel();
    }
    m_MinimapVisible = false;
    m_GadgetButtonsVisible = false;
    m_BountyVisible = false;
    m_TimersVisible = false;
}

void TutorialHUD::EnableBountyTotalDuringTutorial()
{
    const wchar_t* const shown[] = {L"TEXT_BOUNTY", L"TEXT_BOUNTY_TITLE"};
    SetEntitiesVisible(shown, 2, true);
    m_MinimapVisible = true;
    m_BountyVisible = true;
}

void TutorialHUD::ResetAfterTutorial()
{
    const wchar_t* const shown[] = {L"HUD_POWERUPS", L"TIMER", L"TIMER_GETAWAY"};
    SetEntitiesVisible(shown, 3, true);
    // Prompts still on fade out over the following updates.
    InternalSetPrompts(false, false, false, false);
    m_MinimapVisible = true;
    m_GadgetButtonsVisible = true;
    m_TimersVisible = true;
}

bool TutorialHUD::IsPromptOn(Animation prompt) const
{
    switch (prompt) {
    case kSteeringAnimation:
        return m_SteeringOn;
    case kBrakeAnimation:
        return m_BrakeOn;
    case kNitroAnimation:
        return m_NitroOn;
    case kHandBrakeAnimation:
        return m_HandBrakeOn;
    default:
        return false;
    }
}

float TutorialHUD::GetPromptAlpha(Animation prompt) const
{
    switch (prompt) {
    case kSteeringAnimation:
        return m_SteeringAlpha;
    case kBrakeAnimation:
        return m_BrakeAlpha;
    case kNitroAnimation:
        return m_NitroAlpha;
    case kHandBrakeAnimation:
        return m_HandBrakeAlpha;
    default:
        return 0.0f;
    }
}

// The order matters where two prompts are on: the hand brake can run along with the brake and is
// then the one reported, so the brake is named only when it is alone.
TutorialHUD::Animation TutorialHUD::GetAnimation() const
{
    if (m_HandBrakeOn)
        return kHandBrakeAnimation;
    if (m_NitroOn)
        return kNitroAnimation;
    if (m_SteeringOn)
        return kSteeringAnimation;
    if (m_BrakeOn)
        return kBrakeAnimation;
    return kNoAnimation;
}

void TutorialHUD::Update(const qx::Timestep& step)
{
    // A negative step counts as none, so slides and fades do not run backwards.
    const int32_t milliseconds = std::max(0, step.GetMilliseconds());
    // A long step carries what is left of one slide into the next.
    int32_t left = milliseconds;
    while (left > 0 && IsTutorialTextAnimating()) {
        // Takes at most what the current slide still needs; the rest goes to the next one. The
        // loop ends because a slide in leads to kShown, and a slide out to kHidden or to one slide
        // in.
        const int32_t used = std::min(left, kPromptAnimationMilliseconds - m_StateMilliseconds);
        m_StateMilliseconds += used;
        left -= used;
        // Reaches 1 after 500 ms. With a hidden offset of 0.4, 125 ms gives b = 0.25: a panel
        // coming in stands at 0.3, one going out at 0.1.
        const float b = 2.0f * static_cast<float>(m_StateMilliseconds) * 0.001f;
        if (m_State == kSlidingIn) {
            m_PanelOffset = std::max((1.0f - b) * m_HiddenOffset, 0.0f);
            if (m_StateMilliseconds >= kPromptAnimationMilliseconds)
                TutorialMessageStateTransition(kShown);
        } else {
            m_PanelOffset = std::min(b * m_HiddenOffset, 1.0f);
            if (m_StateMilliseconds >= kPromptAnimationMilliseconds)
                TutorialMessageStateTransition(m_Text.empty() ? kHidden : kSlidingIn);
        }
    }
    // The fades use the whole step, not what the slides left over.
    m_SteeringAlpha = StepTowards(m_SteeringAlpha, m_SteeringOn, milliseconds);
    m_NitroAlpha = StepTowards(m_NitroAlpha, m_NitroOn, milliseconds);
    m_HandBrakeAlpha = StepTowards(m_HandBrakeAlpha, m_HandBrakeOn, milliseconds);
    m_BrakeAlpha = StepTowards(m_BrakeAlpha, m_BrakeOn, milliseconds);
    // Goes by the strength, not the flag, so the hand brake's pace lasts until its prompt has
    // faded out. The clock adds up scaled time, so a change of rate alters its speed without a
    // jump.
    const float rate = m_HandBrakeAlpha > 0.0f ? kHandBrakeGestureRate : kGestureRate;
    m_GestureClock += static_cast<float>(milliseconds) * 0.001f * rate;
    InternalAnimateGestures();
    InternalPlacePanel();
}

void TutorialHUD::InternalAnimateGestures()
{
    if (!m_Popup)
        return;
    float steering = 0.25f * std::sin(m_GestureClock);
    float steeringAlpha = m_SteeringAlpha * 255.0f;
    const float cycle = kCycleRate * m_GestureClock;
    // The place within the current cycle, from 0 up to 1. With the clock at 5 the cycle is 1.5 and
    // p is 0.5: growth is about 1.67, so the ring has gone, and press is about 0.29.
    const float p = cycle - std::floor(cycle);
    float growth = p * kRingGrowth;
    float press = Clamp01((p - kPressStart) * kPressRate);
    // While any of the hand-brake prompt is left, its timing replaces the other for both gesture
    // layouts, and the wheel takes its strength in place of the steering prompt's. The wheel stays
    // straight until p is 0.24, then turns until it meets the limit of 0.5 x sin(1), about 0.42,
    // near p = 0.57.
    if (m_HandBrakeAlpha > 0.0f) {
        growth = p * kHandBrakeRingGrowth;
        press = Clamp01((p - kHandBrakePressStart) * kHandBrakePressRate);
        // The wheel turns one way only, with the turn.
        steering = std::min(0.5f * std::sin(1.0f), std::max(0.0f, 0.5f * std::sin(3.0f * (p - kHandBrakePressStart))));
        steeringAlpha = m_HandBrakeAlpha * 255.0f;
    }
    m_Popup->SetEntityRotation(L"STEERING", steering);
    m_Popup->SetColoredEntityAlpha(L"STEERING", AlphaByte(steeringAlpha));
    // The sine plus 1 runs from 0 to 2, so at full strength the button pulses between 0 and 255,
    // and a fading prompt lowers the peak.
    m_Popup->SetColoredEntityAlpha(L"BTN_BRAKE", AlphaByte(m_BrakeAlpha * 127.5f * (std::sin(4.0f * m_GestureClock) + 1.0f)));
    // Looked up anew at each update; a layout that is not found is skipped and the other still
    // moves.
    if (const boost::shared_ptr<qx::layout::Layout> nitro = DatabaseLayout(kNitroLayoutName))
        AnimateGesture(*nitro, L"ICON_NITRO", -1.0f, press, growth, m_NitroAlpha);
    if (const boost::shared_ptr<qx::layout::Layout> handBrake = DatabaseLayout(kHandBrakeLayoutName))
        AnimateGesture(*handBrake, L"ICON_HAND_BRAKE", 1.0f, press, growth, m_HandBrakeAlpha);
}

void TutorialHUD::InternalPlacePanel()
{
    if (!m_Panel)
        return;
    // The first two vertices get the same offset, and a panel with fewer is accepted.
    for (size_t i = 0; i < 2 && i < m_Panel->vertices.size(); ++i)
        m_Panel->vertices[i].anchorOffsetY = m_PanelOffset;
}

void TutorialHUD::Draw(qx::SpriteGraphics& graphics, const boost::shared_ptr<qx::TexturePack>& pack)
{
    // The state is the text panel's, so the gesture prompts inside the popup are drawn only while
    // the panel is up or sliding.
    if (m_State == kHidden || !m_Popup)
        return;
    // InternalReset measures the panel in this same full-screen rectangle. Change one without the
    // other and the hidden offset no longer ends at the bottom edge.
    m_Popup->Draw(graphics, pack, 0.0f, 0.0f, m_ScreenWidth, m_ScreenHeight, 255);
}

}  // namespace layers
}  // namespace zarn
