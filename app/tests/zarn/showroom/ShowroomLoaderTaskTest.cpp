// The showroom's loader on the generated content: the car shown (the last
// unlocked one, or the selected one when asked for, the request cleared),
// its paint, where the car and its mirror stand and how the mirror is
// turned and culled, the camera and the animators, a build with nothing
// to show, and an owner that drops the task as soon as it reads 1; and
// the layer: nothing drawn without a camera, the room drawn with one, the
// new-car screen pushed on insertion.

#include "zarn/showroom/ShowroomLoaderTask.h"

#include <gtest/gtest.h>

#include <GLES/gl.h>

#include <algorithm>
#include <memory>
#include <string>

#include <boost/make_shared.hpp>

#include "../SampleContentTool.h"
#include "general/animation/AnimData3D.h"
#include "microedition/m3g/AppearanceBase.h"
#include "microedition/m3g/Mesh.h"
#include "microedition/m3g/PolygonMode.h"
#include "microedition/qx/m3g/ObjectCache.h"
#include "qx/EngineEvents.h"
#include "qx/IThread.h"
#include "qx/LayerStack.h"
#include "qx/VFS.h"
#include "qx/componentsold/Actor.h"
#include "qx/componentsold/Scene.h"
#include "qx/componentsold/SceneDeserializer.h"
#include "qx/componentsold/cameras/CameraComponent.h"
#include "qx/componentsold/m3g/M3GAnimatorComponent.h"
#include "qx/componentsold/m3g/MeshComponent.h"
#include "qx/componentsold/transforms/TransformComponent.h"
#include "qx/serialization/Database.h"
#include "support/Captured.h"
#include "support/GLRendererTarget.h"
#include "support/TempDir.h"
#include "zarn/ComponentTypes.h"
#include "zarn/cameras/CameraControllerManager.h"
#include "zarn/cameras/ShowroomCameraController.h"
#include "zarn/car/description/CarDescriptionComponent.h"
#include "zarn/car/loading/CarLoader.h"
#include "zarn/car/simulation/RaycastCarComponent.h"
#include "zarn/gamedata/GameDescriptionComponent.h"
#include "zarn/gamedata/ProgressionManager.h"
#include "zarn/showroom/ShowroomLayer.h"

namespace zarn {
namespace showroom {
namespace {

namespace cs = qx::componentsold;
using gamedata::CareerType::Cop;
using gamedata::CareerType::Racer;

// Runs the real showroom loader on mounted sample content and checks what it leaves behind. SetUp
// reads the game prefab through m_Cache and starts a progression in m_Save with the Cop career.
// Sources() hands those shared objects to a loader, and Build() runs it on its worker and joins
// it, so the getters are read only after the work is over. Tests therefore change m_Progression or
// m_Requested before they build. The layer tests further down reuse the same setup to draw the
// result and to push it on a layer stack.
class ShowroomLoaderTaskTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterComponentTypes();
        // A fatal failure here or below ends SetUp; GoogleTest then skips the test body but still
        // runs TearDown.
        ASSERT_TRUE(zarntest::MountSampleContent(m_Dir));
        // The animation cache is static and outlives a fixture, so it is emptied at both ends to
        // keep one test's animations out of the next.
        AnimData3D::ClearCache();
        m_GameRoot = cs::SceneDeserializer::DeserializePrefab(L"/published/game/game.prefabs.sb", L"root", m_Cache,
                                                              cs::AssetCollection::AssetFilter());
        ASSERT_TRUE(m_GameRoot);
        m_Game = cs::component_ptr_cast<gamedata::GameDescriptionComponent>(
            m_GameRoot->GetComponent(gamedata::GameDescriptionComponent::Type()));
        ASSERT_TRUE(m_Game);
        // The manager gets raw pointers to the game description and the save, so both must outlive
        // it.
        m_Progression = boost::make_shared<gamedata::ProgressionManager>(m_Game.get(), &m_Save);
        m_Progression->LoadProgression();
        m_Progression->InitProgression();
        m_Progression->SetSelectedCareer(Cop);
    }
    void TearDown() override
    {
        AnimData3D::ClearCache();
        // The VFS is global too: the mounts made in SetUp go before m_Dir is destroyed along with
        // the fixture.
        qx::VFS::GetVFS()->Clear();
    }

