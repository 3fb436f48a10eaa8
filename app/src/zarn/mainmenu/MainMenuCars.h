#pragma once
// The cars and the road of the main-menu backdrop. The police car and the
// racer car stand on their marks as if driving: the road pieces under them
// scroll backwards, their wheels spin at the road's speed and each car sways
// a little on smooth noise. Picking another car on a car-select screen
// drives the shown car off, loads the new one on a worker thread and drives
// it in; a new paint colour repaints the racer car at once.
//
// The main-menu layer owns one of these, hands it the scene it built, feeds
// it the car events (1106, 1107, 1110) and calls Update once a frame.
//
//     MainMenuCars cars(services);
//     cars.SetRoads(roads);
//     cars.SetCopCar(copCar, copLocator);
//     cars.OnEvent(ui::PlayerRacerCarChangedEvent(L"car_b", true));
//     cars.Update(16);  // ... until 1109 is posted
//
// Swaps: idle -> leaving (400 ms, the old car eases off) -> loading (the
// car loader task on its own thread) -> arriving (400 ms, the new car eases
// in) -> idle, posting 1108 for the police car or 1109 for the racer car.
// One car load runs at a time and the latest request of a career wins; a
// change of the other career while a swap is under way waits until the swap
// is idle. A load that brings no car keeps the old one and still posts the
// loaded event, so that no screen waits for ever.
//
// Threads: game thread only, but for the car loader tasks' Run, which this
// class starts; it keeps every started task alive until its thread has
// left Run, and waits for them when it goes.

#include <vector>

#include <boost/function.hpp>
#include <boost/shared_ptr.hpp>

#include "general/animation/Interpolator.h"
#include "microedition/ReferenceCountedPointer.h"
#include "microedition/m3g/Texture2D.h"
#include "qx/Color.h"
#include "qx/QXString.h"
#include "qx/componentsold/ComponentPtr.h"
#include "vectormath/Vectormath.h"

namespace m3g {
class Node;
}  // namespace m3g

namespace qx {
class Event;
namespace m3g {
class ObjectCache;
}  // namespace m3g
namespace componentsold {
class Actor;
class Scene;
}  // namespace componentsold
}  // namespace qx

namespace general {
namespace components {
class ComponentUpdateManager;
}  // namespace components
}  // namespace general

namespace zarn {
namespace cameras {
class CameraControllerManager;
class FreelookCameraController;
}  // namespace cameras
namespace car {
class CarLoaderTask;
class RaycastCarComponent;
}  // namespace car
namespace gamedata {
class GameDescriptionComponent;
class ProgressionManager;
}  // namespace gamedata

namespace mainmenu {

class MainMenuCars {
public:
    using ActorPtr = boost::shared_ptr<qx::componentsold::Actor>;
    using BodyPtr = qx::componentsold::component_ptr<car::RaycastCarComponent>;
    using LocatorPtr = midp::ReferenceCountedPointer<::m3g::Node>;
    using TexturePtr = midp::ReferenceCountedPointer<::m3g::Texture2D>;
    using TaskPtr = boost::shared_ptr<car::CarLoaderTask>;

    // Swap states.
    enum SwapState { kArriving = 1, kLeaving = 2, kIdle = 3, kLoading = 4 };
    // Careers (the values of zarn::gamedata::CareerType); kNoCareer while no
    // car was ever swapped.
    enum { kCopCareer = 1, kRacerCareer = 2, kNoCareer = 3 };
    // Sway presets.
    enum Wobble { kMenuWobble, kCarSelectWobble, kStillWobble };

    // How long a car takes to drive off, and to drive in.
    static constexpr float kSwapMilliseconds = 400.0f;
    // How far forward (or back) a swapped car drives, in scene units.
    static constexpr float kSwapDistance = 16.0f;
    // A road piece's length along z.
    static constexpr float kRoadLength = 256.0f;
    // The sway presets ease over this long, linearly.
    static constexpr int kWobbleMilliseconds = 1000;
    // The bound of a lockstep wait for a car load (Services::lockstep).
    static constexpr float kLockstepWaitSeconds = 10.0f;

