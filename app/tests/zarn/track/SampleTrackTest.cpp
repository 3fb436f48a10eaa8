// The sample oval that make-sample-content writes, loaded as a race loads
// it: through the scene deserializer and the track loader, from the files
// the tool wrote. Expected figures come from the oval's layout (centre line
// along +X on z = +30 from x = -30 to +30, bends of radius 30 about
// (+-30, 0, 0), pieces' bounds 7.5 m either side of the centre line).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include <BulletCollision/CollisionShapes/btBoxShape.h>
#include <boost/make_shared.hpp>

#include "../SampleContentTool.h"
#include "microedition/m3g/AppearanceBase.h"
#include "microedition/m3g/CompositingMode.h"
#include "microedition/m3g/Appearance.h"
#include "microedition/m3g/Image2D.h"
#include "microedition/m3g/IndexBuffer.h"
#include "microedition/m3g/Mesh.h"
#include "microedition/m3g/Texture2D.h"
#include "microedition/m3g/VertexArray.h"
#include "microedition/m3g/VertexBuffer.h"
#include "microedition/qx/m3g/ObjectCache.h"
#include "qx/VFS.h"
#include "qx/componentsold/Actor.h"
#include "qx/componentsold/ComponentType.h"
#include "qx/componentsold/Scene.h"
#include "qx/componentsold/SceneDeserializer.h"
#include "qx/componentsold/m3g/MeshComponent.h"
#include "qx/componentsold/m3g/NodeComponent.h"
#include "qx/componentsold/transforms/TransformComponent.h"
#include "support/Captured.h"
#include "support/TempDir.h"
#include "support/VectormathNear.h"
#include "vectormath/Quat.h"
#include "zarn/layers/scene/ZARNScene.h"
#include "zarn/physics/BoxColliderComponent.h"
#include "zarn/physics/GroundColliderComponent.h"
#include "zarn/physics/GroundMaterial.h"
#include "zarn/physics/MeshColliderComponent.h"
#include "zarn/physics/MeshShapeComponent.h"
#include "zarn/physics/RaycastResult.h"
#include "zarn/physics/RigidBodyComponent.h"
#include "zarn/track/AmbientLightingNodeComponent.h"
#include "zarn/track/CheckLineComponent.h"
#include "zarn/track/CheckLineListComponent.h"
#include "zarn/track/HeightMapComponent.h"
#include "zarn/track/PathComponent.h"
#include "zarn/track/PathNodeComponent.h"
#include "zarn/track/SpecialObjectComponent.h"
#include "zarn/track/SpecialObjectManager.h"
#include "zarn/track/TrackCollidableComponent.h"
#include "zarn/track/TrackComponent.h"
#include "zarn/track/TrackCuller.h"
#include "zarn/track/TrackLoaderSB.h"
#include "zarn/track/TrackPieceComponent.h"
#include "zarn/track/TrackPositionComponent.h"
#include "zarn/track/TrackSplineComponent.h"
#include "zarn/track/TrackWallShapeComponent.h"
#include "zarn/track/TrafficLaneComponent.h"

namespace zarn {
namespace track {
namespace {

namespace cs = qx::componentsold;
using Vectormath::Aos::Vector3;

constexpr float kPi = 3.14159265f;
constexpr float kStraight = 60.0f;
constexpr float kRadius = 30.0f;
const float kBend = kPi * kRadius;
const float kLoop = 2.0f * (kStraight + kBend);

// A point of the oval's centre line at a distance from the start, and its
// direction of travel.
struct OvalPoint {
    float x, z, tx, tz;
};
OvalPoint AtDistance(float distance)
{
    const float d = std::fmod(distance, kLoop);
    const float half = kStraight + kBend;
    const float sign = d < half ? 1.0f : -1.0f;
    const float along = d < half ? d : d - half;
    if (along < kStraight)
        return {sign * (along - 0.5f * kStraight), sign * kRadius, sign, 0.0f};
    const float angle = (along - kStraight) / kRadius;
    return {sign * (0.5f * kStraight + kRadius * std::sin(angle)), sign * kRadius * std::cos(angle),
            sign * std::cos(angle), -sign * std::sin(angle)};
}

// The tool runs once for the whole program: every test reads the same files.
class SampleTrackFiles : public ::testing::Environment {
public:
    void SetUp() override
    {
        ASSERT_TRUE(m_Dir.IsValid());
        ASSERT_EQ(0, zarntest::RunSampleContentTool(m_Dir.Path("content")));
    }
    const qx::testsupport::TempDir& Dir() const { return m_Dir; }

private:
    qx::testsupport::TempDir m_Dir;
};
SampleTrackFiles* const g_Files =
    static_cast<SampleTrackFiles*>(::testing::AddGlobalTestEnvironment(new SampleTrackFiles));

class SampleTrackTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (const cs::ComponentType* type :
             {cs::transforms::TransformComponent::Type(), cs::m3g::MeshComponent::Type(), TrackComponent::Type(),
              TrackPieceComponent::Type(), StartTrackPieceComponent::Type(), TrackSplineComponent::Type(),
              PathComponent::Type(), PathNodeComponent::Type(), TrafficLaneComponent::Type(),
              HeightMapComponent::Type(), CheckLineComponent::Type(), CheckLineListComponent::Type(),
              SpecialObjectComponent::Type(), TrackWallShapeComponent::Type(), physics::RigidBodyComponent::Type(),
              physics::MeshShapeComponent::Type(), physics::MeshColliderComponent::Type(),
              physics::GroundColliderComponent::Type(), lighting::AmbientLightingNodeComponent::Type(),
              cs::m3g::NodeComponent::Type()})
            cs::ComponentType::RegisterComponentType(type);
        qx::VFS::GetVFS()->Clear();
        qx::VFS::GetVFS()->Mount(boost::make_shared<qx::PosixFileSystem>(),
                                 g_Files->Dir().WidePath("content/published"), L"/published", qx::VFS::ReadOnly);
        m_Deserializer.reset(cs::SceneDeserializer::NewInstance(L"/published/tracks/oval.scene.sb", m_Cache));
        ASSERT_TRUE(m_Deserializer);
        m_Result = TrackLoaderSB().Load(*m_Deserializer);
        ASSERT_TRUE(m_Result.track);
    }
    void TearDown() override
    {
        m_Result = TrackLoader::Result();
        m_Deserializer.reset();
        qx::VFS::GetVFS()->Clear();
    }

