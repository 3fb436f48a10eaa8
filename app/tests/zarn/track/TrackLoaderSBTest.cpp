/*
 * Writes small scenes from records into the test's file system, loads them through the track
 * loader and compares the returned result with the components found by path. The record helpers
 * build actors, pieces, colliders and a whole looped track, which single tests then alter before
 * loading. Expected transforms follow from scale factors that the loader multiplies onto the
 * authored ones. Built meshes reach a scene through a global list of looks, which has to be filled
 * before the load creates the mesh components.
 */
#include "zarn/track/TrackLoaderSB.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "HeightMapFileBuilder.h"
#include "TrackSceneTest.h"
#include "microedition/m3g/Appearance.h"
#include "microedition/m3g/Camera.h"
#include "microedition/m3g/CompositingMode.h"
#include "microedition/m3g/Mesh.h"
#include "qx/componentsold/Actor.h"
#include "qx/componentsold/Scene.h"
#include "qx/componentsold/cameras/CameraComponent.h"
#include "qx/componentsold/m3g/MeshComponent.h"
#include "qx/componentsold/transforms/TransformComponent.h"
#include "support/SceneRecord.h"
#include "support/VectormathNear.h"
#include "zarn/physics/RigidBodyComponent.h"
#include "zarn/track/CheckLineComponent.h"
#include "zarn/track/CheckLineListComponent.h"
#include "zarn/track/HeightMapComponent.h"
#include "zarn/track/TrackComponent.h"
#include "zarn/track/TrackPieceComponent.h"