    // The result holds raw pointers into the fixture and a callback bound to it, so a task built
    // from it must be finished before the fixture goes.
    ShowroomLoaderTask::Sources Sources()
    {
        ShowroomLoaderTask::Sources sources;
        sources.cache = &m_Cache;
        sources.progression = m_Progression;
        sources.game = m_Game.get();
        sources.uploadThroughTask = false;
        // A request is given out once: the first call returns m_Requested and clears it, the next
        // returns false. The flag is a plain bool, so tests set it before the build and read it
        // after the join.
        sources.takeSelectedCarRequest = [this] {
            const bool requested = m_Requested;
            m_Requested = false;
            return requested;
        };
        return sources;
    }

    // Built on its own worker, as the loading screen runs it.
    boost::shared_ptr<ShowroomLoaderTask> Build(const ShowroomLoaderTask::Sources& sources)
    {
        const auto task = boost::make_shared<ShowroomLoaderTask>(0, sources);
        EXPECT_EQ(0.0f, task->GetProgress());
        // EXPECT rather than ASSERT, because GoogleTest's fatal checks can only be used in
        // functions that return void.
        EXPECT_TRUE(task->Start());
        EXPECT_TRUE(task->Join());
        // Progress reaches 1 for a failed build as well, since the failure test also comes through
        // here. A caller has to ask HasFailed() to tell the two apart.
        EXPECT_EQ(1.0f, task->GetProgress());
        return task;
    }
    boost::shared_ptr<ShowroomLoaderTask> Build() { return Build(Sources()); }

    // The prefab's own pose, loaded apart.
    float PrefabY(const qx::String& prefab)
    {
        const auto car = car::CarLoader().LoadFrontendPrefab(prefab, m_Cache, false, qx::Color::WHITE);
        // A car or transform that is missing gives -99, so the height checks fail by a wide margin
        // instead of dereferencing null.
        return car && car->GetTransformComponent() ? car->GetTransformComponent()->GetLocalPosition().getY() : -99.0f;
    }

    // A null body gives INVISIBLE, which leaves the verdict to the colour comparison instead of
    // crashing.
    static qx::Color PaintOf(const ShowroomLoaderTask::BodyPtr& body)
    {
        return body ? body->GetPaintColor() : qx::Color::INVISIBLE;
    }