    template <class T>
    T* Find(const wchar_t* path)
    {
        return cs::component_ptr_cast<T>(m_Deserializer->FindComponent(path, T::Type())).get();
    }

    qx::m3g::ObjectCache m_Cache;
    std::unique_ptr<cs::SceneDeserializer> m_Deserializer;
    TrackLoader::Result m_Result;
};

TEST_F(SampleTrackTest, TheOvalLoadsOntoTheOriginFromItsStartPiece)
{
    const cs::transforms::TransformComponent* transform = m_Result.track->GetActorPointer()->GetTransformComponent();
    ASSERT_TRUE(transform);
    qx::testsupport::ExpectNear(transform->GetLocalPosition(), Vector3(0, 0, 0));
    const float scale = 1.001f * 1.0001f;
    qx::testsupport::ExpectNear(transform->GetLocalScale(), Vector3(scale, scale, scale));
    EXPECT_EQ(Find<TrackPieceComponent>(L"/track/piece00"), m_Result.startPiece.get());
    EXPECT_TRUE(m_Result.track->looped);
    ASSERT_EQ(1u, m_Result.track->paths.size());
    EXPECT_EQ(Find<PathComponent>(L"/track/mainpath"), m_Result.track->paths[0].get());
    EXPECT_EQ(4u, m_Result.checkLines.size());
    ASSERT_EQ(1u, m_Result.checkLineLists.size());
    EXPECT_EQ(4u, m_Result.checkLineLists[0]->checkLines.size());

    // Every piece's road mesh and height map came out of the tool's files.
    ASSERT_EQ(12u, m_Result.track->pieces.size());
    for (const cs::component_ptr<TrackPieceComponent>& piece : m_Result.track->pieces) {
        SCOPED_TRACE(::testing::PrintToString(std::wstring(piece->GetActorPointer()->GetName())));
        ASSERT_TRUE(piece->mesh && piece->mesh->GetMesh());
        EXPECT_TRUE(piece->mesh->GetMesh()->GetVertexBuffer());
        EXPECT_EQ(1, piece->mesh->GetMesh()->GetSubmeshCount());
        ASSERT_EQ(1u, piece->splines.size());
        EXPECT_TRUE(piece->splines[0]);
        ASSERT_EQ(1u, piece->pathNodes.size());
        ASSERT_TRUE(piece->pathNodes[0]);
        EXPECT_TRUE(piece->pathNodes[0]->parentPath);
        // The culler walks from piece to piece through the nodes.
        EXPECT_EQ(piece.get(), piece->pathNodes[0]->parentTrackPiece.get());
    }
    // The oval is flat, in the middle of a piece and on the borders
    // between pieces alike.
    for (const Vector3& at : {Vector3(-7.0f, 5.0f, 30.0f), Vector3(0.0f, 5.0f, 30.0f), Vector3(30.0f, -2.0f, 36.0f),
                              Vector3(-60.0f, 0.0f, -37.9f)}) {
        SCOPED_TRACE(::testing::PrintToString(at.getX()) + ", " + ::testing::PrintToString(at.getZ()));
        float height = -1.0f;
        ASSERT_TRUE(m_Result.track->GetHeight(at, height));
        EXPECT_EQ(0.0f, height);
    }
    // Roadblock slots: the manager takes only objects of that type as slots.
    for (const wchar_t* slot : {L"/track/piece01/roadblock", L"/track/piece07/roadblock"})
        EXPECT_EQ(static_cast<int>(SpecialObjectComponent::kRoadblockSlot), Find<SpecialObjectComponent>(slot)->objectType);
}

TEST_F(SampleTrackTest, EachRoadblockSlotHoldsABarrierTheGadgetCanFadeAlone)
{
    // The slot's parts as a race scene registers them.
    for (const cs::ComponentType* type : {physics::BoxColliderComponent::Type(), TrackPositionComponent::Type()})
        cs::ComponentType::RegisterComponentType(type);
    m_Deserializer.reset(cs::SceneDeserializer::NewInstance(L"/published/tracks/oval.scene.sb", m_Cache));
    ASSERT_TRUE(m_Deserializer);
    m_Result = TrackLoaderSB().Load(*m_Deserializer);
    ASSERT_TRUE(m_Result.track);
    const ::m3g::CompositingMode* road =
        Find<cs::m3g::MeshComponent>(L"/track/piece01/road")->GetMesh()->GetAppearance(0)->GetCompositingMode();
    for (const std::wstring slot : {L"/track/piece01/roadblock", L"/track/piece07/roadblock"}) {
        SCOPED_TRACE(::testing::PrintToString(slot));
        EXPECT_TRUE(Find<TrackPositionComponent>(slot.c_str()));
        const std::wstring barrier = slot + L"/barrier";
        physics::RigidBodyComponent* body = Find<physics::RigidBodyComponent>(barrier.c_str());
        ASSERT_TRUE(body);
        EXPECT_EQ(32, body->GetCollisionGroup());
        physics::BoxColliderComponent* box = Find<physics::BoxColliderComponent>(barrier.c_str());
        ASSERT_TRUE(box && box->GetBoxShape());
        const btVector3 half = box->GetBoxShape()->getHalfExtentsWithMargin();
        EXPECT_NEAR(0.25f, half.x(), 1e-4f);
        EXPECT_NEAR(0.5f, half.y(), 1e-4f);
        EXPECT_NEAR(5.0f, half.z(), 1e-4f);
        cs::m3g::MeshComponent* mesh = Find<cs::m3g::MeshComponent>(barrier.c_str());
        ASSERT_TRUE(mesh && mesh->GetMesh() && mesh->GetMesh()->GetAppearance(0));
        const ::m3g::CompositingMode* mode = mesh->GetMesh()->GetAppearance(0)->GetCompositingMode();
        ASSERT_TRUE(mode);
        EXPECT_EQ(::m3g::CompositingMode::REPLACE, mode->GetBlending());
        // The gadget switches this mode to blending: the road must keep its own.
        EXPECT_NE(road, mode);
    }
}

TEST_F(SampleTrackTest, GroundAndWallsTakeTheirCollisionGroups)
{
    const struct {
        const wchar_t* path;
        int group;
    } bodies[] = {{L"/track/ground_collider", 8}, {L"/track/wall_collider", 16}};
    for (const auto& body : bodies) {
        SCOPED_TRACE(::testing::PrintToString(std::wstring(body.path)));
        physics::RigidBodyComponent* rigid = Find<physics::RigidBodyComponent>(body.path);
        ASSERT_TRUE(rigid);
        EXPECT_EQ(body.group, rigid->GetCollisionGroup());
        EXPECT_EQ(63, rigid->GetCollisionMask());
        // The collider found its triangles in the model.
        physics::MeshColliderComponent* collider = Find<physics::MeshColliderComponent>(body.path);
        ASSERT_TRUE(collider);
        EXPECT_TRUE(collider->GetTriangleMesh());
    }
    EXPECT_EQ(Find<physics::GroundColliderComponent>(L"/track/ground_collider"),
              m_Result.track->groundCollider.get());
    TrackWallShapeComponent* walls = Find<TrackWallShapeComponent>(L"/track");
    ASSERT_TRUE(walls);
    EXPECT_TRUE(walls->triangleMeshShape);
    EXPECT_EQ(walls, m_Result.track->wallShape.get());
}

// The ground collider holds the road as asphalt and, level with it, all of
// the drawn grass beside it (the infield, out to the walls and on to the
// grass's edge 90 m by 60 m out) as off-road grass; past the grass there is
// no ground.
TEST_F(SampleTrackTest, TheGroundHoldsTheRoadAsAsphaltAndTheDrawnGrassBesideItAsOffroadGrass)
{
    const physics::GroundColliderComponent* ground = m_Result.track->groundCollider.get();
    ASSERT_TRUE(ground && ground->GetTriangleMesh());
    const float bend = 0.70710678f;  // cos 45 degrees
    const struct {
        const char* name;
        float x, z;
        bool hit;
        physics::GroundMaterialType type;
        physics::GroundMaterial material;
    } cases[] = {
        {"the north straight's centre line", 0.0f, 30.0f, true, physics::kGroundRoad, physics::kGroundAsphalt},
        {"just inside the road's outer edge", 0.0f, 35.9f, true, physics::kGroundRoad, physics::kGroundAsphalt},
        {"just past the road's outer edge", 0.0f, 36.1f, true, physics::kGroundOffroad, physics::kGroundGrass},
        {"at the outer wall", 0.0f, 36.95f, true, physics::kGroundOffroad, physics::kGroundGrass},
        {"just past the road's inner edge", 0.0f, 23.9f, true, physics::kGroundOffroad, physics::kGroundGrass},
        {"the infield's middle", 0.0f, 0.0f, true, physics::kGroundOffroad, physics::kGroundGrass},
        {"the infield by a bend's centre", 30.5f, 0.5f, true, physics::kGroundOffroad, physics::kGroundGrass},
        {"the east bend's road", 30.0f + 30.0f * bend, 30.0f * bend, true, physics::kGroundRoad,
         physics::kGroundAsphalt},
        {"outside the east bend", 30.0f + 40.0f * bend, 40.0f * bend, true, physics::kGroundOffroad,
         physics::kGroundGrass},
        {"the grass's far corner", 89.5f, -59.5f, true, physics::kGroundOffroad, physics::kGroundGrass},
        {"the grass's edge beside the south straight", -10.0f, -59.5f, true, physics::kGroundOffroad,
         physics::kGroundGrass},
        {"past the grass's edge", 95.0f, 0.0f, false, physics::kGroundRoad, physics::kGroundNoMaterial},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        physics::RaycastResult hit;
        ASSERT_EQ(c.hit, ground->RayTest(Vector3(c.x, 5.0f, c.z), Vector3(0.0f, -1.0f, 0.0f), 10.0f, hit));
        if (!c.hit)
            continue;
        EXPECT_NEAR(0.0f, hit.hitPoint.getY(), 1e-4f) << "the ground is level with the road";
        EXPECT_GT(hit.hitNormal.getY(), 0.99f);
        EXPECT_EQ(c.type, hit.groundMaterialType);
        EXPECT_EQ(c.material, hit.groundMaterial);
    }
}

// Authored 0.5 m past the walls, off the whole metre: the index holds them
// rounded to whole metres in x and z, halves away from zero.
TEST_F(SampleTrackTest, PieceBoundsAreRoundedHalvesAwayFromZero)
{
    const struct {
        size_t piece;
        Vector3 minimum;
        Vector3 maximum;
    } cases[] = {
        {0, Vector3(-30, 0, 23), Vector3(-15, 0, 38)},   // authored z 22.5 .. 37.5
        {4, Vector3(30, 0, 0), Vector3(68, 0, 38)},      // x .. 67.5
        {9, Vector3(-30, 0, -38), Vector3(-15, 0, -23)},  // z -37.5 .. -22.5
        {10, Vector3(-68, 0, -38), Vector3(-30, 0, 0)},  // x -67.5 ..
    };
    const auto& entries = m_Result.track->pieceIndex->GetEntries();
    ASSERT_EQ(12u, entries.size());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.piece);
        qx::testsupport::ExpectNear(entries[c.piece].minimum, c.minimum);
        qx::testsupport::ExpectNear(entries[c.piece].maximum, c.maximum);
        EXPECT_EQ(m_Result.track->pieces[c.piece].get(), entries[c.piece].item.get());
    }
}

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Metres from a point to the oval's centre line.
float FromCentreLine(float x, float z)
{
    if (std::fabs(x) <= 0.5f * kStraight)
        return std::fabs(std::fabs(z) - kRadius);
    const float cx = x > 0.0f ? 0.5f * kStraight : -0.5f * kStraight;
    return std::fabs(std::hypot(x - cx, z) - kRadius);
}

