/*
 * Turns the lateral offset of the car behind into a needle position, a colour and a drop request,
 * and runs the marker's hit animation. Step spots arming and laying, and counts time in line from
 * what the last draw measured, so it has to come before BeginDraw clears the sighting.
 * OnBehindCarMarkerDrawn then measures the car and calls Update, which settles the colour and the
 * request.
 */
#include "zarn/layers/SpikeStripGuide.h"

#include <algorithm>
#include <cmath>

#include "qx/NextPowerOfTwo.h"
#include "qx/layout/LayoutData.h"
#include "zarn/debug/Tweaks.h"

namespace zarn {
namespace layers {

namespace {

qx::Color LayoutColour(const wchar_t* id)
{
    const qx::layout::LayoutData* data = qx::layout::LayoutData::GetInstance();
    return data ? data->GetColorByID(id) : qx::Color::WHITE;
}

}  // namespace

// A duration of zero or less finishes the animation at once, so Start(1, 1, 0) simply sets a
// steady 1.
void SpikeStripGuide::Animation::Start(float from, float to, float milliseconds)
{
    start = from;
    end = to;
    duration = std::max(0.0f, milliseconds);
    elapsed = 0.0f;
}

void SpikeStripGuide::Animation::Advance(float milliseconds)
{
    elapsed = std::min(duration, elapsed + std::max(0.0f, milliseconds));
}

float SpikeStripGuide::Animation::GetValue() const
{
    // Also keeps a zero duration out of the division below. A fade from 1 to 0 over 1000 ms gives
    // 0.75 at 250 ms.
    if (!(duration > 0.0f) || elapsed >= duration)
        return end;
    return start + (end - start) * (elapsed / duration);
}

SpikeStripGuide::SpikeStripGuide()
    : m_Active(false),
      m_Green(false),
      m_BehindSeen(false),
      m_LateralRatio(0.0f),
      m_InLineMs(0),
      m_Colour(LayoutColour(L"UI_RED")),
      m_DropRequested(false),
      m_SpinAngle(0.0f),
      m_Spinning(false)
{
}

// The marker stays opaque while the hit timer runs its second; Step then starts the one-second
// fade, which so ends no later than the two-second hold.
void SpikeStripGuide::StartHit()
{
    m_Hold.Start(0.0f, 1.0f, kHoldMs);
    m_HitTimer.Start(0.0f, 1.0f, kHitMs);
    m_MarkerAlpha.Start(1.0f, 1.0f, 0.0f);
    m_SpinAngle = 0.0f;
    m_Spinning = true;
}

void SpikeStripGuide::Step(const SpikeStripReading& strip, int32_t milliseconds)
{
    const float ms = static_cast<float>(std::max(0, milliseconds));
    // Both edges compare this reading with m_Active from the last step, so m_Active is updated
    // only after them.
    if (strip.armed && !m_Active) {
        m_PanelFade.Start(1.0f, 1.0f, 0.0f);
    } else if (!strip.armed && m_Active) {
        m_PanelFade.Start(1.0f, 0.0f, kFadeMs);
        // Laid in line with the car behind.
        if (m_Green)
            StartHit();
    }
    m_Active = strip.armed;
    if (m_Spinning)
        m_SpinAngle += ms * kSpinPerMs;
    if (m_HitTimer.IsRunning()) {
        m_HitTimer.Advance(ms);
        if (!m_HitTimer.IsRunning()) {
            m_MarkerAlpha.Start(1.0f, 0.0f, kFadeMs);
            m_HitTimer.Clear();
        }
    }
    m_PanelFade.Advance(ms);
    m_Hold.Advance(ms);
    m_MarkerAlpha.Advance(ms);
    if (!m_Active) {
        m_InLineMs = 0;
        m_DropRequested = false;
    } else if (m_BehindSeen && std::fabs(m_LateralRatio) <= 1.0f) {
        m_InLineMs += static_cast<int32_t>(ms);
    }
}

void SpikeStripGuide::OnBehindCarMarkerDrawn(float lateral, const SpikeStripReading& strip, qx::Color& colour,
                                             float& angle, float& alpha, bool& hold)
{
    m_BehindSeen = true;
    // With an extent of 2 m, a car 3 m aside gives 1.5 and is out of line; the sign is kept for
    // the needle.
    const float extent = debug::Tweaks::GetInstance()->m_HUDSpikeStripAccurateExtentM;
    // No extent, or no number for the offset: never in line.
    m_LateralRatio = extent > 0.0f && std::isfinite(lateral) ? lateral / extent : 2.0f;
    // Cleared before Update, which would otherwise judge green by the old time.
    if (std::fabs(m_LateralRatio) > 1.0f)
        m_InLineMs = 0;
    Update(strip);
    colour = m_Colour;
    angle = m_SpinAngle;
    alpha = m_MarkerAlpha.GetValue();
    hold = m_Hold.IsRunning();
}

void SpikeStripGuide::Update(const SpikeStripReading& strip)
{
    if (!m_BehindSeen) {
        m_LateralRatio = 0.0f;
        m_InLineMs = 0;
    }
    if (!m_Active) {
        m_DropRequested = false;
        // A hit outlives the strip: colour and spin stay until all three animations are over.
        if (!m_Hold.IsRunning() && !m_HitTimer.IsRunning() && !m_MarkerAlpha.IsRunning()) {
            m_Green = false;
            m_Colour = LayoutColour(L"UI_RED");
            m_Spinning = false;
            m_SpinAngle = 0.0f;
            m_Hold.Clear();
            m_HitTimer.Clear();
        }
        return;
    }
    const debug::Tweaks* tweaks = debug::Tweaks::GetInstance();
    const int32_t green = tweaks->m_HUDSpikeStripGreenTimeMS;
    // Summed in 64 bits so that large tweak values cannot overflow. With 1000 ms to green and 500
    // ms more, the request needs over 1500 ms in line, besides enough time since activation.
    m_DropRequested = tweaks->m_HUDSpikeStripDropsWhenGreen &&
                      static_cast<int64_t>(m_InLineMs) >
                          static_cast<int64_t>(green) + static_cast<int64_t>(tweaks->m_HUDSpikeStripDropsWhenGreenMS) &&
                      strip.sinceActivationMs > static_cast<uint32_t>(tweaks->m_HUDSpikeStripDoesntDropForMS);
    m_Green = m_InLineMs > green;
    m_Colour = LayoutColour(m_Green ? L"UI_GREEN" : L"UI_RED");
    if (IsBlinkOn(strip))
        m_Colour = qx::Color::Interpolate(m_Colour, qx::Color::WHITE, 0.5f);
}

float SpikeStripGuide::GetWaitShare(const SpikeStripReading& strip)
{
    if (strip.maximumMs == 0)
        return 0.0f;
    return std::min(1.0f, std::max(0.0f, static_cast<float>(strip.remainingMs) / static_cast<float>(strip.maximumMs)));
}

bool SpikeStripGuide::IsBlinkOn(const SpikeStripReading& strip)
{
    // With 33 of 64 parts left, n is 32, a power of two, and the blink is on; with 32 left, n is
    // 31 and it is off. Below two parts n is 0 and the blink stays on, also for a strip with no
    // wait.
    const int32_t n = std::max(0, static_cast<int32_t>(64.0f * GetWaitShare(strip) - 1.0f));
    return n == 0 || qx::NextPowerOfTwo(static_cast<unsigned int>(n)) == static_cast<unsigned int>(n);
}

float SpikeStripGuide::GetNeedleOffset() const
{
    // Narrow, the needle stays inside the panel's marked region.
    const float scale =
        debug::Tweaks::GetInstance()->m_HUDSpikeStripStayInsideRegion ? kNarrowNeedleScale : kWideNeedleScale;
    // At a ratio of 1 the wide scale gives 0.1458 and the narrow one 0.1083; at 2 the wide one
    // gives 0.2051, cut to 0.173.
    return std::min(kNeedleEnd, std::max(0.0f, kNeedleCentre + scale * m_LateralRatio));
}

}  // namespace layers
}  // namespace zarn
