// The car's shadow on the box car of CarRig: the model it loads (a file
// built from the format tables), the fan it gives the mesh, the footprint on
// the ground and the rectangle search in the air, and the heights it takes
// from a track built in code over a height-map file.

#include "zarn/car/effects/ShadowComponent.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include <boost/make_shared.hpp>

#include "../../general/models/ModelFileBuilder.h"
#include "../track/HeightMapFileBuilder.h"
#include "CarEffectsRig.h"
#include "CarRig.h"
#include "RootRecordLoader.h"
#include "general/components/ComponentUpdateManager.h"
#include "microedition/m3g/Appearance.h"
#include "microedition/m3g/CompositingMode.h"
#include "microedition/m3g/Fog.h"
#include "microedition/m3g/Group.h"
#include "microedition/m3g/IndexBuffer.h"
#include "microedition/m3g/Loader.h"
#include "microedition/m3g/Mesh.h"
#include "microedition/m3g/PolygonMode.h"
#include "microedition/m3g/VertexArray.h"
#include "microedition/m3g/VertexBuffer.h"
#include "microedition/m3g/renderer/Renderer.h"
#include "microedition/qx/m3g/ObjectCache.h"
#include "qx/componentsold/m3g/MeshComponent.h"
#include "qx/debug/LineGraphics.h"
#include "support/Captured.h"
#include "support/MemoryFileSystem.h"
#include "support/SceneRecord.h"
#include "zarn/debug/Tweaks.h"
#include "zarn/track/HeightMapComponent.h"
#include "zarn/track/HeightMapLoader.h"
#include "zarn/track/TrackComponent.h"
#include "zarn/track/TrackPieceComponent.h"

namespace zarn {
namespace car {
namespace {

namespace cs = qx::componentsold;
using cartest::ActorPtr;
using midp::ReferenceCountedPointer;
using qx::testsupport::CapturedStderr;
using Vectormath::Aos::Quat;
using Vectormath::Aos::Vector3;

constexpr float kPi = 3.14159265f;
constexpr float kDegrees = kPi / 180.0f;

// The quaternion holds the half angle, so a yaw of a turns the X axis to (cos a, 0, -sin a): at a
// quarter turn, X points along world -Z. The expected positions and FootprintAngle rest on this
// sign.
Quat Yaw(float radians)
{
    return Quat(Vector3(0, std::sin(radians / 2), 0), std::cos(radians / 2));
}

// The shadow's angle as the rectangle it wrote shows it, folded into
// [0, 90) degrees: the axis from P0 to P2 is (cos, 0, -sin).
float FootprintAngle(const ShadowComponent& shadow)
{
    const Vector3 along = shadow.GetFootprintCorner(2) - shadow.GetFootprintCorner(0);
    // Z is negated because a positive yaw swings the axis towards -Z; without the sign a car
    // turned by 20 degrees would fold to 70. This reading fits the corner order of the airborne
    // rectangle, where P0 and P1 share an x at angle 0. On the ground the side from P0 to P2
    // follows the car's Z axis instead.
    float angle = std::atan2(-along.getZ(), along.getX());
    // A rectangle turned by 90 degrees has sides in the same two directions, so the angle counts
    // modulo a quarter turn: -10 becomes 80 and 110 becomes 20.
    while (angle < 0.0f)
        angle += kPi / 2;
    while (angle >= kPi / 2)
        angle -= kPi / 2;
    return angle;
}

// The box car (box (-1, -0.5, -2) to (1, 0.5, 2)) with a "shadow" child
// actor, on the rig's flat ground or with no ground (always airborne after
// the first step), and the shadow model in an in-memory file system.
class ShadowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_Files = boost::make_shared<qx::testsupport::MemoryFileSystem>();
        // The file system is one shared object, so mounts left by an earlier test are dropped
        // before this test's own files go in.
        qx::VFS::GetVFS()->Clear();
        qx::VFS::GetVFS()->Mount(m_Files, L"/", L"/", qx::VFS::ReadOnly);
        m_Files->AddFile(ShadowComponent::kShadowModelPath, cartest::ShadowModelFile());
        // The cache is a member of the fixture, so each test starts with no model loaded, while
        // the cars made within one test share the loaded model.
        m3g::Loader::SetDefaultObjectCache(&m_Cache);
        // The lambda reads m_Track when it is called, not here, so a test may build its track
        // after SetUp as long as it does so before MakeCar.
        ShadowComponent::SetTrackSource([this] { return m_Track; });
    }

