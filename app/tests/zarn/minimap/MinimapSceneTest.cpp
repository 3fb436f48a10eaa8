// The minimap of a race the event loader builds from the sample content, as
// the game loads one: the kit oval's road race with three opponents, its
// HUD made and loaded on the loading task (which builds the map) while this
// thread serves the task's render jobs on a headless GL context.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include <atomic>
#include <memory>
#include <thread>

#include "../SampleContentTool.h"
#include "../event/EventLoaderRig.h"
#include "../mainmenu/MenuGameData.h"
#include "general/rendering/RenderToImage.h"
#include "microedition/m3g/IndexBuffer.h"
#include "microedition/m3g/Mesh.h"
#include "microedition/m3g/VertexArray.h"
#include "microedition/m3g/VertexBuffer.h"
#include "microedition/m3g/World.h"
#include "qx/Platform.h"
#include "qx/VFS.h"
#include "qx/componentsold/Actor.h"
#include "qx/componentsold/SceneDeserializer.h"
#include "qx/layout/LayoutData.h"
#include "zarn/car/simulation/RaycastDriver.h"
#include "zarn/ComponentTypes.h"
#include "zarn/debug/Tweaks.h"
#include "zarn/event/race/IRaceHost.h"
#include "zarn/layers/HUDLayer.h"
#include "zarn/layers/RaceLayer.h"
#include "zarn/layers/scene/ZARNScene.h"
#include "zarn/minimap/Minimap.h"
#include "zarn/track/TrackComponent.h"
#include "zarn/track/TrackPieceComponent.h"
#include "zarn/track/TrackSplineComponent.h"
#include "zarn/track/TrackSplineNode.h"

namespace zarn {
namespace minimap {
namespace {

namespace cs = qx::componentsold;
using Vectormath::Aos::Vector3;

const wchar_t* const kRoadOvalEvent = L"/published/event/kit/road_oval.prefabs.sb";

// The application as the race's host, with the sample game description and
// a progression over an empty save of its own: the career's selected car is
// the player's.
class CareerHost : public event::IRaceHost {
public:
    // Keeps references, so both objects must outlive the host. The fixture declares them before it
    // for that reason, and data loaded later in SetUp is seen through the same reference.
    CareerHost(qx::app::Application& app, const menutest::MenuGameData& data) : m_App(app), m_Data(data) {}