// Float positions and texture coordinates of a mesh's vertex buffer.
struct MeshVertices {
    std::vector<float> positions;  // x, y, z a vertex
    std::vector<float> coords;     // u, v a vertex
};
MeshVertices ReadVertices(const m3g::Mesh& mesh)
{
    MeshVertices out;
    const m3g::VertexBuffer* buffer = mesh.GetVertexBuffer();
    if (!buffer)
        return out;
    float scaleBias[4] = {1.0f, 0.0f, 0.0f, 0.0f};
    const m3g::VertexArray* positions = buffer->GetPositions(scaleBias);
    const m3g::VertexArray* coords = buffer->GetTexCoords(0, scaleBias);
    if (!positions || !coords || positions->GetComponentType() != m3g::VertexArray::kFloat ||
        coords->GetComponentType() != m3g::VertexArray::kFloat)
        return out;
    out.positions.resize(static_cast<size_t>(positions->GetVertexCount()) * 3);
    positions->Get(0, positions->GetVertexCount(), out.positions.data());
    out.coords.resize(static_cast<size_t>(coords->GetVertexCount()) * 2);
    coords->Get(0, coords->GetVertexCount(), out.coords.data());
    return out;
}

// The road's texture coordinates run along the main path: v grows by one
// every 8 m of centre line on every piece alike and goes on across each
// join from the value it reached, u runs from 0 at the road's left edge to
// 1 at its right; the asphalt's texture is there and is white-lit (the
// texture's own colours).
TEST_F(SampleTrackTest, TheRoadsTextureRunsOnAlongTheMainPathAcrossThePiecesJoins)
{
    float reached = 0.0f;
    for (size_t i = 0; i < m_Result.track->pieces.size(); ++i) {
        SCOPED_TRACE("piece " + std::to_string(i));
        const TrackPieceComponent& piece = *m_Result.track->pieces[i];
        ASSERT_TRUE(piece.mesh && piece.mesh->GetMesh());
        const m3g::Mesh& mesh = *piece.mesh->GetMesh();
        const m3g::Appearance* look = dynamic_cast<const m3g::Appearance*>(mesh.GetAppearance(0));
        ASSERT_TRUE(look && look->GetTexture(0) && look->GetTexture(0)->GetImage());
        EXPECT_EQ(128, look->GetTexture(0)->GetImage()->GetWidth());
        const MeshVertices v = ReadVertices(mesh);
        ASSERT_GE(v.coords.size(), 8u) << "float coordinates for every vertex";
        ASSERT_EQ(v.positions.size() / 3, v.coords.size() / 2);
        // Left then right edge of each node.
        EXPECT_NEAR(reached, v.coords[1], 1e-4f) << "where the previous piece ended";
        for (size_t k = 0; k + 1 < v.coords.size() / 2; k += 2) {
            EXPECT_FLOAT_EQ(0.0f, v.coords[2 * k]);
            EXPECT_FLOAT_EQ(1.0f, v.coords[2 * k + 2]);
            EXPECT_FLOAT_EQ(v.coords[2 * k + 1], v.coords[2 * k + 3]) << "straight across the road";
            const float width = std::hypot(v.positions[3 * k] - v.positions[3 * k + 3],
                                           v.positions[3 * k + 2] - v.positions[3 * k + 5]);
            EXPECT_NEAR(12.0f, width, 1e-3f);
            if (k + 2 < v.coords.size() / 2) {
                // The centre line's length between two nodes, over 8 m.
                const float ax = 0.5f * (v.positions[3 * k] + v.positions[3 * k + 3]);
                const float az = 0.5f * (v.positions[3 * k + 2] + v.positions[3 * k + 5]);
                const float bx = 0.5f * (v.positions[3 * k + 6] + v.positions[3 * k + 9]);
                const float bz = 0.5f * (v.positions[3 * k + 8] + v.positions[3 * k + 11]);
                const float chord = std::hypot(bx - ax, bz - az);
                const float dv = v.coords[2 * k + 5] - v.coords[2 * k + 1];
                // A bend's nodes are 15 degrees apart: its arc is a little
                // longer than the chord.
                EXPECT_NEAR(chord / 8.0f, dv, 0.01f * dv);
            }
        }
        reached = v.coords[v.coords.size() - 1];
    }
    EXPECT_NEAR(kLoop / 8.0f, reached, 1e-3f);
}

