// The race kit as make-sample-content writes it, read back through the
// game's own readers: the tracks through the track loader (lines and
// courses found as the race finds them), the box cars and race types
// through the prefab reader, the saves through the save game.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include <boost/make_shared.hpp>

#include "../SampleContentTool.h"
#include "microedition/m3g/Appearance.h"
#include "microedition/m3g/Image2D.h"
#include "microedition/m3g/Mesh.h"
#include "microedition/m3g/Texture2D.h"
#include "microedition/m3g/VertexArray.h"
#include "microedition/m3g/VertexBuffer.h"
#include "microedition/qx/m3g/ObjectCache.h"
#include "qx/componentsold/m3g/MeshComponent.h"
#include "platform/posix/qx/PosixFileSystem.h"
#include "qx/VFS.h"
#include "qx/componentsold/Actor.h"
#include "qx/componentsold/Scene.h"
#include "qx/componentsold/SceneDeserializer.h"
#include "qx/serialization/Database.h"
#include "qx/serialization/Object.h"
#include "qx/serialization/Struct.h"
#include "support/TempDir.h"
#include "zarn/ComponentTypes.h"
#include "zarn/car/description/CarDescriptionComponent.h"
#include "zarn/event/race/RaceComponent.h"
#include "zarn/layers/scene/ZARNScene.h"
#include "zarn/physics/GroundColliderComponent.h"
#include "zarn/physics/GroundMaterial.h"
#include "zarn/physics/MeshColliderComponent.h"
#include "zarn/physics/TriangleMeshShape.h"
#include "zarn/physics/RaycastResult.h"
#include "zarn/save/SaveGame.h"
#include "zarn/track/CheckLineComponent.h"
#include "zarn/track/CheckLineListComponent.h"
#include "zarn/track/PathComponent.h"
#include "zarn/track/TrackComponent.h"
#include "zarn/track/TrackFixedPositionComponent.h"
#include "zarn/track/TrackLoaderSB.h"
#include "zarn/track/PathNodeComponent.h"
#include "zarn/track/TrackPieceComponent.h"
#include "zarn/track/TrackWallShapeComponent.h"
#include "zarn/track/TrackPositionSearch.h"
#include "zarn/track/TrackSplineComponent.h"
#include "zarn/track/TrafficLaneComponent.h"

namespace zarn {
namespace event {
namespace {

namespace cs = qx::componentsold;

std::wstring Name(const qx::String& text)
{
    return std::wstring(text.begin(), text.end());
}

class SampleRaceKitTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        s_Dir.reset(new qx::testsupport::TempDir());
        s_Made = s_Dir->IsValid() && zarntest::RunSampleContentTool(s_Dir->Path("content")) == 0;
    }
    static void TearDownTestSuite() { s_Dir.reset(); }

    void SetUp() override
    {
        ASSERT_TRUE(s_Made) << "no sample content";
        RegisterComponentTypes();
        qx::VFS::GetVFS()->Clear();
        qx::VFS::GetVFS()->Mount(boost::make_shared<qx::PosixFileSystem>(), s_Dir->WidePath("content"), L"/",
                                 qx::VFS::ReadWrite);
    }
    void TearDown() override
    {
        m_Result = track::TrackLoader::Result();
        m_Deserializer.reset();
        qx::VFS::GetVFS()->Clear();
    }

    // The track loaded, in a race scene with its lines and lists.
    ::testing::AssertionResult LoadTrack(const wchar_t* path)
    {
        m_Deserializer.reset(cs::SceneDeserializer::NewInstance(path, m_Cache));
        if (!m_Deserializer)
            return ::testing::AssertionFailure() << "the scene does not open";
        m_Result = track::TrackLoaderSB().Load(*m_Deserializer);
        if (!m_Result.track || !m_Result.scene)
            return ::testing::AssertionFailure() << "the track does not load";
        m_Scene = boost::make_shared<layers::ZARNScene>();
        m_Scene->SetScene(m_Result.scene);
        m_Scene->SetTrackComponent(m_Result.track);
        m_Scene->SetCheckLines(m_Result.checkLines);
        m_Scene->SetCheckLineLists(m_Result.checkLineLists);
        return ::testing::AssertionSuccess();
    }
    const cs::component_ptr<track::PathComponent>& MainPath() const { return m_Result.track->paths.front(); }
    float LineDistance(const wchar_t* name) const
    {
        const RaceComponent::TrackPositionPtr line = RaceComponent::GetPositionOfLine(name, m_Scene);
        return line ? line->distance : -1.0f;
    }
    std::vector<std::wstring> Course(const wchar_t* name) const
    {
        std::vector<std::wstring> names;
        if (const layers::ZARNScene::CheckLineListPtr list = m_Scene->GetCheckLineList(name))
            for (const auto& line : list->checkLines)
                names.push_back(line ? Name(line->GetActor()->GetName()) : L"?");
        return names;
    }
    // The road under the main path's point at the distance and offset.
    bool OnTrack(float distance, float offset) const
    {
        const track::TrackSplinePointInfo info =
            MainPath()->GetSplinePointInfo(track::TrackSplineCoordinate(distance, offset));
        track::TrackPlacement placement;
        return m_Result.track->Project(info.position, placement) && placement.piece;
    }
    cs::component_ptr<car::CarDescriptionComponent> Car(const wchar_t* path)
    {
        const boost::shared_ptr<cs::Actor> car =
            cs::SceneDeserializer::DeserializePrefab(path, L"root", m_Cache, cs::AssetCollection::AssetFilter());
        // The description lives as long as its actor.
        m_Kept.push_back(car);
        return car ? car->FindComponent<car::CarDescriptionComponent>() : cs::component_ptr<car::CarDescriptionComponent>();
    }

