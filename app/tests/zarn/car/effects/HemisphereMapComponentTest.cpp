// The environment map on meshes built in code: which meshes take it, what
// their appearances and texture units hold, and the texture transform the
// car and the camera give it every frame.

#include "zarn/car/effects/HemisphereMapComponent.h"

#include <gtest/gtest.h>

#include <boost/make_shared.hpp>

#include "microedition/m3g/Appearance.h"
#include "microedition/m3g/IndexBuffer.h"
#include "microedition/m3g/Mesh.h"
#include "microedition/m3g/Submesh.h"
#include "microedition/m3g/Texture2D.h"
#include "microedition/m3g/Transform.h"
#include "microedition/m3g/VertexArray.h"
#include "microedition/m3g/VertexBuffer.h"
#include "qx/componentsold/Actor.h"
#include "qx/componentsold/transforms/TransformComponent.h"
#include "support/Captured.h"
#include "zarn/cameras/CameraControllerManager.h"

namespace zarn {
namespace car {
namespace {

namespace cs = qx::componentsold;
using midp::ReferenceCountedPointer;
using Vectormath::Aos::Matrix4;
using Vectormath::Aos::Quat;
using Vectormath::Aos::Vector3;
using Vectormath::Aos::Vector4;

// Builds one-triangle meshes in code and checks how the hemisphere map is fitted to them and then
// turned frame by frame. Constructing the component does the fitting: byte normals become the
// coordinates of texture unit 1, and the submeshes' appearances are replaced by copies holding the
// map. Update then writes the texture transform, which TextureMatrix reads back as a Matrix4. The
// expected transforms come from the same static TransformHemisphereMap that the component offers,
// so the first test pins that function to hand-computed coordinates and the later ones build on
// it.
enum NormalKind { kByteNormals, kFloatNormals, kTwoByteNormals, kNoNormals };

// A triangle whose vertex buffer has normals of the kind asked for, and
// submeshCount submeshes, each with an appearance of its own.
ReferenceCountedPointer<m3g::Mesh> Triangle(NormalKind normals, int submeshCount = 1)
{
    ReferenceCountedPointer<m3g::VertexBuffer> vertices(new m3g::VertexBuffer());
    m3g::VertexArray* positions = new m3g::VertexArray(3, 3, m3g::VertexArray::kFloat);
    const float xyz[9] = {0, 0, 0, 1, 0, 0, 0, 0, 1};
    positions->Set(0, 3, xyz);
    vertices->SetPositions(positions, 1.0f, static_cast<const float*>(nullptr));
    // kNoNormals matches neither branch, so the buffer then keeps positions only.
    if (normals == kByteNormals || normals == kTwoByteNormals) {
        // The two-component array takes just the first six of the nine values below, so its
        // contents are no real directions. That does not matter, since this kind exists to be
        // turned down for its component count.
        const int components = normals == kByteNormals ? 3 : 2;
        m3g::VertexArray* array = new m3g::VertexArray(3, components, m3g::VertexArray::kByte);
        const signed char up[9] = {0, 127, 0, 0, 127, 0, 0, 127, 0};
        array->Set(0, 3, up);
        vertices->SetNormals(array);
    } else if (normals == kFloatNormals) {
        // These are the same upward directions as the byte kind, already at unit length, so the
        // component type alone sets the two apart.
        m3g::VertexArray* array = new m3g::VertexArray(3, 3, m3g::VertexArray::kFloat);
        const float up[9] = {0, 1, 0, 0, 1, 0, 0, 1, 0};
        array->Set(0, 3, up);
        vertices->SetNormals(array);
    }
    ReferenceCountedPointer<m3g::Mesh> mesh(new m3g::Mesh(submeshCount, 0));
    mesh->SetVertexBuffer(vertices.get());
    // A separate appearance for each submesh lets a test see whether every one was replaced, and
    // not just the first.
    for (int s = 0; s < submeshCount; ++s) {
        mesh->SetIndexBuffer(s, new m3g::IndexBuffer(m3g::IndexBuffer::kTriangles, 1, 0));
        mesh->SetAppearance(s, new m3g::Appearance());
    }
    return mesh;
}

// Each call gives a new texture without an image, which is enough because the tests compare
// pointers and transforms and draw nothing.
ReferenceCountedPointer<m3g::Texture2D> MapTexture()
{
    return ReferenceCountedPointer<m3g::Texture2D>(new m3g::Texture2D());
}

// Gives null when the submesh has no appearance, so a caller that follows the pointer must know
// that there is one.
const m3g::Appearance* AppearanceOf(const m3g::Mesh& mesh, int submesh)
{
    return dynamic_cast<const m3g::Appearance*>(mesh.GetAppearance(submesh));
}

// The map's coordinates (s, t) of a normal under a texture matrix.
Vector4 MapCoordinates(const Matrix4& texture, const Vector3& normal)
{
    // With w at 1 the matrix's translation column takes part, and that column is what moves the
    // centre of the map to (0.5, 0.5).
    return texture * Vector4(normal, 1.0f);
}

Matrix4 TextureMatrix(const m3g::Texture2D& texture)
{
    m3g::Transform composite;
    texture.GetCompositeTransform(&composite);
    Matrix4 m;
    // The sixteen floats are copied index by index with no transposing, so a comparison with a
    // Matrix4 relies on both classes using the same element order.
    for (int i = 0; i < 16; ++i)
        m.data()[i] = composite.GetMatrix()[i];
    return m;
}

void ExpectMatrixNear(const Matrix4& expected, const Matrix4& actual, const char* what)
{
    // Elements are compared one by one without stopping, so a failure lists each element that is
    // off, together with the case it belongs to.
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(expected.data()[i], actual.data()[i], 1e-5f) << what << ", element " << i;
}

// With identity matrices the table follows s = 0.5 + 0.5x and t = 0.5 + 0.5z. The normal (1, 0, 0)
// gives (1, 0.5) and (0, 0, -1) gives (0.5, 0), while up and down both land in the centre because
// y has no part in it.
TEST(HemisphereMapTransformTest, NormalsReadTheMapByTheirXAndZ)
{
    struct Case {
        const char* name;
        Matrix4 a;
        Matrix4 b;
        Vector3 normal;
        float s;
        float t;
    };
    // A quaternion holds half the angle: 0.7853982 radians is 45 degrees, so y is sin(22.5°),
    // about 0.383, and w is about 0.924.
    const Matrix4 turn = Matrix4::rotation(Quat(Vector3(0, 1, 0) * std::sin(0.7853982f / 2), std::cos(0.7853982f / 2)));
    const Case cases[] = {
        {"up, identity", Matrix4::identity(), Matrix4::identity(), Vector3(0, 1, 0), 0.5f, 0.5f},
        {"down, identity", Matrix4::identity(), Matrix4::identity(), Vector3(0, -1, 0), 0.5f, 0.5f},
        {"right, identity", Matrix4::identity(), Matrix4::identity(), Vector3(1, 0, 0), 1.0f, 0.5f},
        {"back, identity", Matrix4::identity(), Matrix4::identity(), Vector3(0, 0, 1), 0.5f, 1.0f},
        {"forward, identity", Matrix4::identity(), Matrix4::identity(), Vector3(0, 0, -1), 0.5f, 0.0f},
        // The car turned by A and the camera turned the same way by B cancel.
        {"turn undone by the camera", turn, Vectormath::Aos::inverse(turn), Vector3(1, 0, 0), 1.0f, 0.5f},
        // Translations never move the map: only directions are looked up.
        {"moved car", Matrix4::translation(Vector3(5, 2, -9)), Matrix4::identity(), Vector3(0, 1, 0), 0.5f, 0.5f},
    };
    for (const Case& c : cases) {
        // The function overwrites its first argument with the texture matrix, so the constant case
        // is copied first.
        Matrix4 m = c.a;
        HemisphereMapComponent::TransformHemisphereMap(m, c.b);
        const Vector4 st = MapCoordinates(m, c.normal);
        EXPECT_NEAR(c.s, st.getX(), 1e-5f) << c.name;
        EXPECT_NEAR(c.t, st.getY(), 1e-5f) << c.name;
        // The third coordinate has to vanish for every normal, and w has to stay 1 so that
        // dividing by it leaves s and t as they are.
        EXPECT_NEAR(0.0f, st.getZ(), 1e-6f) << c.name;
        EXPECT_NEAR(1.0f, st.getW(), 1e-6f) << c.name;
    }
}

// Both submeshes share one vertex buffer, so the coordinates are checked once for the mesh and the
// texture once for each appearance.
TEST(HemisphereMapComponentTest, ByteNormalsBecomeTheSecondUnitsCoordinates)
{
    const ReferenceCountedPointer<m3g::Mesh> mesh = Triangle(kByteNormals, 2);
    // Held, so that the originals outlive their submeshes' hold on them.
    const ReferenceCountedPointer<const m3g::Appearance> before[2] = {AppearanceOf(*mesh, 0), AppearanceOf(*mesh, 1)};
    const ReferenceCountedPointer<m3g::Texture2D> texture = MapTexture();
    // The camera manager is null here, as fitting the map needs no camera; only the frame updates
    // read one.
    HemisphereMapComponent map({mesh}, texture, boost::shared_ptr<cameras::CameraControllerManager>());

    ASSERT_TRUE(map.GetTexture());
    // Update writes its transform into the component's texture, so working on the caller's object
    // would turn the map for everyone else using it.
    EXPECT_NE(texture.get(), map.GetTexture().get()) << "the component keeps its own copy";
    // The first element receives the scale and the following ones the bias of each coordinate.
    float scaleBias[4] = {};
    // The pointers are equal because the normal array itself serves as coordinates; no vertex data
    // is duplicated.
    EXPECT_EQ(mesh->GetVertexBuffer()->GetNormals(), mesh->GetVertexBuffer()->GetTexCoords(1, scaleBias));
    // The scale is 2/255 with no bias, which brings signed bytes to roughly -1 to 1: a normal byte
    // of 127 becomes about 0.996.
    EXPECT_FLOAT_EQ(0.00784313725f, scaleBias[0]);
    EXPECT_EQ(0.0f, scaleBias[1]);
    EXPECT_EQ(0.0f, scaleBias[2]);
    for (int s = 0; s < 2; ++s) {
        const m3g::Appearance* after = AppearanceOf(*mesh, s);
        ASSERT_TRUE(after) << "submesh " << s;
        EXPECT_NE(before[s].get(), after) << "submesh " << s << " gets a copy of its appearance";
        EXPECT_EQ(map.GetTexture().get(), after->GetTexture(1)) << "submesh " << s;
        EXPECT_EQ(nullptr, before[s]->GetTexture(1)) << "the original of submesh " << s << " stays as it was";
    }
}

// Each kind of unsuitable mesh is put first in the list with a good one behind it, so giving up at
// the first mesh would show.
TEST(HemisphereMapComponentTest, AMeshWithoutByteNormalsGetsNoMapAndTheNextStillDoes)
{
    struct Case {
        const char* name;
        NormalKind normals;
    };
    for (const Case& c : {Case{"no normals", kNoNormals}, Case{"float normals", kFloatNormals},
                          Case{"two-byte normals", kTwoByteNormals}}) {
        const ReferenceCountedPointer<m3g::Mesh> odd = Triangle(c.normals);
        const ReferenceCountedPointer<m3g::Mesh> next = Triangle(kByteNormals);
        // This pointer is compared and never followed, so it needs no reference of its own.
        const m3g::Appearance* oddAppearance = AppearanceOf(*odd, 0);
        // The component lives only inside the lambda, which is why its texture is checked there
        // and the meshes and the log afterwards.
        std::string log = qx::testsupport::CapturedStderr([&] {
            HemisphereMapComponent map({odd, next}, MapTexture(),
                                       boost::shared_ptr<cameras::CameraControllerManager>());
            EXPECT_EQ(map.GetTexture().get(), AppearanceOf(*next, 0)->GetTexture(1)) << c.name;
        });
        // An unsuitable mesh is left alone entirely: its appearance is not even copied, and unit 1
        // stays without coordinates.
        EXPECT_EQ(oddAppearance, AppearanceOf(*odd, 0)) << c.name;
        EXPECT_EQ(nullptr, odd->GetVertexBuffer()->GetTexCoords(1, nullptr)) << c.name;
        // The number in the message is the mesh's place in the list given to the constructor, here
        // 0.
        EXPECT_NE(std::string::npos, log.find("mesh 0 has no three-byte normals")) << c.name << ": " << log;
    }
}

TEST(HemisphereMapComponentTest, CoordinatesAlreadyInTheSecondUnitStay)
{
    const ReferenceCountedPointer<m3g::Mesh> mesh = Triangle(kByteNormals);
    m3g::VertexArray* own = new m3g::VertexArray(3, 2, m3g::VertexArray::kFloat);
    // A scale of 0.5 cannot be mistaken for the 2/255 used with normals, so the check below tells
    // whose coordinates are in place.
    mesh->GetVertexBuffer()->SetTexCoords(1, own, 0.5f, static_cast<const float*>(nullptr));
    HemisphereMapComponent map({mesh}, MapTexture(), boost::shared_ptr<cameras::CameraControllerManager>());
    float scaleBias[4] = {};
    EXPECT_EQ(own, mesh->GetVertexBuffer()->GetTexCoords(1, scaleBias));
    EXPECT_EQ(0.5f, scaleBias[0]);
    // Existing coordinates do not keep the mesh from taking the map; only the step that sets the
    // normals is left out.
    EXPECT_EQ(map.GetTexture().get(), AppearanceOf(*mesh, 0)->GetTexture(1));
}

TEST(HemisphereMapComponentTest, WithoutATextureNoMeshIsTouched)
{
    const ReferenceCountedPointer<m3g::Mesh> mesh = Triangle(kByteNormals);
    const m3g::Appearance* before = AppearanceOf(*mesh, 0);
    HemisphereMapComponent map({mesh}, ReferenceCountedPointer<m3g::Texture2D>(),
                               boost::shared_ptr<cameras::CameraControllerManager>());
    EXPECT_FALSE(map.GetTexture());
    EXPECT_EQ(before, AppearanceOf(*mesh, 0));
    EXPECT_EQ(nullptr, mesh->GetVertexBuffer()->GetTexCoords(1, nullptr));
    // With neither a texture nor a camera manager an update has nothing to write to, and must
    // simply return.
    map.Update(qx::Timestep(33));
}

TEST(HemisphereMapComponentTest, ASubmeshWithoutAnAppearanceIsSkipped)
{
    const ReferenceCountedPointer<m3g::Mesh> mesh = Triangle(kByteNormals, 2);
    // The gap is at index 0, so the check on submesh 1 shows that the loop goes on past it.
    mesh->SetAppearance(0, nullptr);
    HemisphereMapComponent map({mesh}, MapTexture(), boost::shared_ptr<cameras::CameraControllerManager>());
    EXPECT_EQ(nullptr, mesh->GetAppearance(0));
    EXPECT_EQ(map.GetTexture().get(), AppearanceOf(*mesh, 1)->GetTexture(1));
}

// A car actor carrying the map, and the camera manager whose composite
// camera the map reads.
class HemisphereMapUpdateTest : public ::testing::Test {
protected:
    // The camera gets a position and a turn that are both far from identity, so that a forgotten
    // inverse would show in the matrices. The quaternion (0, 0.6, 0, 0.8) has unit length, as 0.36
    // + 0.64 = 1, and turns about 74 degrees around y.
    void SetUp() override
    {
        m_Cameras = boost::make_shared<cameras::CameraControllerManager>();
        m_Car = boost::make_shared<cs::Actor>(L"car");
        m_Car->AddComponent(cs::transforms::TransformComponent::Create());
        m_Map = cs::component_ptr<HemisphereMapComponent>(
            new HemisphereMapComponent({Triangle(kByteNormals)}, MapTexture(), m_Cameras));
        m_Car->AddComponent(m_Map);
        m_Cameras->GetCompositeTransform().SetLocalPosition(Vector3(3, 4, 5));
        m_Cameras->GetCompositeTransform().SetLocalRotation(Quat(Vector3(0, 0.6f, 0), 0.8f));
    }