    // Members are destroyed in reverse order, so m_Progression goes before the m_Game and m_Save
    // it points at, and the temporary directory goes last.
    qx::testsupport::TempDir m_Dir;
    qx::m3g::ObjectCache m_Cache;
    qx::serialization::Database m_Save;
    boost::shared_ptr<cs::Actor> m_GameRoot;
    cs::component_ptr<gamedata::GameDescriptionComponent> m_Game;
    boost::shared_ptr<gamedata::ProgressionManager> m_Progression;
    bool m_Requested = false;
};

TEST_F(ShowroomLoaderTaskTest, BuildsTheRoomWithTheCarOnItsMarkAndItsMirrorBelow)
{
    const boost::shared_ptr<ShowroomLoaderTask> task = Build();
    EXPECT_FALSE(task->HasFailed());
    ASSERT_TRUE(task->GetScene());
    ASSERT_TRUE(task->GetCarDescription());
    EXPECT_EQ(qx::String(L"cop_car_01"), task->GetCarDescription()->m_ID);
    ASSERT_TRUE(task->GetCar());
    ASSERT_TRUE(task->GetMirrorCar());
    ASSERT_TRUE(task->GetCarBody());
    EXPECT_TRUE(task->GetCameraManager()->GetCameraComponent()) << "the scene's camera";
    ASSERT_TRUE(task->GetShowroomCamera());

    const auto locator = task->GetScene()->GetActor(L"car_locator");
    ASSERT_TRUE(locator);
    EXPECT_EQ(locator.get(), task->GetCar()->GetParent());
    // The mirror hangs one level deeper than the car: car_locator, then an unnamed holder, then
    // the mirrored car.
    cs::Actor* holder = task->GetMirrorCar()->GetParent();
    ASSERT_TRUE(holder);
    EXPECT_EQ(locator.get(), holder->GetParent());
    EXPECT_TRUE(holder->GetName().empty());

    const float prefabY = PrefabY(task->GetCarDescription()->m_PrefabFilename);
    const float rest = task->GetCarBody()->GetChassisRestHeight();
    // With a rest height of zero the mirror would be expected at the prefab's own height, and the
    // check below would no longer test the doubled offset.
    EXPECT_GT(rest, 0.0f) << "the sample car rests above its wheels";
    // Heights on the mark, in the mark's own frame (the room's roots are
    // scaled a hair up against hairline gaps).
    const Vectormath::Aos::Matrix4 mark = locator->GetTransformComponent()->GetWorldTransform();
    // The w of 1 makes the matrix apply the mark's translation as well as its rotation and scale.
    const auto OnMark = [&mark](float y) { return (mark * Vectormath::Aos::Vector4(0.0f, y, 0.0f, 1.0f)).getY(); };
    // The car is lifted 0.03 above its prefab pose and the mirror lowered by twice the rest
    // height. With a prefab height of 0 and a rest height of 0.5, they stand at 0.03 and -1.0 in
    // the mark's frame.
    EXPECT_NEAR(OnMark(prefabY + 0.03f), task->GetCar()->GetTransformComponent()->GetWorldPosition().getY(), 1e-5f);
    EXPECT_NEAR(OnMark(prefabY - 2.0f * rest),
                task->GetMirrorCar()->GetTransformComponent()->GetWorldPosition().getY(), 1e-5f);
    // Only y is negated. That turns the car upside down and also reverses the winding of its
    // triangles, which is why the mirror needs the opposite culling.
    const Vectormath::Aos::Vector3 scale = task->GetMirrorCar()->GetTransformComponent()->GetLocalScale();
    EXPECT_EQ(1.0f, scale.getX());
    EXPECT_EQ(-1.0f, scale.getY());
    EXPECT_EQ(1.0f, scale.getZ());

    // The room's pieces carry their meshes.
    for (const wchar_t* piece : {L"floor", L"backdrop", L"lamp"}) {
        const auto actor = task->GetScene()->GetActor(piece);
        ASSERT_TRUE(actor) << qx::StringToStdString(piece);
        const auto mesh = actor->FindComponent<cs::m3g::MeshComponent>();
        ASSERT_TRUE(mesh) << qx::StringToStdString(piece);
        EXPECT_TRUE(mesh->GetMesh()) << qx::StringToStdString(piece);
    }
    // The room's animated lamp is updated by the layer.
    ASSERT_EQ(1u, task->GetAnimators().size());
    EXPECT_EQ(qx::String(L"lamp"), task->GetAnimators().front()->GetActorPointer()->GetName());
    const auto layer = boost::dynamic_pointer_cast<ShowroomLayer>(task->GetGameLayer());
    ASSERT_TRUE(layer);
    EXPECT_STREQ("Layer", layer->GetName());
    EXPECT_EQ(0, layer->GetPassThrough());
    EXPECT_EQ(task->GetCarDescription(), layer->GetCarDescription());
}

TEST_F(ShowroomLoaderTaskTest, TheMirrorCullsTheFacesItsFlipTurnedAround)
{
    const boost::shared_ptr<ShowroomLoaderTask> task = Build();
    ASSERT_TRUE(task->GetCar() && task->GetMirrorCar());
    orvostl::vector<cs::component_ptr<cs::m3g::MeshComponent>> shown, mirror;
    task->GetCar()->GetComponentsInChildren<cs::m3g::MeshComponent>(task->GetCar(), shown);
    task->GetMirrorCar()->GetComponentsInChildren<cs::m3g::MeshComponent>(task->GetMirrorCar(), mirror);
    // Meshes are paired by index, which only means something if both cars list the same meshes in
    // the same order; different counts would pair unrelated ones.
    ASSERT_EQ(shown.size(), mirror.size());
    int culled = 0;
    for (size_t i = 0; i < shown.size(); ++i) {
        const auto& a = shown[i]->GetMesh();
        const auto& b = mirror[i]->GetMesh();
        if (!a || !b)
            continue;
        for (int s = 0; s < a->GetSubmeshCount() && s < b->GetSubmeshCount(); ++s) {
            const ::m3g::PolygonMode* pa = a->GetAppearance(s) ? a->GetAppearance(s)->GetPolygonMode() : nullptr;
            const ::m3g::PolygonMode* pb = b->GetAppearance(s) ? b->GetAppearance(s)->GetPolygonMode() : nullptr;
            // Only submeshes that cull back faces on the shown car have an opposite to look for;
            // the others are passed over.
            if (!pa || !pb || pa->GetCulling() != ::m3g::PolygonMode::CULL_BACK)
                continue;
            ++culled;
            EXPECT_EQ(::m3g::PolygonMode::CULL_FRONT, pb->GetCulling()) << "mesh " << i << " submesh " << s;
        }
    }
    // Guards against a loop that skipped everything. It would also catch the two cars sharing
    // their polygon modes: the switch would then reach the shown car, no CULL_BACK would be found
    // and the count would stay 0.
    EXPECT_GT(culled, 0) << "the sample car culls its back faces";
}

TEST_F(ShowroomLoaderTaskTest, ThePoliceCarIsWhiteAndTheRacerCarWearsItsSavedPaint)
{
    const qx::Color paint(40, 90, 200, 255);
    m_Progression->SetCarColor(L"racer_car_01", paint);
    // The police car gets a saved red as well, so finding it white proves that the saved paint is
    // ignored and not just absent.
    m_Progression->SetCarColor(L"cop_car_01", qx::Color(200, 10, 10, 255));
    const struct {
        gamedata::CareerType::CareerType career;
        qx::Color shown;
    } cases[] = {{Cop, qx::Color::WHITE}, {Racer, paint}};
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.career));
        m_Progression->SetSelectedCareer(c.career);
        const boost::shared_ptr<ShowroomLoaderTask> task = Build();
        // The body holds the scaled colour, so the expected paint goes through the same scaling
        // before the comparison.
        EXPECT_EQ(car::CarLoader::ScaleCarColour(c.shown), PaintOf(task->GetCarBody()));
        ASSERT_TRUE(task->GetMirrorCar());
        EXPECT_EQ(car::CarLoader::ScaleCarColour(c.shown),
                  PaintOf(task->GetMirrorCar()->FindComponent<car::RaycastCarComponent>()));
    }
}

