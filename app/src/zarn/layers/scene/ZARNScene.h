#pragma once
// Everything that lives in one race: the component scene with every actor
// of the event, the physics world, the camera controllers, the track with
// its culler, the traffic, the proximity queries, the effects pool, the
// track's 3D animators and the check lines, and the list of every driver
// (racers, police and traffic cars) with the player's own car.
//
// The scene steps all of these: Update once per frame (from the race
// layer), and three callbacks it registers with its physics world once per
// physics sub-step:
//   PreTransformUpdate   (priority   0) the traffic, before integration
//   PostTransformUpdate  (priority  10) track, animators, drivers, fixed layers
//   [race layer's fixed update, priority -10]
//   PostStepCameraUpdate (priority -20) the camera controllers
//
// Assembly: the event loader builds the scene on its worker task (empty
// scene, environment variant, deserializer, SetScene, SetTrackComponent,
// start piece and check lines, root actor, traffic, drivers, check-line
// manager) and hands it to the race layer; from then on every call comes
// from the game thread. No locks: the scene belongs to one thread at a time.
// Shared through boost::shared_ptr by the loader, the race layer and the
// race component.

#include <boost/shared_ptr.hpp>
#include <boost/weak_ptr.hpp>

#include "general/components/ComponentUpdateManager.h"
#include "qx/OrvoSTL.h"
#include "qx/QXString.h"
#include "qx/Timestep.h"
#include "qx/componentsold/ComponentPtr.h"
#include "vectormath/Vectormath.h"
#include "zarn/cameras/CameraControllerManager.h"
#include "zarn/layers/scene/ICheckLineWatch.h"
#include "zarn/layers/simulation/GameObjectFlags.h"
#include "zarn/track/IRaceScene.h"

namespace qx {
class Event;
namespace componentsold {
class Actor;
class Scene;
class SceneDeserializer;
namespace m3g {
class M3GAnimatorComponent;
}
}  // namespace componentsold
}  // namespace qx

namespace zarn {
namespace car {
class Driver;
class IDriverRace;
class RaycastDriver;
}  // namespace car
namespace event {
class CheckLineManager;
}
namespace physics {
class PhysicsWorld;
}
namespace queries {
class TrackObjectQueryManager;
}
namespace rendering {
class EffectsManager;
}
namespace track {
class CheckLineComponent;
class CheckLineListComponent;
class EnvironmentVariantComponent;
class SpecialObjectManager;
class StartTrackPieceComponent;
class TrackComponent;
class TrackCuller;
}  // namespace track
namespace traffic {
class TrafficManager;
}

namespace layers {

class ZARNScene : public track::IRaceScene {
public:
    typedef qx::componentsold::component_ptr<track::StartTrackPieceComponent> StartTrackPiecePtr;
    typedef qx::componentsold::component_ptr<qx::componentsold::m3g::M3GAnimatorComponent> AnimatorPtr;
    typedef qx::componentsold::component_ptr<track::CheckLineComponent> CheckLinePtr;
    typedef qx::componentsold::component_ptr<track::CheckLineListComponent> CheckLineListPtr;
    typedef orvostl::vector<CheckLinePtr> CheckLineList;
    typedef orvostl::vector<CheckLineListPtr> CheckLineListList;

    // What a spawn check asks of the race beyond the scene's own traffic:
    // the race component's drivers and the gadget objects lying on the
    // road. The race layer answers (it holds the race component and reaches
    // the gadget-object manager); without it only the traffic is examined.
    class IRaceObjects {
    public:
        virtual ~IRaceObjects() {}
        virtual DriverList GetRaceDrivers() const = 0;
        // Centres of every slick of every oil-slick gadget (world space).
        virtual void GetOilSlickPositions(orvostl::vector<Vectormath::Aos::Vector3>& out) const = 0;
        // Each roadblock's stored track distance.
        virtual void GetRoadBlockDistances(orvostl::vector<float>& out) const = 0;
        // Each spike strip's world position.
        virtual void GetSpikeStripPositions(orvostl::vector<Vectormath::Aos::Vector3>& out) const = 0;
    };

    // The update layers the constructor adds (name, order; within a kind
    // higher orders update first).
    static const wchar_t* const kAnimationLayer;  // 5, per frame
    static const wchar_t* const kRaceRuleCheckerLayer;  // 4, per frame
    static const wchar_t* const kBrakelightLayer;  // 3, per frame
    static const wchar_t* const kShadowLayer;  // 2, per frame
    static const wchar_t* const kChopperLayer;  // 1, fixed step

