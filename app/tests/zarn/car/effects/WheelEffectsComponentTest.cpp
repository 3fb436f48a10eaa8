// Wheel smoke on the box car of CarRig.h, settled on its ground: a
// "wheelsmoke" actor 0.3 below the rear-left wheel with one particle
// system (the spark effect of the rendering tests: 8 quads, a second's
// life) below it. The car's step writes the wheel's slip and contact
// speed; each frame here sets them after the step, as a slide would.

#include "zarn/car/effects/WheelEffectsComponent.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include <boost/make_shared.hpp>

#include "../rendering/EffectFiles.h"
#include "CarRig.h"
#include "qx/componentsold/ComponentType.h"
#include "qx/particles/Emitter.h"
#include "support/Captured.h"
#include "zarn/rendering/ParticleSystemComponent.h"

namespace zarn {
namespace car {
namespace {

namespace cs = qx::componentsold;
using qx::testsupport::CapturedStderr;
using rendering::ParticleSystemComponent;
using rendering::ParticleSystemLoader;
using Vectormath::Aos::Vector3;
using Input = VehicleInputStateComponent::InputType;

// The state forced on the car and wheel for one frame. The defaults describe a wheel that neither
// slips nor moves, at full traction with no throttle, so a test sets just the value it studies and
// the others add no smoke.
struct Slide {
    float slipDegrees = 0.0f;
    float contactSpeed = 0.0f;
    float throttle = 0.0f;
    float traction = 1.0f;
};

// GetARGB hands out alpha first, while the text puts it last: opaque sand reads "255,235,198,255".
// Comparing text makes a failure show all four channels at once.
std::string Channels(const qx::Color& color)
{
    unsigned char a = 0, r = 0, g = 0, b = 0;
    color.GetARGB(a, r, g, b);
    return std::to_string(r) + "," + std::to_string(g) + "," + std::to_string(b) + "," + std::to_string(a);
}

class WheelEffectsTest : public rendering::testfiles::EffectFilesTest {
protected:
    void TearDown() override
    {
        m_SmokeActor.reset();
        m_Rig.reset();
    }

    // The car on a ground of the material, settled, with the smoke under
    // its rear-left wheel.
    void Build(const wchar_t* material = L"t_road_asphalt", bool ground = true)
    {
        m_Rig.reset(new cartest::CarRig(cartest::BoxCarOptions(), ground, material));
        // Thirty steps let the car come to rest, so that the wheel is in contact before any smoke
        // is judged.
        m_Rig->Step(30);
        m_Wheel = m_Rig->Car().GetWheels()[2];
        ASSERT_TRUE(m_Wheel);
        AttachSmoke(m_Wheel->GetActor());
    }
    void AttachSmoke(const boost::shared_ptr<cs::Actor>& parent)
    {
        m_SmokeActor = cartest::NamedActor(L"wheelsmoke", Vector3(0.0f, -0.3f, 0.0f));
        const boost::shared_ptr<cs::Actor> systemActor = cartest::NamedActor(L"smoke", Vector3(0.0f));
        // The actor takes ownership through the component_ptr below; m_System is a plain pointer
        // that holds good while m_SmokeActor keeps the tree alive. The same goes for m_Smoke.
        m_System = new ParticleSystemComponent(ParticleSystemLoader::LoadSystem(rendering::testfiles::kSpark, 1.0f));
        systemActor->AddComponent(cs::component_ptr<cs::Component>(m_System));
        m_SmokeActor->AddChild(systemActor);
        m_Smoke = new WheelEffectsComponent();
        m_SmokeActor->AddComponent(cs::component_ptr<cs::Component>(m_Smoke));
        if (parent) {
            parent->AddChild(m_SmokeActor);
            // Scene entry is triggered by hand and comes last, because it looks upwards for the
            // wheel and the car and downwards for the particle systems: both ends of the tree must
            // be joined by then.
            m_SmokeActor->OnAddedToScene(parent->GetScene());
        } else {
            m_SmokeActor->OnAddedToScene(nullptr);
        }
    }

    // One car step and one smoke frame in the slide.
    void Frame(const Slide& slide, int milliseconds = 33)
    {
        // The throttle goes in before the step, which works out the launch throttle from it. Slip,
        // contact speed and traction go in after the step and before the smoke's Update, so that
        // the step cannot overwrite them.
        m_Rig->SetInput(Input::kThrottle, slide.throttle);
        m_Rig->Step(1);
        m_Rig->Car().SetTractionScale(slide.traction);
        m_Wheel->SetSlipAngle(slide.slipDegrees);
        m_Wheel->SetContactSpeed(slide.contactSpeed);
        m_Smoke->Update(milliseconds);
        rendering::testfiles::Draw(m_System->GetEffect().get());
    }