    // What a car change loads: the car's prefab, its paint and its
    // environment texture.
    struct CarRequest {
        qx::String prefabPath;
        qx::Color colour;
        TexturePtr environment;
    };

    struct Services {
        // Where the cars go when they are swapped; the update manager is
        // activated after each swap. Both may be null (nothing is added).
        general::components::ComponentUpdateManager* updates = nullptr;
        boost::shared_ptr<qx::componentsold::Scene> scene;
        // Given an empty car before each swap, so that it never follows a
        // car that is going; may be null.
        boost::shared_ptr<cameras::FreelookCameraController> freelook;
        // Looks a car id of a career up; false when no car of that id
        // exists (the change is then answered at once and nothing loads).
        boost::function<bool(const qx::String& carId, int career, CarRequest& out)> lookUp;
        // Makes the (not yet started) loader task of a request.
        boost::function<TaskPtr(const CarRequest& request)> makeTask;
        // Posts an interface event to the screens (1108, 1109).
        boost::function<void(const qx::Event& event)> post;
        // Clears the 3D object cache; called after a swap, once no loader
        // task runs any more.
        boost::function<void()> clearCache;
        // The menu road speed, units per second; read every update.
        boost::function<float()> roadSpeed;
        // True in a run whose frames must repeat (the engine's lockstep):
        // a car load is then waited for in its first loading frame, so the
        // frame in which the new car arrives follows the frame count, not
        // the speed of the machine. Empty or false: the load runs free and
        // is polled once a frame.
        boost::function<bool()> lockstep;
    };

    // The game's look-up: the car's description in its career (its
    // "PrefabFilename"), the paint saved for it and the front-end
    // environment texture of its career. Both must outlive the look-up.
    static boost::function<bool(const qx::String&, int, CarRequest&)> MakeCarLookUp(
        const boost::shared_ptr<gamedata::ProgressionManager>& progression,
        const gamedata::GameDescriptionComponent* game);
    // The game's loader task: a menu car through the cache (which must
    // outlive the tasks), without the nitro effect or the locked look,
    // its environment map following the given cameras.
    static boost::function<TaskPtr(const CarRequest&)> MakeCarTaskMaker(
        qx::m3g::ObjectCache& cache, const boost::shared_ptr<cameras::CameraControllerManager>& cameras);
    // The same through the cache the getter gives as each task is made (an
    // application's, which clearing replaces); no cache, no task.
    static boost::function<TaskPtr(const CarRequest&)> MakeCarTaskMaker(
        const boost::function<qx::m3g::ObjectCache*()>& cache,
        const boost::shared_ptr<cameras::CameraControllerManager>& cameras);

    explicit MainMenuCars(const Services& services);
    // Asks every running loader task to stop and waits for it; one that
    // does not stop in time is kept alive (and logged) rather than freed
    // under its thread.
    ~MainMenuCars();

    MainMenuCars(const MainMenuCars&) = delete;
    MainMenuCars& operator=(const MainMenuCars&) = delete;

    // The road pieces, in order (an empty entry is skipped), and the cars
    // with the marks they stand on. A car without a mark, or a mark without
    // a car, is not moved.
    void SetRoads(const std::vector<ActorPtr>& roads) { m_Roads = roads; }
    void SetCopCar(const ActorPtr& car, const LocatorPtr& locator);
    void SetRacerCar(const ActorPtr& car, const LocatorPtr& locator);

    // Eases the sway toward a preset over a second.
    void SetWobble(Wobble preset);

    // One frame of dt milliseconds: the swap, the sway, both cars and the
    // road.
    void Update(int dt);