    // The yaw turns around y and is halved for the quaternion: 0.9 radians gives y = sin(0.45),
    // about 0.435, and w about 0.900.
    void PlaceCar(const Vector3& position, float yawRadians)
    {
        m_Car->GetTransformComponent()->SetLocalPosition(position);
        m_Car->GetTransformComponent()->SetLocalRotation(
            Quat(Vector3(0, std::sin(yawRadians / 2), 0), std::cos(yawRadians / 2)));
    }

    // Takes the car's world matrix, or identity for the view that ignores the car, and combines it
    // with the inverse of the camera's transform. The camera is read at the time of the call, so
    // this must come after any camera change and cannot be used once m_Cameras is reset.
    Matrix4 Expected(const Matrix4& a)
    {
        Matrix4 m = a;
        HemisphereMapComponent::TransformHemisphereMap(
            m, Vectormath::Aos::inverse(m_Cameras->GetCompositeTransform().GetLocalTransform()));
        return m;
    }

    // The fixture's strong reference, which the last test drops to end the manager's life while
    // the map still exists.
    boost::shared_ptr<cameras::CameraControllerManager> m_Cameras;
    boost::shared_ptr<cs::Actor> m_Car;
    cs::component_ptr<HemisphereMapComponent> m_Map;
};

TEST_F(HemisphereMapUpdateTest, TheChaseAndBumperViewsFollowTheCarAndTheCamera)
{
    // Three different yaws run through one component, so a transform computed once and then kept
    // would fail on the second.
    for (float yaw : {0.0f, 0.9f, -2.0f}) {
        PlaceCar(Vector3(10, 0, -3), yaw);
        m_Map->Update(qx::Timestep(33));
        ExpectMatrixNear(Expected(m_Car->GetTransformComponent()->GetWorldTransform()),
                         TextureMatrix(*m_Map->GetTexture()), "car yaw");
    }
}

TEST_F(HemisphereMapUpdateTest, TheBonnetViewFollowsTheCameraOnly)
{
    m_Map->rotateWithCar = false;
    PlaceCar(Vector3(0), 0.0f);
    m_Map->Update(qx::Timestep(33));
    const Matrix4 first = TextureMatrix(*m_Map->GetTexture());
    // Identity stands in for the car's matrix, which is how the expected value leaves the car out.
    ExpectMatrixNear(Expected(Matrix4::identity()), first, "camera only");
    PlaceCar(Vector3(7, 1, 2), 1.3f);
    m_Map->Update(qx::Timestep(33));
    ExpectMatrixNear(first, TextureMatrix(*m_Map->GetTexture()), "the car turned");
    // This turn is around x where the fixture's was around y, so the new expected matrix differs
    // clearly from the first.
    m_Cameras->GetCompositeTransform().SetLocalRotation(Quat(Vector3(0.6f, 0, 0), 0.8f));
    m_Map->Update(qx::Timestep(33));
    ExpectMatrixNear(Expected(Matrix4::identity()), TextureMatrix(*m_Map->GetTexture()), "the camera turned");
}

TEST_F(HemisphereMapUpdateTest, OnceTheCameraManagerHasGoneTheMapStops)
{
    PlaceCar(Vector3(0), 0.5f);
    m_Map->Update(qx::Timestep(33));
    // The last transform is saved before the manager goes, since Expected needs the camera.
    const Matrix4 last = TextureMatrix(*m_Map->GetTexture());
    m_Cameras.reset();
    // The car is turned again so that an update which still wrote a transform would give a
    // different matrix.
    PlaceCar(Vector3(0), -1.0f);
    m_Map->Update(qx::Timestep(33));
    ExpectMatrixNear(last, TextureMatrix(*m_Map->GetTexture()), "after the manager went");
}

}  // namespace
}  // namespace car
}  // namespace zarn