// Each piece's scenery hangs under its scenery group, which the culler
// hides and shows with the piece: the bends' kerbs, and props (buildings,
// lamps, trees, the start gantry) that stand clear of the road: below the
// lamps' arms and the gantry's beam nothing comes within the walls.
TEST_F(SampleTrackTest, EachPiecesSceneryIsCulledWithItAndStandsClearOfTheRoad)
{
    int withProps = 0;
    int kerbs = 0;
    for (size_t i = 0; i < m_Result.track->pieces.size(); ++i) {
        SCOPED_TRACE("piece " + std::to_string(i));
        const TrackPieceComponent& piece = *m_Result.track->pieces[i];
        ASSERT_TRUE(piece.sceneryGroup);
        cs::Actor* group = piece.sceneryGroup->GetActorPointer();
        ASSERT_TRUE(group);
        const bool bend = i % 6 >= 4;
        const boost::shared_ptr<cs::Actor> kerb = group->FindChild(L"kerbs");
        EXPECT_EQ(bend, static_cast<bool>(kerb));
        kerbs += kerb ? 1 : 0;
        const boost::shared_ptr<cs::Actor> props = group->FindChild(L"props");
        if (!props)
            continue;
        ++withProps;
        const cs::component_ptr<cs::m3g::MeshComponent> mesh =
            cs::component_ptr_cast<cs::m3g::MeshComponent>(props->GetComponent(cs::m3g::MeshComponent::Type()));
        ASSERT_TRUE(mesh && mesh->GetMesh());
        const MeshVertices v = ReadVertices(*mesh->GetMesh());
        ASSERT_FALSE(v.positions.empty());
        for (size_t k = 0; k < v.positions.size(); k += 3) {
            const float x = v.positions[k], y = v.positions[k + 1], z = v.positions[k + 2];
            EXPECT_GE(y, 0.0f);
            if (y < 5.0f) {
                ASSERT_GE(FromCentreLine(x, z), 7.0f) << "a vertex at " << x << ", " << y << ", " << z;
            }
            EXPECT_LE(std::fabs(x), 90.0f);
            EXPECT_LE(std::fabs(z), 60.0f);
        }
    }
    EXPECT_EQ(4, kerbs);
    EXPECT_GE(withProps, 10) << "scenery along most of the oval";

    // Hidden with every piece; shown again with the piece the camera sees.
    TrackCuller culler;
    culler.SetTrackComponent(m_Result.track);
    for (const cs::component_ptr<TrackPieceComponent>& piece : m_Result.track->pieces)
        EXPECT_FALSE(piece->sceneryGroup->IsVisible());
    for (const cs::component_ptr<TrackPieceComponent>& piece : m_Result.track->pieces) {
        piece->sceneryGroup->SetVisible(true);
        const boost::shared_ptr<cs::Actor> props = piece->sceneryGroup->GetActorPointer()->FindChild(L"props");
        if (props) {
            EXPECT_TRUE(props->GetNodeComponent()->IsParentVisible());
        }
    }
}

