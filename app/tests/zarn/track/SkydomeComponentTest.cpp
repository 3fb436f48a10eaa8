/*
 * Drives SkydomeComponent through real scenes and, in the pixel fixture, through a headless GL
 * renderer. A test builds its actors with MeshActor, hangs a dome on one with AddDome and then
 * adds that root to m_Scene, because entering the scene is what fills the dome's mesh and
 * placement lists. SetCameraPosition afterwards moves the dome from that recorded placement. The
 * results are read back from world positions, from the appearances of the meshes or from rendered
 * pixels.
 */
#include "zarn/track/SkydomeComponent.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include <boost/make_shared.hpp>
#include <boost/shared_ptr.hpp>

#include "microedition/ReferenceCountedPointer.h"
#include "microedition/m3g/Appearance.h"
#include "microedition/m3g/Background.h"
#include "microedition/m3g/Camera.h"
#include "microedition/m3g/CompositingMode.h"
#include "microedition/m3g/Fog.h"
#include "microedition/m3g/IndexBuffer.h"
#include "microedition/m3g/Mesh.h"
#include "microedition/m3g/Transform.h"
#include "microedition/m3g/VertexArray.h"
#include "microedition/m3g/VertexBuffer.h"
#include "qx/componentsold/Actor.h"
#include "qx/componentsold/Scene.h"
#include "qx/componentsold/m3g/MeshComponent.h"
#include "qx/componentsold/m3g/SceneRenderer.h"
#include "qx/componentsold/transforms/TransformComponent.h"
#include "support/Captured.h"
#include "support/GLRendererTarget.h"
#include "support/VectormathNear.h"
#include "zarn/track/FogComponent.h"