    qx::m3g::ObjectCache& GetObjectCache() override { return m_App.GetObjectCache(); }
    int GetTier() const override { return m_App.GetTier(); }
    bool UseReducedPhysics() const override { return m_App.UseReducedPhysics(); }
    const boost::shared_ptr<gamedata::Options>& GetOptions() const override { return m_App.GetOptions(); }
    // Answered from the sample data instead of the application, as is GetGameDescription; most of
    // the other calls are passed on to the application.
    const boost::shared_ptr<gamedata::ProgressionManager>& GetProgressionManager() const override
    {
        return m_Data.progression;
    }
    const boost::shared_ptr<gamedata::Achievements>& GetAchievements() const override
    {
        return m_App.GetAchievements();
    }
    const boost::shared_ptr<save::SaveGame>& GetSaveGame() const override { return m_App.GetSaveGame(); }
    const cs::component_ptr<gamedata::GameDescriptionComponent>& GetGameDescription() const override
    {
        return m_Data.game;
    }
    const boost::shared_ptr<track::SpecialObjectManager>& GetSpecialObjectManager() const override
    {
        return m_App.GetSpecialObjectManager();
    }
    boost::shared_ptr<track::ISimulationHost> GetSimulationHost() const override { return m_App.GetSimulationHost(); }
    // No session, so the event is loaded as a single player race. The two methods further down
    // that would send a result or a state to the other player therefore do nothing.
    bool HasTwoPlayerSession() const override { return false; }
    multiplayer::ZARNSessionData GetTwoPlayerSessionData() const override { return multiplayer::ZARNSessionData(); }
    event::RaceLayerHandOver BuildRaceLayer(event::EventLoaderTask& task) override
    {
        return m_App.BuildRaceLayer(task);
    }
    boost::shared_ptr<layers::RaceLayer> GetRaceLayer() const override { return m_App.GetRaceLayer(); }
    void SetRaceLayer(const boost::shared_ptr<layers::RaceLayer>& layer) override { m_App.SetRaceLayer(layer); }
    void FinishLoadEvent(event::EventLoaderTask& task) override { m_App.FinishLoadEvent(task); }
    boost::shared_ptr<event::IRaceView> GetRaceView() const override { return m_App.GetRaceView(); }
    boost::shared_ptr<qx::Layer> GetGameInterfaceLayer() const override { return m_App.GetGameInterfaceLayer(); }
    qx::LayerStack* GetLayerStack() override { return m_App.GetLayerStack(); }
    void SendTwoPlayerResult(const multiplayer::HostResult&) override {}
    void SetTwoPlayerState(int) override {}
    boost::shared_ptr<car::Controller> CreateTwoPlayerCarController(const multiplayer::Opponent& opponent) override
    {
        return m_App.CreateTwoPlayerCarController(opponent);
    }

private:
    qx::app::Application& m_App;
    const menutest::MenuGameData& m_Data;
};

class MinimapSceneTest : public ::testing::Test {
protected:
    // The steps depend on each other: component types are registered before the prefab is
    // deserialised, and the sample content is mounted before the layouts and the event are read
    // from it. A failed ASSERT here ends SetUp, and the test body is then not run.
    void SetUp() override
    {
        RegisterComponentTypes();
        ASSERT_TRUE(zarntest::MountSampleContent(m_Dir));
        m_Target = support::GLRendererTarget::Create(64, 64);
        ASSERT_TRUE(m_Target) << "no headless GL context";
        ASSERT_TRUE(qx::layout::LayoutData::GetInstance()->Load(L"/published/layoutdata/layouts.xml.sb",
                                                                L"/published/fonts"));
        ASSERT_TRUE(m_Data.Load());
        m_Event = cs::SceneDeserializer::DeserializePrefab(kRoadOvalEvent, L"root", m_Data.cache,
                                                           cs::AssetCollection::AssetFilter());
        ASSERT_TRUE(m_Event);
        m_Race = m_Event->FindComponent<event::description::RaceDescriptionComponent>();
        ASSERT_TRUE(m_Race);
        // The race gets its tier before Load starts the loader. The pointer refers to the
        // fixture's own m_Career, which is declared before m_Race and so is destroyed after it.
        m_Race->SetTierDescription(cs::component_ptr<gamedata::TierDescriptionComponent>(&m_Career.tier));
        Load();
        // Load has no assertions of its own, so the outcome of the worker's stages is checked
        // here, after the thread has been joined.
        ASSERT_FALSE(m_Task->HasFailed());
        m_Layer = m_Task->GetRaceLayer();
        ASSERT_TRUE(m_Layer);
        // The layer hands out its HUD under a more general type, and the cast makes sure that this
        // race has the kind that holds a minimap.
        const layers::HUDLayer* hud = dynamic_cast<const layers::HUDLayer*>(m_Layer->GetHUD().get());
        ASSERT_TRUE(hud) << "the road race has no HUD";
        // A plain pointer into the HUD, valid only while the race layer lives.
        m_Map = hud->GetMinimap();
        ASSERT_TRUE(m_Map);
    }
    // Lets go in order of dependence: the map pointer first, then the layer and the task, then the
    // application's own hold on the layer. The GL target is still alive at this point, since
    // members are destroyed after TearDown.
    void TearDown() override
    {
        m_Map = nullptr;
        m_Layer.reset();
        m_Task.reset();
        m_App.SetRaceLayer(boost::shared_ptr<layers::RaceLayer>());
        // The file system is shared by the whole process, so the sample content is taken out of it
        // for the tests that follow.
        qx::VFS::GetVFS()->Clear();
    }

    // The loader's stages on a worker while this thread serves its render
    // jobs, as the loading screen runs it.
    void Load()
    {
        m_Task.reset(new event::EventLoaderTask(m_Host, event::EventLoaderTask::RacePointer(m_Race.get())));
        // The worker captures this plain pointer and a reference to the local flag; the join at
        // the end of the function keeps both valid for as long as the thread runs.
        event::EventLoaderTask* loading = m_Task.get();
        std::atomic<bool> done{false};
        std::thread worker([this, loading, &done] {
            qx::m3g::ObjectCache& cache = m_App.GetObjectCache();
            // The cache knows the loading task for the length of the stages and forgets it before
            // done is set, so it holds no pointer to the task once Load returns.
            cache.SetLoaderTask(loading);
            // One call runs one stage. The loop ends at a progress of 1, and the limit of 16 stops
            // it if the progress does not get there.
            for (int stage = 0; stage < 16 && loading->GetProgress() < 1.0f; ++stage)
                loading->LoadNext();
            cache.SetLoaderTask(nullptr);
            done = true;
        });
        // Simply joining here could hang: a stage may wait for a render job, and those jobs run on
        // this thread with the target's renderer. The loop keeps serving them until the last stage
        // is over.
        while (!done) {
            m_Task->UpdateRender(m_Target->GetRenderer());
            std::this_thread::yield();
        }
        worker.join();
    }