    static std::unique_ptr<qx::testsupport::TempDir> s_Dir;
    static bool s_Made;
    qx::m3g::ObjectCache m_Cache;
    std::unique_ptr<cs::SceneDeserializer> m_Deserializer;
    track::TrackLoader::Result m_Result;
    boost::shared_ptr<layers::ZARNScene> m_Scene;
    std::vector<boost::shared_ptr<cs::Actor>> m_Kept;
};

std::unique_ptr<qx::testsupport::TempDir> SampleRaceKitTest::s_Dir;
bool SampleRaceKitTest::s_Made = false;

TEST_F(SampleRaceKitTest, TheOvalIsALoopOfTwelveHundredMetresWithTheKitsLinesAndCourses)
{
    ASSERT_TRUE(LoadTrack(L"/published/tracks/kit_oval.scene.sb"));
    EXPECT_TRUE(m_Result.track->looped);
    EXPECT_TRUE(MainPath()->IsLooped());
    EXPECT_NEAR(1200.0f, MainPath()->GetTotalTrackDistance(), 0.01f);
    EXPECT_FLOAT_EQ(100.0f, LineDistance(L"start_finish"));
    EXPECT_FLOAT_EQ(400.0f, LineDistance(L"cp1"));
    EXPECT_FLOAT_EQ(700.0f, LineDistance(L"cp2"));
    EXPECT_FLOAT_EQ(1000.0f, LineDistance(L"cp3"));
    EXPECT_EQ((std::vector<std::wstring>{L"cp1", L"cp2", L"start_finish"}), Course(L"course3"));
    EXPECT_EQ((std::vector<std::wstring>{L"cp1", L"cp2", L"cp3", L"start_finish"}), Course(L"course4"));
    for (const auto& line : m_Result.checkLines)
        EXPECT_TRUE(line->position) << Name(line->GetActor()->GetName());
    // The road is under the whole loop, straights and bends, and ends at
    // the track's edge.
    for (float distance = 0.0f; distance < 1200.0f; distance += 25.0f) {
        SCOPED_TRACE(distance);
        EXPECT_TRUE(OnTrack(distance, 0.0f));
        EXPECT_TRUE(OnTrack(distance, 7.5f));
    }
    const track::TrackSplinePointInfo start = MainPath()->GetSplinePointInfo(track::TrackSplineCoordinate(0.0f, 0.0f));
    const track::TrackSplinePointInfo end = MainPath()->GetSplinePointInfo(track::TrackSplineCoordinate(1200.0f, 0.0f));
    EXPECT_LT(Vectormath::Aos::length(start.position - end.position), 0.01f) << "the loop closes";
}

// Each piece's one lane each way and where it leads.
struct Lanes {
    const track::TrafficLaneComponent* forward;
    const track::TrafficLaneComponent* reverse;
};

std::vector<Lanes> LanesOf(const track::TrackComponent& track)
{
    std::vector<Lanes> lanes;
    for (const auto& piece : track.pieces) {
        const cs::component_ptr<track::TrackSplineComponent> spline =
            piece->GetActor()->FindComponent<track::TrackSplineComponent>();
        if (!spline || spline->forwardTrafficLanes.size() != 1 || spline->reverseTrafficLanes.size() != 1)
            return {};
        lanes.push_back({spline->forwardTrafficLanes[0].get(), spline->reverseTrafficLanes[0].get()});
    }
    return lanes;
}

const track::TrafficLaneComponent* Only(const track::TrafficLaneComponent::LaneList& list)
{
    return list.size() == 1 ? list[0].get() : nullptr;
}

TEST_F(SampleRaceKitTest, TrafficLanesRunBothWaysRoundTheOvalAndEndWithTheSprint)
{
    ASSERT_TRUE(LoadTrack(L"/published/tracks/kit_oval.scene.sb"));
    std::vector<Lanes> lanes = LanesOf(*m_Result.track);
    ASSERT_EQ(24u, lanes.size());
    for (size_t i = 0; i < lanes.size(); ++i) {
        SCOPED_TRACE(i);
        const Lanes& next = lanes[(i + 1) % lanes.size()];
        EXPECT_EQ(next.forward, Only(lanes[i].forward->nextTrafficLanes));
        EXPECT_EQ(lanes[i].forward, Only(next.forward->prevTrafficLanes));
        EXPECT_EQ(lanes[i].reverse, Only(next.reverse->nextTrafficLanes)) << "the reverse lane runs back";
    }

    TearDown();
    SetUp();
    ASSERT_TRUE(LoadTrack(L"/published/tracks/kit_sprint.scene.sb"));
    lanes = LanesOf(*m_Result.track);
    ASSERT_EQ(20u, lanes.size());
    EXPECT_TRUE(lanes.back().forward->nextTrafficLanes.empty());
    EXPECT_TRUE(lanes.front().forward->prevTrafficLanes.empty());
    EXPECT_TRUE(lanes.front().reverse->nextTrafficLanes.empty());
    EXPECT_EQ(lanes[1].forward, Only(lanes[0].forward->nextTrafficLanes));
}

struct SprintCase {
    const wchar_t* path;
    float start;
    float finish;
};

TEST_F(SampleRaceKitTest, TheSprintsAreOpenKilometresWithTheFinishAheadOrBehind)
{
    for (const SprintCase& c : {SprintCase{L"/published/tracks/kit_sprint.scene.sb", 100.0f, 900.0f},
                                SprintCase{L"/published/tracks/kit_sprint_back.scene.sb", 900.0f, 100.0f}}) {
        SCOPED_TRACE(Name(c.path));
        ASSERT_TRUE(LoadTrack(c.path));
        EXPECT_FALSE(m_Result.track->looped);
        EXPECT_FALSE(MainPath()->IsLooped());
        EXPECT_NEAR(1000.0f, MainPath()->GetTotalTrackDistance(), 0.01f);
        EXPECT_FLOAT_EQ(c.start, LineDistance(L"start"));
        EXPECT_FLOAT_EQ(c.finish, LineDistance(L"finish"));
        EXPECT_TRUE(OnTrack(500.0f, -7.0f));
        if (c.start < c.finish)
            EXPECT_EQ(std::vector<std::wstring>{L"finish"}, Course(L"course1")) << "the one-line course";
        else
            EXPECT_TRUE(m_Result.checkLineLists.empty());
        TearDown();
        SetUp();
    }
}

// Each kit track's ground collider holds its 16 m road as asphalt and the
// ground either side as off-road grass out to 14 m from the centre line,
// under the walls and past them (a car's side reaches 10.15 m where the
// track limits keep its centre: 0.75 m inside the track's 10 m edge, and
// half the box car's 1.8 m width), level with the road; past that the
// field of grass under the whole track, 5 cm lower.
TEST_F(SampleRaceKitTest, TheGroundHoldsTheRoadTheGrassBesideItAndTheFieldUnderTheWholeTrack)
{
    const struct {
        float offset;
        physics::GroundMaterialType type;
        physics::GroundMaterial material;
        float height;
    } offsets[] = {
        {0.0f, physics::kGroundRoad, physics::kGroundAsphalt, 0.0f},
        {7.9f, physics::kGroundRoad, physics::kGroundAsphalt, 0.0f},
        {-7.9f, physics::kGroundRoad, physics::kGroundAsphalt, 0.0f},
        {8.1f, physics::kGroundOffroad, physics::kGroundGrass, 0.0f},
        {-8.1f, physics::kGroundOffroad, physics::kGroundGrass, 0.0f},
        {10.0f - 0.75f + 0.9f, physics::kGroundOffroad, physics::kGroundGrass, 0.0f},
        {-(10.0f - 0.75f + 0.9f), physics::kGroundOffroad, physics::kGroundGrass, 0.0f},
        {13.9f, physics::kGroundOffroad, physics::kGroundGrass, 0.0f},
        {-13.9f, physics::kGroundOffroad, physics::kGroundGrass, 0.0f},
        {14.1f, physics::kGroundOffroad, physics::kGroundGrass, -0.05f},
        {-40.0f, physics::kGroundOffroad, physics::kGroundGrass, -0.05f},
    };
    const struct {
        const wchar_t* path;
        float distance;  // a straight, then the middle of a bend
    } places[] = {{L"/published/tracks/kit_oval.scene.sb", 150.0f},
                  {L"/published/tracks/kit_oval.scene.sb", 450.0f},
                  {L"/published/tracks/kit_sprint.scene.sb", 525.0f},
                  {L"/published/tracks/kit_loop.scene.sb", 80.0f}};
    for (const auto& place : places) {
        SCOPED_TRACE(Name(place.path) + L" at " + std::to_wstring(place.distance));
        ASSERT_TRUE(LoadTrack(place.path));
        const physics::GroundColliderComponent* ground = m_Result.track->groundCollider.get();
        ASSERT_TRUE(ground && ground->GetTriangleMesh());
        for (const auto& c : offsets) {
            SCOPED_TRACE(c.offset);
            const track::TrackSplinePointInfo info =
                MainPath()->GetSplinePointInfo(track::TrackSplineCoordinate(place.distance, c.offset));
            const Vectormath::Aos::Vector3 above = info.position + Vectormath::Aos::Vector3(0.0f, 5.0f, 0.0f);
            physics::RaycastResult hit;
            ASSERT_TRUE(ground->RayTest(above, Vectormath::Aos::Vector3(0.0f, -1.0f, 0.0f), 10.0f, hit));
            EXPECT_NEAR(c.height, hit.hitPoint.getY(), 1e-4f);
            EXPECT_EQ(c.type, hit.groundMaterialType);
            EXPECT_EQ(c.material, hit.groundMaterial);
        }
        TearDown();
        SetUp();
    }
}

// The looped and the open kit tracks, with their main paths' lengths to
// the metre.
struct KitTrackLength {
    const wchar_t* path;
    float length;
};
const KitTrackLength kKitTracks[] = {{L"/published/tracks/kit_oval.scene.sb", 1200.0f},
                                     {L"/published/tracks/kit_sprint.scene.sb", 1000.0f},
                                     {L"/published/tracks/kit_loop.scene.sb", 958.0f}};

// Every kit road is the asphalt texture, its v running along the main path
// (one repeat every 8 m) on from where the previous piece ended, its u
// across the road from the left edge (0) to the right (1).
TEST_F(SampleRaceKitTest, EveryKitRoadsTextureRunsOnAlongTheMainPathAcrossThePiecesJoins)
{
    for (const KitTrackLength& t : kKitTracks) {
        SCOPED_TRACE(Name(t.path));
        ASSERT_TRUE(LoadTrack(t.path));
        float reached = 0.0f;
        for (size_t i = 0; i < m_Result.track->pieces.size(); ++i) {
            SCOPED_TRACE("piece " + std::to_string(i));
            const track::TrackPieceComponent& piece = *m_Result.track->pieces[i];
            ASSERT_TRUE(piece.mesh && piece.mesh->GetMesh());
            const m3g::Mesh& mesh = *piece.mesh->GetMesh();
            const m3g::Appearance* look = dynamic_cast<const m3g::Appearance*>(mesh.GetAppearance(0));
            ASSERT_TRUE(look && look->GetTexture(0) && look->GetTexture(0)->GetImage());
            EXPECT_EQ(128, look->GetTexture(0)->GetImage()->GetWidth());
            float scaleBias[4] = {1.0f, 0.0f, 0.0f, 0.0f};
            const m3g::VertexArray* coords = mesh.GetVertexBuffer()->GetTexCoords(0, scaleBias);
            ASSERT_TRUE(coords && coords->GetComponentType() == m3g::VertexArray::kFloat);
            std::vector<float> uv(static_cast<size_t>(coords->GetVertexCount()) * 2);
            coords->Get(0, coords->GetVertexCount(), uv.data());
            ASSERT_GE(uv.size(), 8u);
            EXPECT_NEAR(reached, uv[1], 1e-3f) << "where the previous piece ended";
            for (size_t k = 0; k + 1 < uv.size() / 2; k += 2) {
                EXPECT_FLOAT_EQ(0.0f, uv[2 * k]);
                EXPECT_FLOAT_EQ(1.0f, uv[2 * k + 2]);
                EXPECT_FLOAT_EQ(uv[2 * k + 1], uv[2 * k + 3]) << "straight across the road";
            }
            reached = uv.back();
        }
        // The lengths to the metre.
        EXPECT_NEAR(t.length / 8.0f, reached, 0.125f);
    }
}

// The walls stand 11 m either side of the centre line, 1.5 m high, past
// where a car's side reaches within the track's limits, round the whole of
// every track, and across an open road's ends 3 m past them: a ray along
// the ground from the centre line meets them there, in the wall collider
// and in the track's wall shape alike.
TEST_F(SampleRaceKitTest, WallsRunAlongBothSidesOfEveryTrackAndAcrossAnOpenRoadsEnds)
{
    using Vectormath::Aos::Vector3;
    for (const KitTrackLength& t : kKitTracks) {
        SCOPED_TRACE(Name(t.path));
        ASSERT_TRUE(LoadTrack(t.path));
        ASSERT_TRUE(m_Result.track->wallShape && m_Result.track->wallShape->triangleMeshShape);
        const physics::TriangleMeshShape& walls = *m_Result.track->wallShape->triangleMeshShape;
        const boost::shared_ptr<cs::Actor> collider = m_Result.track->GetActor()->FindChild(L"wall_collider");
        ASSERT_TRUE(collider && collider->FindComponent<physics::MeshColliderComponent>());
        for (float distance = 5.0f; distance < t.length; distance += 20.0f) {
            SCOPED_TRACE(distance);
            const track::TrackSplinePointInfo info =
                MainPath()->GetSplinePointInfo(track::TrackSplineCoordinate(distance, 0.0f));
            for (const float side : {-1.0f, 1.0f}) {
                for (const float height : {0.1f, 1.4f}) {
                    physics::RaycastResult hit;
                    const Vector3 from = info.position + Vector3(0.0f, height, 0.0f);
                    ASSERT_TRUE(walls.RayTest(hit, from, info.normal * side, 20.0f)) << side << " " << height;
                    // Straight between nodes: a little nearer on the outside of a bend.
                    EXPECT_NEAR(11.0f, hit.distance, 0.5f);
                }
                // Over the top, nothing.
                physics::RaycastResult over;
                EXPECT_FALSE(walls.RayTest(over, info.position + Vector3(0.0f, 1.6f, 0.0f), info.normal * side, 12.0f));
            }
        }
        if (!m_Result.track->looped) {
            for (const float end : {0.0f, t.length}) {
                const track::TrackSplinePointInfo info =
                    MainPath()->GetSplinePointInfo(track::TrackSplineCoordinate(end, 0.0f));
                const Vector3 outward = end > 0.0f ? info.tangent : -info.tangent;
                physics::RaycastResult hit;
                ASSERT_TRUE(walls.RayTest(hit, info.position + Vector3(0.0f, 0.5f, 0.0f), outward, 10.0f)) << end;
                EXPECT_NEAR(3.0f, hit.distance, 0.1f);
            }
        }
        TearDown();
        SetUp();
    }
}

// The textured mesh of a child of an actor, or null.
const m3g::Mesh* ChildMesh(cs::Actor* actor, const wchar_t* name)
{
    const boost::shared_ptr<cs::Actor> child = actor ? actor->FindChild(name) : boost::shared_ptr<cs::Actor>();
    const cs::component_ptr<cs::m3g::MeshComponent> mesh =
        child ? child->FindComponent<cs::m3g::MeshComponent>() : cs::component_ptr<cs::m3g::MeshComponent>();
    return mesh ? mesh->GetMesh().get() : nullptr;
}

// The width of the texture image of the mesh's first submesh; 0 without one.
int TextureWidth(const m3g::Mesh* mesh)
{
    const m3g::Appearance* look = mesh ? dynamic_cast<const m3g::Appearance*>(mesh->GetAppearance(0)) : nullptr;
    return look && look->GetTexture(0) && look->GetTexture(0)->GetImage() ? look->GetTexture(0)->GetImage()->GetWidth()
                                                                          : 0;
}

std::vector<float> Positions(const m3g::Mesh& mesh)
{
    float scaleBias[4] = {1.0f, 0.0f, 0.0f, 0.0f};
    const m3g::VertexArray* positions = mesh.GetVertexBuffer() ? mesh.GetVertexBuffer()->GetPositions(scaleBias) : nullptr;
    std::vector<float> out;
    if (!positions || positions->GetComponentType() != m3g::VertexArray::kFloat)
        return out;
    out.resize(static_cast<size_t>(positions->GetVertexCount()) * 3);
    positions->Get(0, positions->GetVertexCount(), out.data());
    return out;
}

constexpr float kRoadHalfWidth = 8.0f;

// Every kit track's pieces draw their walls in concrete, the ground beside
// the road in grass (on a bend, kerbs to the track's edge and grass past
// them), and the field under the track in grass; most pieces have scenery
// beyond the ground beside the road, and nothing of it lower than 5 m over
// the road comes within a metre of the walls (11 m from the centre line):
// none of it stands on the road or its walls (only a lamp's arm reaches
// back over the ground beside the road, 14 m out), and the start gantry's
// beam spans the road at its line.
TEST_F(SampleRaceKitTest, EveryKitTracksGroundWallsAndSceneryAreTexturedAndTheSceneryStandsClearOfTheRoad)
{
    const struct {
        const wchar_t* path;
        float length;
        bool bends;
        const wchar_t* gantryLine;  // the line the gantry spans
    } tracks[] = {{L"/published/tracks/kit_oval.scene.sb", 1200.0f, true, L"start_finish"},
                  {L"/published/tracks/kit_sprint.scene.sb", 1000.0f, false, L"start"},
                  {L"/published/tracks/kit_loop.scene.sb", 958.0f, true, L"start_finish"}};
    for (const auto& t : tracks) {
        SCOPED_TRACE(Name(t.path));
        ASSERT_TRUE(LoadTrack(t.path));
        const boost::shared_ptr<cs::Actor> field = m_Result.scene->GetActor(L"field");
        ASSERT_TRUE(field);
        const cs::component_ptr<cs::m3g::MeshComponent> fieldMesh = field->FindComponent<cs::m3g::MeshComponent>();
        EXPECT_EQ(128, TextureWidth(fieldMesh ? fieldMesh->GetMesh().get() : nullptr));
        // The centre line's points a metre apart, their coordinates read
        // out once for the scan of every vertex below.
        std::vector<float> centreX, centreY, centreZ;
        for (float d = 0.0f; d <= t.length; d += 1.0f) {
            const Vectormath::Aos::Vector3 c =
                MainPath()->GetSplinePointInfo(track::TrackSplineCoordinate(d, 0.0f)).position;
            centreX.push_back(c.getX());
            centreY.push_back(c.getY());
            centreZ.push_back(c.getZ());
        }
        const size_t centrePoints = centreX.size();
        const float* const cx = centreX.data();
        const float* const cy = centreY.data();
        const float* const cz = centreZ.data();
        const float gantryAt = LineDistance(t.gantryLine);
        ASSERT_GE(gantryAt, 0.0f);
        const track::TrackSplinePointInfo gantry =
            MainPath()->GetSplinePointInfo(track::TrackSplineCoordinate(gantryAt, 0.0f));
        // Across the road at the line, what is more than 5 m over it.
        float beamFrom = 1e9f, beamTo = -1e9f;
        int withProps = 0;
        int bends = 0;
        const size_t pieces = m_Result.track->pieces.size();
        for (size_t i = 0; i < pieces; ++i) {
            SCOPED_TRACE("piece " + std::to_string(i));
            const track::TrackPieceComponent& piece = *m_Result.track->pieces[i];
            ASSERT_TRUE(piece.sceneryGroup);
            cs::Actor* group = piece.sceneryGroup->GetActorPointer();
            EXPECT_EQ(128, TextureWidth(ChildMesh(group, L"walls")));
            if (ChildMesh(group, L"kerbs")) {
                ++bends;
                EXPECT_EQ(64, TextureWidth(ChildMesh(group, L"kerbs")));
                EXPECT_EQ(128, TextureWidth(ChildMesh(group, L"verges")));
                EXPECT_FALSE(ChildMesh(group, L"shoulders"));
            } else {
                EXPECT_EQ(128, TextureWidth(ChildMesh(group, L"shoulders")));
            }
            const m3g::Mesh* props = ChildMesh(group, L"props");
            if (!props)
                continue;
            ++withProps;
            EXPECT_EQ(256, TextureWidth(props));
            const std::vector<float> v = Positions(*props);
            ASSERT_FALSE(v.empty());
            for (size_t k = 0; k < v.size(); k += 3) {
                float nearest = 1e9f;
                float roadHeight = 0.0f;
                const float vx = v[k], vz = v[k + 2];
                for (size_t j = 0; j < centrePoints; ++j) {
                    const float gap = std::hypot(vx - cx[j], vz - cz[j]);
                    if (gap < nearest) {
                        nearest = gap;
                        roadHeight = cy[j];
                    }
                }
                if (v[k + 1] < roadHeight + 5.0f) {
                    ASSERT_GE(nearest, 12.0f) << "a vertex at " << v[k] << ", " << v[k + 1] << ", " << v[k + 2];
                    continue;
                }
                const Vectormath::Aos::Vector3 from =
                    Vectormath::Aos::Vector3(v[k], v[k + 1], v[k + 2]) - gantry.position;
                if (std::fabs(Vectormath::Aos::dot(from, gantry.tangent)) < 1.0f && nearest < 16.0f) {
                    const float across = Vectormath::Aos::dot(from, gantry.normal);
                    beamFrom = std::min(beamFrom, across);
                    beamTo = std::max(beamTo, across);
                }
            }
        }
        EXPECT_EQ(t.bends, bends > 0);
        EXPECT_GE(withProps, static_cast<int>(pieces) / 2) << "scenery along most of the track";
        EXPECT_LT(beamFrom, -kRoadHalfWidth) << "the gantry's beam spans the road at its line";
        EXPECT_GT(beamTo, kRoadHalfWidth) << "the gantry's beam spans the road at its line";
        TearDown();
        SetUp();
    }
}

// The loop: a figure of eight of 958.4 m whose road crosses itself, the
// lower road first along the path (at 170 m, at ground level) and the
// bridge after it (at 532.8 m, 7 m up, by the curve of its height maps);
// the oval's lines and courses, none between the two passes. Everywhere
// but in the square where the roads cross, a point of the road is found on
// its own stretch of road, within a metre or two of where it is; in that
// square, a point of the bridge is found on the lower road's piece.
TEST_F(SampleRaceKitTest, TheLoopCrossesItselfOnABridgeAndEveryPointOfItsRoadIsFoundAlongIt)
{
    using Vectormath::Aos::Vector3;
    ASSERT_TRUE(LoadTrack(L"/published/tracks/kit_loop.scene.sb"));
    EXPECT_TRUE(m_Result.track->looped);
    const float length = MainPath()->GetTotalTrackDistance();
    EXPECT_NEAR(958.41f, length, 0.05f);
    EXPECT_FLOAT_EQ(150.0f, LineDistance(L"start_finish"));
    EXPECT_FLOAT_EQ(560.0f, LineDistance(L"cp1"));
    EXPECT_FLOAT_EQ(700.0f, LineDistance(L"cp2"));
    EXPECT_FLOAT_EQ(850.0f, LineDistance(L"cp3"));
    EXPECT_EQ((std::vector<std::wstring>{L"cp1", L"cp2", L"cp3", L"start_finish"}), Course(L"course4"));
    const float lower = 170.0f;
    const float bridge = 532.79f;
    const auto at = [this](float distance, float offset) {
        return MainPath()->GetSplinePointInfo(track::TrackSplineCoordinate(distance, offset)).position;
    };
    // The two passes cross at right angles over the same point.
    EXPECT_LT(Vectormath::Aos::length(Vector3(at(lower, 0.0f).getX(), 0.0f, at(lower, 0.0f).getZ()) -
                                      Vector3(at(bridge, 0.0f).getX(), 0.0f, at(bridge, 0.0f).getZ())),
              0.05f);
    EXPECT_NEAR(0.0f, at(lower, 0.0f).getY(), 1e-3f);
    EXPECT_NEAR(7.0f, at(bridge, 0.0f).getY(), 1e-3f);
    // The height maps follow the road: level, climbing, on the bridge.
    for (const float distance : {80.0f, 370.0f, 450.0f, 620.0f, 800.0f}) {
        SCOPED_TRACE(distance);
        float height = -100.0f;
        ASSERT_TRUE(m_Result.track->GetHeight(at(distance, 3.0f), height));
        EXPECT_NEAR(at(distance, 0.0f).getY(), height, 0.3f);
    }
    float climb = 0.0f;
    ASSERT_TRUE(m_Result.track->GetHeight(at(370.0f, 0.0f), climb));
    EXPECT_GT(climb, 2.0f);
    EXPECT_LT(climb, 6.0f);
    // Where each point of the road is found.
    int misplaced = 0;
    for (float distance = 0.5f; distance < length; distance += 2.0f) {
        for (const float offset : {-8.0f, 0.0f, 8.0f}) {
            SCOPED_TRACE(std::to_wstring(distance) + L" " + std::to_wstring(offset));
            track::TrackPlacement placement;
            ASSERT_TRUE(m_Result.track->Project(at(distance, offset), placement));
            ASSERT_TRUE(placement.piece && placement.pathNode && placement.pathNode->parentSpline);
            const float found = placement.pathNode->parentSpline->startDistance + placement.pointInfo.coordinate.distance;
            const bool square = std::fabs(distance - bridge) <= 9.0f && std::fabs(offset) <= 9.0f;
            if (!square) {
                // Near a join on a bend the box of the piece before still
                // holds the point, which is then found at that piece's end
                // (up to ~9 m back and to the side: the AABB-first search).
                EXPECT_NEAR(distance, found, 10.0f);
                EXPECT_NEAR(offset, placement.pointInfo.coordinate.offset, 10.0f);
            } else {
                // On the bridge over the crossing: the lower road's piece.
                EXPECT_NEAR(lower + offset, found, 0.5f);
                ++misplaced;
            }
        }
    }
    EXPECT_GT(misplaced, 0);
}

TEST_F(SampleRaceKitTest, TheBoxCarsNameTheBoxModelAndTheirOwnLook)
{
    const cs::component_ptr<car::CarDescriptionComponent> racer = Car(L"/published/cars/racer_box.prefabs.sb");
    const cs::component_ptr<car::CarDescriptionComponent> cop = Car(L"/published/cars/cop_box.prefabs.sb");
    ASSERT_TRUE(racer);
    ASSERT_TRUE(cop);
    EXPECT_EQ(qx::String(L"/published/cars/models/box_car.prefabs.sb"), racer->m_PrefabFilename);
    EXPECT_EQ(qx::String(L"/published/cars/models/box_cop_car.prefabs.sb"), cop->m_PrefabFilename) << "its light bar";
    for (const auto& car : {racer, cop}) {
        EXPECT_FALSE(car->m_SoundBaseName.empty());
        EXPECT_GT(car->m_Nitro, 0.0f);
        EXPECT_FALSE(car->m_Manufacturer.empty());
    }
    EXPECT_NE(racer->m_DefaultColor.GetARGB(), cop->m_DefaultColor.GetARGB()) << "told apart by their paint";
    // The tutorial's names are prefab stems.
    EXPECT_TRUE(Car(L"/published/cars/cop_box.prefabs.sb"));
}

TEST_F(SampleRaceKitTest, EachRaceTypeHoldsOnlyItsModesComponent)
{
    const wchar_t* const kTypes[] = {L"RoadRaceComponent",  L"EliminatorComponent", L"CheckpointRaceComponent",
                                     L"TimeAttackComponent", L"SpeedTrapComponent",  L"InterceptorComponent",
                                     L"SirenrunComponent",  L"CrackdownComponent",  L"FreeDriveComponent"};
    for (const wchar_t* type : kTypes) {
        SCOPED_TRACE(Name(type));
        const std::wstring wide(type);
        std::ifstream in(s_Dir->Path("content/published/racetypes/kit_" + std::string(wide.begin(), wide.end()) +
                                     ".prefabs.sb"),
                         std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        qx::serialization::Database file;
        ASSERT_TRUE(file.LoadFromMemory(bytes.data(), bytes.size()));
        // The prefab's layout and the mode's record: one struct of the
        // type's name, with no keys.
        int records = 0;
        for (int i = 0; i < file.GetStructCount(); ++i) {
            const qx::serialization::Struct s(&file, i);
            if (s.GetName() == qx::String(type)) {
                ++records;
                EXPECT_EQ(0, s.GetFieldCount());
            }
        }
        EXPECT_EQ(1, records);
    }
}

TEST_F(SampleRaceKitTest, TheFreshSaveHasTheTutorialToDoAndTheOtherHasItDone)
{
    save::SaveGame fresh(L"/saves/kit_save_fresh.sav");
    save::SaveGame done(L"/saves/kit_save_tutorial_done.sav");
    ASSERT_TRUE(fresh.WasLoaded());
    ASSERT_TRUE(done.WasLoaded());
    EXPECT_FALSE(fresh.GetDatabase()->GetRoot().Get<bool>(L"TutorialComplete", false));
    EXPECT_TRUE(done.GetDatabase()->GetRoot().Get<bool>(L"TutorialComplete", false));
    for (save::SaveGame* save : {&fresh, &done}) {
        EXPECT_FLOAT_EQ(0.75f, save->GetDatabase()->GetRoot().Get<float>(L"MusicVolume", 0.0f));
        EXPECT_FALSE(save->GetDatabase()->GetRoot().HasField(L"Events")) << "no progress";
    }
}

}  // namespace
}  // namespace event
}  // namespace zarn