    // The car events; true when the event was one of them (consumed).
    bool OnEvent(const qx::Event& event);
    bool OnPlayerCopCarChangedEvent(const qx::String& carId, bool towardsPrevious);
    bool OnPlayerRacerCarChangedEvent(const qx::String& carId, bool towardsPrevious);
    // Repaints the racer car now; nothing is saved.
    bool OnRacerCarColourChangedEvent(const qx::Color& colour);

    // The steps of Update.
    void UpdateCarState(int dt);
    void UpdateCarActor(int dt, const ActorPtr& car, const BodyPtr& body, const LocatorPtr& locator,
                        const Vectormath::Aos::Vector3& offset);
    void SwapCarActor(const ActorPtr& oldCar, const ActorPtr& newCar);
    void UpdateRoadMeshes(int dt);

    const ActorPtr& GetCopCar() const { return m_CopCar; }
    const ActorPtr& GetRacerCar() const { return m_RacerCar; }
    const BodyPtr& GetCopCarBody() const { return m_CopCarBody; }
    const BodyPtr& GetRacerCarBody() const { return m_RacerCarBody; }
    int GetSwapState() const { return m_SwapState; }
    int GetSwapCareer() const { return m_SwapCareer; }
    float GetSwapOffset() const { return m_SwapOffset; }
    bool IsCopCarPending() const { return m_CopCarPending; }
    bool IsRacerCarPending() const { return m_RacerCarPending; }
    // The sway's time scale, sideways and forward amplitudes.
    const Interpolator<float>& GetTimeScale() const { return m_TimeScale; }
    const Interpolator<float>& GetSidewaysAmplitude() const { return m_SidewaysAmplitude; }
    const Interpolator<float>& GetForwardAmplitude() const { return m_ForwardAmplitude; }

private:
    struct Deferred {
        bool waiting = false;
        qx::String carId;
        bool towardsPrevious = false;
    };

    bool InternalCarChanged(int career, const qx::String& carId, bool towardsPrevious);
    void InternalStartSwap(int career, const qx::String& carId, bool towardsPrevious);
    void InternalPostLoaded(int career);
    void InternalTakeCar(ActorPtr& car, BodyPtr& body);
    // Moves the current task, if it was started, to the tasks kept until
    // their threads end.
    void InternalRetireTask();
    // Drops the kept tasks whose threads have ended; true when none is left.
    bool InternalReapTasks();
    // In lockstep: waits for the started load to reach progress 1, at most
    // kLockstepWaitSeconds; one that takes longer is logged and then
    // polled as out of lockstep.
    void InternalAwaitLoad();
    float InternalRoadSpeed() const;

    Services m_Services;
    ActorPtr m_CopCar;
    ActorPtr m_RacerCar;
    BodyPtr m_CopCarBody;
    BodyPtr m_RacerCarBody;
    LocatorPtr m_CopCarLocator;
    LocatorPtr m_RacerCarLocator;
    std::vector<ActorPtr> m_Roads;
    float m_RoadSpeed = 0.0f;

    TaskPtr m_CarLoaderTask;
    bool m_TaskStarted = false;
    // Loader tasks dropped while their threads may still be in Run.
    std::vector<TaskPtr> m_RunningTasks;
    bool m_CacheClearWaiting = false;

    int m_SwapCareer = kNoCareer;
    bool m_CopCarPending = false;
    bool m_RacerCarPending = false;
    int m_SwapState = kIdle;
    int m_SwapDirection = 1;
    float m_SwapOffset = 0.0f;
    float m_SwapTimer = 0.0f;
    // Changes of the other career, waiting for the running swap.
    Deferred m_DeferredCop;
    Deferred m_DeferredRacer;

    float m_NoiseTime = 0.0f;
    Interpolator<float> m_TimeScale;
    Interpolator<float> m_SidewaysAmplitude;
    Interpolator<float> m_ForwardAmplitude;
};

}  // namespace mainmenu
}  // namespace zarn
