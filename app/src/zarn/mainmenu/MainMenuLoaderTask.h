#pragma once
// Builds the main menu's 3D backdrop behind its loading screen: the menu
// scene with its road pieces, the menu camera and its camera paths, the
// player's police car and racer car on their marks, and what updates the
// scene's components. The return target (ui/ScreenIds.h, kReturnTo...) says
// where the player lands once the backdrop shows; the task only passes it
// on.
//
// Its last step makes the menu's layer (MainMenuLayer) from what it built;
// the loading screen pushes it once the progress reads 1. Without a cache,
// a progression or a game description the task builds nothing, no layer
// either, and says so.
//
// Threads: made and destroyed on the game thread; Run on the task's worker,
// which owns every member until the progress reads 1. While Run builds, the
// task is the object cache's loading task, so the textures it reads are
// uploaded through its render job on the game thread. A worker may still be
// returning from Run when the progress reads 1: the owner (the loading
// screen) keeps the task until its thread has ended.

#include <memory>
#include <vector>

#include <boost/function.hpp>
#include <boost/shared_ptr.hpp>

#include "microedition/ReferenceCountedPointer.h"
#include "microedition/m3g/Node.h"
#include "qx/QXString.h"
#include "qx/componentsold/ComponentPtr.h"
#include "zarn/layers/scene/LayerLoaderTask.h"
#include "zarn/mainmenu/MainMenuLayer.h"

namespace qx {
namespace componentsold {
class Actor;
class Scene;
class SceneDeserializer;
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
class FreelookCameraController;
}  // namespace cameras
namespace car {
class RaycastCarComponent;
}  // namespace car
namespace gamedata {
class GameDescriptionComponent;
class ProgressionManager;
}  // namespace gamedata
namespace rendering {
class CutscenePlayer;
}  // namespace rendering
namespace ui {
class LayoutLayerFactory;
}  // namespace ui

namespace mainmenu {

class MainMenuLoaderTask : public layers::LayerLoaderTask {
public:
    using ActorPtr = boost::shared_ptr<qx::componentsold::Actor>;
    using BodyPtr = qx::componentsold::component_ptr<car::RaycastCarComponent>;
    using LocatorPtr = midp::ReferenceCountedPointer<::m3g::Node>;

    static const wchar_t* const kScenePath;        // "/published/scenes/main_menu.scene.sb"
    static const wchar_t* const kCameraModelPath;  // "/published/models/cameras/camera_intro.m3g"
    static const wchar_t* const kCameraPathsPath;  // "/published/models/cameras/camera_intro.bin"
    static const wchar_t* const kLookAtNode;       // "Look_at"
    static const wchar_t* const kLookFromNode;     // "Look_from"
    static const wchar_t* const kCopCarMark;       // "J_car_cop_root"
    static const wchar_t* const kRacerCarMark;     // "J_car_racer_root"
    // The interface packs the menus use, and the race's, which they drop.
    static const wchar_t* const kMenuTexturePack;    // "/published/texturepacks_ui/main_menu.m3g"
    static const wchar_t* const kDialogTexturePack;  // "/published/texturepacks_ui/dialog.m3g"
    static const wchar_t* const kInGameTexturePack;  // "/published/texturepacks_ui/in_game.m3g"

    // What the build reads. The cache, the progression and the game
    // description are needed (without one the task builds nothing and
    // says so); the factory may be null (no texture packs change).
    struct Sources {
        qx::m3g::ObjectCache* cache = nullptr;
        boost::shared_ptr<gamedata::ProgressionManager> progression;
        gamedata::GameDescriptionComponent* game = nullptr;
        ui::LayoutLayerFactory* factory = nullptr;
        // Texture uploads go through the task's render job (the game
        // thread runs it); off, they stay with the cache's own thread.
        bool uploadThroughTask = true;
        // Resumes the service module's records, which a race load paused,
        // as the build starts.
        boost::function<void()> resumeLogging;
    };
    // The running application's.
    static Sources GetApplicationSources();

    // With the application's sources, taken when the build starts: the
    // loading screen that runs the task replaces the application's object
    // cache as it comes in, after the task was made.
    explicit MainMenuLoaderTask(int returnTarget);
    MainMenuLoaderTask(int returnTarget, const Sources& sources);
    ~MainMenuLoaderTask() override;

    // Builds once, in the lockstep's turn, then sets the progress to 1.
    // Asked to stop before its turn, it builds nothing.
    void Run() override;
    bool LoadsInSteps() const override { return true; }
    boost::shared_ptr<qx::Layer> GetGameLayer() const override;

    int GetReturnTarget() const { return m_ReturnTarget; }

    // What the build made; read once the progress is 1.
    const LocatorPtr& GetCopCarLocator() const { return m_CopCarLocator; }
    const LocatorPtr& GetRacerCarLocator() const { return m_RacerCarLocator; }
    const boost::shared_ptr<rendering::CutscenePlayer>& GetCutscenePlayer() const { return m_CutscenePlayer; }
    const boost::shared_ptr<cameras::FreelookCameraController>& GetFreelookCamera() const { return m_Freelook; }
    const boost::shared_ptr<cameras::CameraControllerManager>& GetCameraManager() const { return m_Cameras; }
    const boost::shared_ptr<qx::componentsold::Scene>& GetScene() const { return m_Scene; }
    const ActorPtr& GetCopCar() const { return m_CopCar; }
    const ActorPtr& GetRacerCar() const { return m_RacerCar; }
    const BodyPtr& GetCopCarBody() const { return m_CopCarBody; }
    const BodyPtr& GetRacerCarBody() const { return m_RacerCarBody; }
    // "road_1" to "road_3" in that order; an entry is empty where the scene
    // lacks that piece.
    const std::vector<ActorPtr>& GetRoads() const { return m_Roads; }
    const boost::shared_ptr<general::components::ComponentUpdateManager>& GetUpdateManager() const
    {
        return m_Updates;
    }
    // The scene's reader, which the scene's records refer to for as long as
    // the scene lives.
    const boost::shared_ptr<qx::componentsold::SceneDeserializer>& GetSceneReader() const { return m_SceneReader; }

private:
    void LoadMainMenu();
    // Has the layout factory build the event-select screen ahead of time,
    // so that later moves to the event maps do not stall; nothing without
    // a factory.
    void PreloadEventSelect();
    // The car of the career to show: the selected one, or the tuning
    // table's tutorial car while the tutorial is not done; empty, with a
    // log line, when no car of that id exists.
    ActorPtr InternalLoadCar(int career);
    MainMenuLayer::Services InternalLayerServices() const;

    Sources m_Sources;
    bool m_ApplicationSources;
    LocatorPtr m_CopCarLocator;
    LocatorPtr m_RacerCarLocator;
    boost::shared_ptr<rendering::CutscenePlayer> m_CutscenePlayer;
    boost::shared_ptr<cameras::FreelookCameraController> m_Freelook;
    boost::shared_ptr<cameras::CameraControllerManager> m_Cameras;
    boost::shared_ptr<qx::componentsold::SceneDeserializer> m_SceneReader;
    boost::shared_ptr<qx::componentsold::Scene> m_Scene;
    ActorPtr m_CopCar;
    ActorPtr m_RacerCar;
    BodyPtr m_CopCarBody;
    BodyPtr m_RacerCarBody;
    std::vector<ActorPtr> m_Roads;
    boost::shared_ptr<general::components::ComponentUpdateManager> m_Updates;
    boost::shared_ptr<qx::Layer> m_Layer;
    int m_ReturnTarget;
};

}  // namespace mainmenu
}  // namespace zarn