// The gantry spans the road over the start line, its beam high over the
// road; its posts stand beside the walls.
TEST_F(SampleTrackTest, TheStartGantrySpansTheRoadOverTheStartLine)
{
    const TrackPieceComponent& start = *m_Result.startPiece;
    ASSERT_TRUE(start.sceneryGroup);
    const boost::shared_ptr<cs::Actor> props = start.sceneryGroup->GetActorPointer()->FindChild(L"props");
    ASSERT_TRUE(props);
    const MeshVertices v = ReadVertices(
        *cs::component_ptr_cast<cs::m3g::MeshComponent>(props->GetComponent(cs::m3g::MeshComponent::Type()))->GetMesh());
    // The start line crosses the road at x = -30, z from 24 to 36: at the
    // line, what is more than 5 m up reaches across the road, what is lower
    // stands beyond the walls (7 m from the centre line).
    float beamFrom = 1e9f, beamTo = -1e9f, beamBottom = 1e9f;
    int low = 0;
    for (size_t k = 0; k < v.positions.size(); k += 3) {
        const float x = v.positions[k], y = v.positions[k + 1], z = v.positions[k + 2];
        if (std::fabs(x + 30.0f) > 1.0f)
            continue;
        if (y > 5.0f) {
            beamFrom = std::min(beamFrom, z);
            beamTo = std::max(beamTo, z);
            beamBottom = std::min(beamBottom, y);
        } else {
            ++low;
            EXPECT_GT(std::fabs(z - 30.0f), 7.0f) << "a post on the road at " << z;
        }
    }
    EXPECT_GT(low, 0) << "posts down to the ground";
    EXPECT_LT(beamFrom, 23.0f);
    EXPECT_GT(beamTo, 37.0f);
    EXPECT_LE(beamBottom, 6.0f);
}

