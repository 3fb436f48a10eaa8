// The sample box car on the sample oval drawn by the OpenGL ES 1.1 renderer
// into a 64 x 64 headless frame buffer, seen from behind and above its
// tail: its shadow darkens the road under it, and its nitro flames show at
// the exhausts once the nitro burns (the car's body meshes are hidden so
// that they hide neither). The scene (the road and the shadow)
// and the race world (the flames) are drawn in one pass, as the race layer
// draws them; each check compares a frame with the effect against one
// without it, so that the road's own colours do not matter.

#include <gtest/gtest.h>

#include <boost/make_shared.hpp>

#include "DriveHarness.h"
#include "general/animation/AnimData3D.h"
#include "microedition/m3g/Background.h"
#include "microedition/m3g/World.h"
#include "qx/componentsold/m3g/MeshComponent.h"
#include "qx/componentsold/m3g/SceneRenderer.h"
#include "support/GLRendererTarget.h"
#include "zarn/car/effects/NitroComponent.h"
#include "zarn/car/effects/ShadowComponent.h"
#include "zarn/rendering/AnimatedMeshComponent.h"
#include "zarn/rendering/IRaceWorldSource.h"
#include "zarn/track/TrackComponent.h"

namespace zarn {
namespace car {
namespace {

namespace cs = qx::componentsold;
using cartest::On;
using midp::ReferenceCountedPointer;
using Vectormath::Aos::Matrix4;
using Vectormath::Aos::Vector3;
using Vectormath::Aos::Vector4;

constexpr int kSize = 64;
// Half the side of the view, metres: 21 pixels a metre.
constexpr float kHalfView = 1.5f;

class RaceWorld : public rendering::IRaceWorldSource {
public:
    m3g::World* GetRaceWorld() override { return world.get(); }
    ReferenceCountedPointer<m3g::World> world{new m3g::World()};
};

// Hides every mesh of the car but the shadow's: the body would stand
// between the camera and what the checks look at.
void HideBody(const cs::Actor::ActorPtr& actor, const cs::Actor* shadow)
{
    if (actor.get() != shadow && actor->GetMeshComponent())
        actor->GetMeshComponent()->SetVisible(false);
    for (const cs::Actor::ActorPtr& child : actor->GetChildren())
        HideBody(child, shadow);
}

int Channel(uint32_t rgba, int shift)
{
    return static_cast<int>((rgba >> shift) & 0xFF);
}

class CarEffectsFrame : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (const cs::ComponentType* type : {ShadowComponent::Type(), NitroComponent::Type()})
            cs::ComponentType::RegisterComponentType(type);
        ShadowComponent::SetTrackSource([this] { return m_Drive.Track(); });
        ASSERT_TRUE(m_Drive.Load(m_Dir, boost::shared_ptr<cs::ISceneContext>(&m_World, [](const void*) {})));
        m_Target = support::GLRendererTarget::Create(kSize, kSize);
        ASSERT_TRUE(m_Target) << "no headless GL context";
        // Settled on the road at the start line, facing +X.
        m_Drive.Run({{1.0f, cartest::Inputs()}});
        m_ShadowActor = m_Drive.CarActor()->FindChild(L"shadow");
        ASSERT_TRUE(m_ShadowActor);
        m_Shadow = On<ShadowComponent>(m_ShadowActor).get();
        ASSERT_TRUE(m_Shadow);
        m_Shadow->Activate();
        m_Nitro = On<NitroComponent>(m_Drive.CarActor()).get();
        ASSERT_TRUE(m_Nitro);
        ASSERT_GE(m_Nitro->GetEmitterCount(), 1u);
        HideBody(m_Drive.CarActor(), m_ShadowActor.get());
        Frame();
    }

    void TearDown() override
    {
        m_Target.reset();
        ShadowComponent::SetTrackSource(ShadowComponent::TrackSource());
        AnimData3D::ClearCache();
    }

    // One frame of the effects: the shadow, the nitro and its flames.
    void Frame()
    {
        m_Shadow->Update(qx::Timestep(33));
        m_Nitro->Update(qx::Timestep(33));
        for (size_t i = 0; i < m_Nitro->GetEmitterCount(); ++i)
            m_Nitro->GetEmitter(i)->Update(qx::Timestep(33));
    }

