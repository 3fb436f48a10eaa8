#pragma once
// The one record of the objects that gadgets leave on the road (oil slicks,
// roadblocks, spike strips) and the keeper of the track's roadblock slots.
// Owned by the game application for the whole run. AddSpecialObject runs
// on the loader's worker thread while a track scene loads; everything else
// on the game thread. No locks: the loader task's completion hands over.

#include <memory>
#include <vector>

#include <boost/function.hpp>
#include <boost/shared_ptr.hpp>
#include <boost/weak_ptr.hpp>

#include "qx/IEventListener.h"
#include "qx/componentsold/Actor.h"
#include "qx/componentsold/Component.h"
#include "vectormath/Vectormath.h"

namespace zarn {
namespace physics {
class RigidBodyComponent;
}
namespace track {
class IRaceScene;
}
}  // namespace zarn

namespace zarn {
namespace track {

class SpecialObjectComponent;

// What the manager needs of a traffic car: its distance along its path and
// a way to push it further along.
class ITrafficCar {
public:
    virtual ~ITrafficCar() {}
    virtual float GetPathDistance() const = 0;
    virtual void MoveAlongSpline(float distance) = 0;
};

// What the manager needs of the race that is running: the spawn test, the
// slots' standing on the road and their main-path distances, the route's
// length and the traffic. The race scene answers; tests use a stand-in.
class IRoadObjectRace {
public:
    virtual ~IRoadObjectRace() {}
    // Flags 1 and 2 as the race scene's game-object flags.
    virtual bool IsSpawnPointClear(float fromDistance, float toDistance, int gameObjectFlags) = 0;
    // Stands the slot's actor on the road and answers its main-path
    // distance; false leaves the slot's distance at 0.
    virtual bool GetSlotTrackDistance(const boost::shared_ptr<qx::componentsold::Actor>& actor,
                                      float& distance) = 0;
    // Shows the slot's prop again as it was loaded and wakes its bodies.
    virtual void PrepareSlotActor(const boost::shared_ptr<qx::componentsold::Actor>& actor) = 0;
    // 0 when there is no local driver on the track.
    virtual float GetTotalTrackDistance() = 0;
    virtual std::vector<ITrafficCar*> GetTrafficCars() = 0;
};

// The race as a race scene answers it: the spawn test, the slots standing
// on its road (SpecialObjectManager::GetSlotTrackDistance), a slot's prop
// reset to its loaded state and snapped, the player's route length (the
// main path's without a player on the track) and the scene's traffic cars.
// The scene is held weakly, as the manager outlives every race.
class SceneRoadObjectRace : public IRoadObjectRace {
public:
    explicit SceneRoadObjectRace(const boost::shared_ptr<track::IRaceScene>& scene);
    void SetScene(const boost::shared_ptr<track::IRaceScene>& scene);

    bool IsSpawnPointClear(float fromDistance, float toDistance, int gameObjectFlags) override;
    bool GetSlotTrackDistance(const boost::shared_ptr<qx::componentsold::Actor>& actor, float& distance) override;
    void PrepareSlotActor(const boost::shared_ptr<qx::componentsold::Actor>& actor) override;
    float GetTotalTrackDistance() override;
    std::vector<ITrafficCar*> GetTrafficCars() override;

private:
    boost::weak_ptr<track::IRaceScene> m_Scene;
};

// A gadget's object on the road, as the list needs it: who laid it.
class IRoadObjectGadget {
public:
    virtual ~IRoadObjectGadget() {}
    // The owning driver, possibly null; compared, never dereferenced.
    virtual const void* GetDriver() const = 0;
    // Where the object lies and the way it faces (its forward direction),
    // for the map; false (the default) for an object that cannot say.
    virtual bool GetWorldPlacement(Vectormath::Aos::Vector3& position, Vectormath::Aos::Vector3& facing) const
    {
        (void)position;
        (void)facing;
        return false;
    }
};

// A roadblock gadget: the slot it holds (as TriggerRoadBlock handed it back)
// and the report of a race car crashing into it.
class IRoadblockGadget : public IRoadObjectGadget {
public:
    virtual unsigned GetSlotIndex() const = 0;
    virtual void OnRoadBlockHit(const qx::componentsold::component_ptr<physics::RigidBodyComponent>& otherBody,
                                float normalSpeed) = 0;
};

class SpecialObjectManager : public qx::IEventListener {
public:
    enum PowerUpID { kOilSlick = 1, kRoadblock = 4, kSpikeStrip = 5 };