TEST_F(ShowroomLoaderTaskTest, TheSelectedCarShowsWhenAskedForAndTheRequestIsCleared)
{
    // Both racer cars unlocked: without the request the later one shows
    // (its model is not made, so only its description tells).
    m_Progression->SetSelectedCareer(Racer);
    m_Progression->SetCareerPoints(20000, Racer);
    m_Progression->UpdateProgression();
    // Without the second car unlocked, the last unlocked car and the selected one would be the
    // same and the cases could not be told apart.
    ASSERT_TRUE(m_Progression->IsCarUnlocked(L"racer_car_02"));
    // The earlier car is selected on purpose: a request must give racer_car_01, and no request the
    // last unlocked, racer_car_02.
    m_Progression->SetSelectedCar(L"racer_car_01");
    const struct {
        bool requested;
        const wchar_t* shown;
    } cases[] = {{true, L"racer_car_01"}, {false, L"racer_car_02"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.requested);
        m_Requested = c.requested;
        boost::shared_ptr<ShowroomLoaderTask> task;
        qx::testsupport::CapturedStderr([&] { task = Build(); });
        ASSERT_TRUE(task->GetCarDescription());
        EXPECT_EQ(qx::String(c.shown), task->GetCarDescription()->m_ID);
        EXPECT_FALSE(m_Requested) << "the request is taken";
        // A car whose model cannot be made is not a failed build; the room still counts as
        // finished.
        EXPECT_FALSE(task->HasFailed());
    }
}

