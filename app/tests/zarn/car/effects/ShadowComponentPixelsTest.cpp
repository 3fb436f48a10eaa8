// The box car's shadow drawn by the OpenGL ES 1.1 renderer into a 64 x 64
// headless frame buffer, seen from straight above: the sample content's
// shadow model (make-sample-content) on a light grey ground, under a car
// built in code. The view spans 8 m a side: 8 pixels a metre, the car's
// centre at the middle of the frame, its nose towards the top.

#include <gtest/gtest.h>

#include <boost/make_shared.hpp>

#include "../SampleContentTool.h"
#include "CarRig.h"
#include "microedition/m3g/Appearance.h"
#include "microedition/m3g/Background.h"
#include "microedition/m3g/IndexBuffer.h"
#include "microedition/m3g/Mesh.h"
#include "microedition/m3g/VertexArray.h"
#include "microedition/m3g/VertexBuffer.h"
#include "qx/componentsold/m3g/MeshComponent.h"
#include "qx/componentsold/m3g/SceneRenderer.h"
#include "support/GLRendererTarget.h"
#include "support/LookStraightDown.h"
#include "support/TempDir.h"
#include "zarn/car/effects/ShadowComponent.h"

namespace zarn {
namespace car {
namespace {

namespace cs = qx::componentsold;
using cartest::ActorPtr;
using midp::ReferenceCountedPointer;
using Vectormath::Aos::Matrix4;
using Vectormath::Aos::Quat;
using Vectormath::Aos::Vector3;

constexpr int kSize = 64;
constexpr float kHalfView = 4.0f;
constexpr int kGround = 0xC0;
// The model's blob is black at 60 % alpha: 40 % of the ground shows.
constexpr int kShadowed = 0x4D;

// A grey square of 16 m at y = 0, facing up.
ActorPtr Ground()
{
    ReferenceCountedPointer<m3g::VertexBuffer> vertices(new m3g::VertexBuffer());
    m3g::VertexArray* positions = new m3g::VertexArray(4, 3, m3g::VertexArray::kFloat);
    const float xyz[12] = {-8, 0, 8, 8, 0, 8, -8, 0, -8, 8, 0, -8};
    positions->Set(0, 4, xyz);
    vertices->SetPositions(positions, 1.0f, static_cast<const float*>(nullptr));
    vertices->SetDefaultColor(static_cast<int>(0xFFC0C0C0u));
    midp::array<int> indices(6);
    const int order[6] = {0, 1, 2, 2, 1, 3};
    for (int i = 0; i < 6; ++i)
        indices[i] = order[i];
    ReferenceCountedPointer<m3g::Mesh> mesh(new m3g::Mesh(
        vertices.get(), new m3g::IndexBuffer(m3g::IndexBuffer::kTriangles, 2, indices), new m3g::Appearance()));
    ActorPtr ground = cartest::NamedActor(L"ground", Vector3(0.0f));
    ground->AddComponent(cs::component_ptr<cs::Component>(new cs::m3g::MeshComponent(mesh)));
    return ground;
}

class ShadowPixels : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(0, zarntest::RunSampleContentTool(m_Dir.Path("content")));
        qx::VFS::GetVFS()->Clear();
        qx::VFS::GetVFS()->Mount(boost::make_shared<qx::PosixFileSystem>(), m_Dir.WidePath("content/published"),
                                 L"/published", qx::VFS::ReadOnly);
        ShadowComponent::SetTrackSource([] { return ShadowComponent::TrackPtr(); });
        m_Target = support::GLRendererTarget::Create(kSize, kSize);
        ASSERT_TRUE(m_Target) << "no headless GL context";

