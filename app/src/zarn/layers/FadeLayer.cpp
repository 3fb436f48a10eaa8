/*
 * Covers the screen with one colour whose opacity OnUpdate moves between 0 and m_MaxAlpha, and can
 * swap layers while the cover is full. The start methods all go through InternalReset, which sets
 * the direction and forgets a swap still pending. With a next layer given, a finished fade out
 * either rebuilds the whole stack, or replaces one target and fades back in before removing
 * itself. OnUpdate lets the opacity run past its ends, since that overshoot triggers the swap and
 * the removal; OnDraw then pulls it back into range.
 */
#include "zarn/layers/FadeLayer.h"

#include <algorithm>
#include <cmath>

#include <boost/make_shared.hpp>

#include "microedition/m3g/CompositingMode.h"
#include "qx/LayerStack.h"
#include "qx/SpriteGraphics.h"
#include "qx/log/Guard.h"
#include "zarn/layers/LayersLog.h"
#include "zarn/layers/ZARNBackgroundLayer.h"

namespace zarn {
namespace layers {

namespace {

// An opacity or colour channel as the sprite renderer takes it: anything
// past the ends would wrap round when cut to 8 bits.
uint8_t ToChannel(float value)
{
    // Written as a negated test so that NaN, which fails every comparison, also gives 0 instead of
    // reaching the cast.
    if (!(value > 0.0f))
        return 0;
    return static_cast<uint8_t>(std::min(value, FadeLayer::kOpaqueAlpha));
}

float ClampedChannel(float value, const char* name)
{
    // Tested before the range, because NaN would pass both comparisons below and be returned
    // unchanged.
    if (!std::isfinite(value)) {
        QX_LOG(g_LayersWarn) << "FadeLayer: refused " << name << " " << value << ", using 0\n";
        return 0.0f;
    }
    if (value < 0.0f || value > FadeLayer::kOpaqueAlpha) {
        QX_LOG(g_LayersWarn) << "FadeLayer: " << name << " " << value << " is outside 0 to 255, clamped\n";
        return std::max(0.0f, std::min(value, FadeLayer::kOpaqueAlpha));
    }
    return value;
}

}  // namespace

const float FadeLayer::s_MinAlpha = 0.0f;

FadeLayer::FadeLayer()
    : qx::SpriteGraphicsLayer("SpriteGraphicsLayer"),
      m_Alpha(kOpaqueAlpha),
      m_MaxAlpha(kOpaqueAlpha),
      m_ReplaceTarget(nullptr),
      m_UpdateBelow(true),
      m_State(kFadingIn),
      m_FadeSeconds(kDefaultFadeSeconds),
      m_Red(0.0f),
      m_Green(0.0f),
      m_Blue(0.0f)
{
}

// The delegated constructor sets the defaults first, so a refused fade time or maximum simply
// leaves its default in place.
FadeLayer::FadeLayer(float fadeSeconds, float red, float green, float blue, float maxAlpha) : FadeLayer()
{
    if (std::isfinite(fadeSeconds) && fadeSeconds > 0.0f) {
        m_FadeSeconds = fadeSeconds;
    } else {
        QX_LOG(g_LayersWarn) << "FadeLayer: refused fade time " << fadeSeconds << " s, using "
                             << kDefaultFadeSeconds << " s\n";
    }
    m_Red = ClampedChannel(red, "red");
    m_Green = ClampedChannel(green, "green");
    m_Blue = ClampedChannel(blue, "blue");
    // A refused maximum means opaque, so that a bad flash covers rather
    // than vanishes and the fade still ends.
    if (std::isfinite(maxAlpha)) {
        m_MaxAlpha = ClampedChannel(maxAlpha, "maximum alpha");
    } else {
        QX_LOG(g_LayersWarn) << "FadeLayer: refused maximum alpha " << maxAlpha << ", using 255\n";
    }
    // The layer starts as a fade in, which must begin at its own maximum: with a maximum of 128 it
    // starts at 128, not 255.
    m_Alpha = m_MaxAlpha;
}

FadeLayer::~FadeLayer() {}

void FadeLayer::InternalReset(int state, float alpha)
{
    m_State = state;
    m_Alpha = alpha;
    m_ReplaceTarget = nullptr;
    m_NextLayer.reset();
    m_UpdateBelow = true;
}

void FadeLayer::StartFade(const boost::shared_ptr<qx::Layer>& next, bool updateBelow)
{
    StartFade(nullptr, next, updateBelow);
}

void FadeLayer::StartFade(qx::SpriteGraphicsLayer* replaceTarget, const boost::shared_ptr<qx::Layer>& next,
                          bool updateBelow)
{
    // Must come before the assignments below, since it clears the target, the next layer and the
    // update flag.
    InternalReset(kFadingOut, 0.0f);
    m_ReplaceTarget = replaceTarget;
    m_NextLayer = next;
    m_UpdateBelow = updateBelow;
}

void FadeLayer::FadeIn()
{
    InternalReset(kFadingIn, m_MaxAlpha);
}

void FadeLayer::FadeOut()
{
    InternalReset(kFadingOut, 0.0f);
}

void FadeLayer::NoFade()
{
    // Fading in from 0 counts as finished at once, and OnDraw fills nothing.
    InternalReset(kFadingIn, 0.0f);
}

bool FadeLayer::FadeFinished() const
{
    switch (m_State) {
    case kFadingOut:
        // Includes equality because OnDraw cuts an overshoot back to exactly m_MaxAlpha; a strict
        // test would turn false again after drawing.
        return m_Alpha >= m_MaxAlpha;
    case kFadingIn:
        return m_Alpha <= 0.0f;
    default:
        return false;
    }
}

void FadeLayer::SetState(int state)
{
    QX_FAIL_COND(state < kFadingIn || state > kHolding, g_LayersWarn, "state " << state);
    m_State = state;
}

void FadeLayer::SetAlpha(float alpha)
{
    // Only non-finite values are refused; a finite one outside the range is kept until OnDraw
    // clamps it.
    QX_FAIL_NOT_FINITE(g_LayersWarn, alpha);
    m_Alpha = alpha;
}

bool FadeLayer::OnEvent(const qx::Event&)
{
    // The answer is true while the opacity is still on its way and false once it reaches its end
    // or the state is holding.
    if (m_State == kFadingOut)
        return m_Alpha < m_MaxAlpha;
    if (m_State == kFadingIn)
        return m_Alpha > 0.0f;
    return false;
}

bool FadeLayer::OnUpdate(const qx::Timestep& step)
{
    if (m_State != kHolding) {
        // Scaled by the maximum, so a full fade takes m_FadeSeconds whatever the maximum is. With
        // 0.5 s and 255, a step of 0.125 s changes the opacity by 63.75.
        const float change = step.GetSeconds() / m_FadeSeconds * m_MaxAlpha;
        m_Alpha += m_State == kFadingOut ? change : -change;
    }
    if (m_NextLayer) {
        qx::LayerStack* stack = GetLayerStack();
        // Strictly above, unlike FadeFinished: in steps of 63.75 the fourth lands on 255 and does
        // nothing yet, and the fifth, at 318.75, makes the swap. A layer on no stack keeps
        // waiting.
        if (m_State == kFadingOut && m_Alpha > m_MaxAlpha && stack) {
            if (!m_ReplaceTarget) {
                InternalHandOver(*stack);
                // Leaves without touching a member, as clearing the stack may have destroyed this
                // layer.
                return true;
            }
            // The change of state keeps the swap from running twice. m_NextLayer stays set on
            // purpose: the branch below needs it to remove this layer once the fade in passes 0.
            // The target is a plain pointer, so it must still be alive at this point.
            m_State = kFadingIn;
            stack->Replace(*m_ReplaceTarget, m_NextLayer);
        } else if (m_State == kFadingIn && m_Alpha < 0.0f && stack) {
            stack->Remove(*this);
        }
    }
    return !m_UpdateBelow;
}

void FadeLayer::InternalHandOver(qx::LayerStack& stack)
{
    // Held here: the stack lets go of this layer, and the next layer may be
    // held by nobody else.
    const boost::shared_ptr<qx::Layer> next = m_NextLayer;
    // Clearing comes first, then the black background goes in beneath the next layer.
    stack.Clear();
    stack.Push(boost::make_shared<ZARNBackgroundLayer>(qx::Color::BLACK));
    stack.Push(next);
}

qx::Color FadeLayer::InternalFillColor(float alpha) const
{
    return qx::Color(ToChannel(m_Red), ToChannel(m_Green), ToChannel(m_Blue), ToChannel(alpha));
}

void FadeLayer::OnDraw(qx::SpriteGraphics& graphics)
{
    graphics.SetBlending(::m3g::CompositingMode::ALPHA);
    // Drawing also settles the state: an overshoot left by OnUpdate or SetAlpha is written back as
    // the limit, so the next update counts from there.
    if (m_Alpha > m_MaxAlpha)
        m_Alpha = m_MaxAlpha;
    if (m_Alpha < 0.0f) {
        m_Alpha = 0.0f;
        return;
    }
    if (m_Alpha > 0.0f) {
        graphics.SetColor(InternalFillColor(m_Alpha));
        graphics.FillRect(0.0f, 0.0f, static_cast<float>(GetWidth()), static_cast<float>(GetHeight()));
    }
}

}  // namespace layers
}  // namespace zarn