namespace zarn {
namespace track {
namespace {

namespace cs = qx::componentsold;
using support::SceneActor;
using support::SceneRecord;
using Vectormath::Aos::Vector3;

// Blendings and alpha thresholds of the submeshes that the next
// "FixtureMeshComponent" made gets; scene data cannot carry a built mesh.
struct SubmeshLook {
    int blending;
    float alphaThreshold;
};
// Reading the list does not empty it, so all fixture meshes made during one test get the same
// looks; SetUp clears it for the next test.
std::vector<SubmeshLook> g_NextLooks;

midp::ReferenceCountedPointer<::m3g::Mesh> NextFixtureMesh()
{
    // One submesh per look, in list order, so submesh i can be checked against table row i.
    midp::ReferenceCountedPointer<::m3g::Mesh> mesh(new ::m3g::Mesh(static_cast<int>(g_NextLooks.size()), 0));
    for (size_t i = 0; i < g_NextLooks.size(); ++i) {
        ::m3g::Appearance* appearance = new ::m3g::Appearance();
        ::m3g::CompositingMode* mode = new ::m3g::CompositingMode();
        mode->SetBlending(g_NextLooks[i].blending);
        mode->SetAlphaThreshold(g_NextLooks[i].alphaThreshold);
        appearance->SetCompositingMode(mode);
        mesh->SetAppearance(static_cast<int>(i), appearance);
    }
    return mesh;
}

// Stands in a scene record by its type name and brings a mesh built in code. Its type names
// MeshComponent's type as parent, so code that knows nothing of this class can still find it as a
// mesh component.
class FixtureMeshComponent : public cs::m3g::MeshComponent {
public:
    FixtureMeshComponent() : MeshComponent(NextFixtureMesh()) {}
    static const cs::ComponentType* Type()
    {
        return cs::DefineComponentType<FixtureMeshComponent>(L"FixtureMeshComponent", cs::m3g::MeshComponent::Type(),
                                                             &Create, &Deserialize);
    }
    const cs::ComponentType* GetType() const override { return Type(); }
    static cs::component_ptr<cs::Component> Create()
    {
        return cs::component_ptr<cs::Component>(new FixtureMeshComponent());
    }
    // Nothing is read from the record, since the constructor has already built the mesh.
    static void Deserialize(const cs::component_ptr<cs::Component>&, const qx::serialization::Object&,
                            cs::SceneDeserializer&)
    {
    }
};

SceneRecord Transform(const Vector3& position, const Vector3& scale, float yawDegrees = 0.0f)
{
    // The defaults leave rotation at zero, and yaw is given in degrees. Colliders pass 30 so that
    // a later reset of the rotation can be seen.
    return SceneRecord("TransformComponent")
        .Object("LocalTranslation",
                SceneRecord().Float("x", position.getX()).Float("y", position.getY()).Float("z", position.getZ()))
        .Object("LocalRotation", SceneRecord().Float("yaw", yawDegrees).Float("pitch", 0.0f).Float("roll", 0.0f))
        .Object("LocalScale", SceneRecord().Float("x", scale.getX()).Float("y", scale.getY()).Float("z", scale.getZ()));
}

SceneActor Piece(const std::string& name, float minX, float minZ, float maxX, float maxZ,
                 std::vector<SceneRecord> extra = {}, std::vector<SceneActor> children = {})
{
    // Heights are fixed at -1 to 1, which lets a test see that the piece index drops them: its
    // entries have y 0.
    std::vector<SceneRecord> components = {
        Transform(Vector3(0, 0, 0), Vector3(1, 1, 1)),
        SceneRecord("TrackPieceComponent").Vector("MinBounds", minX, -1, minZ).Vector("MaxBounds", maxX, 1, maxZ)};
    components.insert(components.end(), extra.begin(), extra.end());
    return {name, components, children};
}

SceneActor Collider(const std::string& name)
{
    // The pose is deliberately not the identity, because the loader is expected to reset it for
    // the track's bodies.
    return {name, {Transform(Vector3(1, 2, 3), Vector3(1, 1, 1), 30.0f), SceneRecord("RigidBodyComponent")}, {}};
}

// A looped track of four pieces around a square courtyard; the third is
// marked as the start. Bounds are authored off the whole metre.
SceneActor LoopedTrack(std::vector<SceneActor> extraChildren = {})
{
    // The order here matches the TrackPieces references below, and tests rely on it: index 0 is
    // north, 2 is south, 3 is west.
    std::vector<SceneActor> children = {
        Piece("north", -20.4f, 10.0f, 20.6f, 20.0f), Piece("east", 10.0f, -10.0f, 20.0f, 10.0f),
        Piece("south", -20.0f, -20.0f, 20.0f, -10.0f, {SceneRecord("StartTrackPieceComponent")}),
        Piece("west", -20.0f, -10.0f, -10.0f, 10.5f)};
    children.insert(children.end(), extraChildren.begin(), extraChildren.end());
    // Position and scale differ from the defaults so that moving the track to the origin shows.
    // TrackComponent has to stay at index 1, since one test replaces it there.
    return {"track",
            {Transform(Vector3(5, 2, -3), Vector3(2, 2, 2)),
             SceneRecord("TrackComponent")
                 .References("TrackPieces", {"/track/north", "/track/east", "/track/south", "/track/west"})},
            children};
}

// Extends the shared scene fixture with the component types that these scenes name and with a
// helper that runs the loader.
class TrackLoaderSBTest : public TrackSceneTest {
protected:
    void SetUp() override
    {
        TrackSceneTest::SetUp();
        // Scene records name their components by type, so the types are registered before a test
        // loads a scene.
        for (const cs::ComponentType* type :
             {cs::transforms::TransformComponent::Type(), TrackComponent::Type(), TrackPieceComponent::Type(),
              StartTrackPieceComponent::Type(), HeightMapComponent::Type(), CheckLineComponent::Type(),
              CheckLineListComponent::Type(), physics::RigidBodyComponent::Type(), FixtureMeshComponent::Type()})
            cs::ComponentType::RegisterComponentType(type);
        g_NextLooks.clear();
    }

    // Writes the scene and loads it through the track loader.
    TrackLoader::Result LoadTrack(const std::vector<SceneActor>& actors)
    {
        m_Files->AddFile(L"/tracks/test.scene.sb", support::TrackSceneBuilder::Scene(actors));
        // The deserializer is kept in the fixture and not in a local, and each call replaces the
        // one before. Look up components of a scene before loading the next.
        m_Deserializer.reset(cs::SceneDeserializer::NewInstance(L"/tracks/test.scene.sb", m_Cache));
        if (!m_Deserializer)
            return TrackLoader::Result();
        // A scene that cannot be opened gives an empty result instead of a crash, which is why the
        // tests assert result.track or result.scene before using them.
        return TrackLoaderSB().Load(*m_Deserializer);
    }