TEST(SampleTrackFilesTest, EveryRunWritesTheSameBytes)
{
    qx::testsupport::TempDir again;
    ASSERT_TRUE(again.IsValid());
    ASSERT_EQ(0, zarntest::RunSampleContentToolProcess(again.Path("content")));
    for (const char* file : {"content/published/tracks/oval.scene.sb", "content/published/tracks/oval.m3g",
                             "content/published/tracks/oval_heights.sb"}) {
        SCOPED_TRACE(file);
        const std::string first = ReadFile(g_Files->Dir().Path(file));
        EXPECT_FALSE(first.empty());
        EXPECT_TRUE(first == ReadFile(again.Path(file)));
    }
}

// An actor driven round the oval a metre at a time, twice.
class SampleTrackDriveTest : public SampleTrackTest {
protected:
    void SetUp() override
    {
        SampleTrackTest::SetUp();
        if (HasFatalFailure())
            return;
        m_Car = boost::make_shared<cs::Actor>(L"car");
        m_Car->AddComponent(cs::component_ptr<cs::Component>(new cs::transforms::TransformComponent()));
        m_Car->AddComponent(TrackPositionComponent::Create());
        m_Position = cs::component_ptr_cast<TrackPositionComponent>(m_Car->GetComponent(TrackPositionComponent::Type()));
        ASSERT_TRUE(m_Position && m_Position->transform);
        m_Position->track = m_Result.track.get();
    }
    void TearDown() override
    {
        m_Position.reset();
        m_Car.reset();
        SampleTrackTest::TearDown();
    }