    static constexpr int kPreTransformPriority = 0;
    static constexpr int kPostTransformPriority = 10;
    // Where the race layer puts its own fixed update.
    static constexpr int kRaceLayerFixedUpdatePriority = -10;
    static constexpr int kPostStepCameraPriority = -20;

    ZARNScene();
    ~ZARNScene() override;

    ZARNScene(const ZARNScene&) = delete;
    ZARNScene& operator=(const ZARNScene&) = delete;

    // Assembly, on the event loader's task.
    // Keeps the variant's actor alive with it; an empty handle clears both.
    void SetEnvironmentVariant(const EnvironmentVariantPtr& variant);
    // Takes ownership; the one held before is deleted.
    void SetSceneDeserializer(qx::componentsold::SceneDeserializer* deserializer);
    // The record of the road objects this race's track slots report to
    // (its builder's host's). Not kept alive: it outlives every race. The
    // destructor frees its slots and forgets its gadgets, also for a scene
    // that never had a track; without one there is nothing to free.
    void SetSpecialObjectManager(const boost::shared_ptr<track::SpecialObjectManager>& manager)
    {
        m_SpecialObjects = manager;
    }
    // Registers the root actors already in the scene with the update
    // manager and the physics world, and makes a new effects pool over the
    // scene (also for an empty pointer).
    void SetScene(const boost::shared_ptr<qx::componentsold::Scene>& scene);
    // Hands the track to every driver listed so far and collects the 3D
    // animators of the track pieces.
    void SetTrackComponent(const TrackPtr& track);
    void SetStartTrackPiece(const StartTrackPiecePtr& piece) { m_StartTrackPiece = piece; }
    void SetCheckLines(const CheckLineList& lines) { m_CheckLines = lines; }
    void SetCheckLineLists(const CheckLineListList& lists) { m_CheckLineLists = lists; }
    // The race's check-line manager (event::CheckLineManager or a class
    // derived from it; an empty handle clears it), which Update runs after
    // the effects as the scene's ICheckLineWatch. A template so that this
    // header needs only the manager's name: the caller, which has its whole
    // type, hands it over as both.
    template <class Manager>
    void SetCheckLineManager(const boost::shared_ptr<Manager>& manager)
    {
        m_CheckLineManager = manager;
        m_CheckLineWatch = manager.get();
    }
    // Into the component scene, the update manager and the physics world.
    void AddRootActor(const boost::shared_ptr<qx::componentsold::Actor>& actor);
    // Gives the driver the track (if set), adds its actor as AddRootActor
    // does and lists it. An empty pointer does nothing.
    void AddDriver(const DriverPtr& driver) override;
    void SetPlayer(const boost::shared_ptr<car::RaycastDriver>& player) { m_Player = player; }
    // The race as its drivers see it (who drives here, which way the path
    // runs); the scene keeps it for them, as they hold it weakly.
    void SetDriverRace(const boost::shared_ptr<car::IDriverRace>& race) { m_DriverRace = race; }
    const boost::shared_ptr<car::IDriverRace>& GetDriverRace() const { return m_DriverRace; }
    void SetTrafficManager(const boost::shared_ptr<traffic::TrafficManager>& traffic) { m_TrafficManager = traffic; }
    // Appends the actor's 3D animators, then its descendants', depth first.
    void ExtractM3GAnimators(const boost::shared_ptr<qx::componentsold::Actor>& actor);
    // Not owned; the race layer sets it when it takes the scene and clears
    // it before it goes.
    void SetRaceObjects(const IRaceObjects* raceObjects) { m_RaceObjects = raceObjects; }

    // The frame, on the game thread.
    void Update(const qx::Timestep& step);
    // The physics sub-step callbacks (the step in whole milliseconds).
    void PreTransformUpdate(const qx::Timestep& step);
    void PostTransformUpdate(const qx::Timestep& step);
    void PostStepCameraUpdate(const qx::Timestep& step);
    void UpdateDriverSounds(const qx::Timestep& step);
    // Switches the in-game view and turns the player car's reflection with
    // the car except for the bonnet view.
    void SwitchInGameCamera(cameras::CameraType type);

    // Queries.
    // index must be below GetDriverCount().
    const DriverPtr& GetDriver(int index) const { return m_Drivers[static_cast<size_t>(index)]; }
    int GetDriverCount() const { return static_cast<int>(m_Drivers.size()); }
    const DriverList& GetDrivers() const override { return m_Drivers; }
    // The first line whose actor's name equals name exactly (actor names
    // are lower case); empty when none does.
    CheckLinePtr GetCheckLine(const qx::String& name) const;
    CheckLineListPtr GetCheckLineList(const qx::String& name) const;
    // Whether the stretch of the main path from one distance to the other
    // (metres; wrapping over the end of a looped path when the first lies
    // after the second) holds none of the objects the flags select.
    bool IsSpawnPointClear(float from, float to, GameObjectFlags::GameObjectFlags flags) const override;
    // To every driver's events component, all of them; true if any took it.
    bool OnEvent(const qx::Event& event) override;