    // The camera 4 m behind and 4 m above the exhaust of the first flame,
    // looking at it, orthographic; the car's right to the right.
    void Draw()
    {
        const Matrix4 car = m_Drive.CarActor()->GetTransformComponent()->GetWorldTransform();
        const Vector3 forward = Vectormath::Aos::normalize(-car.getCol(2).getXYZ());
        const Vector3 right = Vectormath::Aos::normalize(car.getCol(0).getXYZ());
        const Vector3 back = Vectormath::Aos::normalize(Vector3(0.0f, 1.0f, 0.0f) - forward);
        const Vector3 up = Vectormath::Aos::cross(back, right);
        const Vector3 eye = Exhaust() + 4.0f * (Vector3(0.0f, 1.0f, 0.0f) - forward);
        const Matrix4 cameraToWorld(Vector4(right, 0.0f), Vector4(up, 0.0f), Vector4(back, 0.0f), Vector4(eye, 1.0f));
        const float n = 0.1f, f = 30.0f;
        Matrix4 projection = Matrix4::identity();
        projection.setElem(0, 0, 1.0f / kHalfView);
        projection.setElem(1, 1, 1.0f / kHalfView);
        projection.setElem(2, 2, -2.0f / (f - n));
        projection.setElem(3, 2, -(f + n) / (f - n));
        m_View = Vectormath::Aos::inverse(cameraToWorld);
        m_Projection = projection;
        cs::m3g::SetCamera(*m_Target->GetRenderer(), cs::component_ptr<cs::cameras::CameraComponent>(), projection,
                           cameraToWorld, m_View);
        ReferenceCountedPointer<m3g::Background> black(new m3g::Background());
        black->SetColor(static_cast<int>(0xFF000000u));
        m_Target->GetRenderer()->Clear(black.get());
        cs::m3g::Render(*m_Target->GetRenderer(), m_World.world.get(), m_Drive.Scene());
    }

    Vector3 Exhaust() const
    {
        return m_Nitro->GetEmitter(0)->GetActorPointer()->GetTransformComponent()->GetWorldPosition();
    }

    // The pixel a world point lands on in the last frame drawn.
    uint32_t At(const Vector3& p) const
    {
        const Vector4 clip = m_Projection * (m_View * Vector4(p, 1.0f));
        const int x = static_cast<int>((clip.getX() / clip.getW() + 1.0f) * 0.5f * kSize);
        const int y = static_cast<int>((1.0f - clip.getY() / clip.getW()) * 0.5f * kSize);
        EXPECT_TRUE(x >= 0 && x < kSize && y >= 0 && y < kSize) << "off the frame: " << x << ", " << y;
        return m_Target->PixelAt(std::min(std::max(x, 0), kSize - 1), std::min(std::max(y, 0), kSize - 1));
    }

    // A point on the road under the car, a metre in from its tail.
    Vector3 UnderTheTail() const
    {
        const Matrix4 car = m_Drive.CarActor()->GetTransformComponent()->GetWorldTransform();
        Vector3 p = car.getTranslation() + 1.2f * Vectormath::Aos::normalize(car.getCol(2).getXYZ());
        float road = 0.0f;
        EXPECT_TRUE(m_Drive.Track()->GetHeight(p, road));
        p.setY(road);
        return p;
    }

    qx::testsupport::TempDir m_Dir;
    RaceWorld m_World;
    cartest::DriveHarness m_Drive;
    std::unique_ptr<support::GLRendererTarget> m_Target;
    cs::Actor::ActorPtr m_ShadowActor;
    ShadowComponent* m_Shadow = nullptr;
    NitroComponent* m_Nitro = nullptr;
    Matrix4 m_View = Matrix4::identity();
    Matrix4 m_Projection = Matrix4::identity();
};

TEST_F(CarEffectsFrame, TheShadowDarkensTheRoadUnderTheCar)
{
    Draw();
    const uint32_t shadowed = At(UnderTheTail());
    m_ShadowActor->GetMeshComponent()->SetVisible(false);
    Draw();
    const uint32_t bare = At(UnderTheTail());
    for (int shift : {24, 16, 8})
        EXPECT_LT(Channel(shadowed, shift) + 16, Channel(bare, shift))
            << std::hex << "shadowed " << shadowed << ", bare " << bare;
}

TEST_F(CarEffectsFrame, TheFlamesShowAtTheExhaustsWhileTheNitroBurns)
{
    Draw();
    const uint32_t cold = At(Exhaust());
    m_Nitro->EnableEffect(true);
    m_Nitro->EnableNitro();
    for (int i = 0; i < 5; ++i)
        Frame();
    ASSERT_TRUE(m_Nitro->IsEffectShown());
    Draw();
    const uint32_t burning = At(Exhaust());
    // The blue flame is added onto the road behind it.
    EXPECT_GT(Channel(burning, 8), Channel(cold, 8) + 32) << std::hex << "cold " << cold << ", burning " << burning;
}

}  // namespace
}  // namespace car
}  // namespace zarn