    qx::testsupport::TempDir m_Dir;
    // Declared ahead of the application, the task and the layer, so the GL context is destroyed
    // after them.
    std::unique_ptr<support::GLRendererTarget> m_Target;
    qx::app::Application m_App;
    menutest::MenuGameData m_Data;
    CareerHost m_Host{m_App, m_Data};
    eventtest::CareerTier m_Career{false};
    boost::shared_ptr<cs::Actor> m_Event;
    cs::component_ptr<event::description::RaceDescriptionComponent> m_Race;
    std::unique_ptr<event::EventLoaderTask> m_Task;
    boost::shared_ptr<layers::RaceLayer> m_Layer;
    Minimap* m_Map = nullptr;
};

TEST_F(MinimapSceneTest, TheLoadedRaceBuildsTheRoadLineFromEveryCentreLine)
{
    ASSERT_TRUE(m_Map->IsCreated());
    const cs::component_ptr<track::TrackComponent> track = m_Layer->GetRaceScene()->GetTrackComponent();
    ASSERT_TRUE(track);
    // Each spline of n nodes: its nodes 0, 7, 14, ... and its last; two
    // triangles between each two of them, none across splines.
    int pairs = 0;
    // Counted here from the track itself and compared with the mesh below, so the expectation
    // follows the content and holds no fixed numbers.
    int triangles = 0;
    int splines = 0;
    const track::TrackSplineNode* first = nullptr;
    for (const cs::component_ptr<track::TrackPieceComponent>& piece : track->pieces)
        for (const cs::component_ptr<track::TrackSplineComponent>& spline : piece->splines) {
            const int n = static_cast<int>(spline->nodes.size());
            // An empty spline adds nothing to the strip. Without this skip the formula below would
            // still count one pair for it: (0 - 1 + 6) / 7 + 1 = 1.
            if (n == 0)
                continue;
            // Rounds (n - 1) / 7 up and adds one for node 0. With 9 nodes it is 14 / 7 + 1 = 3,
            // for nodes 0, 7 and 8; with 8 nodes it is 13 / 7 + 1 = 2, for nodes 0 and 7.
            const int used = n == 1 ? 1 : (n - 1 + 6) / 7 + 1;
            pairs += used;
            // Three pairs make two quads, so 4 triangles. Subtracting one for each spline, not
            // once for the whole track, is what leaves the gaps between splines open.
            triangles += 2 * (used - 1);
            ++splines;
            // The first node of the first spline that has any, in track order. Its pair should be
            // the first two vertices of the mesh, which the end of the test relies on.
            if (!first)
                first = spline->nodes[0].node.get();
        }
    // With a single spline the count could not tell whether neighbouring splines are wrongly
    // joined.
    ASSERT_GT(splines, 1) << "the oval is several pieces";
    ASSERT_TRUE(first);

    const m3g::Mesh* road = m_Map->GetRoadMesh();
    ASSERT_TRUE(road);
    // Each pair is two vertices, one on either side of the centre line.
    EXPECT_EQ(road->GetVertexBuffer()->GetVertexCount(), 2 * pairs);
    ASSERT_TRUE(road->GetIndexBuffer(0));
    EXPECT_EQ(road->GetIndexBuffer(0)->GetPrimitiveCount(), triangles);
    EXPECT_EQ(static_cast<uint32_t>(road->GetColor()),
              qx::layout::LayoutData::GetInstance()->GetColorByID(L"HUD_GREY1").GetARGB());
    EXPECT_EQ(m_Map->GetWorld()->GetChild(1), road) << "the road line follows the camera into the world";

    // The first pair lies flat across the first node's tangent, the strip's
    // half width to either side.
    float scaleAndBias[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    const m3g::VertexArray* positions = road->GetVertexBuffer()->GetPositions(scaleAndBias);
    ASSERT_TRUE(positions && positions->GetData());
    // A scale of 1 means the stored numbers can be compared with track positions as they are.
    EXPECT_EQ(scaleAndBias[0], 1.0f);
    const float* a = static_cast<const float*>(positions->GetData());
    const float w = debug::Tweaks::GetInstance()->m_MinimapTrackMeshScale;
    const Vector3& p = first->position;
    const Vector3& t = first->tangent;
    // The tangent turned a quarter in the ground plane, times the half width, added to the node's
    // position. A node at (10, 5, 20) with tangent (0, 0, 1) and a half width of 24 gives (-14, 0,
    // 20). The tangent is used at its stored length.
    EXPECT_NEAR(a[0], p.getX() - w * t.getZ(), 1e-3f);
    EXPECT_EQ(a[1], 0.0f);
    EXPECT_NEAR(a[2], p.getZ() + w * t.getX(), 1e-3f);
}

TEST_F(MinimapSceneTest, TheLoadedRaceGetsItsCarsGadgetsAndLinesAndAMaskSizedTarget)
{
    // The order counts as well as the kinds: the player's car, its three opponents, the gadgets
    // with the roadblock's ring, then the two check lines. The camera test takes the first icon to
    // be the player's.
    const std::vector<MinimapIconType> expected = {
        kMinimapIconOwnCar,    kMinimapIconOtherCar,      kMinimapIconOtherCar, kMinimapIconOtherCar,
        kMinimapIconRoadblock, kMinimapIconRoadblockRing, kMinimapIconOilSlick, kMinimapIconSpikeStrip,
        kMinimapIconCheckLine, kMinimapIconCheckLine,
    };
    std::vector<MinimapIconType> types;
    for (const boost::shared_ptr<MinimapIcon>& icon : m_Map->GetIcons())
        types.push_back(icon->GetType());
    EXPECT_EQ(types, expected);

    // The target is the mask's 64 x 64 image at the platform's scale.
    const int side =
        static_cast<int>(64.0f * static_cast<float>(qx::Platform::GetPlatform().GetDefaultContentScale()));
    ASSERT_TRUE(m_Map->GetRenderTarget()) << "no render target from the loading task's render job";
    EXPECT_EQ(m_Map->GetRenderTarget()->GetWidth(), side);
    EXPECT_EQ(m_Map->GetRenderTarget()->GetHeight(), side);

    // On a 1024 x 768 screen the map lies wholly on it.
    m_Map->Place(1024.0f, 768.0f);
    const float r = m_Map->GetDiameter() / 2.0f;
    // A diameter of zero would make the four bounds below easy to meet, so it is ruled out first.
    EXPECT_GT(r, 0.0f);
    EXPECT_GE(m_Map->GetCentreX() - r, 0.0f);
    EXPECT_LE(m_Map->GetCentreX() + r, 1024.0f);
    EXPECT_GE(m_Map->GetCentreY() - r, 0.0f);
    EXPECT_LE(m_Map->GetCentreY() + r, 768.0f);
}

TEST_F(MinimapSceneTest, TheMapFollowsThePlayersCarFromAbove)
{
    const boost::shared_ptr<car::RaycastDriver> player = m_Layer->GetRaceScene()->GetPlayer();
    ASSERT_TRUE(player && player->GetVehicle());
    // One update moves the camera and the icons to the car. Nothing steps the race in between, so
    // the car's position read afterwards is the one the map used.
    m_Map->OnUpdate(qx::Timestep(33));
    const Vector3 car = player->GetVehicle()->GetTransformComponent()->GetWorldPosition();
    float at[3] = {0.0f, 0.0f, 0.0f};
    m_Map->GetCamera()->GetTranslation(at);
    EXPECT_NEAR(at[0], car.getX(), 1e-2f);
    // The height is the tuning value itself, with the car's own height not added.
    EXPECT_NEAR(at[1], debug::Tweaks::GetInstance()->m_MinimapCameraDistance, 1e-2f);
    EXPECT_NEAR(at[2], car.getZ(), 1e-2f);
    // 600 is two of the 300 m half views, the span the map shows while the opponents are near.
    EXPECT_FLOAT_EQ(m_Map->GetCamera()->GetFovy(), 600.0f) << "the opponents on the grid are close";
    // The own car's arrow sits on the car.
    const MinimapIcon& own = *m_Map->GetIcons().front();
    // Guards the use of front() above: the comparison below makes sense only for the player's own
    // icon.
    ASSERT_EQ(own.GetType(), kMinimapIconOwnCar);
    float icon[3] = {0.0f, 0.0f, 0.0f};
    own.GetIconMesh()->GetTranslation(icon);
    EXPECT_NEAR(icon[0], car.getX(), 1e-2f);
    EXPECT_NEAR(icon[2], car.getZ(), 1e-2f);
}

}  // namespace
}  // namespace minimap
}  // namespace zarn
