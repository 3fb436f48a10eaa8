#pragma once
// The police roadblock (id 4). A use raises one of the roadblock props the
// track keeps ready (a slot of the track's SpecialObjectManager) at least
// the search distance ahead of the target, fades it in, credits the owner
// at the first crash into it above the minimum impact speed and ends as
// evaded once every enabled non-traffic car is past each of its bodies by
// the despawn distance. A use while one stands fades the standing one out
// (freeing its slot afterwards) and raises a new one; a roadblock still
// fading from an earlier use is removed at once.
//
// The slot user registered with the manager lives inside the gadget, and
// the gadget always hands it back (EndRoadBlock) when it ends or is
// destroyed, so the manager, which outlives every race, never keeps a
// pointer to a gadget that is gone.
//
// A remote copy places its roadblock at the slot index the owner's machine
// sent and never searches for one; the manager refuses an index outside its
// slots.
//
// Game thread only: the fixed step (activation, active steps) and the
// physics contact dispatch (OnRoadBlockHit).

#include <cstdint>
#include <vector>

#include <boost/shared_ptr.hpp>
#include <boost/weak_ptr.hpp>

#include "general/animation/Interpolator.h"
#include "qx/QXString.h"
#include "qx/componentsold/ComponentPtr.h"
#include "vectormath/Vector3.h"
#include "zarn/powerups/PowerUp.h"
#include "zarn/track/SpecialObjectManager.h"

namespace qx {
namespace componentsold {
class Actor;
}
}  // namespace qx

namespace zarn {
namespace physics {
class RigidBodyComponent;
}

namespace powerups {

class RoadblockPowerUp : public PowerUp {
public:
    typedef qx::componentsold::component_ptr<physics::RigidBodyComponent> BodyPtr;
    typedef boost::shared_ptr<qx::componentsold::Actor> ActorPtr;

    static const char* const kTraceChannel;  // "RoadblockPowerUp/trace"

    // Tuning ("Roadblock/..."), with these defaults.
    struct Tuning {
        float searchDistance = 150.0f;     // m ahead of the target
        float despawnDistance = 100.0f;    // m past every body
        float minimumImpactSpeed = 5.0f;   // m/s, must be exceeded
        float fadeInSeconds = 1.0f;
        float fadeOutSeconds = 5.0f;
    };

    // What the track manager's "no slot" looks like before any placement.
    static constexpr uint32_t kNoSlot = 0xFFFFFFFFu;
    // Flag byte and slot word of the gadget's sync record.
    static constexpr int kPlacedByteOffset = 4;
    static constexpr int kSlotWord = 2;

    // The manager defaults to the application's; tests hand in their own.
    explicit RoadblockPowerUp(track::SpecialObjectManager* objects = nullptr);
    ~RoadblockPowerUp() override;

    void SetTuning(const Tuning& tuning) { m_Tuning = tuning; }
    const Tuning& GetTuning() const { return m_Tuning; }

    // The placed flag at byte 4; when placed, the slot index in word 2.
    void PrepareUpdate(multiplayer::PowerupUpdate& update) const override;
    // A set placed flag takes the slot index from word 2 (except while the
    // roadblock stands and the record brings no new activation: then a
    // different slot is logged and ignored), then the base applies the
    // activation count.
    void ApplyUpdate(const multiplayer::PowerupUpdate& update) override;
    void PlayChargedVO() override;
    void PlayActivatedVO() override;
    Vectormath::Aos::Vector3 GetWorldPosition() const override { return m_WorldPosition; }
    Vectormath::Aos::Vector3 GetWorldFacing() const override { return m_WorldFacing; }

    // A car body touched a roadblock body; the speed is the absolute
    // relative normal velocity of the contact (m/s).
    void OnRoadBlockHit(const BodyPtr& body, float impactSpeed);
    // "roadblock/" + line on the owner's car, and on the local driver's car
    // when that is another (except "charged", which only the owner hears).
    void PlayVO(const qx::String& line, int priority);
    void UpdateFadeIn(const qx::Timestep& step);
    void UpdateFadeOut(const qx::Timestep& step);
    void StartFadeOut();

    bool IsPlaced() const { return m_Placed; }
    bool HasSucceeded() const { return m_Succeeded; }
    bool IsFadingIn() const { return m_FadingIn; }
    bool IsFadingOut() const { return m_FadingOut; }
    uint32_t GetSlotIndex() const { return m_SlotIndex; }
    float GetTrackDistance() const { return m_TrackDistance; }
    const ActorPtr& GetCurrentRoadblock() const { return m_CurrentRoadblock; }
    const ActorPtr& GetFadingRoadblock() const { return m_FadingRoadblock; }
    const std::vector<BodyPtr>& GetBodies() const { return m_Bodies; }
    const std::vector<float>& GetBodyDistances() const { return m_BodyDistances; }
    const Interpolator<float>& GetFadeIn() const { return m_FadeIn; }
    const Interpolator<float>& GetFadeOut() const { return m_FadeOut; }
    // What the track manager lists for this gadget.
    track::IRoadblockGadget* GetSlotUser() { return &m_SlotUser; }

protected:
    bool OnUpdateActive(const qx::Timestep& step) override;
    void OnUpdateInactive(const qx::Timestep& step) override;
    void OnActivate() override;
    void OnDeactivate() override;
    void OnReactivate() override;

private:
    // The gadget as the track manager sees it.
    class SlotUser : public track::IRoadblockGadget {
    public:
        explicit SlotUser(RoadblockPowerUp& gadget) : m_Gadget(gadget) {}
        const void* GetDriver() const override;
        unsigned GetSlotIndex() const override { return m_Gadget.m_SlotIndex; }
        void OnRoadBlockHit(const BodyPtr& otherBody, float normalSpeed) override
        {
            m_Gadget.OnRoadBlockHit(otherBody, normalSpeed);
        }

    private:
        RoadblockPowerUp& m_Gadget;
    };

    track::SpecialObjectManager* InternalObjects() const;
    track::SpecialObjectManager* InternalHolder() const;
    void InternalDisable(ActorPtr& roadblock);
    void InternalUnregister();

    bool m_Succeeded = false;
    bool m_Placed = false;
    std::vector<boost::weak_ptr<car::Driver>> m_HitDrivers;
    ActorPtr m_CurrentRoadblock;
    ActorPtr m_FadingRoadblock;
    bool m_FadingIn = false;
    bool m_FadingOut = false;
    uint32_t m_SlotIndex = kNoSlot;
    float m_TrackDistance = 0.0f;
    std::vector<BodyPtr> m_Bodies;
    std::vector<float> m_BodyDistances;
    Vectormath::Aos::Vector3 m_WorldPosition = Vectormath::Aos::Vector3(0.0f);
    Vectormath::Aos::Vector3 m_WorldFacing = Vectormath::Aos::Vector3(0.0f, 0.0f, -1.0f);
    Interpolator<float> m_FadeIn = Interpolator<float>(0.0f);
    Interpolator<float> m_FadeOut = Interpolator<float>(1.0f);
    Tuning m_Tuning;
    track::SpecialObjectManager* m_Objects;
    SlotUser m_SlotUser;
    // The slot user is in the manager's list (EndRoadBlock still owed).
    bool m_Registered = false;
    // The record that placed the roadblock: it outlives the race, and the
    // gadget leaves it even after its car has gone.
    track::SpecialObjectManager* m_HeldBy = nullptr;
};

// The name the gadget loader and the cop AI spell.
typedef RoadblockPowerUp RoadBlockPowerUp;

}  // namespace powerups
}  // namespace zarn