    // Traffic this close to a new roadblock (m) is moved this far on.
    static constexpr float kTrafficClearanceMetres = 20.0f;
    // The stretch around a slot that must hold no gadget object (m).
    static constexpr float kGadgetClearanceMetres = 10.0f;
    static constexpr float kDefaultPlacementDistanceMetres = 150.0f;

    struct SpecialObjectRecord {
        boost::shared_ptr<qx::componentsold::Actor> actor;
        float trackDistance;
        bool inUse;
    };

    struct DriverPowerUpRecord {
        const void* driver;
        IRoadObjectGadget* gadget;
    };

    SpecialObjectManager();
    ~SpecialObjectManager() override;
    SpecialObjectManager(const SpecialObjectManager&) = delete;
    SpecialObjectManager& operator=(const SpecialObjectManager&) = delete;

    // The race whose services placement uses. Null (the default) uses the
    // race scene of the source below (so the manager the application owns
    // needs no race set), and nothing when there is none.
    void SetRace(IRoadObjectRace* race);
    // The race scene being played, which the record reaches without a race
    // set (its owner, the application, answers with its race layer's);
    // empty: none.
    typedef boost::function<boost::shared_ptr<IRaceScene>()> RaceSceneSource;
    void SetRaceSceneSource(const RaceSceneSource& source) { m_RaceSceneSource = source; }

    // Type 1 becomes a hidden slot; other types are ignored.
    void AddSpecialObject(SpecialObjectComponent* component);

    // Chooses a slot at least placementDistance from the target and places
    // the roadblock there. The slot index is always written; false (and the
    // index equal to the slot count) when no slot qualifies.
    bool TriggerRoadBlock(IRoadblockGadget* gadget, float targetDistance, bool wrongWay, float& trackDistance,
                          unsigned& slotIndex);
    bool TriggerRoadBlock(IRoadblockGadget* gadget, float& trackDistance, const unsigned& slotIndex);
    bool TriggerOilSlick(IRoadObjectGadget* gadget);
    bool TriggerSpikeStrip(IRoadObjectGadget* gadget);
    bool EndOilSlick(IRoadObjectGadget* gadget);
    bool EndRoadBlock(IRoadblockGadget* gadget);
    bool EndSpikeStrip(IRoadObjectGadget* gadget);
    void DisableRoadBlock(const boost::shared_ptr<qx::componentsold::Actor>& actor);

    // The number of slots when none qualifies.
    unsigned GetClosestRoadBlock(float fromDistance, float minimumDistance, bool backwards);

    // Null for an index outside the slots or lists.
    boost::shared_ptr<qx::componentsold::Actor> GetRoadBlockActor(unsigned index) const;
    IRoadObjectGadget* GetOilSlick(unsigned index) const;
    IRoadblockGadget* GetRoadBlock(unsigned index) const;
    // The track distance of the slot the listed roadblock holds; false for
    // an index past the list or a roadblock whose placement failed.
    bool GetRoadBlockTrackDistance(unsigned index, float& distance) const;
    IRoadObjectGadget* GetSpikeStrip(unsigned index) const;
    unsigned GetNumOilSlicks() const;
    unsigned GetNumRoadBlocks() const;
    unsigned GetNumSpikeStrips() const;
    unsigned GetNumSlots() const;
    bool IsSlotInUse(unsigned index) const;