    std::unique_ptr<cartest::CarRig> m_Rig;
    cs::component_ptr<RaycastWheelComponent> m_Wheel;
    boost::shared_ptr<cs::Actor> m_SmokeActor;
    WheelEffectsComponent* m_Smoke = nullptr;
    ParticleSystemComponent* m_System = nullptr;
};

TEST_F(WheelEffectsTest, SceneEntryFindsTheWheelTheCarAndTheSystemsAndSwitchesThemOff)
{
    Build();
    EXPECT_EQ(m_Smoke->GetWheel().get(), m_Wheel.get());
    EXPECT_EQ(m_Smoke->GetCar().get(), &m_Rig->Car());
    ASSERT_EQ(m_Smoke->GetParticleSystems().size(), 1u);
    EXPECT_EQ(m_Smoke->GetParticleSystems()[0].get(), m_System);
    // The systems are placed in world coordinates, so their actor must not add the wheel's
    // transform again.
    EXPECT_TRUE(m_System->GetActorPointer()->GetTransformComponent()->IsWorldSpace());
    EXPECT_FALSE(m_System->IsVisible());
    EXPECT_TRUE(m_Wheel->IsInContact());
    EXPECT_EQ(WheelEffectsComponent::Type()->GetName(), L"WheelEffectsComponent");
    EXPECT_EQ(WheelEffectsComponent::Type()->GetParent(), general::components::UpdateComponent::Type());
    // The type makes no object of its own, which is why AttachSmoke creates the component with
    // new.
    EXPECT_FALSE(WheelEffectsComponent::Type()->Create());
}

TEST_F(WheelEffectsTest, TheSlipAngleSetsTheRateOnAsphalt)
{
    // The rate climbs evenly from 0 at 3.5 degrees to 10 at 7: for 4.375 it is (4.375 - 3.5) / 3.5
    // * 10 = 2.5. Above 7 it stays at 10, and the sign of the slip does not count.
    const struct {
        float slip;
        float rate;
    } cases[] = {{0.0f, 0.0f},  {3.5f, 0.0f},   {4.375f, 2.5f}, {5.25f, 5.0f},
                 {7.0f, 10.0f}, {12.0f, 10.0f}, {-5.25f, 5.0f}};
    Build();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.slip);
        Slide slide;
        slide.slipDegrees = c.slip;
        Frame(slide);
        EXPECT_NEAR(m_Smoke->GetRate(), c.rate, 1e-4f);
        EXPECT_EQ(Channels(m_Smoke->GetSmokeColor().GetCurrent()), "255,255,255,255");
    }
}

TEST_F(WheelEffectsTest, StandingAtFullThrottleSmokesFullyOnAnyGround)
{
    for (const wchar_t* material : {L"t_road_asphalt", L"t_offroad_sand"}) {
        Build(material);
        // Slip and contact speed stay 0, so neither slip smoke nor dust can add to the rate: the
        // full 10 comes from the launch throttle, on road and off it.
        Slide launch;
        launch.throttle = 1.0f;
        Frame(launch);
        EXPECT_NEAR(m_Rig->Car().GetLaunchThrottle(), 1.0f, 1e-3f);
        EXPECT_NEAR(m_Smoke->GetRate(), 10.0f, 1e-2f);
    }
}

TEST_F(WheelEffectsTest, ThrottleCountsForTheSlipSmokeOnlyBelowTractionThreeQuarters)
{
    // Below the limit the rate is throttle times 10, here 0.6 * 10 = 6, and a lower traction does
    // not raise it further. Exactly 0.75 still gives nothing.
    const struct {
        float traction;
        float rate;
    } cases[] = {{1.0f, 0.0f}, {0.75f, 0.0f}, {0.74f, 6.0f}, {0.3f, 6.0f}};
    Build();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.traction);
        // Fast enough that the launch throttle is gone.
        m_Rig->Body().SetLinearVelocity(Vector3(0.0f, 0.0f, -20.0f));
        Slide slide;
        slide.throttle = 0.6f;
        slide.traction = c.traction;
        Frame(slide);
        // If any launch throttle were left, it would make smoke by itself and hide whether
        // traction let the throttle count.
        ASSERT_EQ(m_Rig->Car().GetLaunchThrottle(), 0.0f);
        EXPECT_NEAR(m_Smoke->GetRate(), c.rate, 1e-4f);
    }
}

