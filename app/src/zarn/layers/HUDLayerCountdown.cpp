// The HUD's start countdown, race-timer beeps and speedometer figures.

#include <algorithm>
#include <cmath>

#include "qx/layout/Entity.h"
#include "qx/layout/Layout.h"
#include "qx/layout/SubLayout.h"
#include "zarn/layers/HUDLayer.h"
#include "zarn/ui/WidgetSupport.h"

namespace zarn {
namespace layers {

// Runs the start countdown as a dial of figures that turns a quarter per second, then shows GO and
// slides it away. It also times the race-timer beeps and picks the speedometer's figure and unit.
// SetCountdownLayout supplies the layout, SetCountdownTimeLeftMillis poses it for each reading,
// EndCountdown freezes it on GO, and OnUpdateCountdown then runs out the GO time and drops the
// layout. The last three return early while m_CountdownLayout is null.
const wchar_t* const HUDLayer::kCountdownSound = L"ui/unique/countdown";
const wchar_t* const HUDLayer::kGoSound = L"ui/unique/go";
const wchar_t* const HUDLayer::kTimerBeepSound = L"ui/unique/racetimer_beep";
const wchar_t* const HUDLayer::kCopCounterLayout = L"HUD_COUNTER_COP";
const wchar_t* const HUDLayer::kRacerCounterLayout = L"HUD_COUNTER_RACER";

namespace {

const wchar_t* const kCountGo = L"count_go";
const wchar_t* const kCount1 = L"count_1";
const wchar_t* const kCount2 = L"count_2";
const wchar_t* const kCount3 = L"count_3";
const wchar_t* const kDiscCop = L"DISC_COP";
const wchar_t* const kDiscRacer = L"DISC_RACER";
const wchar_t* const kTickOffset = L"tick_offset";
const wchar_t* const kBackPivot = L"back_pivot";
const wchar_t* const kVignette = L"HUD_VIGNETTE";

void SetAnchorOffset(qx::layout::Layout& layout, const wchar_t* name, float x, float y)
{
    // A name the layout lacks is skipped, and the other entities still move.
    if (const boost::shared_ptr<qx::layout::Entity> entity = layout.GetEntity(name))
        entity->SetAnchorOffset(x, y);
}

// Each number has its own flag because two neighbours show together while the dial turns. The
// discs share one flag, so the choice between cop and racer is not made here.
void SetNumbersAndDiscsVisible(qx::layout::Layout& layout, bool go, bool one, bool two, bool three, bool discs)
{
    layout.SetEntityVisible(kCountGo, go);
    layout.SetEntityVisible(kCount1, one);
    layout.SetEntityVisible(kCount2, two);
    layout.SetEntityVisible(kCount3, three);
    layout.SetEntityVisible(kDiscCop, discs);
    layout.SetEntityVisible(kDiscRacer, discs);
}

}  // namespace

void HUDLayer::PlayInterfaceSound(const qx::String& name)
{
    ui::PlayWidgetSound(name);
}

// The type, the previous time and the ended flag carry over to the new layout. After a finished
// countdown, SetCountdownTimeLeftMillis has to clear that flag before the next OnUpdateCountdown,
// which would otherwise drop the layout.
void HUDLayer::SetCountdownLayout(const boost::shared_ptr<qx::layout::Layout>& layout)
{
    m_CountdownLayout = layout;
    m_CountdownDisc.SetLayout(layout);
    // Without a vignette of its own the vignette stays as it was.
    if (!layout)
        return;
    if (const boost::shared_ptr<qx::layout::SubLayout> vignette = layout->GetSubLayout(kVignette))
        m_VignetteLayout = vignette->referencedLayout();
}

// The dial rests for most of a second and makes its quarter turn in the last kCountdownGoMs
// milliseconds. At 2000 the rest is 0 and the angle is two quarter turns; at 2999 it is held at
// three.
float HUDLayer::GetCountdownAngle(int32_t milliseconds)
{
    const int32_t seconds = milliseconds / 1000;
    const int32_t rest = milliseconds - 1000 * seconds;
    const float base = static_cast<float>(seconds) * kQuarterTurn;
    if (rest > kCountdownGoMs - 1)
        return base + kQuarterTurn;
    // The cube makes the turn start fast and settle gently as the rest runs down to 0.
    const float eased = static_cast<float>(rest) * kCountdownEasePerMs;
    return base + eased * eased * eased * kQuarterTurn;
}

// Steps at the same marks as the sounds, so a reading exactly on a mark already counts as the next
// figure. Empty before the first mark and once the layout is gone.
const wchar_t* HUDLayer::GetCountdownShown() const
{
    if (!m_CountdownLayout || m_CountdownLayoutType != kCountdownFull)
        return L"";
    if (m_CountdownEnded != 0.0f)
        return L"GO";
    const float left = m_PreviousCountdownTime;
    if (left > static_cast<float>(kCountdownThreeMs))
        return L"";
    if (left > static_cast<float>(kCountdownTwoMs))
        return L"3";
    if (left > static_cast<float>(kCountdownOneMs))
        return L"2";
    if (left > static_cast<float>(kCountdownGoMs))
        return L"1";
    return L"GO";
}

void HUDLayer::SetCountdownTimeLeftMillis(int32_t milliseconds, int32_t type)
{
    if (!m_CountdownLayout)
        return;
    qx::layout::Layout& layout = *m_CountdownLayout;
    m_CountdownLayoutType = type;
    if (type == kCountdownFull) {
        const float previous = m_PreviousCountdownTime;
        const float now = static_cast<float>(milliseconds);
        // One sound a call at most: a jump across several marks plays the
        // first of them.
        const float marks[] = {static_cast<float>(kCountdownThreeMs), static_cast<float>(kCountdownTwoMs),
                               static_cast<float>(kCountdownOneMs), static_cast<float>(kCountdownGoMs)};
        for (int mark = 0; mark < 4; ++mark) {
            // The previous time must lie strictly above the mark, so repeating a reading on it
            // stays silent, while a jump back up arms it again.
            if (previous > marks[mark] && now <= marks[mark]) {
                PlayInterfaceSound(mark == 3 ? kGoSound : kCountdownSound);
                break;
            }
        }
        m_PreviousCountdownTime = now;

        // The ranges overlap by 249 ms so that the outgoing and incoming numbers are both seen
        // during the turn: at 2100 both 3 and 2 show. The 1 has no lower limit and stays on beside
        // GO.
        SetNumbersAndDiscsVisible(layout, milliseconds <= 249, milliseconds <= 1249,
                                  milliseconds >= 1001 && milliseconds <= 2249,
                                  milliseconds >= 2001 && milliseconds <= 3249, milliseconds <= 3249);
        // OnDraw gives the vignette an alpha of 1 minus this. At 0 ms the fade is 0.25, so the
        // vignette is at 0.75.
        if (milliseconds <= 249)
            m_FadeIn = std::min(1.0f, std::max(0.0f, static_cast<float>(250 - milliseconds) * 0.001f));

        const float angle = GetCountdownAngle(milliseconds);
        layout.SetImageRotation(kCountGo, angle);
        // Each number is turned so that it stands upright at its own rest angle: the 1 rests at
        // one quarter turn, and three more make a full circle.
        layout.SetImageRotation(kCount1, angle + 4.712389f);
        layout.SetImageRotation(kCount2, angle + 3.1415927f);
        layout.SetImageRotation(kCount3, angle + kQuarterTurn);
        m_CountdownDisc.SetCountdownRotation(angle);

        // The numbers sit a quarter turn apart about the pivot, the current
        // one at the tick, in fractions of the screen. Before the layer has
        // a size there is no screen to measure against: they stay put.
        const float width = static_cast<float>(GetWidth());
        const float height = static_cast<float>(GetHeight());
        float dx = 0.0f;
        float dy = 0.0f;
        if (width > 0.0f && height > 0.0f) {
            const qx::layout::Layout::Point tick = layout.GetHelperPointPosition(kTickOffset, 0.0f, 0.0f, width, height);
            const qx::layout::Layout::Point pivot =
                layout.GetHelperPointPosition(kBackPivot, 0.0f, 0.0f, width, height);
            dx = (tick.getX() - pivot.getX()) / width;
            dy = (tick.getY() - pivot.getY()) / height;
        }
        const float c = std::cos(angle);
        const float s = std::sin(angle);
        // (u, v) is the pivot-to-tick vector turned by the angle; the other numbers use it turned
        // by further quarters. With dx 0.1, dy 0 and a quarter-turn angle, u is 0 and v is -0.1,
        // so count_1 gets offset (0, 0) and sits on the tick.
        const float u = dx * c + dy * s;
        const float v = dy * c - dx * s;
        SetAnchorOffset(layout, kCountGo, u - dx, v - dy);
        SetAnchorOffset(layout, kCount1, -v - dx, u - dy);
        SetAnchorOffset(layout, kCount2, -u - dx, -v - dy);
        SetAnchorOffset(layout, kCount3, v - dx, -u - dy);
        m_CountdownDisc.SetLayoutOffset(0.0f, 0.0f);

        // The tutorial's prompt gives way to GO.
        if (milliseconds < kTutorialTextCutOffMs && !m_Tutorial.IsTutorialTextAnimating() &&
            !m_Tutorial.GetTutorialText().empty())
            m_Tutorial.HideTutorialText();
    } else if (type == kCountdownHidden) {
        SetNumbersAndDiscsVisible(layout, false, false, false, false, false);
    }
    // Any reading, whatever its type, cancels an earlier EndCountdown and stops the GO slide.
    m_CountdownEnded = 0.0f;
}

// Runs once per countdown: the ended flag turns a repeated call away, so the GO time is not
// restarted.
void HUDLayer::EndCountdown()
{
    if (!m_CountdownLayout || m_CountdownEnded != 0.0f || m_CountdownLayoutType != kCountdownFull)
        return;
    qx::layout::Layout& layout = *m_CountdownLayout;
    SetNumbersAndDiscsVisible(layout, true, false, false, false, true);
    // Zero rotation and offset are the pose for angle 0, with GO upright on the tick.
    layout.SetImageRotation(kCountGo, 0.0f);
    SetAnchorOffset(layout, kCountGo, 0.0f, 0.0f);
    m_CountdownDisc.SetCountdownRotation(0.0f);
    m_CountdownEnded = 1.0f;
    m_GoTimeLeft = kGoShowSeconds;
}

void HUDLayer::OnUpdateCountdown(const qx::Timestep& step)
{
    if (!m_CountdownLayout || m_CountdownEnded == 0.0f)
        return;
    m_GoTimeLeft -= static_cast<float>(step.GetMilliseconds()) * 0.001f;
    if (m_GoTimeLeft <= 0.0f) {
        m_GoTimeLeft = 0.0f;
        m_CountdownDisc.SetLayoutOffset(0.0f, 0.0f);
        m_CountdownLayout.reset();
        // The pointer is null by now, so this makes the disc let go of the layout too.
        m_CountdownDisc.SetLayout(m_CountdownLayout);
        return;
    }
    if (m_GoTimeLeft <= kGoSlideSeconds) {
        // Zero at 0.5 s left, half of kGoSlide at 0.25 s and all of it at 0 s. The factor 2 and
        // kGoSlideSeconds must agree, or GO jumps as the slide begins.
        const float y = -(1.0f - 2.0f * m_GoTimeLeft) * kGoSlide;
        SetAnchorOffset(*m_CountdownLayout, kCountGo, 0.0f, y);
        m_CountdownDisc.SetLayoutOffset(0.0f, y);
    }
}

void HUDLayer::UpdateRaceTimerSound(float seconds)
{
    // NaN beeps nothing and is not kept: the next reading compares with the
    // last real one.
    if (!(seconds == seconds))
        return;
    if (seconds <= static_cast<float>(kRaceTimerBeepSeconds)) {
        // Unlike the countdown, every mark crossed beeps. Going from 3.2 to 1.9 beeps for 3 and 2
        // if both are in range, then stops at 1, which is not reached yet.
        for (int32_t mark = kRaceTimerBeepSeconds; mark >= 0; --mark) {
            const float at = static_cast<float>(mark);
            if (at < seconds)
                break;
            if (m_PreviousRaceTimerValue > at)
                PlayInterfaceSound(kTimerBeepSound);
        }
    }
    // Stored above the beep range as well, since the first mark needs an earlier reading above it.
    m_PreviousRaceTimerValue = seconds;
}

int32_t HUDLayer::GetSpeedometerValue(float scaledSpeed)
{
    // The sign is dropped so that reversing shows a positive figure.
    return MetersPerSecToCurrentUnit(std::fabs(scaledSpeed));
}

qx::String HUDLayer::GetSpeedometerUnitsString()
{
    return LookUpString(IsUsingKph() ? L"UNIVERSAL_SPEEDOMETER_METRIC" : L"UNIVERSAL_SPEEDOMETER_IMPERIAL");
}

}  // namespace layers
}  // namespace zarn