    void TearDown() override
    {
        // The source set in SetUp captures this fixture, so it has to be replaced by an empty one
        // before the fixture is destroyed.
        ShadowComponent::SetTrackSource(ShadowComponent::TrackSource());
        m_Rig.reset();
        m_TrackActor.reset();
        // The loader was given a plain pointer to m_Cache, which dies with the fixture; it must
        // let go of it here.
        m3g::Loader::SetDefaultObjectCache(nullptr);
        qx::VFS::GetVFS()->Clear();
    }

    // A car on the ground (after one step) or in the air, at (15, 0.6, 15).
    ShadowComponent& MakeCar(bool ground)
    {
        cartest::BoxCarOptions options;
        options.position = Vector3(15.0f, 0.6f, 15.0f);
        m_Rig.reset(new cartest::CarRig(options, ground));
        return AddShadow(m_Rig->CarActor());
    }

    // The order matters: box and tweaks are set first, then the actor is hung below its parent,
    // and Activate comes last, so that the component can find the car above it when it starts. The
    // returned reference stays good while m_ShadowActor or the parent holds the actor, so the next
    // MakeCar or AddShadow may end it.
    ShadowComponent& AddShadow(const ActorPtr& parent)
    {
        ActorPtr actor = boost::make_shared<cs::Actor>(L"shadow");
        const cs::component_ptr<ShadowComponent> shadow = cartest::Add<ShadowComponent>(actor);
        // The same box as the car's body: half a width of 1 and half a length of 2. Times 1.125
        // these give the 1.125 and 2.25 that the tests expect.
        shadow->SetBounds(Vector3(-1.0f, -0.5f, -2.0f), Vector3(1.0f, 0.5f, 2.0f));
        // The component gets a pointer, so a test can change m_Tweaks after the car is made and
        // the next Update sees the new values.
        shadow->SetTweaks(&m_Tweaks);
        parent->AddChild(actor);
        shadow->Activate();
        m_ShadowActor = actor;
        return *shadow;
    }

    // A track of one piece over x and z from 0 to 30 whose road lies at
    // height 2, or (hole) whose cells with x from 15 on have no heights.
    void MakeTrack(bool hole)
    {
        std::vector<track::testing::HeightMapFileBuilder::Square> squares;
        // Ten cells cover 30 units, so a cell is 3 wide and the cells with x below 5 end at 15,
        // which is where the hole begins. The four equal numbers in each square make it flat at
        // height 2.
        for (int x = 0; x < 10; ++x)
            for (int z = 0; z < 10; ++z)
                if (!hole || x < 5)
                    squares.push_back({x, z, {2, 2, 2, 2}});
        m_Files->AddFile(L"/heights.sb", track::testing::HeightMapFileBuilder()
                                             .Add({"road", 10, 10, 0.0f, 0.0f, squares})
                                             .BuildString());
        m_TrackActor = boost::make_shared<cs::Actor>(L"track");
        const cs::component_ptr<track::TrackComponent> track = cartest::Add<track::TrackComponent>(m_TrackActor);
        ActorPtr pieceActor = cartest::NamedActor(L"piece", Vector3(0.0f));
        const cs::component_ptr<track::TrackPieceComponent> piece =
            cartest::Add<track::TrackPieceComponent>(pieceActor);
        piece->bounds = track::TrackPieceBounds::FromCorners(Vector3(0, -1, 0), Vector3(30, 1, 30));
        const cs::component_ptr<track::HeightMapComponent> map = cartest::Add<track::HeightMapComponent>(pieceActor);
        map->asset = L"/heights.sb";
        map->sectionPath = L"road";
        m_TrackActor->AddChild(pieceActor);
        track->pieces.push_back(piece);
        m_TrackScene.AddRootActor(m_TrackActor);
        track::HeightMapLoader loader;
        map->Load(loader);
        // Set last, once the heights are loaded, because this is what the track source hands to
        // the next car. Left null, it stands for no race scene.
        m_Track = track;
    }

    // The five uploaded vertices.
    std::vector<float> Positions(const ShadowComponent& shadow) const
    {
        // Holds three floats for each vertex: the middle of the fan first, then P0 to P3, so
        // corner n starts at index 3 * (n + 1). The values are world positions, unlike
        // GetFootprintCorner, whose corners are offsets from the car.
        std::vector<float> xyz(ShadowComponent::kPositionFloats, -1.0f);
        const m3g::VertexArray* positions = shadow.GetShadowMesh()->GetVertexBuffer()->GetPositions(nullptr);
        EXPECT_TRUE(positions->Get(0, ShadowComponent::kVertexCount, xyz.data()));
        return xyz;
    }