TEST_F(WheelEffectsTest, OffRoadDustGrowsWithSpeedAndTakesTheGroundsColour)
{
    // Dust reaches its full rate of 10 at 22.352, which is 50 miles per hour in metres per second,
    // and is capped there: 5.588 is a quarter of it and gives 2.5. The offroad names give dust and
    // the road name none, whatever surface follows. Dirt, gravel and grass share one colour, and
    // off-road asphalt keeps the white of the road.
    const struct {
        const wchar_t* material;
        float speed;
        float rate;
        const char* color;  // after the whole fade
    } cases[] = {
        {L"t_offroad_dirt", 11.176f, 5.0f, "155,119,91,255"},   // 25 miles per hour: half
        {L"t_offroad_gravel", 22.352f, 10.0f, "155,119,91,255"},
        {L"t_offroad_grass", 40.0f, 10.0f, "155,119,91,255"},
        {L"t_offroad_sand", 5.588f, 2.5f, "255,235,198,255"},
        {L"t_offroad_asphalt", 11.176f, 5.0f, "255,255,255,255"},
        {L"t_road_sand", 11.176f, 0.0f, "255,255,255,255"},  // road ground: no dust, road colour
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.material, c.material + wcslen(c.material)));
        Build(c.material);
        Slide slide;
        slide.contactSpeed = c.speed;
        // A single frame of 250 ms covers the whole fade, so the colour read below is the ground's
        // own.
        Frame(slide, 250);
        EXPECT_NEAR(m_Smoke->GetRate(), c.rate, 1e-3f);
        EXPECT_EQ(Channels(m_Smoke->GetSmokeColor().GetCurrent()), c.color);
    }
}

