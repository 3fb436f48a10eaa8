// The main menu's loader on the generated content: which cars stand on the
// marks (the tutorial's cars until the tutorial is done, a car without a
// description left out), their paint, the road pieces (one missing from a
// scene of our own), the camera and the component updates, the progress
// from 0 to 1 on its worker, and a build without what it reads; and the
// menu's car look-up and car loads for a swap, on the same content.

#include "zarn/mainmenu/MainMenuLoaderTask.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>

#include <boost/make_shared.hpp>

#include "../SampleContentTool.h"
#include "SampleMenuTest.h"
#include "general/animation/AnimData3D.h"
#include "microedition/qx/m3g/ObjectCache.h"
#include "qx/VFS.h"
#include "qx/componentsold/Actor.h"
#include "qx/componentsold/Scene.h"
#include "qx/componentsold/SceneDeserializer.h"
#include "qx/serialization/Database.h"
#include "support/Captured.h"
#include "support/SceneFileBuilder.h"
#include "support/TempDir.h"
#include "qx/IThread.h"
#include "zarn/ComponentTypes.h"
#include "zarn/car/loading/CarLoaderTask.h"
#include "zarn/mainmenu/MainMenuCars.h"
#include "zarn/mainmenu/MainMenuLayer.h"
#include "zarn/cameras/CameraControllerManager.h"
#include "zarn/car/loading/CarLoader.h"
#include "zarn/car/simulation/RaycastCarComponent.h"
#include "zarn/debug/Tweaks.h"
#include "zarn/car/description/CarDescriptionComponent.h"
#include "zarn/gamedata/GameDescriptionComponent.h"
#include "zarn/gamedata/records/CareerType.h"
#include "zarn/gamedata/ProgressionManager.h"
#include "zarn/rendering/CutscenePlayer.h"
#include "zarn/ui/InterfaceEvents.h"
#include "zarn/ui/ScreenIds.h"

namespace zarn {
namespace mainmenu {
namespace {

namespace cs = qx::componentsold;

class MainMenuLoaderTaskTest : public menutest::SampleMenuTest {
protected:
    MainMenuLoaderTask::Sources Sources() { return m_Data.Sources(false); }

    // Built on its own worker, as the loading screen runs it.
    boost::shared_ptr<MainMenuLoaderTask> Build(int target = 1)
    {
        const auto task = boost::make_shared<MainMenuLoaderTask>(target, Sources());
        EXPECT_EQ(0.0f, task->GetProgress());
        EXPECT_TRUE(task->Start());
        EXPECT_TRUE(task->Join());
        EXPECT_EQ(1.0f, task->GetProgress());
        return task;
    }

    static qx::Color PaintOf(const MainMenuLoaderTask::BodyPtr& body)
    {
        return body ? body->GetPaintColor() : qx::Color::INVISIBLE;
    }

