#pragma once
// The police spike strip (id 5). After activation it waits for its drop
// conditions, then lays a strip across the road at the owner's car, along
// the track there; a car whose body crosses the strip's line within its
// reach is hit (damage, a spin, a spell without steering) and the first
// opponent hit credits the owner. The strip stays until every enabled
// non-traffic car, the owner included, is beyond the despawn distance.
//
//   the player's strip  laid by the HUD's drop flag, at the latest after
//                       the maximum wait
//   an AI's strip       laid after the AI drop delay
//   a remote copy       laid where the owner's machine reports it
//
// A reactivation fades the current strip out over the fade time while the
// new one waits; the fading strip hits nothing. The strip is registered
// with the track's special objects while it lies on the road and always
// unregistered when the gadget ends or is destroyed.
//
//   model  "/published/models/cars/fx_spikestrip.m3g" (two copies: current, fading)
//
// Game thread only, from the owner's fixed step.

#include <cstdint>

#include <boost/shared_ptr.hpp>

#include "general/animation/AnimPlayer3D.h"
#include "vectormath/Matrix4.h"
#include "zarn/powerups/PowerUp.h"
#include "zarn/track/SpecialObjectManager.h"

class Model;

namespace zarn {
namespace track {
struct TrackSplinePointInfo;
}  // namespace track

namespace powerups {

class SpikeStripPowerUp : public PowerUp, public AnimPlayer3D::TriggerListener {
public:
    static const wchar_t* const kModelFile;  // "/published/models/cars/fx_spikestrip.m3g"
    static const char* const kTraceChannel;  // "SpikeStripPowerUp/trace"

    static constexpr uint32_t kMaximumWaitMs = 6000;  // the player's
    static constexpr uint32_t kAIDropDelayMs = 1500;
    // The owner is not tested before the maximum wait plus this.
    static constexpr uint32_t kOwnerGraceMs = 1000;
    static constexpr uint32_t kFadeTimeMs = 500;
    static constexpr float kDespawnDistance = 300.0f;  // metres, straight line
    static constexpr float kStripReach = 5.6f;        // metres sideways
    static constexpr float kStripLength = 10.0f;      // debug line
    // Motion with |m . facing| at most this runs along the line.
    static constexpr float kParallelLimit = 0.0001f;

    SpikeStripPowerUp();
    ~SpikeStripPowerUp() override;

    // Flag byte (offset 4): laid; when laid, the position at 8, 12, 16.
    void PrepareUpdate(multiplayer::PowerupUpdate& update) const override;
    // A position that is not finite or outside the track's bounds is
    // ignored with a log line.
    void ApplyUpdate(const multiplayer::PowerupUpdate& update) override;
    void PlayChargedVO() override;
    Vectormath::Aos::Vector3 GetWorldPosition() const override { return m_Position; }
    Vectormath::Aos::Vector3 GetWorldFacing() const override { return m_Facing; }
    void OnKeepGraphicAfterDeactivated() override;
    void OnKillGraphicAfterDeactivated() override;
    void OnAnimTrigger(const qx::String& name, AnimPlayer3D* player) override;

    bool HasBeenDeployed() const { return m_Laid; }
    uint32_t TimeSinceActivation() const { return m_TimeSinceActivation; }
    uint32_t MaximumTimeUntilDeployment() const { return kMaximumWaitMs; }
    // 0 once laid, never below 0.
    uint32_t RemainingTimeUntilDeployment() const;
    bool DelayConditionsMet();
    // Lays the strip at the owner's car now.
    void DeployStrip();
    void OnStripDeployed(const track::TrackSplinePointInfo& point);
    void StartSpikeStripAnimation();
    // "spikestrip/" + line on the owner's car, and on the local driver's
    // car when it is another (except "charged").
    void PlayVO(const char* line, int priority);
    void StartFadeOut();

    // The HUD's drop flag: the player asks for the strip now.
    void SetDropRequested(bool requested) { m_DropRequested = requested; }
    bool IsDropRequested() const { return m_DropRequested; }
    // Where the strip is registered while it lies on the road; not owned.
    // Null (the default) uses the application's.
    void SetSpecialObjectManager(track::SpecialObjectManager* manager) { m_SpecialObjects = manager; }
    // How long a replaced strip takes to fade out (tuning; kFadeTimeMs by
    // default). 0 hides it on the next step.
    void SetFadeTime(uint32_t milliseconds) { m_FadeTime = milliseconds; }
    // Lines across each tested car and along the strip (off by default).
    void SetDebugDraw(bool draw) { m_DebugDraw = draw; }

    bool IsShown() const { return m_Shown; }
    bool IsKept() const { return m_Kept; }
    bool IsFading() const { return m_Fading; }
    bool HasSucceeded() const { return m_Succeeded; }
    bool IsRemoteLaid() const { return m_RemoteLaid; }
    uint32_t GetFadeTimer() const { return m_FadeTimer; }
    const boost::shared_ptr<Model>& GetCurrentStrip() const { return m_CurrentStrip; }
    const boost::shared_ptr<Model>& GetFadingStrip() const { return m_FadingStrip; }

protected:
    bool OnUpdateActive(const qx::Timestep& step) override;
    void OnUpdateInactive(const qx::Timestep& step) override;
    void OnActivate() override;
    void OnDeactivate() override;
    void OnReactivate() override;

private:
    // The strip as the track's special objects list it: keyed by the owner.
    class RoadObject : public track::IRoadObjectGadget {
    public:
        explicit RoadObject(const SpikeStripPowerUp& strip) : m_Strip(strip) {}
        const void* GetDriver() const override;
        bool GetWorldPlacement(Vectormath::Aos::Vector3& position, Vectormath::Aos::Vector3& facing) const override
        {
            position = m_Strip.m_Position;
            facing = m_Strip.m_Facing;
            return true;
        }

    private:
        const SpikeStripPowerUp& m_Strip;
    };

    // Lays the strip at a position the owner's machine reported.
    void InternalLayAt(const Vectormath::Aos::Vector3& position);
    void InternalEndOnRoad();
    track::SpecialObjectManager* InternalSpecialObjects() const;
    bool InternalIsOnTrack(const Vectormath::Aos::Vector3& position) const;
    // One car's test against the strip; true when it keeps the strip.
    bool InternalTestDriver(car::Driver& driver, car::RaycastDriver* owner);

    bool m_Shown = false;
    bool m_Kept = false;
    boost::shared_ptr<Model> m_CurrentStrip;
    boost::shared_ptr<Model> m_FadingStrip;
    bool m_Succeeded = false;
    bool m_Fading = false;
    uint32_t m_TimeSinceActivation = 0;
    uint32_t m_FadeTimer = 0;
    Vectormath::Aos::Vector3 m_Position = Vectormath::Aos::Vector3(0.0f);
    Vectormath::Aos::Vector3 m_Facing = Vectormath::Aos::Vector3(0.0f, 0.0f, -1.0f);
    bool m_Laid = false;
    bool m_RemoteLaid = false;
    // Registered with the track's special objects (TriggerSpikeStrip).
    bool m_OnRoad = false;
    bool m_DropRequested = false;
    uint32_t m_FadeTime = kFadeTimeMs;
    bool m_DebugDraw = false;
    track::SpecialObjectManager* m_SpecialObjects = nullptr;
    RoadObject m_RoadObject{*this};
};

}  // namespace powerups
}  // namespace zarn