TEST_F(WheelEffectsTest, TheColourFadesOverAQuarterSecondFromWhereItIs)
{
    // Channels move in a straight line and fractions are dropped: half way from 255 to 198 is
    // 226.5, read as 226.
    const struct {
        const char* name;
        const qx::Color* first;
        int firstMs;
        const qx::Color* second;  // null: no second target
        int secondMs;
        const char* color;
    } cases[] = {
        {"no fade yet", &ROAD_SMOKE_COLOR, 0, nullptr, 0, "255,255,255,255"},
        {"half way to sand", &SAND_SMOKE_COLOR, 125, nullptr, 0, "255,245,226,255"},
        {"at sand", &SAND_SMOKE_COLOR, 250, nullptr, 0, "255,235,198,255"},
        {"held at the end", &SAND_SMOKE_COLOR, 1000, nullptr, 0, "255,235,198,255"},
        {"the same target does not restart", &SAND_SMOKE_COLOR, 125, &SAND_SMOKE_COLOR, 125, "255,235,198,255"},
        // From (255, 245, 226) half way to dirt (155, 119, 91).
        {"a new target starts from the colour reached", &SAND_SMOKE_COLOR, 125, &DIRT_SMOKE_COLOR, 125,
         "205,182,158,255"},
        {"and reaches it in a quarter second", &SAND_SMOKE_COLOR, 125, &DIRT_SMOKE_COLOR, 250, "155,119,91,255"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SmokeColorFade fade;
        EXPECT_EQ(Channels(fade.GetCurrent()), "255,255,255,255");
        fade.FadeTo(*c.first, WheelEffectsComponent::kColorFadeMs);
        fade.Advance(c.firstMs);
        if (c.second) {
            // Asking for the same target must let the running fade go on. A restart after the
            // first 125 ms would leave the second half way, at about (255, 240, 212), short of
            // sand.
            fade.FadeTo(*c.second, WheelEffectsComponent::kColorFadeMs);
            fade.Advance(c.secondMs);
        }
        EXPECT_EQ(Channels(fade.GetCurrent()), c.color);
    }
}

TEST_F(WheelEffectsTest, DrivingFromAsphaltOntoSandTurnsTheSmokeOverAQuarterSecond)
{
    Build();
    Frame(Slide());
    const boost::shared_ptr<cs::Actor> sand = cartest::MakeFlatGround(200.0f, L"t_offroad_sand");
    cs::Scene scene;
    scene.AddRootActor(sand);
    // Swapping the collider under a standing car changes the ground material without having to
    // drive anywhere.
    m_Rig->Car().SetGroundCollider(cartest::On<physics::GroundColliderComponent>(sand));
    Frame(Slide(), 125);
    EXPECT_EQ(Channels(m_Smoke->GetSmokeColor().GetCurrent()), "255,245,226,255");
    // The effect's tint runs from 0 to 1, so the faded colour arrives divided by 255; index 1 is
    // green and 2 is blue.
    const float* tint = m_System->GetEffect()->GetColor();
    EXPECT_FLOAT_EQ(tint[1], 245.0f / 255.0f);
    EXPECT_FLOAT_EQ(tint[2], 226.0f / 255.0f);
    Frame(Slide(), 125);
    EXPECT_EQ(Channels(m_Smoke->GetSmokeColor().GetCurrent()), "255,235,198,255");
    // The sand actor and its scene are locals of this test, so the car lets go of the collider
    // before they are destroyed.
    m_Rig->Car().SetGroundCollider(cs::component_ptr<physics::GroundColliderComponent>());
}

TEST_F(WheelEffectsTest, TheSystemsSitAtTheWheelTurnedLikeIt)
{
    Build();
    m_Rig->Body().SetAngularVelocity(Vector3(0.0f, 1.0f, 0.0f));
    m_Rig->Step(10);
    Slide slide;
    slide.slipDegrees = 10.0f;
    Frame(slide);
    const Vectormath::Aos::Matrix4& world = m_SmokeActor->GetTransformComponent()->GetWorldTransform();
    const Vector3 at = m_System->GetActorPointer()->GetTransformComponent()->GetLocalPosition();
    EXPECT_NEAR(at.getX(), world.getTranslation().getX(), 1e-4f);
    EXPECT_NEAR(at.getY(), world.getTranslation().getY(), 1e-4f);
    EXPECT_NEAR(at.getZ(), world.getTranslation().getZ(), 1e-4f);
    // Place and turn travel separately: the actor gets the position, and the emitter's transform
    // gets the rotation with no translation, or the offset would count twice.
    m3g::Transform emitter;
    m_System->GetEffect()->GetEmitter(0)->GetCompositeTransform(&emitter);
    float m[16];
    emitter.Get(m);
    // Row-major: the turned X axis down the first column, no translation.
    EXPECT_NEAR(m[0], world.getCol(0).getX(), 1e-4f);
    // Element m[row * 4 + column]: m[8] is the z of the turned X axis, m[2] the x of the turned Z
    // axis, and m[3] and m[11] are the x and z of the translation.
    EXPECT_NEAR(m[8], world.getCol(0).getZ(), 1e-4f);
    EXPECT_NEAR(m[2], world.getCol(2).getX(), 1e-4f);
    EXPECT_NEAR(m[3], 0.0f, 1e-6f);
    EXPECT_NEAR(m[11], 0.0f, 1e-6f);
    // Without a real turn, an untouched identity matrix would pass the checks above.
    EXPECT_GT(std::fabs(world.getCol(0).getZ()), 0.1f) << "the car has turned";
}

TEST_F(WheelEffectsTest, AWheelInTheAirStopsTheSmokeButEmittedParticlesKeepTheSystemShown)
{
    Build();
    Slide slide;
    slide.slipDegrees = 10.0f;
    for (int i = 0; i < 10; ++i)
        Frame(slide);
    // Both conditions must hold before the wheel is lifted, or the later checks on particles
    // living on would prove nothing.
    ASSERT_TRUE(m_System->IsVisible());
    ASSERT_GT(rendering::testfiles::LiveParticles(m_System->GetEffect().get()), 0);

    // Lifted off the ground: no contact, whatever the slip says.
    m_Rig->Car().SetGroundCollider(cs::component_ptr<physics::GroundColliderComponent>());
    Frame(slide);
    ASSERT_FALSE(m_Wheel->IsInContact());
    EXPECT_EQ(m_Smoke->GetRate(), 0.0f);
    EXPECT_TRUE(m_System->IsVisible()) << "the emitted particles live on";
    // Forty frames of 33 ms make 1320 ms, more than the one second a particle lives, so the last
    // one is gone and the system can be hidden.
    for (int i = 0; i < 40; ++i)
        Frame(slide);
    EXPECT_EQ(rendering::testfiles::LiveParticles(m_System->GetEffect().get()), 0);
    EXPECT_FALSE(m_System->IsVisible());
    EXPECT_EQ(Channels(m_Smoke->GetSmokeColor().GetCurrent()), "255,255,255,255");
}

TEST_F(WheelEffectsTest, SmokeWithoutAWheelOrACarStaysOff)
{
    // With no parent, scene entry finds no wheel and says so once in the log; the Update that
    // follows has to cope with the missing wheel and leave the rate at 0.
    std::string log = CapturedStderr([&] { AttachSmoke(nullptr); });
    EXPECT_NE(log.find("has no wheel above it: its smoke stays off"), std::string::npos) << log;
    m_Smoke->Update(33);
    EXPECT_EQ(m_Smoke->GetRate(), 0.0f);
    EXPECT_FALSE(m_System->IsVisible());

    // Below a wheel of no car.
    const boost::shared_ptr<cs::Actor> wheel = cartest::NamedActor(L"wheel", Vector3(0.0f));
    // This wheel has no car above it, so the first search succeeds and the second fails, which
    // gives a different message but the same result.
    cartest::Add<RaycastWheelComponent>(wheel);
    log = CapturedStderr([&] { AttachSmoke(wheel); });
    EXPECT_NE(log.find("has no car above it"), std::string::npos) << log;
    m_Smoke->Update(33);
    EXPECT_EQ(m_Smoke->GetRate(), 0.0f);
}

}  // namespace
}  // namespace car
}  // namespace zarn