    // At the distance round the loop, the offset towards the outside,
    // turned by yaw from facing along the road.
    void PlaceAt(float distance, float offset, float yaw = 0.0f)
    {
        const OvalPoint p = AtDistance(distance);
        m_Car->GetTransformComponent()->SetLocalPosition(Vector3(p.x - p.tz * offset, 0.5f, p.z + p.tx * offset));
        m_Car->GetTransformComponent()->SetLocalRotation(Vectormath::Aos::Quat::rotationY(std::atan2(-p.tx, -p.tz) + yaw));
        m_Position->UpdateFromTransformComponent();
    }

    boost::shared_ptr<cs::Actor> m_Car;
    cs::component_ptr<TrackPositionComponent> m_Position;
};

TEST_F(SampleTrackDriveTest, MainPathDistanceRisesAndWrapsAtTheLoopLength)
{
    int wraps = 0;
    float previous = -1.0f;
    for (int metre = 0; metre <= 2 * static_cast<int>(kLoop) + 2; ++metre) {
        SCOPED_TRACE(metre);
        PlaceAt(static_cast<float>(metre), 0.0f);
        const float distance = m_Position->GetMainPathDistance();
        EXPECT_NEAR(std::fmod(static_cast<float>(metre), kLoop), distance, 0.25f);
        EXPECT_NEAR(0.0f, m_Position->GetSplineOffset(), 0.25f);
        EXPECT_EQ(TrackCarDirection::Forwards, m_Position->GetDirection());
        if (distance < previous) {
            ++wraps;
            EXPECT_GT(previous, kLoop - 1.5f);
            EXPECT_LT(distance, 1.5f);
        }
        previous = distance;
    }
    EXPECT_EQ(2, wraps);
}

TEST_F(SampleTrackDriveTest, OffsetSignFollowsTheSideAndFacingBackIsBackwards)
{
    // One place on each straight and in each bend.
    for (const float distance : {10.0f, 100.0f, 170.0f, 260.0f}) {
        SCOPED_TRACE(distance);
        PlaceAt(distance, 4.0f);
        EXPECT_NEAR(4.0f, m_Position->GetSplineOffset(), 0.25f);
        PlaceAt(distance, -4.0f);
        EXPECT_NEAR(-4.0f, m_Position->GetSplineOffset(), 0.25f);
        EXPECT_EQ(TrackCarDirection::Forwards, m_Position->GetDirection());
        PlaceAt(distance, -4.0f, kPi);
        EXPECT_EQ(TrackCarDirection::Backwards, m_Position->GetDirection());
        EXPECT_NEAR(distance, m_Position->GetMainPathDistance(), 0.25f);
    }
}

// The oval in a race scene, and actors authored off its road: a roadblock
// slot and a knock-over prop, each with a body and no collider (a swept box
// of zero size, so that a body comes to rest 0.1 above the road).
class SampleTrackSnapTest : public SampleTrackTest {
protected:
    void SetUp() override
    {
        SampleTrackTest::SetUp();
        if (HasFatalFailure())
            return;
        m_Race = boost::make_shared<layers::ZARNScene>();
        m_Race->SetScene(m_Result.scene);
        m_Race->SetTrackComponent(m_Result.track);
    }
    void TearDown() override
    {
        m_Race.reset();
        m_Actors.clear();
        SampleTrackTest::TearDown();
    }

    boost::shared_ptr<cs::Actor> MakeActor(const wchar_t* name, const Vector3& at)
    {
        const boost::shared_ptr<cs::Actor> actor = boost::make_shared<cs::Actor>(name);
        actor->AddComponent(cs::component_ptr<cs::Component>(new cs::transforms::TransformComponent()));
        actor->AddComponent(TrackPositionComponent::Create());
        actor->AddComponent(physics::RigidBodyComponent::Create());
        Body(actor)->SetPosition(at);
        m_Actors.push_back(actor);
        return actor;
    }

    static cs::component_ptr<physics::RigidBodyComponent> Body(const boost::shared_ptr<cs::Actor>& actor)
    {
        return cs::component_ptr_cast<physics::RigidBodyComponent>(
            actor->GetComponent(physics::RigidBodyComponent::Type()));
    }

    static Vector3 BodyAt(const boost::shared_ptr<cs::Actor>& actor)
    {
        return Body(actor)->GetWorldTransform().getTranslation();
    }

    boost::shared_ptr<layers::ZARNScene> m_Race;
    std::vector<boost::shared_ptr<cs::Actor>> m_Actors;
};

