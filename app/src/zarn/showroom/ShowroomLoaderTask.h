#pragma once
// Builds the showroom behind its loading screen: the career's room (its
// scene with the mark "car_locator"), the car shown on the mark with its
// mirror image under the floor, the orbiting showroom camera snapped in
// place, and what updates the scene's components and animations. Its last
// step makes the showroom's layer (ShowroomLayer), which the loading screen
// pushes once the progress reads 1.
//
// The car shown: the player's selected car when the application asked for
// it (its go-to-showroom operation; the request is cleared), else the last
// car of the career, in the content's order, that is unlocked. With no car
// unlocked, or without a cache, a progression or a game description, the
// task builds no room and no layer, says so and reports failure, so that
// the loading screen goes back to the menu.
//
// Threads: made and destroyed on the game thread, or on the worker when
// the owner let it go while Run was ending; Run on the task's worker, which
// owns every member until the progress reads 1 and holds the task itself
// until it leaves Run, so an owner may drop the task as soon as the
// progress reads 1. While Run builds, the task is the object cache's
// loading task (texture uploads go through its render job on the game
// thread).

#include "qx/OrvoSTL.h"

#include <boost/enable_shared_from_this.hpp>
#include <boost/function.hpp>
#include <boost/shared_ptr.hpp>

#include "qx/QXString.h"
#include "qx/componentsold/ComponentPtr.h"
#include "zarn/car/description/CarDescriptionComponent.h"
#include "zarn/layers/scene/LayerLoaderTask.h"

namespace qx {
namespace componentsold {
class Actor;
class Scene;
class SceneDeserializer;
namespace m3g {
class M3GAnimatorComponent;
}  // namespace m3g
}  // namespace componentsold
namespace m3g {
class ObjectCache;
}  // namespace m3g
}  // namespace qx

namespace general {
namespace components {
class ComponentUpdateManager;
}  // namespace components
}  // namespace general

namespace zarn {
namespace cameras {
class CameraControllerManager;
class ShowroomCameraController;
}  // namespace cameras
namespace car {
class CarDescriptionComponent;
class RaycastCarComponent;
}  // namespace car
namespace gamedata {
class GameDescriptionComponent;
class ProgressionManager;
}  // namespace gamedata
namespace ui {
class LayoutLayerFactory;
}  // namespace ui

namespace showroom {

class ShowroomLayer;

class ShowroomLoaderTask : public layers::LayerLoaderTask,
                           public boost::enable_shared_from_this<ShowroomLoaderTask> {
public:
    using ActorPtr = boost::shared_ptr<qx::componentsold::Actor>;
    using BodyPtr = qx::componentsold::component_ptr<car::RaycastCarComponent>;
    using DescriptionPtr = qx::componentsold::component_ptr<car::CarDescriptionComponent>;
    using AnimatorPtr = qx::componentsold::component_ptr<qx::componentsold::m3g::M3GAnimatorComponent>;
    using AnimatorList = orvostl::vector<AnimatorPtr>;

    static const wchar_t* const kCopScenePath;    // "/published/scenes/showroom_cop.scene.sb"
    static const wchar_t* const kRacerScenePath;  // "/published/scenes/showroom_racer.scene.sb"
    static const wchar_t* const kCarLocator;      // "car_locator"
    static const wchar_t* const kInGameTexturePack;  // "/published/texturepacks_ui/in_game.m3g"
    // How far the car stands above its prefab position, metres.
    static constexpr float kCarRaise = 0.03f;

    // What the build reads. The cache, the progression and the game
    // description are needed; the factory may be null (no texture pack is
    // dropped) and so may the request hook (no selected-car request).
    struct Sources {
        qx::m3g::ObjectCache* cache = nullptr;
        boost::shared_ptr<gamedata::ProgressionManager> progression;
        gamedata::GameDescriptionComponent* game = nullptr;
        ui::LayoutLayerFactory* factory = nullptr;
        // Answers whether the selected car was asked for, and clears the
        // request.
        boost::function<bool()> takeSelectedCarRequest;
        // Whether a car is unlocked; empty asks the progression.
        boost::function<bool(const qx::String&)> isCarUnlocked;
        // Texture uploads go through the task's render job (the game
        // thread runs it); off, they stay with the cache's own thread.
        bool uploadThroughTask = true;
        // Resumes the service module's records, which a race load paused,
        // as the build starts.
        boost::function<void()> resumeLogging;
    };
    // The running application's.
    static Sources GetApplicationSources();

    // With the application's sources, taken when the build starts. The
    // integer is handed to the layer, which keeps it; callers pass 0.
    explicit ShowroomLoaderTask(int passThrough);
    ShowroomLoaderTask(int passThrough, const Sources& sources);
    ~ShowroomLoaderTask() override;

    // Builds once, then sets the progress to 1.
    void Run() override;
    boost::shared_ptr<qx::Layer> GetGameLayer() const override;
    bool HasFailed() const override { return m_Failed; }

    int GetPassThrough() const { return m_PassThrough; }

    // The last car of the list (the content's order) that is unlocked: the
    // newest unlock. Empty entries are passed over; empty when none is.
    template <class CarList>
    static DescriptionPtr ChooseLastUnlockedCar(const CarList& cars,
                                                const boost::function<bool(const qx::String&)>& isUnlocked)
    {
        DescriptionPtr shown;
        for (const DescriptionPtr& description : cars) {
            if (description && isUnlocked && isUnlocked(description->m_ID))
                shown = description;
        }
        return shown;
    }

    // What the build made; read once the progress is 1.
    const boost::shared_ptr<cameras::ShowroomCameraController>& GetShowroomCamera() const { return m_Camera; }
    const boost::shared_ptr<cameras::CameraControllerManager>& GetCameraManager() const { return m_Cameras; }
    const DescriptionPtr& GetCarDescription() const { return m_Description; }
    const boost::shared_ptr<qx::componentsold::Scene>& GetScene() const { return m_Scene; }
    const ActorPtr& GetCar() const { return m_Car; }
    const ActorPtr& GetMirrorCar() const { return m_MirrorCar; }
    const BodyPtr& GetCarBody() const { return m_CarBody; }
    const boost::shared_ptr<general::components::ComponentUpdateManager>& GetUpdateManager() const
    {
        return m_Updates;
    }
    const AnimatorList& GetAnimators() const { return m_Animators; }
    // The scene's reader, which the scene's records refer to for as long as
    // the scene lives.
    const boost::shared_ptr<qx::componentsold::SceneDeserializer>& GetSceneReader() const { return m_SceneReader; }

private:
    void LoadShowroom();
    // The description of the car to show; empty, with a log line, when
    // there is none.
    DescriptionPtr InternalChooseCar(int career);
    ActorPtr InternalLoadCar(int career) const;
    void InternalCollectAnimators(const ActorPtr& actor);

    Sources m_Sources;
    bool m_ApplicationSources;
    boost::shared_ptr<cameras::ShowroomCameraController> m_Camera;
    boost::shared_ptr<cameras::CameraControllerManager> m_Cameras;
    DescriptionPtr m_Description;
    boost::shared_ptr<qx::componentsold::SceneDeserializer> m_SceneReader;
    boost::shared_ptr<qx::componentsold::Scene> m_Scene;
    ActorPtr m_Car;
    ActorPtr m_MirrorCar;
    BodyPtr m_CarBody;
    boost::shared_ptr<general::components::ComponentUpdateManager> m_Updates;
    boost::shared_ptr<ShowroomLayer> m_Layer;
    AnimatorList m_Animators;
    int m_PassThrough;
    bool m_Failed = false;
};

}  // namespace showroom
}  // namespace zarn
