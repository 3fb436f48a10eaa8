/*
 * Builds the menu's backdrop in one pass on the worker thread and hands it over as one layer. Run
 * waits for its turn and calls LoadMainMenu, which settles the sources, swaps texture packs, reads
 * the scene, sets up the camera, loads both cars, joins them to the scene and registers the root
 * actors for updates. A scene, camera or car that fails to load leaves a gap and the build goes
 * on; only missing sources end it early. The progress is set to 1 as the last act, since that
 * value tells other threads the members may be read.
 */
#include "zarn/mainmenu/MainMenuLoaderTask.h"

#include "zarn/mainmenu/MainMenuLayer.h"

#include <boost/make_shared.hpp>

#include "general/components/ComponentUpdateManager.h"
#include "microedition/m3g/Texture2D.h"
#include "microedition/qx/m3g/ObjectCache.h"
#include "qx/Layer.h"
#include "qx/componentsold/Actor.h"
#include "qx/componentsold/Scene.h"
#include "qx/componentsold/SceneDeserializer.h"
#include "qx/componentsold/cameras/CameraComponent.h"
#include "qx/log/Guard.h"
#include "qx/pelio/PELIO.h"
#include "zarn/Application.h"
#include "zarn/cameras/Anim3dCameraController.h"
#include "zarn/cameras/CameraControllerManager.h"
#include "zarn/cameras/FreelookCameraController.h"
#include "zarn/car/description/CarDescriptionComponent.h"
#include "zarn/car/effects/HemisphereMapDatabase.h"
#include "zarn/car/loading/CarLoader.h"
#include "zarn/car/simulation/RaycastCarComponent.h"
#include "zarn/debug/Tweaks.h"
#include "zarn/gamedata/GameDescriptionComponent.h"
#include "zarn/gamedata/ProgressionManager.h"
#include "zarn/gamedata/records/CareerType.h"
#include "zarn/rendering/CutscenePlayer.h"
#include "zarn/track/TrackLoaderSB.h"
#include "zarn/layers/scene/FrontEndBuild.h"
#include "zarn/ui/LayoutLayerFactory.h"

