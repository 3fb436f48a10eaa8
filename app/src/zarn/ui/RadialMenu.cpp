/*
 * Runs a ring of icon buttons that turns about an axis point, with the chosen item at the centre
 * slot and its neighbours shrinking away on both sides. The constructor copies two layouts and
 * derives the ring's geometry, on which Draw and OnEvent both depend. InitTransitionIn starts the
 * entrance, Update moves the state on to active, and only then does OnEvent take touches. A drag,
 * a neighbour tap or an arrow tap starts a spin, and the current index changes when that spin
 * ends. A tap on the centre plays the selection animation, and the item's action runs from Update
 * once it is over.
 */
#include "zarn/ui/RadialMenu.h"

#include <algorithm>
#include <cmath>

#include <boost/function.hpp>
#include <boost/weak_ptr.hpp>

#include "qx/PointerEvent.h"
#include "qx/Timestep.h"
#include "qx/layout/AbstractColoredEntity.h"
#include "qx/layout/AbstractText.h"
#include "qx/layout/Entity.h"
#include "qx/layout/HelperPoint.h"
#include "qx/layout/ImageRegion.h"
#include "qx/layout/Layout.h"
#include "qx/layout/LayoutData.h"
#include "qx/layout/StretchingImageRegion.h"
#include "qx/layout/text/TextManager.h"
#include "qx/log/Guard.h"
#include "zarn/sound/SoundLoader.h"
#include "zarn/ui/AnimatedEntity.h"
#include "zarn/ui/ScreenView.h"
#include "zarn/ui/UILog.h"
#include "zarn/ui/WidgetSupport.h"