TEST_F(SampleTrackSnapTest, ASlotAuthoredOffTheRoadStandsOnItAndKnowsItsDistance)
{
    const struct {
        const char* name;
        float distance;
        float y;
    } cases[] = {{"above the first straight", 10.0f, 6.0f},
                 {"below the first bend", 100.0f, -2.5f},
                 {"above the second straight", 170.0f, 0.05f},
                 {"below the last bend", 260.0f, -0.1f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const OvalPoint p = AtDistance(c.distance);
        const boost::shared_ptr<cs::Actor> slot = MakeActor(L"slot", Vector3(p.x, c.y, p.z));
        float distance = -1.0f;
        ASSERT_TRUE(SpecialObjectManager::GetSlotTrackDistance(slot, m_Race, distance));
        EXPECT_NEAR(c.distance, distance, 0.25f);
        const Vector3 at = BodyAt(slot);
        EXPECT_NEAR(0.1f, at.getY(), 1e-5f);
        EXPECT_FLOAT_EQ(p.x, at.getX());
        EXPECT_FLOAT_EQ(p.z, at.getZ());
        // The track position reads the actor, which followed its body.
        EXPECT_NEAR(0.1f, slot->GetTransformComponent()->GetWorldPosition().getY(), 1e-5f);
    }
}

TEST_F(SampleTrackSnapTest, OffTheOvalNothingMovesAndTheSnapSaysWhy)
{
    const boost::shared_ptr<cs::Actor> stray = MakeActor(L"stray", Vector3(400.0f, 3.0f, 400.0f));
    const std::string log =
        qx::testsupport::CapturedStderr([&] { SpecialObjectManager::SnapToTrack(stray, m_Race); });
    EXPECT_NE(std::string::npos, log.find("stray: no ground under")) << log;
    qx::testsupport::ExpectNear(BodyAt(stray), Vector3(400.0f, 3.0f, 400.0f));
}

TEST_F(SampleTrackSnapTest, TheTrackStandsEveryPiecesPropsOnTheRoad)
{
    const struct {
        size_t piece;
        float distance;
        float y;
    } props[] = {{0, 5.0f, 4.0f}, {0, 12.0f, -3.0f}, {5, 140.0f, 8.0f}};
    for (const auto& prop : props) {
        const OvalPoint p = AtDistance(prop.distance);
        const boost::shared_ptr<cs::Actor> actor = MakeActor(L"cone", Vector3(p.x, prop.y, p.z));
        actor->AddComponent(physics::TrackCollidableComponent::Create());
        m_Result.track->pieces[prop.piece]->trackCollidables.push_back(
            cs::component_ptr_cast<physics::TrackCollidableComponent>(
                actor->GetComponent(physics::TrackCollidableComponent::Type())));
    }
    // An empty entry (a reference that named no prop) is passed over.
    m_Result.track->pieces[1]->trackCollidables.push_back(cs::component_ptr<physics::TrackCollidableComponent>());

    m_Result.track->SnapTrackCollidablesToTrack(m_Race);
    for (size_t i = 0; i < m_Actors.size(); ++i) {
        SCOPED_TRACE(i);
        const OvalPoint p = AtDistance(props[i].distance);
        qx::testsupport::ExpectNear(BodyAt(m_Actors[i]), Vector3(p.x, 0.1f, p.z));
    }
}

class QuietRoadblock : public IRoadblockGadget {
public:
    const void* GetDriver() const override { return this; }
    unsigned GetSlotIndex() const override { return slot; }
    void OnRoadBlockHit(const cs::component_ptr<physics::RigidBodyComponent>&, float) override {}
    unsigned slot = 0;
};

TEST_F(SampleTrackSnapTest, RoadblocksGoToSlotsStandingOnTheOvalAtTheirDistances)
{
    SpecialObjectManager manager;
    SceneRoadObjectRace race(m_Race);
    manager.SetRace(&race);
    EXPECT_NEAR(kLoop, race.GetTotalTrackDistance(), 0.5f) << "no player: the main path's length";
    for (const float at : {100.0f, 250.0f}) {
        const OvalPoint p = AtDistance(at);
        const boost::shared_ptr<cs::Actor> slot = MakeActor(L"slot", Vector3(p.x, 4.0f, p.z));
        slot->AddComponent(SpecialObjectComponent::Create());
        SpecialObjectComponent* special = slot->FindComponent<SpecialObjectComponent>().get();
        special->objectType = SpecialObjectComponent::kRoadblockSlot;
        manager.AddSpecialObject(special);
    }

    // From 200 on, 150 ahead: the slot at 250 is too near, the one at 100
    // comes round again after a lap.
    QuietRoadblock gadget;
    float distance = -1.0f;
    ASSERT_TRUE(manager.TriggerRoadBlock(&gadget, 200.0f, false, distance, gadget.slot));
    EXPECT_EQ(0u, gadget.slot);
    EXPECT_NEAR(100.0f, distance, 0.25f);
    EXPECT_TRUE(m_Actors[0]->IsEnabled());
    EXPECT_NEAR(0.1f, BodyAt(m_Actors[0]).getY(), 1e-5f);

    QuietRoadblock second;
    second.slot = 1;
    ASSERT_TRUE(manager.TriggerRoadBlock(&second, distance, second.slot));
    EXPECT_NEAR(250.0f, distance, 0.25f);
    EXPECT_NEAR(0.1f, BodyAt(m_Actors[1]).getY(), 1e-5f);
    manager.Clear();
}

}  // namespace
}  // namespace track
}  // namespace zarn
