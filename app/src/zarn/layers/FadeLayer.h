#pragma once
// A full-screen fill that darkens the screen and, once opaque, hands over
// to the next layer: either by clearing the whole stack (a black background
// and the next layer are all that stay) or by replacing one target layer,
// after which the fade clears again and takes itself off.
//
// Alpha runs from 0 (clear) to the maximum (opaque) in the fade time. The
// update moves alpha without clamping it, so a long step overshoots the
// ends; the draw clamps it and the hand-over treats the overshoot as done.
// A fade without a next layer never removes itself: its owner does.
//
// Game thread only, from the layer stack's walks.

#include <boost/shared_ptr.hpp>

#include "qx/Color.h"
#include "qx/SpriteGraphicsLayer.h"

namespace zarn {
namespace layers {

class FadeLayer : public qx::SpriteGraphicsLayer {
public:
    enum State {
        kFadingIn = 0,   // alpha falls towards 0
        kFadingOut = 1,  // alpha rises towards the maximum
        kHolding = 2,    // alpha stays where the owner puts it
    };

    static constexpr float kDefaultFadeSeconds = 1.5f;
    // The highest opacity any fade or flash can draw.
    static constexpr float kOpaqueAlpha = 255.0f;
    // The transparent end, below which a flash draws nothing.
    static const float s_MinAlpha;

    // Opaque black that fades to clear in 1.5 s when left alone.
    FadeLayer();
    // Alpha starts at the maximum, fading in. Colour channels and the
    // maximum are opacities of 0 to 255; a value outside is clamped and a
    // non-finite one refused (black, opaque), each with a log line. A fade
    // time that is not a positive finite number falls back to 1.5 s.
    FadeLayer(float fadeSeconds, float red, float green, float blue, float maxAlpha);
    ~FadeLayer() override;

    // Fades out from clear, then shows next: with no target by clearing
    // the stack, with a target by putting next in its place. The target is
    // only ever looked for on the stack, never used once it has gone.
    void StartFade(const boost::shared_ptr<qx::Layer>& next, bool updateBelow);
    void StartFade(qx::SpriteGraphicsLayer* replaceTarget, const boost::shared_ptr<qx::Layer>& next,
                   bool updateBelow);
    // From the maximum to clear, with no hand-over.
    void FadeIn();
    // From clear to the maximum, with no hand-over.
    void FadeOut();
    // Clear at once and finished.
    void NoFade();
    // Fading out: alpha has reached the maximum; fading in: alpha has
    // reached 0; holding: never.
    bool FadeFinished() const;

    // Consumes every event while a fade runs, so taps do not reach the
    // layers below.
    bool OnEvent(const qx::Event& event) override;
    // True (handled) after a hand-over that cleared the stack, and whenever
    // the layers below are not to update.
    bool OnUpdate(const qx::Timestep& step) override;
    using qx::SpriteGraphicsLayer::OnDraw;
    void OnDraw(qx::SpriteGraphics& graphics) override;

    int GetState() const { return m_State; }
    // Refuses a state other than the three with a log line.
    void SetState(int state);
    float GetAlpha() const { return m_Alpha; }
    // For owners that drive alpha themselves (holding). Refuses a
    // non-finite value with a log line.
    void SetAlpha(float alpha);
    float GetMaxAlpha() const { return m_MaxAlpha; }
    float GetFadeSeconds() const { return m_FadeSeconds; }
    bool GetUpdateBelow() const { return m_UpdateBelow; }
    const boost::shared_ptr<qx::Layer>& GetNextLayer() const { return m_NextLayer; }

protected:
    // The fill colour at the given opacity, each channel cut to 0..255 and
    // truncated to 8 bits.
    qx::Color InternalFillColor(float alpha) const;

    float m_Alpha;
    float m_MaxAlpha;

private:
    void InternalReset(int state, float alpha);
    // Done once alpha has passed the end it moves towards.
    void InternalHandOver(qx::LayerStack& stack);

    qx::SpriteGraphicsLayer* m_ReplaceTarget;
    boost::shared_ptr<qx::Layer> m_NextLayer;
    bool m_UpdateBelow;
    int m_State;
    float m_FadeSeconds;
    float m_Red;
    float m_Green;
    float m_Blue;
};

}  // namespace layers
}  // namespace zarn