    qx::m3g::ObjectCache& m_Cache = m_Data.cache;
    qx::serialization::Database& m_Save = m_Data.save;
    cs::component_ptr<gamedata::GameDescriptionComponent>& m_Game = m_Data.game;
    boost::shared_ptr<gamedata::ProgressionManager>& m_Progression = m_Data.progression;
};

TEST_F(MainMenuLoaderTaskTest, BuildsTheBackdropOnItsWorker)
{
    const boost::shared_ptr<MainMenuLoaderTask> task = Build(4);
    EXPECT_EQ(4, task->GetReturnTarget());
    ASSERT_TRUE(task->GetScene());
    ASSERT_TRUE(task->GetCutscenePlayer());
    EXPECT_TRUE(task->GetFreelookCamera());
    ASSERT_TRUE(task->GetCopCarLocator());
    ASSERT_TRUE(task->GetRacerCarLocator());
    EXPECT_NE(task->GetCopCarLocator(), task->GetRacerCarLocator());
    EXPECT_TRUE(task->GetCameraManager()->GetCameraComponent()) << "the scene's camera drives the view";
    ASSERT_EQ(3u, task->GetRoads().size());
    const wchar_t* const names[] = {L"road_1", L"road_2", L"road_3"};
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(task->GetRoads()[i]) << i;
        EXPECT_EQ(qx::String(names[i]), task->GetRoads()[i]->GetName());
    }
    // Both cars stand in the scene, the racer first, with their bodies.
    ASSERT_TRUE(task->GetCopCar());
    ASSERT_TRUE(task->GetRacerCar());
    EXPECT_TRUE(task->GetCopCarBody());
    EXPECT_TRUE(task->GetRacerCarBody());
    const auto& roots = task->GetScene()->GetRootActors();
    const auto racerAt = std::find(roots.begin(), roots.end(), task->GetRacerCar());
    const auto copAt = std::find(roots.begin(), roots.end(), task->GetCopCar());
    ASSERT_NE(roots.end(), racerAt);
    ASSERT_NE(roots.end(), copAt);
    EXPECT_LT(racerAt - roots.begin(), copAt - roots.begin());
    const auto layer = boost::dynamic_pointer_cast<MainMenuLayer>(task->GetGameLayer());
    ASSERT_TRUE(layer) << "the build ends with the menu's layer";
    EXPECT_EQ(task->GetCopCar(), layer->GetCars().GetCopCar());
    EXPECT_EQ(task->GetRacerCar(), layer->GetCars().GetRacerCar());
    EXPECT_FALSE(task->HasFailed()) << "a failure would send the loading screen back to the menu, for ever";
}

TEST_F(MainMenuLoaderTaskTest, ShowsTheTutorialCarsUntilTheTutorialIsDone)
{
    // The second cars given models that are not made: selected, they load
    // as nothing, so the marks tell which car was asked for.
    const struct {
        const wchar_t* id;
        gamedata::CareerType::CareerType career;
    } seconds[] = {{L"cop_car_02", gamedata::CareerType::Cop}, {L"racer_car_02", gamedata::CareerType::Racer}};
    for (const auto& second : seconds) {
        const auto car = m_Game->GetCarDescription(second.id, second.career);
        ASSERT_TRUE(car) << qx::String(second.id);
        car->m_PrefabFilename = L"/published/cars/models/not_made.prefabs.sb";
    }
    m_Progression->SetSelectedCar(L"cop_car_02");
    m_Progression->SetSelectedCar(L"racer_car_02");
    const struct {
        bool tutorialDone;
        bool carsShown;
    } cases[] = {{false, true}, {true, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tutorialDone);
        m_Progression->SetTutorialComplete(c.tutorialDone);
        boost::shared_ptr<MainMenuLoaderTask> task;
        qx::testsupport::CapturedStderr([&] { task = Build(); });
        EXPECT_EQ(c.carsShown, static_cast<bool>(task->GetCopCar()));
        EXPECT_EQ(c.carsShown, static_cast<bool>(task->GetRacerCar()));
        EXPECT_EQ(c.carsShown, static_cast<bool>(task->GetCopCarBody()));
        EXPECT_TRUE(task->GetScene());
    }
}

TEST_F(MainMenuLoaderTaskTest, APoliceCarIsWhiteAndARacerCarWearsItsSavedPaint)
{
    m_Progression->SetTutorialComplete(true);
    const qx::Color paint(40, 90, 200, 255);
    m_Progression->SetCarColor(L"racer_car_01", paint);
    m_Progression->SetCarColor(L"cop_car_01", qx::Color(200, 10, 10, 255));
    const boost::shared_ptr<MainMenuLoaderTask> task = Build();
    EXPECT_EQ(car::CarLoader::ScaleCarColour(paint), PaintOf(task->GetRacerCarBody()));
    EXPECT_EQ(car::CarLoader::ScaleCarColour(qx::Color::WHITE), PaintOf(task->GetCopCarBody()));
}

TEST_F(MainMenuLoaderTaskTest, ACarIdWithoutDescriptionLeavesThatMarkEmpty)
{
    debug::Tweaks* tweaks = debug::Tweaks::GetInstance();
    const qx::String kept = tweaks->m_TutorialRacerCar;
    tweaks->m_TutorialRacerCar = L"no_such_car";
    m_Progression->SetTutorialComplete(false);
    boost::shared_ptr<MainMenuLoaderTask> task;
    const std::string logged = qx::testsupport::CapturedStderr([&] { task = Build(); });
    tweaks->m_TutorialRacerCar = kept;
    EXPECT_NE(std::string::npos, logged.find("no_such_car")) << logged;
    EXPECT_FALSE(task->GetRacerCar());
    EXPECT_FALSE(task->GetRacerCarBody());
    EXPECT_TRUE(task->GetCopCar()) << "the other car still shows";
}

TEST_F(MainMenuLoaderTaskTest, ASceneWithoutItsThirdRoadStillLoads)
{
    ASSERT_TRUE(zarntest::OwnContentFile(m_Dir.Path("content/published/scenes/main_menu.scene.sb")));
    {
        std::ofstream scene(m_Dir.Path("content/published/scenes/main_menu.scene.sb"),
                            std::ios::binary | std::ios::trunc);
        scene << support::SceneFileBuilder::Scene(
            {{"road_1", "", {}, {}}, {"road_2", "", {}, {}}, {"lamp", "", {}, {}}});
        ASSERT_TRUE(scene.good());
    }
    const boost::shared_ptr<MainMenuLoaderTask> task = Build();
    ASSERT_TRUE(task->GetScene());
    ASSERT_EQ(3u, task->GetRoads().size()) << "the list keeps a place for the missing piece";
    EXPECT_TRUE(task->GetRoads()[0]);
    EXPECT_TRUE(task->GetRoads()[1]);
    EXPECT_FALSE(task->GetRoads()[2]);

    // The layer takes the return target, forced to career select while the
    // tutorial is not done, and runs on the backdrop as built.
    const auto layer = boost::dynamic_pointer_cast<MainMenuLayer>(task->GetGameLayer());
    ASSERT_TRUE(layer);
    EXPECT_EQ(m_Progression->IsTutorialComplete() ? 4 : 2, layer->GetReturnTarget());
    for (int frame = 0; frame < 3; ++frame)
        EXPECT_FALSE(layer->OnUpdate(16));
    EXPECT_TRUE(layer->OnEvent(ui::ScreenTransitionEvent(16, 18)));
    for (int frame = 0; frame < 3; ++frame)
        layer->OnUpdate(16);
    EXPECT_EQ(L"CAMERA_MAINMENU_TRANSITION_MAINMENU_TO_CAREERSELECT", layer->GetCameraCommands().back().path)
        << "the police path waits for the running one to finish";
    EXPECT_EQ(L"CAMERA_MAINMENU_TRANSITION_CAREERSELECT_TO_COP", layer->GetPendingCutscene());
}

// In a run whose frames must repeat the whole build is one turn of the
// lockstep: nothing is built before the game thread grants it, and the
// frame that grants it ends with the build done. Asked to stop before its
// turn, the task leaves without building.
TEST_F(MainMenuLoaderTaskTest, InLockstepTheBuildIsOneTurnAndAStopBeforeItBuildsNothing)
{
    for (const bool stop : {false, true}) {
        SCOPED_TRACE(stop ? "stopped before its turn" : "granted its turn");
        const auto task = boost::make_shared<MainMenuLoaderTask>(1, Sources());
        ASSERT_TRUE(task->LoadsInSteps()) << "the loading screen only puts a task in lockstep that asks for it";
        qx::TaskLockstep& lockstep = task->GetLockstep();
        lockstep.SetEnabled(true);
        ASSERT_TRUE(task->Start());
        for (int i = 0; i < 20000 && lockstep.GetTurnsAsked() == 0; ++i)
            qx::IThread::Sleep(0.001f);
        ASSERT_EQ(1u, lockstep.GetTurnsAsked());
        EXPECT_EQ(0.0f, task->GetProgress()) << "built before its turn";
        EXPECT_FALSE(task->GetScene());
        if (stop) {
            task->RequestCancel();
        } else {
            MainMenuLoaderTask* const built = task.get();
            EXPECT_TRUE(lockstep.RunStep([] {}, [built] { return built->GetProgress() >= 1.0f; }));
            EXPECT_EQ(1.0f, task->GetProgress()) << "the granting frame ends with the build done";
        }
        ASSERT_TRUE(task->Join());
        EXPECT_EQ(stop ? 0.0f : 1.0f, task->GetProgress());
        EXPECT_EQ(!stop, static_cast<bool>(task->GetGameLayer()));
        EXPECT_EQ(!stop, static_cast<bool>(task->GetScene()));
        EXPECT_EQ(1u, lockstep.GetTurnsAsked()) << "one turn for the whole build";
        EXPECT_EQ(stop ? 0u : 1u, lockstep.GetTurnsGranted());
    }
}

TEST_F(MainMenuLoaderTaskTest, WithoutWhatItReadsItEndsAndSaysSo)
{
    MainMenuLoaderTask::Sources sources = Sources();
    sources.progression.reset();
    MainMenuLoaderTask task(1, sources);
    const std::string logged = qx::testsupport::CapturedStderr([&] { task.Run(); });
    EXPECT_FALSE(logged.empty());
    EXPECT_EQ(1.0f, task.GetProgress());
    EXPECT_FALSE(task.GetScene());
    EXPECT_FALSE(task.GetCopCar());
    EXPECT_FALSE(task.GetGameLayer());
}

TEST_F(MainMenuLoaderTaskTest, ASwapLooksTheCarUpInItsCareerAndLoadsItInItsSavedPaint)
{
    const qx::Color paint(30, 160, 60, 255);
    m_Progression->SetCarColor(L"racer_car_01", paint);
    const auto lookUp = MainMenuCars::MakeCarLookUp(m_Progression, m_Game.get());
    const struct {
        const wchar_t* id;
        int career;
        bool found;
    } cases[] = {{L"racer_car_01", 2, true}, {L"cop_car_01", 1, true}, {L"racer_car_01", 1, false},
                 {L"no_such_car", 2, false}, {L"cop_car_01", 3, false}};
    for (const auto& c : cases) {
        MainMenuCars::CarRequest request;
        EXPECT_EQ(c.found, lookUp(c.id, c.career, request)) << qx::StringToStdString(c.id) << " " << c.career;
    }
    MainMenuCars::CarRequest racer;
    ASSERT_TRUE(lookUp(L"racer_car_01", 2, racer));
    EXPECT_EQ(qx::String(L"/published/cars/models/box_car.prefabs.sb"), racer.prefabPath);
    EXPECT_EQ(paint, racer.colour);

    const auto cameras = boost::make_shared<cameras::CameraControllerManager>();
    const MainMenuCars::TaskPtr task = MainMenuCars::MakeCarTaskMaker(m_Cache, cameras)(racer);
    ASSERT_TRUE(task);
    EXPECT_TRUE(task->IsFrontEnd());
    EXPECT_FALSE(task->IsLocked());
    EXPECT_FALSE(task->HasNitroEffect());
    ASSERT_TRUE(task->Start());
    ASSERT_TRUE(task->Join());
    EXPECT_EQ(1.0f, task->GetProgress());
    ASSERT_TRUE(task->actor);
    const auto body = task->actor->FindComponent<car::RaycastCarComponent>();
    ASSERT_TRUE(body);
    EXPECT_EQ(car::CarLoader::ScaleCarColour(paint), body->GetPaintColor());
}

// As the loading screen owns it: the layer is taken and run as soon as the
// progress reads 1, while the worker may still be leaving Run; the task is
// stopped, joined and dropped, and the layer goes on without it.
TEST_F(MainMenuLoaderTaskTest, TheLayerIsTakenAtProgressOneAndOutlivesTheTaskItsWorkerLeaves)
{
    auto task = boost::make_shared<MainMenuLoaderTask>(1, Sources());
    ASSERT_TRUE(task->Start());
    while (task->GetProgress() < 1.0f)
        qx::IThread::Sleep(0.001f);
    const boost::shared_ptr<qx::Layer> layer = task->GetGameLayer();
    ASSERT_TRUE(layer);
    layer->OnUpdate(16);
    EXPECT_TRUE(task->StopAndWait());
    task->Join();
    const auto runs = task->GetRuns();
    task.reset();
    EXPECT_TRUE(qx::IThread::WaitForRunEnd(runs, 1.0f));
    for (int frame = 0; frame < 3; ++frame)
        layer->OnUpdate(16);
    EXPECT_EQ(MainMenuCars::kIdle, boost::static_pointer_cast<MainMenuLayer>(layer)->GetCars().GetSwapState());
}

// The continue prompt's answers on the progression the menu was built
// from: the unfinished event's career and tier selected (the racers' when
// the game no longer describes it), then forgotten on declining.
TEST_F(MainMenuLoaderTaskTest, ContinuingSelectsTheUnfinishedEventsCareerAndTierAndDecliningForgetsIt)
{
    m_Progression->SetTutorialComplete(true);
    const struct {
        const wchar_t* event;
        int career;
        const wchar_t* tier;  // null: the career's tier stays as it was
    } cases[] = {
        {L"racer_02_timeattack", 2, L"racer_tier_01"},
        {L"cop_04_speedtrap", 1, L"cop_tier_02"},
        {L"no_such_event", 2, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(qx::StringToStdString(c.event));
        m_Progression->SetSelectedCareer(gamedata::CareerType::Cop);
        const qx::String racerTier = m_Progression->GetSelectedTierID(gamedata::CareerType::Racer);
        m_Progression->SetSelectedEventID(c.event);
        m_Progression->SetHasUnfinishedEvent(true);
        const boost::shared_ptr<MainMenuLoaderTask> task = Build(ui::kReturnToMainMenu);
        const auto layer = boost::static_pointer_cast<MainMenuLayer>(task->GetGameLayer());
        ASSERT_TRUE(layer);
        layer->ContinuePreviousEvent();
        EXPECT_EQ(ui::kReturnToEventMap, layer->GetReturnTarget());
        const auto career = static_cast<gamedata::CareerType::CareerType>(c.career);
        EXPECT_EQ(career, m_Progression->GetSelectedCareer());
        EXPECT_EQ(c.tier ? qx::String(c.tier) : racerTier, m_Progression->GetSelectedTierID(career));
        EXPECT_TRUE(m_Progression->HasUnfinishedEvent()) << "kept while the player goes back to it";
        layer->ContinueToMenu();
        EXPECT_FALSE(m_Progression->HasUnfinishedEvent());
        EXPECT_TRUE(layer->IsMenuReady());
    }
}

// The application replaces its cache when it clears it after a swap: each
// load asks for the cache of the moment, and none makes no load.
TEST_F(MainMenuLoaderTaskTest, EachSwapsLoadTakesTheCacheOfTheMoment)
{
    MainMenuCars::CarRequest racer;
    ASSERT_TRUE(MainMenuCars::MakeCarLookUp(m_Progression, m_Game.get())(L"racer_car_01", 2, racer));
    qx::m3g::ObjectCache later;
    std::vector<qx::m3g::ObjectCache*> given = {&m_Cache, &later, nullptr};
    size_t asked = 0;
    const auto make = MainMenuCars::MakeCarTaskMaker(
        [&]() { return asked < given.size() ? given[asked++] : nullptr; },
        boost::make_shared<cameras::CameraControllerManager>());
    for (size_t load = 0; load < given.size(); ++load) {
        SCOPED_TRACE(load);
        const MainMenuCars::TaskPtr task = make(racer);
        EXPECT_EQ(load + 1, asked);
        if (!given[load]) {
            EXPECT_FALSE(task);
            continue;
        }
        ASSERT_TRUE(task);
        ASSERT_TRUE(task->Start());
        ASSERT_TRUE(task->Join());
        EXPECT_TRUE(task->actor) << "loaded through the cache given";
    }
}

}  // namespace
}  // namespace mainmenu
}  // namespace zarn