namespace zarn {
namespace mainmenu {

namespace {

namespace cs = qx::componentsold;
using general::components::ComponentUpdateManager;

qx::log::LogBuffer g_Warn("MainMenu/Loader/warn", &qx::log::warn, true, false);

// LoadMainMenu adds one entry to m_Roads for each name, so the order here is the index order
// callers of GetRoads see.
const wchar_t* const kRoadNames[] = {L"road_1", L"road_2", L"road_3"};

}  // namespace

const wchar_t* const MainMenuLoaderTask::kScenePath = L"/published/scenes/main_menu.scene.sb";
const wchar_t* const MainMenuLoaderTask::kCameraModelPath = L"/published/models/cameras/camera_intro.m3g";
const wchar_t* const MainMenuLoaderTask::kCameraPathsPath = L"/published/models/cameras/camera_intro.bin";
const wchar_t* const MainMenuLoaderTask::kLookAtNode = L"Look_at";
const wchar_t* const MainMenuLoaderTask::kLookFromNode = L"Look_from";
const wchar_t* const MainMenuLoaderTask::kCopCarMark = L"J_car_cop_root";
const wchar_t* const MainMenuLoaderTask::kRacerCarMark = L"J_car_racer_root";
const wchar_t* const MainMenuLoaderTask::kMenuTexturePack = L"/published/texturepacks_ui/main_menu.m3g";
const wchar_t* const MainMenuLoaderTask::kDialogTexturePack = L"/published/texturepacks_ui/dialog.m3g";
const wchar_t* const MainMenuLoaderTask::kInGameTexturePack = L"/published/texturepacks_ui/in_game.m3g";

MainMenuLoaderTask::Sources MainMenuLoaderTask::GetApplicationSources()
{
    Sources sources;
    qx::app::Application* application = qx::app::Application::GetApplication();
    if (!application)
        return sources;
    sources.cache = &application->GetObjectCache();
    sources.progression = application->GetProgressionManager();
    // The sources take only the raw pointer and hold no reference to the game description, so its
    // owner has to outlive the build.
    sources.game = application->GetGameDescription().get();
    sources.factory = ui::LayoutLayerFactory::GetInstance();
    sources.resumeLogging = [] { qx::pelio::PELIO::GetPELIO().ResumeLogging(); };
    return sources;
}

MainMenuLoaderTask::MainMenuLoaderTask(int returnTarget) : MainMenuLoaderTask(returnTarget, Sources())
{
    // Set in the body because the constructor delegated to clears it; the empty sources given
    // there are replaced when the build starts.
    m_ApplicationSources = true;
}

// Both managers are made here, so their getters give an object even when the build stops for
// missing sources; the other products start empty.
MainMenuLoaderTask::MainMenuLoaderTask(int returnTarget, const Sources& sources)
    : m_Sources(sources),
      m_ApplicationSources(false),
      m_Cameras(boost::make_shared<cameras::CameraControllerManager>()),
      m_Updates(boost::make_shared<ComponentUpdateManager>()),
      m_ReturnTarget(returnTarget)
{
}

MainMenuLoaderTask::~MainMenuLoaderTask() {}

void MainMenuLoaderTask::Run()
{
    // The build is one step in its turn (TaskLockstep): with the lockstep
    // on, it runs while the game thread holds one frame for it, so the frame
    // in which the menu takes over follows the frame count, not the speed of
    // the machine. Asked to stop while waiting, it leaves without building.
    while (GetProgress() < 1.0f) {
        GetLockstep().WaitForTurn([this] { return IsCancelRequested(); });
        if (IsCancelRequested())
            return;
        // Both ways out of LoadMainMenu set the progress to 1, so the loop builds once; a return
        // that left it lower would start the build over.
        LoadMainMenu();
    }
}

boost::shared_ptr<qx::Layer> MainMenuLoaderTask::GetGameLayer() const
{
    return m_Layer;
}

MainMenuLoaderTask::ActorPtr MainMenuLoaderTask::InternalLoadCar(int career)
{
    const auto type = static_cast<gamedata::CareerType::CareerType>(career);
    gamedata::ProgressionManager& progression = *m_Sources.progression;
    const debug::Tweaks* tweaks = debug::Tweaks::GetInstance();
    const bool cop = type == gamedata::CareerType::Cop;
    const qx::String id = progression.IsTutorialComplete()
                              ? progression.GetSelectedCar(type)
                              : (cop ? tweaks->m_TutorialCopCar : tweaks->m_TutorialRacerCar);
    const gamedata::GameDescriptionComponent::CarPtr description = m_Sources.game->GetCarDescription(id, type);
    if (!description) {
        QX_LOG(g_Warn) << "the menu has no " << (cop ? "police" : "racer") << " car \"" << id
                       << "\" to show; its mark stays empty\n";
        return ActorPtr();
    }
    // The police car is always white; the racer car wears the paint chosen
    // for it.
    const qx::Color colour = cop ? qx::Color::WHITE : progression.GetCarColor(description->m_ID);
    return car::CarLoader().LoadFrontendPrefab(description->m_PrefabFilename, *m_Sources.cache, true, colour);
}

MainMenuLayer::Services MainMenuLoaderTask::InternalLayerServices() const
{
    if (m_ApplicationSources)
        return MainMenuLayer::GetApplicationServices();
    // A build from given sources: the layer answers from the progression it
    // was built from, registers with the given factory and reaches nothing
    // else of the application.
    MainMenuLayer::Services services;
    services.factory = m_Sources.factory;
    const boost::shared_ptr<gamedata::ProgressionManager> progression = m_Sources.progression;
    // The functions below keep the game description and the cache as raw pointers, so both have to
    // outlive the layer that receives the services; the progression is passed on as a shared
    // pointer.
    gamedata::GameDescriptionComponent* game = m_Sources.game;
    MainMenuLayer::AddProgressionServices(services, progression, [game] { return game; }, boost::function<void()>());
    services.cars.lookUp = MainMenuCars::MakeCarLookUp(progression, m_Sources.game);
    qx::m3g::ObjectCache* cache = m_Sources.cache;
    services.carCache = [cache] { return cache; };
    return services;
}

void MainMenuLoaderTask::PreloadEventSelect()
{
    // The menu packs are loaded: the event maps' one screen object is built
    // now, off the game thread.
    if (ui::LayoutLayerFactory* factory = m_Sources.factory)
        factory->PreloadEventSelect();
}

void MainMenuLoaderTask::LoadMainMenu()
{
    if (m_ApplicationSources)
        m_Sources = GetApplicationSources();
    // Calling an empty boost::function throws, so given sources may leave this one out only
    // because of this test.
    if (m_Sources.resumeLogging)
        m_Sources.resumeLogging();
    if (!m_Sources.cache || !m_Sources.progression || !m_Sources.game) {
        QX_LOG(g_Warn) << "the main menu has no object cache, progression or game description to build from\n";
        // Run loops until the progress reads 1, so a build that cannot start has to report itself
        // finished too.
        SetProgress(1.0f);
        return;
    }
    qx::m3g::ObjectCache& cache = *m_Sources.cache;
    {
        // Lives until the closing brace below, so it covers the loading of texture packs, scene,
        // camera and cars but not the making of the layer; a null cache stands for uploads that do
        // not go through the task.
        const layers::CacheLoadingTaskScope uploads(m_Sources.uploadThroughTask ? &cache : nullptr, this);

        if (ui::LayoutLayerFactory* factory = m_Sources.factory) {
            factory->ClearTexturePack(kInGameTexturePack);
            factory->LoadTexturePack(kMenuTexturePack);
            factory->LoadTexturePack(kDialogTexturePack);
        }
        layers::AddFrontEndUpdateLayers(*m_Updates);

        // The reader is a member declared ahead of m_Scene. Members are destroyed in reverse
        // order, so the task lets go of the scene before the reader its records refer to.
        m_SceneReader.reset(cs::SceneDeserializer::NewInstance(kScenePath, cache));
        if (m_SceneReader)
            m_Scene = track::TrackLoaderSB().LoadFrontEndScene(*m_SceneReader).scene;
        if (!m_Scene)
            QX_LOG(g_Warn) << "the main menu's scene did not load; the menu shows no backdrop\n";

        m_CutscenePlayer =
            rendering::CutscenePlayer::CreateCutscenePlayer(kCameraModelPath, kCameraPathsPath, kLookAtNode, kLookFromNode);
        m_Freelook = boost::make_shared<cameras::FreelookCameraController>();
        if (m_Scene) {
            if (const ActorPtr camera = m_Scene->GetActor(L"camera"))
                m_Cameras->SetCameraComponent(camera->FindComponent<cs::cameras::CameraComponent>());
        }
        if (m_CutscenePlayer) {
            m_Cameras->SnapTo(m_CutscenePlayer->GetCameraController());
            // The cast gives null for a node that is missing or of another type, which leaves that
            // locator empty while the rest goes on.
            m_CopCarLocator = LocatorPtr(dynamic_cast<::m3g::Node*>(m_CutscenePlayer->GetLocatorNode(kCopCarMark)));
            m_RacerCarLocator =
                LocatorPtr(dynamic_cast<::m3g::Node*>(m_CutscenePlayer->GetLocatorNode(kRacerCarMark)));
        } else {
            QX_LOG(g_Warn) << "the main menu's camera did not load; its cars have no marks\n";
        }
        m_Cameras->DisableHorizonTilt(0.0f);

        m_CopCar = InternalLoadCar(gamedata::CareerType::Cop);
        m_RacerCar = InternalLoadCar(gamedata::CareerType::Racer);
        car::CarLoader::AddHemisphereMap(m_CopCar, car::HemisphereMapDatabase::GetFrontEndTexture(true).get(),
                                         m_Cameras);
        car::CarLoader::AddHemisphereMap(m_RacerCar, car::HemisphereMapDatabase::GetFrontEndTexture(false).get(),
                                         m_Cameras);

        if (m_Scene) {
            // The racer first, as the scene draws its roots in order.
            if (m_RacerCar) {
                m_Scene->AddRootActor(m_RacerCar);
                // The body is looked up only once the car has joined a scene; without one the car
                // may exist while its body pointer stays empty.
                m_RacerCarBody = m_RacerCar->FindComponent<car::RaycastCarComponent>();
            }
            if (m_CopCar) {
                m_Scene->AddRootActor(m_CopCar);
                m_CopCarBody = m_CopCar->FindComponent<car::RaycastCarComponent>();
            }
            // Missing pieces are added as empty entries too, so with a scene the list always has
            // three and index 0 stays road_1.
            for (const wchar_t* name : kRoadNames)
                m_Roads.push_back(m_Scene->GetActor(name));
            // The roots are copied first, so the loop does not walk the scene's own list while
            // actors are registered. The cars are among them, having been added above.
            const std::vector<ActorPtr> roots(m_Scene->GetRootActors().begin(), m_Scene->GetRootActors().end());
            for (const ActorPtr& root : roots)
                m_Updates->AddActor(root);
        }
        m_Updates->Activate();
    }
    m_Layer = boost::make_shared<MainMenuLayer>(this, m_ReturnTarget, InternalLayerServices());
    PreloadEventSelect();
    // Comes last: from here on another thread may read the members, so nothing after it may change
    // them.
    SetProgress(1.0f);
}

}  // namespace mainmenu
}  // namespace zarn
