#pragma once
// Development switches that change how the whole game runs, with fixed
// defaults. The global slow motion scales every frame's step and the
// in-event slow motion the race's frame and fixed steps (1 is normal
// speed); the switches change what the HUD, the AI, the lighting and the
// car markers do. No debug-menu item edits them: they keep their defaults
// unless code changes them.
//
//   GlobalSlowMotionScale    1     the application's frame step
//   InEventSlowMotionScale   1     the race's steps outside two-player races
//   HideHUD                  false the race HUDs draw nothing
//   ShowCarMarkers           true  markers above the other cars
//   AIFollowTrackOnly        false AI cars only drive along the track
//   ShowOpponentDebugText    false the chase HUDs print the opponent's speed
//   FreezeInterceptorTarget  false the fleeing racer stands still
//   DrawSteeringAssist       false the steering assist draws its aim
//   OverrideEnvironmentTint  false the tint below replaces the environment's
//   OverrideLightingColour   false the colour below replaces the track's
//   ...Red, ...Green, ...Blue 255  the colours' channels (low 8 bits used)
//
// Readers call GetInstance() at each use and read the field directly.
//
// Thread and owner: one instance, made on first use and deleted at engine
// shutdown (qx::SystemShutdownPointer); game thread only.

#include <cstdint>

#include "qx/Timestep.h"

namespace zarn {
namespace debug {

class DebugOptions {
public:
    static constexpr float kNormalSpeed = 1.0f;
    static constexpr int32_t kFullChannel = 255;

    // Never null: after the engine's shutdown a fresh record with the
    // defaults is made for a late reader.
    static DebugOptions* GetInstance();

    // The step times the scale, cut toward zero to whole milliseconds;
    // returned untouched at exactly 1. A scale that is no number or below
    // zero gives a still step (0), and a fast-forward past the largest step
    // stops there rather than wrapping round.
    qx::Timestep ApplyGlobalSlowMotionScale(const qx::Timestep& step) const;
    qx::Timestep ApplyInEventSlowMotionScale(const qx::Timestep& step) const;

    // Guarded setters of the instance's scales: refused (with a log line)
    // unless finite and above 0.
    static bool SetGlobalSlowMotionScale(float scale);
    static float GetGlobalSlowMotionScale();
    static bool SetInEventSlowMotionScale(float scale);
    static float GetInEventSlowMotionScale();
    // The instance's HideHUD.
    static void SetHUDHidden(bool hidden);
    static bool IsHUDHidden();

    float GlobalSlowMotionScale = kNormalSpeed;
    float InEventSlowMotionScale = kNormalSpeed;
    bool HideHUD = false;
    bool ShowCarMarkers = true;
    bool AIFollowTrackOnly = false;
    bool ShowOpponentDebugText = false;
    bool FreezeInterceptorTarget = false;
    bool DrawSteeringAssist = false;
    bool OverrideEnvironmentTint = false;
    int32_t EnvironmentTintRed = kFullChannel;
    int32_t EnvironmentTintGreen = kFullChannel;
    int32_t EnvironmentTintBlue = kFullChannel;
    bool OverrideLightingColour = false;
    int32_t LightingColourRed = kFullChannel;
    int32_t LightingColourGreen = kFullChannel;
    int32_t LightingColourBlue = kFullChannel;
};

}  // namespace debug
}  // namespace zarn