namespace zarn {
namespace ui {

const wchar_t* const RadialMenu::kMenuLayoutId = L"UI_RADIAL_MENU";
const wchar_t* const RadialMenu::kButtonLayoutId = L"UI_RADIAL_BUTTON";
// The axis, centre and neighbour points define the whole ring. If one is absent from the layout,
// InternalBuildGeometry stops early, and Draw and OnEvent then do nothing.
const wchar_t* const RadialMenu::kAxisPoint = L"POS_BTN_ROT_AXIS";
const wchar_t* const RadialMenu::kCentrePoint = L"POS_BTN_CNTR";
const wchar_t* const RadialMenu::kNeighbourPoint = L"POS_BTN_CNTR_NEXT";
// These two entities serve twice: their images pulse with the glow, and their names carry the tap
// callbacks that spin the ring.
const wchar_t* const RadialMenu::kSpinArrowLeft = L"ARROW_GLOW1";
const wchar_t* const RadialMenu::kSpinArrowRight = L"ARROW_GLOW2";
const wchar_t* const RadialMenu::kLabelText = L"STRING_BTN_RADIAL";
// The order matters: UpdateTransition pairs entry 0 with kTrackLine1, entry 1 with kTrackLine2 and
// entry 2 with kTrackLine3.
const wchar_t* const RadialMenu::kLines[3] = {L"RADIAL_LINE1", L"RADIAL_LINE2", L"RADIAL_LINE3"};
const wchar_t* const RadialMenu::kBackdrop = L"RADIAL_BG";
const wchar_t* const RadialMenu::kArrowDown = L"ARROW_DOWN";
const wchar_t* const RadialMenu::kArrowUp = L"ARROW_UP";
const wchar_t* const RadialMenu::kFill = L"BTN_RADIAL_FILL";
const wchar_t* const RadialMenu::kRing = L"BTN_RADIAL_RING";
const wchar_t* const RadialMenu::kGlow = L"BTN_GLOW";

namespace {

constexpr float kTwoPi = 6.28318530717958647692f;
constexpr float kLabelRotation = 0.27f;  // radians
// The centre button's hit circle is this much wider than its fill; the
// neighbours' circles are half of it.
constexpr float kHitWidening = 1.3f;
// A drag counts once it runs within about 45.6 degrees of the rim.
constexpr float kDragCosine = 0.7f;
// The lines start this far (radians) round the axis from their places, the
// slots one radian.
constexpr float kLineStartAngle = 1.8f;
constexpr float kSlotStartAngle = 1.0f;

// Maps a fraction to an alpha byte, cutting off the decimals: 0.5 gives 127, and anything from 1
// up gives 255. The clamp comes first because converting an out-of-range float to an integer type
// is undefined in C++.
uint8_t AlphaByte(float fraction)
{
    const float clamped = std::min(1.0f, std::max(0.0f, fraction));
    return static_cast<uint8_t>(clamped * 255.0f);
}

// Passes on only the three colour channels and drops the colour's own alpha, because the fades set
// alpha separately.
void SetRGBOf(qx::layout::AbstractColoredEntity& entity, qx::Color colour)
{
    unsigned char a = 0, r = 0, g = 0, b = 0;
    colour.GetARGB(a, r, g, b);
    entity.SetRGB(r, g, b);
}

uint8_t Toward255(unsigned char channel, float amount)
{
    const float value = static_cast<float>(channel) + (255.0f - static_cast<float>(channel)) * amount;
    return static_cast<uint8_t>(std::min(255.0f, std::max(0.0f, value)));
}

// Scales a channel toward black: 200 with amount 0.5 gives 100. An amount above 1 is cut off at
// 255, so 200 with 1.5 does not wrap round. DrawItem also uses it to scale an alpha byte.
uint8_t Times(unsigned char channel, float amount)
{
    const float value = static_cast<float>(channel) * amount;
    return static_cast<uint8_t>(std::min(255.0f, std::max(0.0f, value)));
}

}  // namespace

// The label is a text key that DrawActiveItemText looks up, not the text shown. The icon is
// shared, not copied: DrawItem recolours and scales it, and its onTap is the item's action. An
// item with a null icon still gets its button, but selecting it runs nothing.
RadialMenuItem::RadialMenuItem(const boost::shared_ptr<qx::layout::ImageRegion>& itemIcon,
                               const qx::String& itemLabel, const qx::String& itemSound)
    : label(itemLabel), sound(itemSound), icon(itemIcon)
{
}

// Construction ----------------------------------------------------------------

RadialMenu::RadialMenu(const qx::String& layoutId, boost::shared_ptr<qx::TexturePack>& pack,
                       const std::vector<RadialMenuItem>& items, qx::Color colour)
    : m_Items(items), m_TexturePack(pack), m_Colour(colour), m_Self(new RadialMenu*(this))
{
    // Without a layout database both layouts stay null. Each of the steps below has to cope with
    // either one missing.
    qx::layout::LayoutData* data = qx::layout::LayoutData::GetInstance();
    const boost::shared_ptr<qx::layout::Layout> menu = data ? data->GetLayout(layoutId) : nullptr;
    const boost::shared_ptr<qx::layout::Layout> button = data ? data->GetLayout(kButtonLayoutId) : nullptr;
    // Duplicates: the database hands every screen the same objects, and
    // the menu turns, fades and recolours what it holds.
    if (menu)
        m_Layout = menu->Duplicate();
    else
        QX_LOG(g_UIWarn) << "radial menu: the layout database has no " << layoutId << "; the menu stays empty\n";
    if (button)
        m_ButtonLayout = button->Duplicate();
    else
        QX_LOG(g_UIWarn) << "radial menu: the layout database has no " << qx::String(kButtonLayoutId)
                         << "; the items go without their button\n";

    // The button's parts must be found before InternalBuildGeometry runs, since the width of the
    // fill sets the size of the hit circles. A missing ring or glow costs only that part, whereas
    // DrawItem draws no item at all without the fill.
    if (m_ButtonLayout) {
        m_Fill = m_ButtonLayout->GetImageRegion(kFill);
        m_Ring = m_ButtonLayout->GetImageRegion(kRing);
        m_Glow = boost::dynamic_pointer_cast<qx::layout::StretchingImageRegion>(m_ButtonLayout->GetEntity(kGlow));
        if (m_Fill)
            m_Fill->SetColor(qx::Color::BLACK);
        else
            InternalReportMissing(kFill);
        if (!m_Ring)
            InternalReportMissing(kRing);
        if (!m_Glow)
            InternalReportMissing(kGlow);
    }
    // The glows are made visible once here; from then on their alpha alone, set in every Update,
    // decides how much of them shows.
    if (m_Layout) {
        const wchar_t* const arrows[2] = {kSpinArrowLeft, kSpinArrowRight};
        for (int k = 0; k < 2; ++k) {
            m_SpinArrowGlows[k] = m_Layout->GetImageRegion(arrows[k]);
            if (m_SpinArrowGlows[k])
                m_SpinArrowGlows[k]->visible = true;
            else
                InternalReportMissing(arrows[k]);
        }
    }
    // Has to come before the line pivots below, which use the axis position and screen size that
    // it stores.
    InternalBuildGeometry();
    InitAnimations();
    if (!m_Layout)
        return;
    m_Layout->SetColoredEntityColor(kLabelText, m_Colour);
    m_Layout->SetEntityRotation(kLabelText, kLabelRotation);
    // The lines turn about the axis: their pivots sit on it.
    for (const wchar_t* line : kLines) {
        const boost::shared_ptr<qx::layout::Entity> entity = m_Layout->GetEntity(line);
        if (!entity)
            continue;
        // The pivot is expressed as a fraction of the entity's own rectangle and may lie outside
        // it. With the rectangle starting at x = 100, 200 wide, and the axis at x = 500, pivotX is
        // (500 - 100) / 200 = 2. Empty rectangles are passed over, as the division would fail.
        const qx::BaseRectangle<float> rect = entity->GetRect(0.0f, 0.0f, m_ScreenWidth, m_ScreenHeight);
        if (rect.width > 0.0f && rect.height > 0.0f) {
            entity->pivotX = (m_AxisX - rect.x) / rect.width;
            entity->pivotY = (m_AxisY - rect.y) / rect.height;
        }
    }
    // Through the token: whoever else holds the layout cannot call into a
    // menu that is gone.
    const boost::weak_ptr<RadialMenu*> self = m_Self;
    // The left arrow's tap reaches StartTransition through OnSpinLeftTapped, which checks the
    // menu's state itself, since the layout calls it directly.
    m_Layout->RegisterOnTapCallback(kSpinArrowLeft, [self] {
        const boost::shared_ptr<RadialMenu*> live = self.lock();
        if (live && *live)
            (*live)->OnSpinLeftTapped();
    });
    m_Layout->RegisterOnTapCallback(kSpinArrowRight, [self] {
        const boost::shared_ptr<RadialMenu*> live = self.lock();
        if (live && *live)
            (*live)->OnSpinRightTapped();
    });
}

// Clears the pointer inside the token instead of relying on the token's end: a caller that has
// locked or copied it, such as InternalUpdateSelection, keeps it alive beyond the menu and must
// read null from it.
RadialMenu::~RadialMenu()
{
    *m_Self = nullptr;
}

// Logs a missing part once per name. The menu layout may itself be null here, when only the button
// layout was found, so its id is read conditionally.
void RadialMenu::InternalReportMissing(const wchar_t* name)
{
    if (!m_Reported.IsNew(name))
        return;
    QX_LOG(g_UIWarn) << "radial menu: " << (m_Layout ? m_Layout->GetId() : qx::String()) << " has no "
                     << qx::String(name) << "; the menu goes without it\n";
}

// Derives the ring from three helper points: the radius and base angle from axis to centre, the
// step between items from the neighbour, and a mirrored point on the other side of the centre.
// m_HasGeometry is set only at the end, so an early exit leaves the menu undrawn and deaf to
// touches.
void RadialMenu::InternalBuildGeometry()
{
    GetOrientedViewSize(m_ScreenWidth, m_ScreenHeight);
    if (!m_Layout)
        return;
    bool complete = true;
    // Goes through all three points before giving up, so that one run reports every missing name.
    for (const wchar_t* point : {kAxisPoint, kCentrePoint, kNeighbourPoint}) {
        if (!m_Layout->GetEntity<qx::layout::HelperPoint>(point)) {
            InternalReportMissing(point);
            complete = false;
        }
    }
    if (!complete)
        return;
    const qx::layout::Layout::Point axis =
        m_Layout->GetHelperPointPosition(kAxisPoint, 0.0f, 0.0f, m_ScreenWidth, m_ScreenHeight);
    const qx::layout::Layout::Point centre =
        m_Layout->GetHelperPointPosition(kCentrePoint, 0.0f, 0.0f, m_ScreenWidth, m_ScreenHeight);
    const qx::layout::Layout::Point neighbour =
        m_Layout->GetHelperPointPosition(kNeighbourPoint, 0.0f, 0.0f, m_ScreenWidth, m_ScreenHeight);
    m_AxisX = axis.getX();
    m_AxisY = axis.getY();
    m_CentreX = centre.getX();
    m_CentreY = centre.getY();
    m_NeighbourX = neighbour.getX();
    m_NeighbourY = neighbour.getY();
    m_AxisOnTheRight = m_AxisX > 0.5f * m_ScreenWidth;

    // The test below is written as a negated comparison so that a radius that is not a number
    // fails it too.
    const float dx = m_CentreX - m_AxisX;
    const float dy = m_CentreY - m_AxisY;
    m_Radius = std::sqrt(dx * dx + dy * dy);
    // Everything below divides by the radius.
    QX_FAIL_COND(!(m_Radius >= 1.0f) || !std::isfinite(m_Radius), g_UIWarn,
                 "radial menu: the centre of " << m_Layout->GetId() << " lies on its axis; the menu stays empty");
    // Screen y grows downward, so the sign is flipped here and again in GetSlotPosition; the two
    // must change together. With both flips, slot angle 0 lands exactly on the centre point.
    m_BaseAngle = -std::atan2(dy, dx);
    // The unit vector along the rim at the centre button, square to the radius. InternalOnMove
    // projects a drag on it to tell a push along the rim from one across it.
    m_TangentX = -dy / m_Radius;
    m_TangentY = dx / m_Radius;
    // The signed angle from centre to neighbour. With the centre at -170 degrees and the neighbour
    // at 170, the raw difference is 340 and the correction below makes it -20. A step near zero is
    // turned down, because Draw divides by it.
    m_ItemSpacing = std::atan2(m_NeighbourY - m_AxisY, m_NeighbourX - m_AxisX) + m_BaseAngle;
    // The angles come out of atan2 in -pi..pi: the step between two items
    // is the short way round.
    if (m_ItemSpacing > 0.5f * kTwoPi)
        m_ItemSpacing -= kTwoPi;
    else if (m_ItemSpacing < -0.5f * kTwoPi)
        m_ItemSpacing += kTwoPi;
    QX_FAIL_COND(std::fabs(m_ItemSpacing) < 1e-4f, g_UIWarn,
                 "radial menu: the neighbour of " << m_Layout->GetId() << " lies on the centre's line; the menu stays empty");
    // The same step on the far side of the centre. This is where slot 1 rests, while the neighbour
    // point is where slot -1 rests; the taps in InternalOnRelease depend on that.
    const float mirrored = m_ItemSpacing + m_BaseAngle;
    m_MirroredX = m_AxisX + m_Radius * std::cos(mirrored);
    m_MirroredY = m_AxisY - m_Radius * std::sin(mirrored);
    // A fill 100 wide gives the centre a hit radius of 0.5 * 100 * 1.3 = 65 and each neighbour
    // 32.5. Without a fill the radii are 0, and since the circle test is strict, no tap can hit.
    const float width = m_Fill ? m_Fill->GetWidth() : 0.0f;
    m_CentreHitRadius = 0.5f * width * kHitWidening;
    m_NeighbourHitRadius = 0.5f * 0.5f * width * kHitWidening;
    m_MirroredHitRadius = m_NeighbourHitRadius;
    m_HasGeometry = true;
}

void RadialMenu::InitAnimations()
{
    BuildWidgetPressTracks(m_Pulse, m_Blink, m_Highlight, m_RingGrowth);
    // The ring's extra halo: held at half alpha for the first 80 milliseconds, then faded to
    // nothing by the end of the selection.
    m_RingFade = KeyframeTrack(0.0f);
    m_RingFade.AddKeyframe(0, 0.5f, kLinear);
    m_RingFade.AddKeyframe(80, 0.5f, kLinear);
    m_RingFade.AddKeyframe(kSelectionMilliseconds, 0.0f, kQuadraticIn);
    m_RingFade.Reset();
}

// Transitions -----------------------------------------------------------------

void RadialMenu::InitTransitionIn()
{
    // All key times below count in fifteenths of the transition time. With 900 milliseconds a unit
    // is 60, so the last move, ending at unit 13, is over at 780. The integer division drops any
    // remainder.
    const int u = AnimatedEntity::GetTransitionTimeMilliseconds() / 15;
    struct Key {
        int units;
        float value;
        InterpolationType type;
    };
    // Starts each track on its first key's value and plays it at once. Line and slot tracks hold
    // the angle still to travel, with 0 as the resting place; the backdrop track holds a fraction
    // of full alpha.
    const auto build = [u](float start, std::initializer_list<Key> keys) {
        KeyframeTrack track(start);
        for (const Key& key : keys)
            track.AddKeyframe(key.units * u, key.value, key.type);
        track.Play();
        return track;
    };
    m_Transition[kTrackLine3] = build(kLineStartAngle, {{0, kLineStartAngle, kQuadraticOut}, {5, 0.0f, kQuadraticOut}});
    m_Transition[kTrackLine2] = build(kLineStartAngle, {{0, kLineStartAngle, kQuadraticOut},
                                                        {2, kLineStartAngle, kQuadraticOut},
                                                        {7, 0.0f, kQuadraticOut}});
    m_Transition[kTrackLine1] = build(kLineStartAngle, {{0, kLineStartAngle, kQuadraticOut},
                                                        {4, kLineStartAngle, kQuadraticOut},
                                                        {9, 0.0f, kQuadraticOut}});
    m_Transition[kTrackSlotAfter] = build(kSlotStartAngle, {{0, kSlotStartAngle, kQuadraticOut},
                                                            {4, kSlotStartAngle, kQuadraticOut},
                                                            {9, 0.0f, kQuadraticOut}});
    m_Transition[kTrackSlotCentre] = build(kSlotStartAngle, {{0, kSlotStartAngle, kLinear},
                                                             {6, kSlotStartAngle, kQuadraticOut},
                                                             {11, 0.0f, kQuadraticOut}});
    m_Transition[kTrackSlotBefore] = build(kSlotStartAngle, {{0, kSlotStartAngle, kLinear},
                                                             {8, kSlotStartAngle, kQuadraticOut},
                                                             {13, 0.0f, kQuadraticOut}});
    m_Transition[kTrackBackdrop] = build(0.0f, {{0, 0.0f, kLinear}, {5, 0.0f, kLinear}, {10, 1.0f, kLinear}});
    m_MenuState = kMenuComingIn;
    // A step of zero applies the starting angles and alphas to the layout at once, so that a Draw
    // before the next real Update does not show the menu at rest.
    Update(qx::Timestep(0));
}

void RadialMenu::InitTransitionOut()
{
    // The longest end time must be taken before the loop below replaces the tracks. Reversing
    // every track over this common length, not over its own, keeps the stagger: the slot that came
    // in last leaves first.
    int longest = 0;
    for (const KeyframeTrack& track : m_Transition)
        longest = std::max(longest, track.GetEndTime());
    // Never brought in: there is nothing to play backwards.
    if (m_Transition[kTrackBackdrop].GetKeyframes().empty()) {
        m_MenuState = kMenuGone;
        return;
    }
    for (KeyframeTrack& track : m_Transition) {
        track.Reset();
        track = track.Reverse(static_cast<float>(longest));
        track.Play();
    }
    m_MenuState = kMenuGoingOut;
}

// Advances the entrance or exit and changes the state once all tracks have ended. OnUpdate stands
// in its own statement so that no track is skipped when an earlier one is unfinished. A menu
// already gone passes through without a change of state.
void RadialMenu::UpdateTransition(const qx::Timestep& step)
{
    bool finished = true;
    for (KeyframeTrack& track : m_Transition) {
        track.OnUpdate(step);
        finished = finished && track.IsFinished();
    }
    if (finished) {
        if (m_MenuState == kMenuComingIn)
            m_MenuState = kMenuActive;
        else if (m_MenuState == kMenuGoingOut)
            m_MenuState = kMenuGone;
    }
    if (!m_Layout)
        return;
    m_Layout->SetEntityRotation(kLines[0], m_Transition[kTrackLine1].GetValue());
    m_Layout->SetEntityRotation(kLines[1], m_Transition[kTrackLine2].GetValue());
    m_Layout->SetEntityRotation(kLines[2], m_Transition[kTrackLine3].GetValue());
    // One fraction fades the backdrop, the two plain arrows and the label together. Update
    // multiplies the spin arrows' glow by the same track.
    const uint8_t alpha = AlphaByte(m_Transition[kTrackBackdrop].GetValue());
    for (const wchar_t* name : {kBackdrop, kArrowDown, kArrowUp, kLabelText})
        m_Layout->SetColoredEntityAlpha(name, alpha);
}

// Frame -----------------------------------------------------------------------

uint8_t RadialMenu::GetGlowAlpha() const
{
    // One full swing a second, from the time summed in Update: 127 at 0, 255 after a quarter
    // second, 0 after three quarters.
    const float pulse = (std::sin(kTwoPi * m_Elapsed) + 1.0f) * 127.5f;
    return static_cast<uint8_t>(std::min(255.0f, std::max(0.0f, pulse)));
}

// Call once per frame. The transition goes first because the glow below reads the backdrop track
// it advances.
void RadialMenu::Update(const qx::Timestep& step)
{
    m_Elapsed += static_cast<float>(step.GetMilliseconds()) * 0.001f;
    if (m_MenuState != kMenuActive)
        UpdateTransition(step);
    const float glow = static_cast<float>(GetGlowAlpha()) * m_Transition[kTrackBackdrop].GetValue();
    for (const boost::shared_ptr<qx::layout::ImageRegion>& arrow : m_SpinArrowGlows) {
        if (arrow)
            arrow->SetAlpha(static_cast<uint8_t>(std::min(255.0f, std::max(0.0f, glow))));
    }
    InternalUpdateSpin(step);
    // Must stay last: the item's action may destroy the menu, and nothing of it may be touched
    // afterwards.
    InternalUpdateSelection(step);
}

// A timer at kSpinSeconds means the ring is at rest. The index changes in the same step in which
// the offset falls back to 0, so nothing jumps: at the end of a spin to the next item, slot 1
// stands at the centre and then becomes slot 0 in the same place.
void RadialMenu::InternalUpdateSpin(const qx::Timestep& step)
{
    if (m_SpinTimer >= kSpinSeconds)
        return;
    m_SpinTimer += static_cast<float>(step.GetMilliseconds()) * 0.001f;
    if (m_SpinTimer < kSpinSeconds)
        return;
    m_SpinTimer = kSpinSeconds;
    m_CurrentIndex = InternalWrap(m_CurrentIndex + (m_SpinDirection == kTransitionNext ? 1 : -1));
}

// Plays the selection tracks and, when they end, runs the chosen item's action. Answers false only
// if that action destroyed the menu; the caller must then leave its members alone.
bool RadialMenu::InternalUpdateSelection(const qx::Timestep& step)
{
    if (!m_Animating)
        return true;
    for (KeyframeTrack* track : {&m_Pulse, &m_Blink, &m_Highlight, &m_RingGrowth, &m_RingFade})
        track->OnUpdate(step);
    // The two halo tracks are not waited for; blink, pulse and highlight alone decide when the
    // selection is over.
    if (!m_Blink.IsFinished() || !m_Pulse.IsFinished() || !m_Highlight.IsFinished())
        return true;
    // Cleared before the action runs, so that a menu which outlives it takes input again. If the
    // menu left the active state during the animation, the action is dropped.
    m_Animating = false;
    if (m_MenuState != kMenuActive || m_CurrentIndex >= GetItemCount())
        return true;
    const boost::shared_ptr<qx::layout::ImageRegion>& icon = m_Items[static_cast<size_t>(m_CurrentIndex)].icon;
    if (!icon || !icon->onTap)
        return true;
    // The action may take the screen, and the menu with it, down.
    const boost::shared_ptr<RadialMenu*> self = m_Self;
    // Copied, because the original lives in the icon and could be destroyed along with the menu
    // while it is still running.
    const boost::function<void()> action = icon->onTap;
    action();
    return *self != nullptr;
}

// Brings any index into 0 to count - 1. The remainder in C++ keeps the sign of the dividend, so
// with five items -1 stays -1 until the count is added, giving 4. An empty menu answers 0, which
// is not a valid index: callers must compare with the count before reading an item.
int RadialMenu::InternalWrap(int index) const
{
    const int count = GetItemCount();
    if (count == 0)
        return 0;
    const int wrapped = index % count;
    return wrapped < 0 ? wrapped + count : wrapped;
}

// Spins and selection ---------------------------------------------------------

void RadialMenu::StartTransition(TransitionDirection direction)
{
    // A request during a running spin is dropped, not queued, and makes no sound. The index
    // therefore moves by one item per completed spin.
    if (m_SpinTimer < kSpinSeconds)
        return;
    m_SpinTimer = 0.0f;
    m_SpinDirection = direction;
    PlayWidgetSound(sound::SoundLoader::GetUISoundRadial());
}

void RadialMenu::OnSpinLeftTapped()
{
    if (m_MenuState == kMenuActive && !m_Animating)
        StartTransition(kTransitionNext);
}

void RadialMenu::OnSpinRightTapped()
{
    if (m_MenuState == kMenuActive && !m_Animating)
        StartTransition(kTransitionPrevious);
}

// The angle the whole ring is turned by at this moment, eased at both ends: a quarter of the way
// through the time it is about 0.16 of a step, at half time exactly 0.5. It is negative for the
// next item because slot 1 must travel from one step down to 0.
float RadialMenu::GetSpinOffset() const
{
    if (m_SpinTimer >= kSpinSeconds)
        return 0.0f;
    const float t = std::max(0.0f, m_SpinTimer) / kSpinSeconds;
    const float eased = (3.0f - 2.0f * t) * t * t * m_ItemSpacing;
    return m_SpinDirection == kTransitionNext ? -eased : eased;
}

void RadialMenu::PlaySelectedAnimation()
{
    if (m_Animating)
        return;
    // From here on OnEvent refuses input until InternalUpdateSelection clears the flag, so neither
    // a spin nor a second tap can change the current item before its action runs.
    m_Animating = true;
    for (KeyframeTrack* track : {&m_Pulse, &m_Blink, &m_Highlight, &m_RingGrowth, &m_RingFade})
        track->Play();
    if (m_CurrentIndex < GetItemCount())
        PlayWidgetSound(m_Items[static_cast<size_t>(m_CurrentIndex)].sound);
}

// Keeps the state that DrawItem goes by. The fill is one object shared by all slots, so DrawItem
// sets its colour again for each item it draws.
void RadialMenu::TransitionButtonState(ButtonState state)
{
    if (m_Fill) {
        if (state == Pressed)
            SetRGBOf(*m_Fill, m_Colour);
        else if (state == Normal || state == PressedOutside || state == Released || state == Cancelled)
            SetRGBOf(*m_Fill, qx::Color::BLACK);
    }
    m_ButtonState = state;
}

// Input -----------------------------------------------------------------------

bool RadialMenu::InternalInCircle(float centreX, float centreY, float radius, float x, float y) const
{
    const float dx = x - centreX;
    const float dy = y - centreY;
    return dx * dx + dy * dy < radius * radius;
}

// A tap counts only if both the press and the release fall in the circle, so sliding onto a button
// and letting go does not trigger it.
bool RadialMenu::CheckForTapInCircle(float centreX, float centreY, float radius, float x, float y) const
{
    return InternalInCircle(centreX, centreY, radius, x, y) &&
           InternalInCircle(centreX, centreY, radius, m_PressX, m_PressY);
}

// Translates a drag along the rim into a spin, swapping the sense with the side the axis is on. A
// drag along the tangent means next with the axis on the right and previous with it on the left; a
// drag against it means the opposite.
TransitionDirection RadialMenu::InternalDragDirection(bool alongTangent) const
{
    return alongTangent == m_AxisOnTheRight ? kTransitionNext : kTransitionPrevious;
}

// Answers true when the event is used up and should not reach the screen. Negative pointer ids are
// turned away because -1 stands for no tracked pointer.
bool RadialMenu::OnEvent(const qx::Event& event)
{
    if (m_MenuState != kMenuActive || m_Animating || !m_HasGeometry)
        return false;
    WidgetPointer pointer;
    if (!GetWidgetPointer(event, pointer) || pointer.pointer < 0)
        return false;
    switch (pointer.id) {
    case qx::kPointerPressEventId:
        return InternalOnPress(pointer.x, pointer.y, pointer.pointer);
    case qx::kPointerMoveEventId:
        return InternalOnMove(pointer.x, pointer.y, pointer.pointer);
    case qx::kPointerReleaseEventId:
        return InternalOnRelease(pointer.x, pointer.y, pointer.pointer);
    default:
        // A cancelled touch leaves nothing tracked that a later event of
        // another finger could be swallowed by.
        TransitionButtonState(Cancelled);
        if (pointer.pointer == m_TrackedPointer) {
            m_TrackedPointer = -1;
            m_PressValid = false;
            if (m_Layout)
                m_Layout->ResetPointerState(pointer.pointer);
        }
        return false;
    }
}

bool RadialMenu::InternalOnPress(int32_t x, int32_t y, int32_t pointer)
{
    m_PressValid = true;
    m_DragGesture = kDragNone;
    m_TrackedPointer = pointer;
    m_PressX = static_cast<float>(x);
    m_PressY = static_cast<float>(y);
    // A press on a spin arrow arms no drag and stays valid however far it is from the centre.
    // Elsewhere, a press near the centre arms a drag, one in between is only a possible tap, and
    // one beyond the limit is ignored on release.
    const bool onArrow =
        m_Layout && m_Layout->OnPointerPressed(0.0f, 0.0f, m_ScreenWidth, m_ScreenHeight, m_PressX, m_PressY, pointer);
    if (!onArrow) {
        const float dx = m_PressX - m_CentreX;
        const float dy = m_PressY - m_CentreY;
        const float squared = dx * dx + dy * dy;
        if (squared < kDragArmDistanceSquared)
            m_DragGesture = kDragArmed;
        else if (squared > kPressLimitDistanceSquared)
            m_PressValid = false;
    }
    if (CheckForTapInCircle(m_CentreX, m_CentreY, m_CentreHitRadius, m_PressX, m_PressY))
        TransitionButtonState(Pressed);
    // Even a press on a button is left for the screen to see; the menu claims the gesture only on
    // a later move or release.
    return false;
}

bool RadialMenu::InternalOnMove(int32_t x, int32_t y, int32_t pointer)
{
    // Nothing pressed on the menu: the move is the screen's.
    if (m_TrackedPointer < 0)
        return false;
    // While one finger is tracked, the moves of others are used up without effect.
    if (pointer != m_TrackedPointer)
        return true;
    const float px = static_cast<float>(x);
    const float py = static_cast<float>(y);
    const bool inside = InternalInCircle(m_CentreX, m_CentreY, m_CentreHitRadius, px, py);
    // Sliding off the centre button and back switches its pressed look. Once a drag has set the
    // state to Released, neither branch applies, so the button stays unpressed for the rest of the
    // gesture.
    if (m_ButtonState == PressedOutside && inside)
        TransitionButtonState(Pressed);
    else if (m_ButtonState == Pressed && !inside)
        TransitionButtonState(PressedOutside);
    const float dx = px - m_PressX;
    const float dy = py - m_PressY;
    // The part of the movement that runs along the rim, always measured from the press point.
    // Compared with the full length it gives the cosine: of a 10 pixel drag, 8 along the rim is
    // enough to spin, 5 is not. A drag that fails stays armed and is tested again on the next
    // move.
    const float along = dx * m_TangentX + dy * m_TangentY;
    switch (m_DragGesture) {
    case kDragArmed: {
        const float length = std::sqrt(dx * dx + dy * dy);
        if (along > kDragCosine * length) {
            m_DragGesture = kDragSpunForward;
            TransitionButtonState(Released);
            StartTransition(InternalDragDirection(true));
        } else if (along < -kDragCosine * length) {
            m_DragGesture = kDragSpunBackward;
            TransitionButtonState(Released);
            StartTransition(InternalDragDirection(false));
        } else {
            return false;
        }
        m_PressValid = true;
        return true;
    }
    case kDragSpunBackward:
        // Back past the press point: once more the other way.
        if (along > 0.0f) {
            // Allows a single reversal per touch; after it, further moves fall to the default
            // branch and are left to the screen.
            m_DragGesture = kDragFinished;
            StartTransition(InternalDragDirection(true));
        }
        return true;
    case kDragSpunForward:
        if (along < 0.0f) {
            m_DragGesture = kDragFinished;
            StartTransition(InternalDragDirection(false));
        }
        return true;
    default:
        return false;
    }
}

bool RadialMenu::InternalOnRelease(int32_t x, int32_t y, int32_t pointer)
{
    if (m_TrackedPointer < 0)
        return false;
    if (pointer != m_TrackedPointer)
        return true;
    // Tracking ends before any of the results below, so each way out leaves the menu ready for a
    // new press.
    m_TrackedPointer = -1;
    TransitionButtonState(Released);
    const float px = static_cast<float>(x);
    const float py = static_cast<float>(y);
    // Taken from the gesture before it is reset below. A finished drag must not also count as a
    // tap, even if the finger lifts over a button.
    const bool dragged =
        m_DragGesture == kDragSpunBackward || m_DragGesture == kDragSpunForward || m_DragGesture == kDragFinished;
    // The menu layout saw the press, so it sees the release: a tap on a
    // spin arrow spins the ring. After a drag the arrows keep still.
    bool arrowTapped = false;
    if (m_Layout) {
        if (m_PressValid && !dragged)
            arrowTapped = m_Layout->OnPointerReleased(0.0f, 0.0f, m_ScreenWidth, m_ScreenHeight, px, py, pointer);
        else
            m_Layout->ResetPointerState(pointer);
    }
    if (!m_PressValid)
        return false;
    if (dragged) {
        m_DragGesture = kDragNone;
        return true;
    }
    if (arrowTapped)
        return true;
    // The circles are tried in a fixed order after the arrows, so where they overlap the centre
    // wins. Selecting only starts the animation here; the action follows from Update.
    if (CheckForTapInCircle(m_CentreX, m_CentreY, m_CentreHitRadius, px, py)) {
        PlaySelectedAnimation();
        return true;
    }
    // The neighbour point is the place of slot -1, so a tap there brings the previous item to the
    // centre. The mirrored point, slot 1, brings the next.
    if (CheckForTapInCircle(m_NeighbourX, m_NeighbourY, m_NeighbourHitRadius, px, py)) {
        if (m_MenuState == kMenuActive && !m_Animating)
            StartTransition(kTransitionPrevious);
        return true;
    }
    if (CheckForTapInCircle(m_MirroredX, m_MirroredY, m_MirroredHitRadius, px, py)) {
        if (m_MenuState == kMenuActive && !m_Animating)
            StartTransition(kTransitionNext);
        return true;
    }
    // Taps on the menu's own area do not fall through to the screen.
    return InternalInCircle(m_AxisX, m_AxisY, kOwnAreaRadii * m_Radius, px, py);
}

// Drawing ---------------------------------------------------------------------

void RadialMenu::GetSlotPosition(float angle, float& x, float& y) const
{
    // Angles are relative to the centre slot: 0 gives the centre point, one item step the mirrored
    // point, and minus one step the neighbour point.
    x = m_AxisX + m_Radius * std::cos(angle + m_BaseAngle);
    y = m_AxisY - m_Radius * std::sin(angle + m_BaseAngle);
}

void RadialMenu::Draw(qx::SpriteGraphics& graphics)
{
    if (m_Items.empty() || !m_Layout || !m_HasGeometry)
        return;
    // The menu's own layout goes first so that the items are painted on top of it.
    m_Layout->Draw(graphics, m_TexturePack, 0.0f, 0.0f, m_ScreenWidth, m_ScreenHeight, 255);
    const float spin = GetSpinOffset();
    DrawActiveItemText(spin);
    // Five slots for three visible items: the outer two have size 0 at rest and grow in during a
    // spin. With fewer than five items an index appears in more than one slot; with three, slots 2
    // and -1 hold the same item.
    for (int slot = -2; slot <= 2; ++slot) {
        const int index = InternalWrap(m_CurrentIndex + slot);
        float transition = 0.0f;
        if (slot == -1)
            transition = m_Transition[kTrackSlotBefore].GetValue();
        else if (slot == 0)
            transition = m_Transition[kTrackSlotCentre].GetValue();
        else if (slot == 1)
            transition = m_Transition[kTrackSlotAfter].GetValue();
        const float angle = static_cast<float>(slot) * m_ItemSpacing + spin + transition;
        float x = 0.0f, y = 0.0f;
        GetSlotPosition(angle, x, y);
        // Size and alpha fall with the distance from the centre: 1 at the centre, 0.5 one step
        // away, 0 from two steps on. Halfway through a spin to the next item, slot 1 is half a
        // step away and gets 0.75, slot 2 gets 0.25. The entrance angle counts too, so items grow
        // as they arrive.
        const float factor = std::max(0.0f, 1.0f - 0.5f * std::fabs(angle / m_ItemSpacing));
        DrawItem(graphics, index, x, y, factor, factor);
    }
}

void RadialMenu::DrawActiveItemText(float spinOffset)
{
    if (!m_Layout)
        return;
    // The label belongs to the item at rest in the centre, so it is hidden while the ring turns.
    // The test for an empty list also protects the item access below.
    if (spinOffset != 0.0f || m_Items.empty()) {
        m_Layout->SetEntityVisible(kLabelText, false);
        return;
    }
    m_Layout->SetEntityVisible(kLabelText, true);
    // Looked up each time, so that a change of language shows at once;
    // laid out again only when the text changes.
    const qx::TextManager* texts = qx::TextManager::GetInstance();
    const qx::String& label = m_Items[static_cast<size_t>(m_CurrentIndex)].label;
    const qx::String text = texts ? texts->GetString(label) : qx::String();
    const boost::shared_ptr<qx::layout::AbstractText> shown = m_Layout->GetTextEntity(kLabelText);
    if (shown && shown->GetString() != text)
        m_Layout->SetMutableText(kLabelText, text);
}

void RadialMenu::InternalDrawEntity(qx::SpriteGraphics& graphics, const boost::shared_ptr<qx::layout::Entity>& entity,
                                    float left, float top, float width, float height, float scale, uint8_t alpha) const
{
    if (!entity)
        return;
    // Parts such as fill and ring are shared by all slots and keep the last values set, so scale
    // and alpha must be written before every draw.
    entity->scaleX = scale;
    entity->scaleY = scale;
    entity->transformed = true;
    if (qx::layout::AbstractColoredEntity* coloured = dynamic_cast<qx::layout::AbstractColoredEntity*>(entity.get()))
        coloured->SetAlpha(alpha);
    entity->Draw(graphics, m_TexturePack, left, top, width, height, 255);
}

void RadialMenu::DrawItem(qx::SpriteGraphics& graphics, int index, float x, float y, float scale, float alpha)
{
    // The fill is required because its size gives the box that every part of the button is drawn
    // in, centred on the slot position.
    if (index < 0 || index >= GetItemCount() || !m_Fill)
        return;
    const float width = m_Fill->GetWidth();
    const float height = m_Fill->GetHeight();
    const float left = x - 0.5f * width;
    const float top = y - 0.5f * height;
    const uint8_t alphaByte = AlphaByte(alpha);
    const boost::shared_ptr<qx::layout::ImageRegion>& icon = m_Items[static_cast<size_t>(index)].icon;
    const bool current = index == m_CurrentIndex;
    if (!current || !m_Animating) {
        // Only the current item can look pressed: the icon turns white and the fill takes the
        // menu's colour. The others are reset explicitly, as they share the same fill.
        const bool pressed = current && m_ButtonState == Pressed;
        if (current && m_Glow)
            InternalDrawEntity(graphics, m_Glow, left, top, width, height, scale, GetGlowAlpha());
        if (icon)
            SetRGBOf(*icon, pressed ? qx::Color::WHITE : m_Colour);
        SetRGBOf(*m_Fill, pressed ? m_Colour : qx::Color::BLACK);
        InternalDrawEntity(graphics, m_Fill, left, top, width, height, scale, alphaByte);
        InternalDrawEntity(graphics, m_Ring, left, top, width, height, scale, alphaByte);
        InternalDrawEntity(graphics, icon, left, top, width, height, scale, alphaByte);
        return;
    }
    const float pulse = m_Pulse.GetValue();
    const float blink = m_Blink.GetValue();
    const float highlight = m_Highlight.GetValue();
    // The halo is an extra pass of the ring, drawn first so that it lies behind the button. It
    // grows with its own track and fades on its own alpha, regardless of the slot's.
    InternalDrawEntity(graphics, m_Ring, left, top, width, height, scale * pulse * m_RingGrowth.GetValue(),
                       AlphaByte(m_RingFade.GetValue()));
    unsigned char a = 0, r = 0, g = 0, b = 0;
    m_Colour.GetARGB(a, r, g, b);
    // The highlight blends between the two looks used above: at 0 the fill is black and the icon
    // has the menu's colour, at 1 the fill has the menu's colour and the icon is white.
    m_Fill->SetRGB(Times(r, highlight), Times(g, highlight), Times(b, highlight));
    if (icon)
        icon->SetRGB(Toward255(r, highlight), Toward255(g, highlight), Toward255(b, highlight));
    // Blink scales the slot's alpha instead of replacing it, and fill, ring and icon share the
    // result so that the button flashes as one piece.
    const uint8_t blinked = Times(alphaByte, blink);
    InternalDrawEntity(graphics, m_Fill, left, top, width, height, scale * pulse, blinked);
    InternalDrawEntity(graphics, m_Ring, left, top, width, height, scale * pulse, blinked);
    InternalDrawEntity(graphics, icon, left, top, width, height, scale * pulse, blinked);
}

}  // namespace ui
}  // namespace zarn