namespace zarn {
namespace track {
namespace {

namespace cs = qx::componentsold;
using ActorPtr = boost::shared_ptr<cs::Actor>;
using midp::ReferenceCountedPointer;
using Vectormath::Aos::Matrix4;
using Vectormath::Aos::Quat;
using Vectormath::Aos::Vector3;

// An actor with a transform at the position (and rotation) and, when the
// mesh is given, a mesh component over it.
ActorPtr MeshActor(const wchar_t* name, const ReferenceCountedPointer<m3g::Mesh>& mesh,
                   const Vector3& position = Vector3(0.0f, 0.0f, 0.0f), const Quat& rotation = Quat::identity())
{
    ActorPtr actor = boost::make_shared<cs::Actor>(name);
    // The raw pointer stays usable after AddComponent because the actor now holds the component;
    // position and rotation are set through it afterwards.
    cs::transforms::TransformComponent* transform = new cs::transforms::TransformComponent();
    actor->AddComponent(cs::component_ptr<cs::Component>(transform));
    transform->SetLocalPosition(position);
    transform->SetLocalRotation(rotation);
    // A null mesh leaves the actor with a transform alone, which is how the tests make an empty
    // child and a dome that has nothing to move.
    if (mesh)
        actor->AddComponent(cs::component_ptr<cs::Component>(new cs::m3g::MeshComponent(mesh)));
    return actor;
}

// A mesh of count submeshes, each with an appearance of its own.
ReferenceCountedPointer<m3g::Mesh> Submeshes(int count)
{
    ReferenceCountedPointer<m3g::Mesh> mesh(new m3g::Mesh(count, 0));
    // Separate appearances let a test see whether the dome changed all of them and whether it gave
    // them one shared fog.
    for (int i = 0; i < count; ++i)
        mesh->SetAppearance(i, new m3g::Appearance());
    return mesh;
}

// Returns the dome raw for the test to call, while the actor holds it. Call it before the actor
// enters the scene: the dome gathers its meshes on entry, not here.
SkydomeComponent* AddDome(const ActorPtr& actor)
{
    SkydomeComponent* dome = new SkydomeComponent();
    actor->AddComponent(cs::component_ptr<cs::Component>(dome));
    return dome;
}

Vector3 WorldPosition(const ActorPtr& actor)
{
    return actor->GetTransformComponent()->GetWorldPosition();
}

class SkydomeTest : public ::testing::Test {
protected:
    boost::shared_ptr<cs::Scene> m_Scene{new cs::Scene()};
};

// The expected order is depth first with the parent ahead of its children: own, child, grandchild,
// then second. Five actors give four entries, since a mesh counts once however many submeshes it
// has (own has three) and the actor without a mesh adds nothing.
TEST_F(SkydomeTest, EnteringTheSceneGathersTheMeshesOfTheDomeAndItsDescendants)
{
    const ReferenceCountedPointer<m3g::Mesh> own = Submeshes(3);
    const ReferenceCountedPointer<m3g::Mesh> child = Submeshes(1);
    const ReferenceCountedPointer<m3g::Mesh> grandchild = Submeshes(1);
    const ReferenceCountedPointer<m3g::Mesh> second = Submeshes(1);
    ActorPtr sky = MeshActor(L"sky", own);
    SkydomeComponent* dome = AddDome(sky);
    ActorPtr first = MeshActor(L"clouds", child, Vector3(0.0f, 5.0f, 0.0f));
    first->AddChild(MeshActor(L"sun", grandchild));
    sky->AddChild(first);
    sky->AddChild(MeshActor(L"stars", second));
    sky->AddChild(MeshActor(L"empty", ReferenceCountedPointer<m3g::Mesh>()));
    EXPECT_TRUE(dome->meshes.empty()) << "nothing before the dome enters the scene";

    m_Scene->AddRootActor(sky);
    ASSERT_EQ(dome->meshes.size(), 4u);
    const m3g::Mesh* order[] = {own.get(), child.get(), grandchild.get(), second.get()};
    for (size_t i = 0; i < 4; ++i)
        EXPECT_EQ(dome->meshes[i]->GetMesh().get(), order[i]) << i;
    // The lists run in parallel, so index 1 means the clouds' mesh in all of them: 5 up from a sky
    // that stands at the origin.
    ASSERT_EQ(dome->initialPositions.size(), 4u);
    ASSERT_EQ(dome->initialTransforms.size(), 4u);
    qx::testsupport::ExpectNear(dome->initialPositions[1], Vector3(0.0f, 5.0f, 0.0f));
    qx::testsupport::ExpectNear(dome->initialTransforms[1], Matrix4::translation(Vector3(0.0f, 5.0f, 0.0f)));
}

TEST_F(SkydomeTest, EverySubmeshIsDrawnFirstWithoutDepthWritesAndWithAFogOfItsOwnThatIsOff)
{
    const ReferenceCountedPointer<m3g::Mesh> mesh = Submeshes(3);
    ActorPtr sky = MeshActor(L"sky", mesh);
    AddDome(sky);
    m_Scene->AddRootActor(sky);

    std::vector<const m3g::Fog*> fogs;
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const m3g::Appearance* look = dynamic_cast<const m3g::Appearance*>(mesh->GetAppearance(i));
        // Asserted rather than expected, because the lines below dereference the pointer.
        ASSERT_NE(look, nullptr);
        EXPECT_EQ(look->GetLayer(), SkydomeComponent::kSkyLayer);
        ASSERT_NE(look->GetCompositingMode(), nullptr);
        EXPECT_FALSE(look->GetCompositingMode()->IsDepthWriteEnabled());
        ASSERT_NE(look->GetFog(), nullptr);
        // Off means a fog that is present but neither linear nor exponential, with density 0
        // besides. A missing fog would not do and has already failed the assertion above.
        EXPECT_NE(look->GetFog()->GetMode(), m3g::Fog::LINEAR);
        EXPECT_NE(look->GetFog()->GetMode(), m3g::Fog::EXPONENTIAL);
        EXPECT_FLOAT_EQ(look->GetFog()->GetDensity(), 0.0f);
        for (const m3g::Fog* earlier : fogs)
            EXPECT_NE(look->GetFog(), earlier) << "one fog per appearance";
        fogs.push_back(look->GetFog());
    }
}

// The rule behind the table: x and z are the camera's plus twice the recorded ones, and y is twice
// the recorded height whatever the camera's is. For a start of (2, 0, -1) and a camera at (10, 0,
// 10) that gives 10 + 4 = 14 and 10 - 2 = 8.
TEST_F(SkydomeTest, TheDomeFollowsTheCameraOverTheGroundAndKeepsItsOwnHeight)
{
    const float quarterTurn = 1.5707963f;
    const struct {
        const char* name;
        Vector3 start;
        Quat rotation;
        Vector3 camera;
        Vector3 placed;
    } cases[] = {
        {"at the origin", Vector3(0, 0, 0), Quat::identity(), Vector3(100, 50, -20), Vector3(100, 0, -20)},
        {"raised: its height counts twice", Vector3(0, 10, 0), Quat::identity(), Vector3(7, 3, 9), Vector3(7, 20, 9)},
        {"offset across the ground, also twice", Vector3(2, 0, -1), Quat::identity(), Vector3(10, 0, 10),
         Vector3(14, 0, 8)},
        {"turned at the origin", Vector3(0, 0, 0), Quat::rotationY(quarterTurn), Vector3(-5, 1, 5),
         Vector3(-5, 0, 5)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new scene for each case, so that the dome of the case before is not still in it.
        m_Scene.reset(new cs::Scene());
        ActorPtr sky = MeshActor(L"sky", Submeshes(1), c.start, c.rotation);
        SkydomeComponent* dome = AddDome(sky);
        m_Scene->AddRootActor(sky);
        // Twice: each frame starts again from the recorded placement.
        dome->SetCameraPosition(c.camera);
        // A dome that moved on from where it stands would show here: in the first case x would go
        // from 100 to 200.
        dome->SetCameraPosition(c.camera);
        EXPECT_TRUE(sky->GetTransformComponent()->IsWorldSpace());
        qx::testsupport::ExpectNear(WorldPosition(sky), c.placed, 1e-4f);
        // The first three columns hold the turned axes. Matching them against the plain rotation
        // shows that the turn is not applied twice, as the offset is, and that no scale creeps in.
        const Matrix4 world = sky->GetTransformComponent()->GetWorldTransform();
        const Matrix4 turn = Matrix4::rotation(c.rotation);
        for (int column = 0; column < 3; ++column)
            qx::testsupport::ExpectNear(world.getCol(column).getXYZ(), turn.getCol(column).getXYZ(), 1e-5f);
    }
}

// The second entry must not record the dome where the camera left it. Recorded again at (30, 0,
// 40), it would end at (1 + 60, 0, 2 + 80) = (61, 0, 82) instead of (1, 0, 2). The mesh list must
// not grow to two entries either.
TEST_F(SkydomeTest, EnteringAgainKeepsTheFirstPlacement)
{
    ActorPtr sky = MeshActor(L"sky", Submeshes(1));
    SkydomeComponent* dome = AddDome(sky);
    m_Scene->AddRootActor(sky);
    dome->SetCameraPosition(Vector3(30, 0, 40));
    m_Scene->RemoveRootActor(sky);
    m_Scene->AddRootActor(sky);
    EXPECT_EQ(dome->meshes.size(), 1u);
    dome->SetCameraPosition(Vector3(1, 0, 2));
    qx::testsupport::ExpectNear(WorldPosition(sky), Vector3(1, 0, 2));
}

TEST_F(SkydomeTest, ACameraPositionThatIsNotFiniteIsRefusedAndTheDomeStays)
{
    ActorPtr sky = MeshActor(L"sky", Submeshes(1));
    SkydomeComponent* dome = AddDome(sky);
    m_Scene->AddRootActor(sky);
    // A valid move first, so that the refused one has a place other than the origin to leave the
    // dome at.
    dome->SetCameraPosition(Vector3(3, 0, 4));
    const std::string log = qx::testsupport::CapturedStderr(
        [&] { dome->SetCameraPosition(Vector3(std::numeric_limits<float>::quiet_NaN(), 0, 0)); });
    EXPECT_NE(log.find("SetCameraPosition: refused, not finite"), std::string::npos) << log;
    qx::testsupport::ExpectNear(WorldPosition(sky), Vector3(3, 0, 4));

    // A dome without meshes has nothing to move.
    ActorPtr bare = MeshActor(L"bare", ReferenceCountedPointer<m3g::Mesh>());
    // With an empty mesh list the call leaves the transform alone; by the usual rule the actor
    // would have gone to (1, 0, 3).
    SkydomeComponent* empty = AddDome(bare);
    m_Scene->AddRootActor(bare);
    EXPECT_TRUE(empty->meshes.empty());
    empty->SetCameraPosition(Vector3(1, 2, 3));
    qx::testsupport::ExpectNear(WorldPosition(bare), Vector3(0, 0, 0));
}

TEST(SkydomeTypeTest, TheTypeIsNamedForSceneFiles)
{
    EXPECT_EQ(SkydomeComponent::Type()->GetName(), qx::String(L"SkydomeComponent"));
    EXPECT_EQ(SkydomeComponent::Type()->GetParent(), cs::Component::Type());
}

// On the device: a camera at (100, 50, -20) looking down -Z through a
// linear fog from 5 to 8 m; the sky (a small panel 10 m ahead of the dome,
// 45 to 55 m up) follows the camera, and the scene's objects are drawn
// over it whatever their distance.
class SkydomePixels : public SkydomeTest {
protected:
    // At 90 degrees the view is as wide to each side as it is deep, so at distance d one pixel
    // covers d / 16.
    static constexpr int kSize = 32;
    // Colours here are 0xAARRGGBB, while the table for ExpectPixels lists 0xRRGGBBAA: this opaque
    // yellow reads 0xFFFF00FF there.
    static constexpr uint32_t kSkyArgb = 0xFFFFFF00u;
    static constexpr uint32_t kFogArgb = 0xFF0000FFu;

    void SetUp() override
    {
        m_Target = support::GLRendererTarget::Create(kSize, kSize);
        ASSERT_TRUE(m_Target) << "no headless GL context";
        ReferenceCountedPointer<m3g::Background> black(new m3g::Background());
        black->SetColor(static_cast<int>(0xFF000000u));
        m_Target->GetRenderer()->Clear(black.get());
        m_Camera = new m3g::Camera();
        m_Camera->SetPerspective(90.0f, 1.0f, 1.0f, 1000.0f);
        m_CameraToWorld.PostTranslate(100.0f, 50.0f, -20.0f);
        m_Target->GetRenderer()->SetCamera(m_Camera.get(), &m_CameraToWorld);

        m_Fog.fog->SetLinear(5.0f, 8.0f);
        m_Fog.fog->SetColor(static_cast<int>(kFogArgb));
    }
    void TearDown() override
    {
        // TearDown also runs after SetUp has failed its assertion, and then there is no target to
        // reset the fog on.
        if (m_Target)
            m_Target->GetRenderer()->SetFog(ReferenceCountedPointer<m3g::Fog>());
        // The scene goes first, so that it is let go while the GL target still exists.
        m_Scene.reset();
        m_Target.reset();
    }

    // A flat, unlit rectangle facing +Z at depth z, of one colour.
    static ReferenceCountedPointer<m3g::Mesh> Panel(float x0, float x1, float y0, float y1, float z, uint32_t argb)
    {
        // Two triangles over six vertices, both counter-clockwise seen from +Z, so that the panel
        // turns its front to a camera looking down -Z.
        const float p[] = {x0, y0, z, x1, y0, z, x1, y1, z, x0, y0, z, x1, y1, z, x0, y1, z};
        m3g::VertexArray* positions = new m3g::VertexArray(6, 3, m3g::VertexArray::kFloat);
        positions->Set(0, 6, p);
        m3g::VertexBuffer* vertices = new m3g::VertexBuffer();
        vertices->SetPositions(positions, 1.0f, static_cast<const float*>(nullptr));
        vertices->SetDefaultColor(static_cast<int>(argb));
        return ReferenceCountedPointer<m3g::Mesh>(
            new m3g::Mesh(vertices, new m3g::IndexBuffer(m3g::IndexBuffer::kTriangles, 2, 0), new m3g::Appearance()));
    }

    void Draw()
    {
        // Once the dome stands at (100, 0, -20), the panel lies 10 ahead of the camera, 2 to each
        // side and 5 up and down: about columns 13 to 19 and rows 8 to 24.
        ActorPtr sky = MeshActor(L"sky", Panel(-2, 2, 45, 55, -10, kSkyArgb));
        SkydomeComponent* dome = AddDome(sky);
        m_Scene->AddRootActor(sky);
        // Behind the sky, over its lower half, 20 m away: past the fog.
        m_Scene->AddRootActor(MeshActor(L"behind", Panel(95, 105, 40, 50, -40, 0xFFFF0000u)));
        // Far away on the left.
        m_Scene->AddRootActor(MeshActor(L"far", Panel(0, 60, 0, 100, -120, 0xFFFF0000u)));
        // Close by on the right, nearer than the fog starts.
        m_Scene->AddRootActor(MeshActor(L"near", Panel(100.8f, 102, 49.5f, 50.5f, -22, 0xFF00FF00u)));

        // What the race scene does each frame after the cameras.
        dome->SetCameraPosition(Vector3(100.0f, 50.0f, -20.0f));
        // The fog and the dome's place must both be set before Render, which draws the scene as it
        // then stands.
        m_Target->GetRenderer()->SetFog(m_Fog.GetFog());
        cs::m3g::Render(*m_Target->GetRenderer(), m_Scene);
    }

    std::unique_ptr<support::GLRendererTarget> m_Target;
    ReferenceCountedPointer<m3g::Camera> m_Camera;
    m3g::Transform m_CameraToWorld;
    // Belongs to no actor here and serves as the holder of the scene's fog.
    FogComponent m_Fog;
};

TEST_F(SkydomePixels, TheSkyFollowsTheCameraUnfoggedBehindTheSceneWhichFadesToTheFogColour)
{
    Draw();
    // Rows count from the top. A point x to the right and y above the camera's axis at distance d
    // falls on column 16 + 16x/d and row 16 - 16y/d. The red panel behind, 20 away and 0 to 10
    // below the axis, covers rows 16 to 24, so row 21 shows it and row 11 the bare sky. The near
    // panel, 2 away and 0.8 to 2 to the right, starts at column 22.4.
    support::ExpectPixels(*m_Target, {
                                         {"sky ahead, at (100, 0, -20), unfogged", 16, 11, 0xFFFF00FFu},
                                         {"an object behind the sky shows over it, fogged", 16, 21, 0x0000FFFFu},
                                         {"a far object takes the fog colour", 3, 16, 0x0000FFFFu},
                                         {"a near object keeps its colour", 28, 16, 0x00FF00FFu},
                                         {"nothing drawn", 28, 3, 0x000000FFu},
                                     });
}

}  // namespace
}  // namespace track
}  // namespace zarn