    // Writes the actor's transform directly and goes through no physics step. Call it after the
    // last Step and before Update: whether the car counts as grounded stays as that step left it,
    // so a car can be posed at any height without changing which footprint rule runs.
    void SetCarPose(const Vector3& position, const Quat& rotation)
    {
        m_Rig->CarActor()->GetTransformComponent()->SetLocalPosition(position);
        m_Rig->CarActor()->GetTransformComponent()->SetLocalRotation(rotation);
    }

    boost::shared_ptr<qx::testsupport::MemoryFileSystem> m_Files;
    qx::m3g::ObjectCache m_Cache;
    debug::Tweaks m_Tweaks{3};
    std::unique_ptr<cartest::CarRig> m_Rig;
    cs::Scene m_TrackScene;
    ActorPtr m_TrackActor;
    // Keeps the latest shadow alive for the reference that AddShadow returned, and gives the tests
    // access to its mesh component and transform.
    ActorPtr m_ShadowActor;
    ShadowComponent::TrackPtr m_Track;
};

TEST_F(ShadowTest, TheModelsMeshIsCopiedAndSetToLieOnTheRoad)
{
    ShadowComponent& shadow = MakeCar(true);
    ASSERT_TRUE(shadow.GetShadowMesh());
    const cs::m3g::MeshComponent* drawn = m_ShadowActor->GetMeshComponent();
    ASSERT_TRUE(drawn);
    EXPECT_EQ(shadow.GetShadowMesh().get(), drawn->GetMesh().get());

    // Loading the same path again goes through the default cache, so this yields the shared model
    // the shadow was copied from and shows whether the component changed it.
    const m3g::Loader::ObjectList cached = m3g::Loader::Load(ShadowComponent::kShadowModelPath);
    const m3g::Group* root = dynamic_cast<const m3g::Group*>(cached.front().get());
    const m3g::Mesh* original = dynamic_cast<const m3g::Mesh*>(
        dynamic_cast<const m3g::Group*>(root->GetChild(0))->GetChild(0));
    ASSERT_TRUE(original);
    EXPECT_NE(original, shadow.GetShadowMesh().get()) << "every car rewrites a copy of its own";
    // The shadow's own mesh has five vertices, so a count of four here shows that the fan was not
    // written into the shared buffer.
    EXPECT_EQ(4, original->GetVertexBuffer()->GetVertexCount()) << "the cached model keeps its vertices";
    EXPECT_EQ(nullptr, original->GetAppearance(0)->GetCompositingMode()) << "and its appearance";

    const m3g::Appearance* appearance = dynamic_cast<const m3g::Appearance*>(shadow.GetShadowMesh()->GetAppearance(0));
    ASSERT_TRUE(appearance);
    EXPECT_EQ(2, appearance->GetLayer());
    ASSERT_TRUE(appearance->GetPolygonMode());
    EXPECT_EQ(m3g::PolygonMode::CULL_NONE, appearance->GetPolygonMode()->GetCulling());
    ASSERT_TRUE(appearance->GetFog());
    EXPECT_EQ(-1, appearance->GetFog()->GetMode());
    const m3g::CompositingMode* compositing = appearance->GetCompositingMode();
    ASSERT_TRUE(compositing) << "an appearance without one gets one";
    EXPECT_TRUE(compositing->IsDepthTestEnabled());
    // The shadow is tested against the depth of the scene but leaves no depth of its own, so it
    // cannot hide what is drawn after it. The negative offsets below pull it towards the viewer,
    // so that it does not flicker against the road it lies on.
    EXPECT_FALSE(compositing->IsDepthWriteEnabled());
    EXPECT_NEAR(-0.1f, compositing->GetDepthOffsetFactor(), 1e-4f);
    EXPECT_NEAR(-0.1f, compositing->GetDepthOffsetUnits(), 1e-4f);
}

TEST_F(ShadowTest, EnteringTheSceneGivesTheMeshItsFanInWorldSpace)
{
    ShadowComponent& shadow = MakeCar(true);
    EXPECT_EQ(&m_Rig->Car(), shadow.GetCar().get());
    // The vertices are written in world coordinates. Were the actor still placed relative to its
    // parent, the car's transform would be applied to them a second time.
    EXPECT_TRUE(m_ShadowActor->GetTransformComponent()->IsWorldSpace());
    const m3g::VertexBuffer* vertices = shadow.GetShadowMesh()->GetVertexBuffer();
    ASSERT_TRUE(vertices);
    EXPECT_EQ(5, vertices->GetVertexCount());
    EXPECT_EQ(nullptr, vertices->GetNormals());
    EXPECT_EQ(nullptr, vertices->GetColors());
    EXPECT_EQ(nullptr, vertices->GetTexCoords(1, nullptr));
    float scaleBias[4] = {};
    const m3g::VertexArray* coords = vertices->GetTexCoords(0, scaleBias);
    ASSERT_TRUE(coords);
    // A scale of 1 means that the stored numbers are the coordinates themselves, so they can be
    // compared below without converting them.
    EXPECT_EQ(1.0f, scaleBias[0]);
    float st[10] = {};
    ASSERT_TRUE(coords->Get(0, 5, st));
    // Five pairs, the middle vertex first. Diagonal corners share a pair: P0 and P3 have (0.49,
    // 0.99), P1 and P2 have (0.01, 0.99). All the values are multiples of 1/512, which a float
    // holds exactly, hence the exact comparison.
    const float expected[10] = {0.25f,        0.8203125f,   0.490234375f, 0.990234375f, 0.009765625f,
                                0.990234375f, 0.009765625f, 0.990234375f, 0.490234375f, 0.990234375f};
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(expected[i], st[i]) << "coordinate " << i;
    const m3g::IndexBuffer* indices = shadow.GetShadowMesh()->GetIndexBuffer(0);
    ASSERT_TRUE(indices);
    EXPECT_EQ(m3g::IndexBuffer::kTriangles, indices->GetPrimitiveType());
    int fan[12] = {};
    ASSERT_EQ(12, indices->GetIndices(fan, 12));
    // Each triangle joins the middle vertex 0 to one side of the rectangle, going round the
    // corners as 1, 2, 4, 3. The numbers 1 and 4 lie diagonally opposite, as do 2 and 3, so
    // neither pair may form an outer edge.
    const int order[12] = {0, 2, 1, 0, 4, 2, 0, 3, 4, 0, 1, 3};
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(order[i], fan[i]) << "index " << i;
}

TEST_F(ShadowTest, OnTheGroundTheFootprintIsTheBoxTimesOneAndAnEighth)
{
    ShadowComponent& shadow = MakeCar(true);
    m_Rig->Step();
    // The footprint rule depends on this state, so the test stops here if the car has not settled;
    // otherwise it would measure the airborne search.
    ASSERT_TRUE(m_Rig->Car().IsOnGround());
    // Turned by a quarter turn: the car's X axis points along world -Z.
    SetCarPose(Vector3(15.0f, 0.6f, 15.0f), Yaw(kPi / 2));
    shadow.Update(qx::Timestep(33));
    // The ground rule reads the car's axes and needs no search, so no angle is kept for a later
    // airborne frame.
    EXPECT_EQ(ShadowComponent::kNoAngle, shadow.GetPreviousInAirAngle());
    const std::vector<float> p = Positions(shadow);
    struct Vertex {
        float x, z;
    };
    // X (1.125 wide each way) runs along -Z, Z (2.25 each way) along +X.
    const Vertex expected[5] = {
        {15.0f, 15.0f}, {12.75f, 16.125f}, {12.75f, 13.875f}, {17.25f, 16.125f}, {17.25f, 13.875f}};
    // Traced for vertex 1, which is P0 at -1.125 along X and -2.25 along Z: X points to -Z, so z
    // is 15 + 1.125 = 16.125, and Z points to +X, so x is 15 - 2.25 = 12.75.
    for (int i = 0; i < 5; ++i) {
        EXPECT_NEAR(expected[i].x, p[3 * i], 1e-4f) << "vertex " << i;
        EXPECT_NEAR(0.01f, p[3 * i + 1], 1e-6f) << "vertex " << i << ": no race scene";
        EXPECT_NEAR(expected[i].z, p[3 * i + 2], 1e-4f) << "vertex " << i;
    }
}

TEST_F(ShadowTest, EveryVertexLiesOnTheTrackOrAtTheNoTrackHeight)
{
    struct Case {
        const char* name;
        bool track;
        bool hole;
        float x;
        float heights[5];
    };
    // The car at x = 14 straddles the hole's edge: P1 and P3 (x = 15.125)
    // lie over cells without heights, and take the track's origin height.
    const Case cases[] = {
        {"no race scene", false, false, 15.0f, {0.01f, 0.01f, 0.01f, 0.01f, 0.01f}},
        {"on the road", true, false, 15.0f, {2.03f, 2.03f, 2.03f, 2.03f, 2.03f}},
        {"half over a hole", true, true, 14.0f, {2.03f, 2.03f, 0.03f, 2.03f, 0.03f}},
    };
    for (const Case& c : cases) {
        // Cleared for each case, so that a track from the case before does not reach a car that
        // should have none. The track must be in place before MakeCar, since the check on GetTrack
        // follows directly after it.
        m_Track = ShadowComponent::TrackPtr();
        if (c.track)
            MakeTrack(c.hole);
        ShadowComponent& shadow = MakeCar(true);
        EXPECT_EQ(m_Track, shadow.GetTrack()) << c.name;
        SetCarPose(Vector3(c.x, 0.6f, 15.0f), Quat::identity());
        shadow.Update(qx::Timestep(33));
        const std::vector<float> p = Positions(shadow);
        // With a track the shadow lies 0.03 above the height found: 2 + 0.03 on the road, and 0 +
        // 0.03 where a cell has no heights. Each vertex looks up its own height. In the last case
        // the middle (x = 14), P0 and P2 (x = 12.875) find road, while P1 and P3 do not.
        for (int i = 0; i < 5; ++i)
            EXPECT_NEAR(c.heights[i], p[3 * i + 1], 1e-5f) << c.name << ", vertex " << i;
    }
}

TEST_F(ShadowTest, WithoutARaycastCarTheFootprintIsAlwaysTheGroundOne)
{
    // A plain actor without a car component, placed 40 up: height alone does not make a shadow
    // airborne, because that state is asked of the car.
    ActorPtr car = cartest::NamedActor(L"cart", Vector3(3.0f, 40.0f, 0.0f));
    // Half angles again: sin 0.3 and cos 0.3 make a roll of 0.6 radians about Z.
    car->GetTransformComponent()->SetLocalRotation(Quat(Vector3(0.0f, 0.0f, std::sin(0.3f)), std::cos(0.3f)));
    cs::Scene scene;
    scene.AddRootActor(car);
    ShadowComponent& shadow = AddShadow(car);
    EXPECT_FALSE(shadow.GetCar());
    shadow.Update(qx::Timestep(33));
    EXPECT_EQ(ShadowComponent::kNoAngle, shadow.GetPreviousInAirAngle()) << "no search ran";
    // Rolled about Z, the box's corners project onto the rolled X axis
    // further out than 1.125: the ground rule measures along the car's axes.
    const Vector3 x = car->GetTransformComponent()->GetWorldTransform().getCol(0).getXYZ();
    EXPECT_NEAR(-1.125f, Vectormath::Aos::dot(shadow.GetFootprintCorner(0), x), 1e-4f);
    EXPECT_NEAR(1.125f, Vectormath::Aos::dot(shadow.GetFootprintCorner(3), x), 1e-4f);
}

TEST_F(ShadowTest, InTheAirTheRectangleTurnsWithTheCarAndHoldsAgainstFlips)
{
    ShadowComponent& shadow = MakeCar(false);
    m_Rig->Step();
    ASSERT_FALSE(m_Rig->Car().IsOnGround());
    struct Frame {
        const char* name;
        float yawDegrees;
        float angleDegrees;
    };
    // Two levels of eleven samples find the angle to within a degree. (Within
    // half a first-level step of 0 or 90 degrees the samples at both ends
    // tie, and the search may stay at the far end: those yaws are left out.)
    const Frame frames[] = {
        {"the first airborne frame takes any angle", 20.0f, 20.0f},
        {"25 degrees on: held", 45.0f, 20.0f},
        {"12 degrees back: taken", 8.0f, 8.0f},
        {"76 degrees on, the same rectangle turned: taken", 84.0f, 84.0f},
        {"64 degrees away (110 folded to 20): held", 110.0f, 84.0f},
        {"78 degrees away (96 folded to 6): taken", 96.0f, 6.0f},
    };
    // The frames form one sequence, and each result depends on the angle held from the frame
    // before. Differences count modulo 90 degrees: 12, 76 (14 short of 90) and 78 (12 short) are
    // taken, while 25 and 64 (26 short) are held. The limit therefore lies between 14 and 25
    // degrees; reordering the frames changes the expected angles.
    for (const Frame& f : frames) {
        SetCarPose(Vector3(15.0f, 20.0f, 15.0f), Yaw(f.yawDegrees * kDegrees));
        shadow.Update(qx::Timestep(33));
        // The first level steps by 90 / 10 = 9 degrees and the second by 0.9, so the nearest
        // sample is at most about 0.45 degrees off, inside the tolerance of 1.
        EXPECT_NEAR(f.angleDegrees, FootprintAngle(shadow) / kDegrees, 1.0f) << f.name;
    }
    // Held or not, the rectangle stays the box's size times 1.125 high up.
    const float side02 = Vectormath::Aos::length(shadow.GetFootprintCorner(2) - shadow.GetFootprintCorner(0));
    const float side01 = Vectormath::Aos::length(shadow.GetFootprintCorner(1) - shadow.GetFootprintCorner(0));
    // Folding the angle into a quarter turn can swap which pair of corners carries the long side,
    // so the sides are compared by size: 2 * 1.125 = 2.25 and 4 * 1.125 = 4.5. The tolerances
    // leave room for a rectangle that is slightly off the car's angle and has to be a little
    // larger to enclose it.
    EXPECT_NEAR(2.25f, std::min(side01, side02), 0.05f);
    EXPECT_NEAR(4.5f, std::max(side01, side02), 0.1f);
}

TEST_F(ShadowTest, AGroundedFrameForgetsTheHeldAngle)
{
    ShadowComponent& shadow = MakeCar(false);
    m_Rig->Step();
    SetCarPose(Vector3(15.0f, 20.0f, 15.0f), Yaw(30.0f * kDegrees));
    shadow.Update(qx::Timestep(33));
    EXPECT_NEAR(30.0f, shadow.GetPreviousInAirAngle() / kDegrees, 1.0f);
    // The rig has no ground, so the ground rule is called directly to stand for a frame with the
    // wheels down.
    shadow.CalculatePositionsOnGround();
    EXPECT_EQ(ShadowComponent::kNoAngle, shadow.GetPreviousInAirAngle());
    SetCarPose(Vector3(15.0f, 20.0f, 15.0f), Yaw(60.0f * kDegrees));
    shadow.Update(qx::Timestep(33));
    // From 30 to 60 degrees is a jump that a held angle would refuse, as the flip test shows for
    // 25; reaching 60 proves that the old angle is gone.
    EXPECT_NEAR(60.0f, FootprintAngle(shadow) / kDegrees, 1.0f) << "a new jump starts without a held angle";
}

TEST_F(ShadowTest, TheDefaultsRunNoBisection)
{
    ShadowComponent& shadow = MakeCar(false);
    m_Rig->Step();
    SetCarPose(Vector3(15.0f, 20.0f, 15.0f), Yaw(0.3f));
    shadow.Update(qx::Timestep(33));
    const float linear = shadow.GetPreviousInAirAngle();
    // Drops the angle just found, so that the second search starts as freely as the first and the
    // two results differ by the bisection alone.
    shadow.CalculatePositionsOnGround();
    m_Tweaks.m_ShadowBinarySearchIterations = 1.0f;
    shadow.Update(qx::Timestep(33));
    // One bisection lands halfway to the best sample's neighbour, half a
    // second-level step (a tenth of a tenth of a quarter turn) away.
    EXPECT_NEAR(0.5f * (kPi / 2) / 100.0f, std::fabs(shadow.GetPreviousInAirAngle() - linear), 1e-4f);
}

TEST_F(ShadowTest, SearchSettingsBelowOneGiveAWorldAlignedRectangle)
{
    struct Case {
        const char* name;
        float depth;
        float iterations;
    };
    for (const Case& c : {Case{"depth 0", 0.0f, 10.0f}, Case{"depth 0.9", 0.9f, 10.0f},
                          Case{"iterations 0", 2.0f, 0.0f}, Case{"iterations -3", 2.0f, -3.0f}}) {
        // Each case gets a new car, but the tweaks are shared by them all, so both settings are
        // written every time and nothing carries over from the case before.
        ShadowComponent& shadow = MakeCar(false);
        m_Tweaks.m_ShadowLinearSearchDepth = c.depth;
        m_Tweaks.m_ShadowLinearSearchIterations = c.iterations;
        m_Rig->Step();
        SetCarPose(Vector3(15.0f, 20.0f, 15.0f), Yaw(0.5f));
        shadow.Update(qx::Timestep(33));
        // The angle is 0, not kNoAngle: the airborne rule did run and stored a result, but without
        // samples it stays aligned to the world axes. Depth 0.9 shows that a fraction below one
        // counts as no level.
        EXPECT_EQ(0.0f, shadow.GetPreviousInAirAngle()) << c.name;
        // The box turned by 0.5 rad spans |x| <= 1.125 cos + 2.25 sin.
        const float halfX = 1.125f * std::cos(0.5f) + 2.25f * std::sin(0.5f);
        // For 0.5 radians the half width is 1.125 * 0.878 + 2.25 * 0.479, about 2.07, so the
        // rectangle still encloses the whole turned box.
        EXPECT_NEAR(-halfX, shadow.GetFootprintCorner(0).getX(), 1e-4f) << c.name;
        EXPECT_NEAR(halfX, shadow.GetFootprintCorner(3).getX(), 1e-4f) << c.name;
        EXPECT_NEAR(shadow.GetFootprintCorner(0).getX(), shadow.GetFootprintCorner(1).getX(), 1e-5f) << c.name;
    }
}

TEST_F(ShadowTest, ShowLinesDrawsTheAirborneRectangle)
{
    ShadowComponent& shadow = MakeCar(false);
    m_Rig->Step();
    qx::debug::LineGraphics* lines = qx::debug::LineGraphics::GetLineGraphics(16);
    ASSERT_TRUE(lines);
    // Flushing without a renderer empties the list, so the counts below start from zero whatever
    // was added before.
    lines->Flush(boost::intrusive_ptr<m3g::Renderer>());
    SetCarPose(Vector3(15.0f, 20.0f, 15.0f), Yaw(20.0f * kDegrees));
    shadow.Update(qx::Timestep(33));
    EXPECT_EQ(0, lines->GetCount()) << "off by default";
    m_Tweaks.m_ShadowShowLines = true;
    shadow.Update(qx::Timestep(33));
    ASSERT_GE(lines->GetCount(), 2);
    // The first arrow's shaft: P0 to P1 at the car's place, in green.
    const Vector3 from = Vector3(15.0f, 20.0f, 15.0f) + shadow.GetFootprintCorner(0);
    const Vector3 to = Vector3(15.0f, 20.0f, 15.0f) + shadow.GetFootprintCorner(1);
    // Each point takes four floats, so the second point of the line starts at p[4] and its z is
    // p[6].
    const float* p = lines->GetPositions();
    EXPECT_NEAR(from.getX(), p[0], 1e-4f);
    EXPECT_NEAR(from.getZ(), p[2], 1e-4f);
    EXPECT_NEAR(to.getX(), p[4], 1e-4f);
    EXPECT_NEAR(to.getZ(), p[6], 1e-4f);
    const uint8_t* rgba = lines->GetColours();
    EXPECT_EQ(0, rgba[0]);
    EXPECT_EQ(255, rgba[1]);
    EXPECT_EQ(0, rgba[2]);
    EXPECT_EQ(255, rgba[3]);
    lines->Flush(boost::intrusive_ptr<m3g::Renderer>());
    // On the ground nothing is searched and nothing drawn.
    shadow.CalculatePositionsOnGround();
    EXPECT_EQ(0, lines->GetCount());
}

TEST_F(ShadowTest, NoModelOrNoMeshMeansNoShadow)
{
    modeltest::ModelFileBuilder empty;
    empty.Group("root", {empty.Group("inner", {})});
    modeltest::ModelFileBuilder image;
    image.Image(7);
    struct Case {
        const char* name;
        std::string file;
        bool present;
        const char* line;
    };
    const Case cases[] = {
        {"missing", "", false, "gives no model"},
        {"truncated", cartest::ShadowModelFile().substr(0, 30), true, "gives no model"},
        {"groups only", empty.Build(), true, "holds no mesh"},
        {"an image", image.Build(), true, "holds no mesh"},
    };
    // Every case swaps the file under the same path. The cache has to be reset as well, or a model
    // loaded earlier could answer for the new file.
    for (const Case& c : cases) {
        m_Files->RemoveFile(ShadowComponent::kShadowModelPath);
        if (c.present)
            m_Files->AddFile(ShadowComponent::kShadowModelPath, c.file);
        m_Cache.Reset();
        ShadowComponent* shadow = nullptr;
        // The model is loaded while the shadow is being activated, so the whole of MakeCar runs
        // inside the capture. The pointer carries the result out of the lambda.
        const std::string log = CapturedStderr([&] { shadow = &MakeCar(true); });
        EXPECT_NE(std::string::npos, log.find(c.line)) << c.name << ": " << log;
        EXPECT_NE(std::string::npos, log.find("the car has no shadow")) << c.name;
        EXPECT_FALSE(shadow->GetShadowMesh()) << c.name;
        EXPECT_EQ(nullptr, m_ShadowActor->GetMeshComponent()) << c.name;
        m_Rig->Step();
        // Without a mesh there is nowhere to write vertices; the frame has to pass all the same,
        // so running it is the check.
        shadow->Update(qx::Timestep(33));
    }
}

TEST(ShadowRecordTest, TheBoxAndTheLayerComeFromThePrefab)
{
    cartest::RootRecordLoader loader({ShadowComponent::Type()});
    ShadowComponent* shadow = nullptr;
    CapturedStderr([&] {
        // An ASSERT inside the lambda leaves the lambda and not the test. The pointer then stays
        // null, and the check after the capture ends the test.
        ASSERT_TRUE(loader.Load({support::SceneRecord("ShadowComponent")
                                     .Vector("Min", -1, -2, -3)
                                     .Vector("Max", 4, 5, 6)
                                     .String("LayerName", "ShadowComponent")}));
        shadow = loader.Get<ShadowComponent>();
    });
    ASSERT_TRUE(shadow);
    EXPECT_EQ(qx::String(L"ShadowComponent"), shadow->GetLayerName());
    // The six limits all differ, so a swapped axis or a mixed-up minimum and maximum would show.
    // Corners 0 to 3 lie at the minimum z and 4 to 7 at the maximum, with i and i + 4 diagonally
    // opposite through the box.
    const Vector3 corners[8] = {{-1, -2, -3}, {-1, 5, -3}, {4, -2, -3}, {4, 5, -3},
                                {4, 5, 6},    {4, -2, 6},  {-1, 5, 6},  {-1, -2, 6}};
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(corners[i].getX(), shadow->GetCorner(i).getX()) << "corner " << i;
        EXPECT_EQ(corners[i].getY(), shadow->GetCorner(i).getY()) << "corner " << i;
        EXPECT_EQ(corners[i].getZ(), shadow->GetCorner(i).getZ()) << "corner " << i;
    }
}

