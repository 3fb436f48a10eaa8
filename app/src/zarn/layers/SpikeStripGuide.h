#pragma once
// The HUD's spike-strip guide: while the player's spike strip is armed, a
// panel whose needle follows the lateral offset of the car behind; the
// needle and that car's marker turn green once the car has stayed in line
// long enough, and the strip is then asked to drop by itself. A strip laid
// in line with the car behind, or the player's oil slick catching it, spins
// that car's marker, holds it in place for 2 s and fades it out.
//
// The HUD feeds the guide what its strip reads each frame and the car
// behind as its marker draws; the guide keeps the state and the colours.
// Game thread only, inside the HUD.

#include <cstdint>

#include "qx/Color.h"

namespace zarn {
namespace layers {

// What the HUD read of the player's spike strip this frame.
struct SpikeStripReading {
    // Armed: active and not yet laid.
    bool armed = false;
    uint32_t sinceActivationMs = 0;
    uint32_t remainingMs = 0;
    uint32_t maximumMs = 0;
};

class SpikeStripGuide {
public:
    // A float animation: linear from start to end over the duration; its
    // value is the end once the duration is 0 or has passed.
    struct Animation {
        float elapsed = 0.0f;
        float duration = 0.0f;
        float start = 0.0f;
        float end = 0.0f;

        void Start(float from, float to, float milliseconds);
        void Clear() { *this = Animation(); }
        // Elapsed kept at the duration.
        void Advance(float milliseconds);
        bool IsRunning() const { return duration > 0.0f && elapsed < duration; }
        float GetValue() const;
    };

    // The needle's place across the panel: centred, and its two ends.
    static constexpr float kNeedleCentre = 0.0865f;
    static constexpr float kNeedleEnd = 0.173f;
    static constexpr float kNarrowNeedleScale = 0.02183f;
    static constexpr float kWideNeedleScale = 0.0593f;
    // The marker spins at -4 pi radians a second.
    static constexpr float kSpinPerMs = -0.012566373f;
    static constexpr float kHoldMs = 2000.0f;
    static constexpr float kHitMs = 1000.0f;
    static constexpr float kFadeMs = 1000.0f;

    SpikeStripGuide();

    // The frame update's part: arming and laying, the spin, the hit's
    // timers and the time in line (counted while the last draw saw the car
    // behind within the accurate extent).
    void Step(const SpikeStripReading& strip, int32_t milliseconds);
    // Before the car markers draw: no car behind seen yet.
    void BeginDraw() { m_BehindSeen = false; }
    // The marker of the car behind draws: its lateral offset (metres) in
    // the player camera's frame; the marker's colour, spin, alpha and hold.
    void OnBehindCarMarkerDrawn(float lateral, const SpikeStripReading& strip, qx::Color& colour, float& angle,
                                float& alpha, bool& hold);
    // The guide's colour, green flag and drop request.
    void Update(const SpikeStripReading& strip);
    // The hit: the marker of the car behind spins, holds and fades.
    void StartHit();

    bool IsActive() const { return m_Active; }
    bool IsGreen() const { return m_Green; }
    bool IsBehindSeen() const { return m_BehindSeen; }
    bool IsDropRequested() const { return m_DropRequested; }
    float GetLateralRatio() const { return m_LateralRatio; }
    int32_t GetInLineMs() const { return m_InLineMs; }
    const qx::Color& GetColour() const { return m_Colour; }
    bool IsSpinning() const { return m_Spinning; }
    float GetSpinAngle() const { return m_SpinAngle; }
    const Animation& GetPanelFade() const { return m_PanelFade; }
    const Animation& GetHold() const { return m_Hold; }
    const Animation& GetHitTimer() const { return m_HitTimer; }
    const Animation& GetMarkerAlpha() const { return m_MarkerAlpha; }
    // Drawn while armed or fading out.
    bool IsDrawn() const { return m_Active || m_PanelFade.IsRunning(); }
    // The needle's horizontal anchor offset, 0 to 0.173.
    float GetNeedleOffset() const;
    // The share of the wait left before the strip drops by itself, 0 to 1;
    // 0 when the strip has no wait.
    static float GetWaitShare(const SpikeStripReading& strip);
    // The countdown blink: at 32, 16, ... 1 sixty-fourths of the wait left
    // and over its last two.
    static bool IsBlinkOn(const SpikeStripReading& strip);

private:
    bool m_Active;
    bool m_Green;
    bool m_BehindSeen;
    float m_LateralRatio;
    int32_t m_InLineMs;
    qx::Color m_Colour;
    bool m_DropRequested;
    Animation m_PanelFade;
    Animation m_Hold;
    Animation m_HitTimer;
    Animation m_MarkerAlpha;
    float m_SpinAngle;
    bool m_Spinning;
};

}  // namespace layers
}  // namespace zarn