    static const cs::transforms::TransformComponent& TransformOf(const cs::Component& component)
    {
        return *component.GetActorPointer()->GetTransformComponent();
    }
};

TEST_F(TrackLoaderSBTest, ALoopedTrackLoadsOntoTheOriginWithItsStartPieceAndBodies)
{
    const TrackLoader::Result result =
        LoadTrack({LoopedTrack({Collider("ground_collider"), Collider("wall_collider")}),
                   {"scenery", {Transform(Vector3(7, 8, 9), Vector3(1, 3, 1))}, {}}});
    ASSERT_TRUE(result.track);
    ASSERT_TRUE(result.scene);
    EXPECT_EQ(Find<TrackComponent>(L"/track"), result.track.get());

    // The authored scale 2 is multiplied by a factor for the track alone, 1.001, and by one that
    // each root gets, 1.0001, which makes about 2.0022.
    const float trackScale = 2.0f * 1.001f * 1.0001f;
    qx::testsupport::ExpectNear(TransformOf(*result.track).GetLocalPosition(), Vector3(0, 0, 0));
    qx::testsupport::ExpectNear(TransformOf(*result.track).GetLocalScale(),
                                Vector3(trackScale, trackScale, trackScale));
    // The scenery root keeps its position and gets only the general factor, so its y scale of 3
    // becomes 3.0003.
    const cs::transforms::TransformComponent* scenery = result.scene->GetRootActors()[1]->GetTransformComponent();
    qx::testsupport::ExpectNear(scenery->GetLocalPosition(), Vector3(7, 8, 9));
    qx::testsupport::ExpectNear(scenery->GetLocalScale(), Vector3(1.0001f, 3.0003f, 1.0001f));

    // South is the only piece that carries the start marker in this scene.
    EXPECT_EQ(Find<TrackPieceComponent>(L"/track/south"), result.startPiece.get());

    // The piece index holds the bounds rounded to whole metres in x and z,
    // halves away from zero.
    ASSERT_EQ(4u, result.track->pieceIndex->GetEntries().size());
    // North is authored from x -20.4 to 20.6, which rounds to -20 and 21. The west piece's upper z
    // of 10.5 is a half and goes away from zero to 11.
    qx::testsupport::ExpectNear(result.track->pieceIndex->GetEntries()[0].minimum, Vector3(-20, 0, 10));
    qx::testsupport::ExpectNear(result.track->pieceIndex->GetEntries()[0].maximum, Vector3(21, 0, 20));
    qx::testsupport::ExpectNear(result.track->pieceIndex->GetEntries()[3].maximum, Vector3(-10, 0, 11));

    const struct {
        const wchar_t* path;
        int group;
    } bodies[] = {{L"/track/ground_collider", 8}, {L"/track/wall_collider", 16}};
    // The actor's name decides the group, while the mask is 63 for both. Each body also loses its
    // authored position (1, 2, 3) and its yaw of 30 degrees.
    for (const auto& body : bodies) {
        SCOPED_TRACE(::testing::PrintToString(std::wstring(body.path)));
        physics::RigidBodyComponent* rigid = Find<physics::RigidBodyComponent>(body.path);
        ASSERT_TRUE(rigid);
        EXPECT_EQ(body.group, rigid->GetCollisionGroup());
        EXPECT_EQ(63, rigid->GetCollisionMask());
        qx::testsupport::ExpectNear(TransformOf(*rigid).GetLocalPosition(), Vector3(0, 0, 0));
        const Vectormath::Aos::Quat& rotation = TransformOf(*rigid).GetLocalRotation();
        // Compared exactly, because the rotation is expected to be set to the identity and not
        // computed back to it.
        EXPECT_EQ(0.0f, rotation.getX());
        EXPECT_EQ(0.0f, rotation.getY());
        EXPECT_EQ(0.0f, rotation.getZ());
        EXPECT_EQ(1.0f, rotation.getW());
    }
}

TEST_F(TrackLoaderSBTest, RootActorsGiveTheFirstTrackAndEveryCheckLine)
{
    SceneActor second = LoopedTrack();
    second.name = "second";
    // The copied references are absolute paths into "/track", so the second track gets a plain
    // component without them and does not claim the first track's pieces.
    second.components[1] = SceneRecord("TrackComponent");
    const TrackLoader::Result result = LoadTrack(
        {{"line0", {SceneRecord("CheckLineComponent")}, {}},
         LoopedTrack({Collider("wall_collider")}),
         {"both", {SceneRecord("CheckLineComponent"), SceneRecord("CheckLineListComponent")}, {}},
         second});
    ASSERT_TRUE(result.track);
    EXPECT_EQ(Find<TrackComponent>(L"/track"), result.track.get());
    // The second track only gets the scale every root gets.
    const cs::transforms::TransformComponent* other = result.scene->GetRootActors()[3]->GetTransformComponent();
    // The second track is neither moved to the origin nor given the track factor: 2 * 1.0001 =
    // 2.0002.
    qx::testsupport::ExpectNear(other->GetLocalPosition(), Vector3(5, 2, -3));
    qx::testsupport::ExpectNear(other->GetLocalScale(), Vector3(2.0002f, 2.0002f, 2.0002f));

    // Check lines come in the order of the root actors, whether before or after the track. The
    // actor "both" carries a line and a list, and is counted in each result.
    ASSERT_EQ(2u, result.checkLines.size());
    EXPECT_EQ(Find<CheckLineComponent>(L"/line0"), result.checkLines[0].get());
    EXPECT_EQ(Find<CheckLineComponent>(L"/both"), result.checkLines[1].get());
    ASSERT_EQ(1u, result.checkLineLists.size());
    EXPECT_EQ(Find<CheckLineListComponent>(L"/both"), result.checkLineLists[0].get());

    // Only the wall body is there; it alone is put into its group.
    EXPECT_EQ(16, Find<physics::RigidBodyComponent>(L"/track/wall_collider")->GetCollisionGroup());
}

TEST_F(TrackLoaderSBTest, TheLastMarkedStartPieceWins)
{
    SceneActor track = LoopedTrack();
    // South is marked already, so north, south and west all carry the marker now. West is last
    // both among the children and in the references.
    track.children[0].components.push_back(SceneRecord("StartTrackPieceComponent"));
    track.children[3].components.push_back(SceneRecord("StartTrackPieceComponent"));
    const TrackLoader::Result result = LoadTrack({track});
    EXPECT_EQ(Find<TrackPieceComponent>(L"/track/west"), result.startPiece.get());

    // A track without a marked piece still loads, with the start piece left empty. West is checked
    // before this call, which replaces the deserializer.
    const TrackLoader::Result noStart = LoadTrack({{"track", {SceneRecord("TrackComponent")}, {}}});
    ASSERT_TRUE(noStart.track);
    EXPECT_FALSE(noStart.startPiece);
}

TEST_F(TrackLoaderSBTest, PiecesTakeTheirHeightMapsFromOneSharedReading)
{
    // One section with a single cell and the corner heights 1 to 4, whose mean of 2.5 is the
    // height expected at the cell's centre.
    m_Files->AddFile(L"/heights.sb", testing::HeightMapFileBuilder()
                                         .Add({"ramp", 1, 1, 0.0f, 0.0f, {{0, 0, {1, 2, 3, 4}}}})
                                         .BuildString());
    // Both pieces use this same record, so they name the same asset and the same section.
    const SceneRecord map =
        SceneRecord("HeightMapComponent").String("Asset", "/heights.sb").String("SectionPath", "ramp");
    const TrackLoader::Result result =
        LoadTrack({{"track",
                    {Transform(Vector3(0, 0, 0), Vector3(1, 1, 1)),
                     SceneRecord("TrackComponent").References("TrackPieces", {"/track/a", "/track/b"})},
                    {Piece("a", 0, 0, 3, 3, {map}), Piece("b", 3, 0, 6, 3, {map})}}});
    ASSERT_TRUE(result.track);
    float height = 0.0f;
    // The point (1.5, 1.5) lies in piece "a", which covers 0 to 3 in x and z; "b" begins at x = 3.
    ASSERT_TRUE(result.track->GetHeight(Vector3(1.5f, 0.0f, 1.5f), height));
    EXPECT_NEAR(2.5f, height, 1e-3f);
    HeightMapComponent* a = Find<HeightMapComponent>(L"/track/a");
    HeightMapComponent* b = Find<HeightMapComponent>(L"/track/b");
    ASSERT_TRUE(a && b);
    ASSERT_TRUE(a->GetResource());
    EXPECT_TRUE(b->GetResource());
}

TEST_F(TrackLoaderSBTest, AlphaTestedSubmeshesStopWeightingByAlpha)
{
    using CM = ::m3g::CompositingMode;
    // With a threshold above 0, ALPHA turns into REPLACE and ALPHA_ADD into ADD. With a threshold
    // of 0 both stay, and MODULATE stays even with a threshold.
    const struct {
        int blending;
        float threshold;
        int expected;
    } cases[] = {
        {CM::ALPHA, 0.5f, CM::REPLACE}, {CM::ALPHA_ADD, 0.5f, CM::ADD},     {CM::ALPHA, 0.0f, CM::ALPHA},
        {CM::ALPHA_ADD, 0.0f, CM::ALPHA_ADD}, {CM::MODULATE, 0.5f, CM::MODULATE},
    };
    // Has to happen before LoadTrack, because the looks are read while the scene's mesh components
    // are constructed.
    for (const auto& c : cases)
        g_NextLooks.push_back({c.blending, c.threshold});
    // The mesh hangs two levels below the piece; a mesh outside any piece
    // is left as it is.
    const SceneActor deep{"deep", {}, {{"mesh", {SceneRecord("FixtureMeshComponent")}, {}}}};
    const TrackLoader::Result result = LoadTrack(
        {{"track",
          {SceneRecord("TrackComponent").References("TrackPieces", {"/track/a"})},
          {Piece("a", 0, 0, 1, 1, {}, {deep})}},
         {"loose", {SceneRecord("FixtureMeshComponent")}, {}}});
    ASSERT_TRUE(result.track);
    const ::m3g::Mesh* inPiece = Find<FixtureMeshComponent>(L"/track/a/deep/mesh")->GetMesh().get();
    const ::m3g::Mesh* loose = Find<FixtureMeshComponent>(L"/loose")->GetMesh().get();
    ASSERT_TRUE(inPiece && loose);
    // Both meshes were built from the same looks, so any difference between them comes from lying
    // inside or outside a piece.
    for (size_t i = 0; i < sizeof(cases) / sizeof(cases[0]); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(cases[i].expected, inPiece->GetAppearance(static_cast<int>(i))->GetCompositingMode()->GetBlending());
        EXPECT_EQ(cases[i].blending, loose->GetAppearance(static_cast<int>(i))->GetCompositingMode()->GetBlending());
    }
}

TEST_F(TrackLoaderSBTest, ASceneWithoutTrackFailsTheLoad)
{
    // The check line would be collected if there were a track. Without one the whole result comes
    // back empty, the scene and the check line included.
    const TrackLoader::Result result =
        LoadTrack({{"line", {SceneRecord("CheckLineComponent")}, {}}, {"empty", {}, {}}});
    EXPECT_FALSE(result.track);
    EXPECT_FALSE(result.scene);
    EXPECT_FALSE(result.startPiece);
    EXPECT_TRUE(result.checkLines.empty());
    EXPECT_TRUE(result.checkLineLists.empty());
}

TEST_F(TrackLoaderSBTest, AFrontEndSceneGainsItsCamera)
{
    const SceneActor stage{"stage", {Transform(Vector3(1, 0, 0), Vector3(2, 2, 2))}, {}};
    // The first pass has no actors at all, which shows that the camera does not depend on the
    // scene's content.
    for (const std::vector<SceneActor>& actors : {std::vector<SceneActor>{}, std::vector<SceneActor>{stage}}) {
        m_Files->AddFile(L"/menu.scene.sb", support::TrackSceneBuilder::Scene(actors));
        std::unique_ptr<cs::SceneDeserializer> deserializer(
            cs::SceneDeserializer::NewInstance(L"/menu.scene.sb", m_Cache));
        ASSERT_TRUE(deserializer);
        const TrackLoader::Result result = TrackLoaderSB().LoadFrontEndScene(*deserializer);
        ASSERT_TRUE(result.scene);
        EXPECT_FALSE(result.track);
        // The camera is added as one more root behind the authored ones, so their indices stay as
        // they were.
        ASSERT_EQ(actors.size() + 1, result.scene->GetRootActors().size());
        const boost::shared_ptr<cs::Actor> camera = result.scene->GetRootActors().back();
        EXPECT_EQ(qx::String(L"camera"), camera->GetName());
        const cs::component_ptr<cs::cameras::CameraComponent> lens =
            cs::component_ptr_cast<cs::cameras::CameraComponent>(
                camera->GetComponent(cs::cameras::CameraComponent::Type()));
        ASSERT_TRUE(lens);
        EXPECT_FLOAT_EQ(300.0f, lens->GetCamera()->GetFarClip());
        EXPECT_FLOAT_EQ(90.0f, lens->GetCamera()->GetFovy());
        // Front-end roots are scaled by 1.001, not by the 1.0001 of a track scene: 2 * 1.001 =
        // 2.002. Only the second pass has an authored root to check.
        if (!actors.empty())
            qx::testsupport::ExpectNear(result.scene->GetRootActors()[0]->GetTransformComponent()->GetLocalScale(),
                                        Vector3(2.002f, 2.002f, 2.002f));
    }
}

}  // namespace
}  // namespace track
}  // namespace zarn