TEST(ShowroomCarChoice, TheLastUnlockedCarInContentOrder)
{
    // The unique_ptrs keep each description at a fixed address while the vector grows, since the
    // list is filled from their raw pointers.
    std::vector<std::unique_ptr<car::CarDescriptionComponent>> owned;
    gamedata::GameDescriptionComponent::CarList cars;
    for (const wchar_t* id : {L"A", L"B", L"C"}) {
        owned.emplace_back(new car::CarDescriptionComponent());
        owned.back()->m_ID = id;
        cars.push_back(ShowroomLoaderTask::DescriptionPtr(owned.back().get()));
    }
    cars.insert(cars.begin() + 1, ShowroomLoaderTask::DescriptionPtr());  // an empty entry is passed over
    const struct {
        std::wstring unlocked;
        const wchar_t* shown;  // null: none
    } cases[] = {{L"AC", L"C"}, {L"A", L"A"}, {L"AB", L"B"}, {L"ABC", L"C"}, {L"", nullptr}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.unlocked.begin(), c.unlocked.end()));
        // Each id is one letter, looked up in the case's string. For "AC", A and C are unlocked
        // and B is not, so C is chosen; for the empty string no id is found and the result is
        // null.
        const auto shown = ShowroomLoaderTask::ChooseLastUnlockedCar(
            cars, [&](const qx::String& id) { return c.unlocked.find(id) != std::wstring::npos; });
        if (!c.shown) {
            EXPECT_FALSE(shown);
            continue;
        }
        ASSERT_TRUE(shown);
        EXPECT_EQ(qx::String(c.shown), shown->m_ID);
    }
}