        cartest::BoxCarOptions options;
        options.meshes = false;
        m_Car = cartest::MakeBoxCar(options);
        ActorPtr shadowActor = boost::make_shared<cs::Actor>(L"shadow");
        m_Shadow = cartest::Add<ShadowComponent>(shadowActor);
        m_Shadow->SetBounds(Vector3(-0.9f, -0.5f, -2.2f), Vector3(0.9f, 0.5f, 2.2f));
        m_Car->AddChild(shadowActor);
        m_Scene = boost::make_shared<cs::Scene>();
        m_Scene->AddRootActor(Ground());
        m_Scene->AddRootActor(m_Car);
        m_Shadow->Activate();
    }

    void TearDown() override
    {
        m_Target.reset();
        m_Scene.reset();
        m_Car.reset();
        ShadowComponent::SetTrackSource(ShadowComponent::TrackSource());
        qx::VFS::GetVFS()->Clear();
    }

    // From 10 m above the origin looking down, world -Z at the top of the
    // frame, orthographic over 8 m.
    void Draw()
    {
        support::LookStraightDown(*m_Target->GetRenderer(), Vector3(0.0f), 10.0f, kHalfView);
        ReferenceCountedPointer<m3g::Background> black(new m3g::Background());
        black->SetColor(static_cast<int>(0xFF000000u));
        m_Target->GetRenderer()->Clear(black.get());
        cs::m3g::Render(*m_Target->GetRenderer(), nullptr, m_Scene);
    }

    // The pixel over a world point on the ground.
    uint32_t At(float x, float z) const
    {
        return m_Target->PixelAt(static_cast<int>((x + kHalfView) * kSize / (2 * kHalfView)),
                                 static_cast<int>((z + kHalfView) * kSize / (2 * kHalfView)));
    }

    // The colour channels of the pixel over (x, z) within 2 of grey; alpha
    // is whatever the blend left.
    void ExpectGrey(const char* name, float x, float z, int grey) const
    {
        const uint32_t pixel = At(x, z);
        for (int shift : {24, 16, 8})
            EXPECT_NEAR(grey, static_cast<int>((pixel >> shift) & 0xFF), 2) << name << ": " << std::hex << pixel;
    }

    qx::testsupport::TempDir m_Dir;
    std::unique_ptr<support::GLRendererTarget> m_Target;
    ActorPtr m_Car;
    cs::component_ptr<ShadowComponent> m_Shadow;
    boost::shared_ptr<cs::Scene> m_Scene;
};

TEST_F(ShadowPixels, TheShadowDarkensTheGroundUnderTheCarOnly)
{
    ASSERT_TRUE(m_Shadow->GetShadowMesh());
    m_Shadow->Update(qx::Timestep(33));
    Draw();
    struct Point {
        const char* name;
        float x, z;
        int grey;
    };
    const Point points[] = {
        {"far corner: bare ground", -3.5f, -3.5f, kGround},
        {"beside the car, past 1.125 x 0.9 m", 1.2f, 0.0f, kGround},
        {"behind the car, past 1.125 x 2.2 m", 0.0f, 2.6f, kGround},
        {"under the centre", 0.0f, 0.0f, kShadowed},
        {"under the front right", 0.9f, -2.3f, kShadowed},
        {"under the back left", -0.9f, 2.3f, kShadowed},
    };
    for (const Point& p : points)
        ExpectGrey(p.name, p.x, p.z, p.grey);
}

TEST_F(ShadowPixels, TheShadowTurnsWithTheCar)
{
    // A quarter turn: the car's length now lies along world X.
    m_Car->GetTransformComponent()->SetLocalRotation(
        Quat(Vector3(0.0f, std::sin(0.7853982f), 0.0f), std::cos(0.7853982f)));
    m_Shadow->Update(qx::Timestep(33));
    Draw();
    ExpectGrey("right of the centre, along the length", 2.3f, 0.0f, kShadowed);
    ExpectGrey("left of the centre, along the length", -2.3f, 0.0f, kShadowed);
    ExpectGrey("in front, past the width", 0.0f, -1.2f, kGround);
    ExpectGrey("behind, past the width", 0.0f, 1.2f, kGround);
}

}  // namespace
}  // namespace car
}  // namespace zarn