TEST(ShadowRecordTest, ABoxThatIsNotFiniteIsRefused)
{
    ShadowComponent shadow;
    shadow.SetBounds(Vector3(-1, -1, -1), Vector3(1, 1, 1));
    const float nan = std::nanf("");
    const float inf = INFINITY;
    // One bad value on each axis, covering NaN and both infinities, while the maximum stays valid.
    for (const Vector3& bad : {Vector3(nan, 0, 0), Vector3(0, inf, 0), Vector3(0, 0, -inf)}) {
        const std::string log = CapturedStderr([&] { shadow.SetBounds(bad, Vector3(1, 1, 1)); });
        EXPECT_NE(std::string::npos, log.find("not finite")) << log;
        // The earlier box must survive a refusal. In the last two cases the refused x is 0, so -1
        // can come only from the box set before.
        EXPECT_EQ(-1.0f, shadow.GetCorner(0).getX());
    }
}

TEST_F(ShadowTest, ALayerNameNamingNoLayerIsNeverUpdated)
{
    ShadowComponent& shadow = MakeCar(true);
    // The name has to be set before AddActor, since that is where the layer is looked up and the
    // complaint logged.
    shadow.SetLayerName(L"NoSuchLayer");
    general::components::ComponentUpdateManager updates;
    updates.AddLayer(L"ShadowComponent", 2, general::components::ComponentUpdateManager::kPerFrame);
    const std::string log = CapturedStderr([&] { updates.AddActor(m_Rig->CarActor()); });
    EXPECT_NE(std::string::npos, log.find("NoSuchLayer")) << log;
    updates.Activate();
    updates.FrameUpdate(qx::Timestep(33));
    const std::vector<float> p = Positions(shadow);
    // Index 0 is the x of the middle vertex. An update would have put it at the car's x of 15, so
    // 0 means that the buffer is as it was created.
    EXPECT_EQ(0.0f, p[0]) << "the fan was never written";
    updates.RemoveActor(m_Rig->CarActor());
}

}  // namespace
}  // namespace car
}  // namespace zarn