TEST_F(ShowroomLoaderTaskTest, WithNothingToShowItBuildsNoRoomAndFails)
{
    const struct {
        const char* name;
        bool noProgression;
        bool noCar;
        const char* logged;
    } cases[] = {
        {"no progression", true, false, "no object cache, progression or game description"},
        {"no car unlocked", false, true, "no unlocked car"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh copy for each case, so that what one case removes is still there for the next.
        ShowroomLoaderTask::Sources sources = Sources();
        if (c.noProgression)
            sources.progression.reset();
        // The progression stays valid here; refusing every car makes the choice itself come up
        // empty.
        if (c.noCar)
            sources.isCarUnlocked = [](const qx::String&) { return false; };
        boost::shared_ptr<ShowroomLoaderTask> task;
        const std::string logged = qx::testsupport::CapturedStderr([&] { task = Build(sources); });
        EXPECT_NE(std::string::npos, logged.find(c.logged)) << logged;
        EXPECT_TRUE(task->HasFailed()) << "the loading screen goes back to the menu";
        EXPECT_FALSE(task->GetGameLayer());
        EXPECT_FALSE(task->GetScene());
        EXPECT_FALSE(task->GetCar());
    }
}

TEST_F(ShowroomLoaderTaskTest, AnOwnerMayDropTheTaskAsSoonAsItReadsOne)
{
    // Repeated because the moment at which the worker leaves Run, relative to the reset, differs
    // from run to run.
    for (int i = 0; i < 3; ++i) {
        auto task = boost::make_shared<ShowroomLoaderTask>(0, Sources());
        // Taken before the start and held apart from the task, so the end of the run can still be
        // awaited once the task is gone.
        const std::shared_ptr<qx::IThreadRuns> runs = task->GetRuns();
        ASSERT_TRUE(task->Start());
        while (task->GetProgress() < 1.0f)
            qx::IThread::Sleep(0.001f);
        task.reset();  // the worker may still be leaving Run
        // Waiting here also keeps a worker from running on into the next round or into TearDown.
        EXPECT_TRUE(qx::IThread::WaitForRunEnd(runs, 20.0f));
    }
}

class ShowroomLayerTest : public ShowroomLoaderTaskTest {
protected:
    // Clears the target to red, draws the layer and reads the centre.
    uint32_t DrawCentre(ShowroomLayer& layer, support::GLRendererTarget& target)
    {
        // Red marks pixels the layer leaves alone, so a centre that is still opaque red means
        // nothing was drawn there.
        glClearColor(1.0f, 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        layer.OnDraw(target.GetRenderer());
        return target.PixelAt(target.GetWidth() / 2, target.GetHeight() / 2);
    }
};

TEST_F(ShowroomLayerTest, DrawsNothingUntilTheSceneHasACameraThenTheRoom)
{
    // Declared before the task and the layer, so it is destroyed after them.
    const std::unique_ptr<support::GLRendererTarget> target = support::GLRendererTarget::Create(64, 48);
    ASSERT_TRUE(target);
    const boost::shared_ptr<ShowroomLoaderTask> task = Build();
    const auto layer = boost::dynamic_pointer_cast<ShowroomLayer>(task->GetGameLayer());
    ASSERT_TRUE(layer);
    const auto camera = task->GetCameraManager()->GetCameraComponent();
    ASSERT_TRUE(camera);
    // The layer looks the camera up through the task's manager, so taking it away there is enough
    // to stop the drawing, and line by line the same layer can be tried both ways.
    task->GetCameraManager()->SetCameraComponent(cs::component_ptr<cs::cameras::CameraComponent>());
    EXPECT_EQ(0xFF0000FFu, DrawCentre(*layer, *target)) << "no camera: not even a clear";
    task->GetCameraManager()->SetCameraComponent(camera);
    layer->OnUpdate(qx::Timestep(16));
    EXPECT_NE(0xFF0000FFu, DrawCentre(*layer, *target)) << "the room in front of the camera";
}

TEST_F(ShowroomLayerTest, InsertedItPushesTheNewCarScreenOnceAndAnswersFalse)
{
    const boost::shared_ptr<ShowroomLoaderTask> task = Build();
    ShowroomLayer::Services services;
    int pushes = 0;
    services.pushNewCarScreen = [&](qx::Layer& below) {
        ++pushes;
        // The layer must already belong to the stack when it asks for the screen, or the callback
        // could not find where to push.
        EXPECT_TRUE(below.GetLayerStack());
        return true;
    };
    // A second layer over the same task, made by hand so that the push can be counted and a
    // pass-through other than 0 seen to arrive.
    const auto layer = boost::make_shared<ShowroomLayer>(task.get(), 7, services);
    EXPECT_EQ(7, layer->GetPassThrough());
    qx::LayerStack stack;
    stack.Push(layer);  // delivers the insertion
    EXPECT_EQ(1, pushes);
    EXPECT_TRUE(layer->IsNewCarScreenPushed());
    EXPECT_TRUE(task->GetShowroomCamera()->fadeLayer) << "the camera's fade quad goes above the layer";
    // A second insertion event, sent directly, must not push the screen again; the count below
    // stays at 1.
    EXPECT_FALSE(layer->OnEvent(qx::LayerInsertEvent()));
    EXPECT_EQ(1, pushes);
    const int32_t before = layer->GetAnimators().front()->GetTime();
    EXPECT_FALSE(layer->OnUpdate(qx::Timestep(40)));
    // The animator moves by exactly the timestep: from a time of 0, an update of 40 leaves it at
    // 40.
    EXPECT_EQ(before + 40, layer->GetAnimators().front()->GetTime());
}

}  // namespace
}  // namespace showroom
}  // namespace zarn