    const boost::shared_ptr<cameras::CameraControllerManager>& GetCameraControllerManager() const override
    {
        return m_CameraControllerManager;
    }
    const boost::shared_ptr<qx::componentsold::Scene>& GetScene() const override { return m_ComponentScene; }
    const boost::shared_ptr<car::RaycastDriver>& GetPlayer() const override { return m_Player; }
    TrackPositionPtr GetPlayerTrackPosition() const override;
    std::vector<track::ITrafficCar*> GetTrafficCars() const override;
    general::components::ComponentUpdateManager& GetUpdateManager() { return m_UpdateManager; }
    const boost::shared_ptr<physics::PhysicsWorld>& GetPhysicsWorld() const override { return m_PhysicsWorld; }
    const TrackPtr& GetTrackComponent() const override { return m_Track; }
    const StartTrackPiecePtr& GetStartTrackPiece() const { return m_StartTrackPiece; }
    const boost::shared_ptr<track::TrackCuller>& GetTrackCuller() const { return m_TrackCuller; }
    const boost::shared_ptr<traffic::TrafficManager>& GetTrafficManager() const override { return m_TrafficManager; }
    const EnvironmentVariantPtr& GetEnvironmentVariant() const override { return m_EnvironmentVariant; }
    const boost::shared_ptr<queries::TrackObjectQueryManager>& GetTrackObjectQueryManager() const override
    {
        return m_TrackObjectQueryManager;
    }
    const boost::shared_ptr<rendering::EffectsManager>& GetEffectsManager() const override { return m_EffectsManager; }
    const orvostl::vector<AnimatorPtr>& GetAnimators() const { return m_Animators; }
    const CheckLineList& GetCheckLines() const { return m_CheckLines; }
    const CheckLineListList& GetCheckLineLists() const { return m_CheckLineLists; }
    const boost::shared_ptr<event::CheckLineManager>& GetCheckLineManager() const { return m_CheckLineManager; }

private:
    // Is the driver on the track within the stretch? See IsSpawnPointClear.
    bool InternalBlocksStretch(const car::Driver& driver, float low, float high, bool wrapped) const;
    void InternalAddActor(const boost::shared_ptr<qx::componentsold::Actor>& actor);
    // Step 6 of the frame: composite camera, sky, culling, draw layers.
    void InternalUpdateCameraAndCulling(const qx::Timestep& step);

    boost::shared_ptr<cameras::CameraControllerManager> m_CameraControllerManager;
    boost::shared_ptr<qx::componentsold::Scene> m_ComponentScene;
    DriverList m_Drivers;
    boost::shared_ptr<car::RaycastDriver> m_Player;
    boost::shared_ptr<car::IDriverRace> m_DriverRace;
    general::components::ComponentUpdateManager m_UpdateManager;
    boost::shared_ptr<physics::PhysicsWorld> m_PhysicsWorld;
    TrackPtr m_Track;
    StartTrackPiecePtr m_StartTrackPiece;
    boost::shared_ptr<track::TrackCuller> m_TrackCuller;
    boost::shared_ptr<traffic::TrafficManager> m_TrafficManager;
    boost::shared_ptr<qx::componentsold::Actor> m_EnvironmentVariantActor;
    EnvironmentVariantPtr m_EnvironmentVariant;
    qx::componentsold::SceneDeserializer* m_SceneDeserializer;
    boost::shared_ptr<queries::TrackObjectQueryManager> m_TrackObjectQueryManager;
    boost::shared_ptr<rendering::EffectsManager> m_EffectsManager;
    orvostl::vector<AnimatorPtr> m_Animators;
    CheckLineList m_CheckLines;
    CheckLineListList m_CheckLineLists;
    boost::shared_ptr<event::CheckLineManager> m_CheckLineManager;
    // The same object as m_CheckLineManager, which owns it; null with it.
    ICheckLineWatch* m_CheckLineWatch = nullptr;
    const IRaceObjects* m_RaceObjects;
    bool m_WarnedNoTrack;
    boost::weak_ptr<track::SpecialObjectManager> m_SpecialObjects;
    // The track's actor, so that the track handle stays good until the
    // destructor has taken it out of the component scene.
    boost::shared_ptr<qx::componentsold::Actor> m_TrackActor;
};

}  // namespace layers
}  // namespace zarn