    bool ArePowerUpsActive(int powerUpId) const;
    bool IsPowerUpTypeTracked(int powerUpId) const;
    // The world position and forward facing of the index-th listed object
    // of the gadget id (a roadblock's from the actor of the slot it holds);
    // false, outputs untouched, for an id or index with no such object.
    bool GetPowerUpWorldPosition(int powerUpId, unsigned index, Vectormath::Aos::Vector3& position) const;
    bool GetPowerUpFacing(int powerUpId, unsigned index, Vectormath::Aos::Vector3& facing) const;

    // Listens to the bodies of the actor and its descendants that are in
    // the gadget-object group, once each.
    void EnableCollisions(const boost::shared_ptr<qx::componentsold::Actor>& actor);
    // Whether the body is a part of a slot some listed roadblock holds; the
    // first such roadblock's list index.
    bool IsRoadblockCollision(const qx::componentsold::component_ptr<physics::RigidBodyComponent>& body,
                              int& index) const;
    // Collision events of the slot bodies; never consumed.
    bool OnEvent(const qx::Event& event) override;

    // Stands the rigid bodies of the actor and its descendants on the road
    // under them: the bottom of each body's swept-test box comes to rest
    // kSnapClearanceMetres above the track's height there or, where the
    // track has no height map, above the first ground-group surface a ray
    // straight down through the scene's physics world meets. A body with
    // no ground under it, or a non-finite position, is left where it is
    // with a log line. Loader thread (on a scene no other thread sees yet)
    // or game thread.
    static void SnapToTrack(const boost::shared_ptr<qx::componentsold::Actor>& actor,
                            const boost::shared_ptr<track::IRaceScene>& scene);
    // The height of the road under position in the scene, as SnapToTrack
    // finds it; false when there is none.
    static bool GetGroundHeight(const track::IRaceScene& scene, const Vectormath::Aos::Vector3& position,
                                float& height);
    // Stands a slot's actor on the road, puts its track position on the
    // scene's track and answers its main-path distance; false (with a log
    // line) when the actor has no track position or the scene no track.
    static bool GetSlotTrackDistance(const boost::shared_ptr<qx::componentsold::Actor>& actor,
                                     const boost::shared_ptr<track::IRaceScene>& scene, float& distance);

    static constexpr float kSnapClearanceMetres = 0.1f;
    // The ground ray starts this far above a body and reaches this far below.
    static constexpr float kSnapRayAboveMetres = 50.0f;
    static constexpr float kSnapRayBelowMetres = 1000.0f;

    void UpdateTrackDistances();
    void Clear();
    // Forgets every gadget listed as laying an object and frees every slot,
    // keeping the slots. The race scene's teardown calls it: a gadget that
    // outlives its race must not be reached through the lists afterwards.
    void ClearUsers();
    void DebugDraw() {}

    // Tuning: the least distance between target and roadblock (m).
    float placementDistance;

private:
    // The race set, else the one over the source's race scene; null when
    // neither is there.
    IRoadObjectRace* InternalRace();

    static bool InternalTrack(std::vector<DriverPowerUpRecord>& list, IRoadObjectGadget* gadget);
    static bool InternalEnd(std::vector<DriverPowerUpRecord>& list, IRoadObjectGadget* gadget);
    static IRoadObjectGadget* InternalAt(const std::vector<DriverPowerUpRecord>& list, unsigned index);
    bool InternalPlacement(int powerUpId, unsigned index, Vectormath::Aos::Vector3& position,
                           Vectormath::Aos::Vector3& facing) const;

    std::vector<SpecialObjectRecord*> m_Slots;
    bool m_DistancesStale;
    float m_TotalTrackDistance;
    std::vector<DriverPowerUpRecord> m_OilSlicks;
    std::vector<DriverPowerUpRecord> m_RoadBlocks;
    std::vector<DriverPowerUpRecord> m_SpikeStrips;
    IRoadObjectRace* m_Race;
    RaceSceneSource m_RaceSceneSource;
    // The stand-in for m_Race over the source's race scene.
    std::unique_ptr<SceneRoadObjectRace> m_SceneRace;
};

}  // namespace track
}  // namespace zarn
