// The gear-change flare on a car whose nitro names flame meshes from a
// scene file (see CarEffectFiles.h), with an engine that changes gear at
// once: first tops out at 15.8 m/s and second at 31.6 m/s, so two steps at
// that speed shift up. The engine's flag lasts until its next step.

#include "zarn/car/effects/GearChangeFlareComponent.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "CarEffectFiles.h"
#include "general/animation/AnimPlayer3D.h"
#include "general/models/Model.h"
#include "qx/componentsold/Actor.h"
#include "qx/componentsold/ComponentType.h"
#include "qx/componentsold/transforms/TransformComponent.h"
#include "support/Captured.h"
#include "support/GLRendererTarget.h"
#include "zarn/car/effects/NitroComponent.h"
#include "zarn/car/simulation/EngineComponent.h"
#include "zarn/car/simulation/RaycastCarComponent.h"
#include "zarn/debug/Tweaks.h"
#include "zarn/rendering/AnimatedMeshComponent.h"

namespace zarn {
namespace car {
namespace {

namespace cs = qx::componentsold;
using cartest::Ascii;
using qx::testsupport::CapturedStderr;
using Vectormath::Aos::Vector3;

// Checks a component that shows a flare model at up to two nitro exhausts when the engine shifts
// up, and hides it when its clip ends. LoadCar builds the car with its engine and nitro and makes
// the flare component, which belongs to the fixture and to no actor, so tests update it by hand.
// The order of calls matters: ShiftUp leaves the engine's shift flag set, the next flare update
// must see it, and a further engine step clears it. The pixel tests draw the stage's race world,
// where shown flares are attached.
class GearChangeFlareTest : public cartest::CarEffectTest {
protected:
    GearChangeFlareTest() : m_Tweaks(3) {}

    void SetUp() override
    {
        // The base fixture is set up first, and both models are in place before LoadCar, which
        // makes the nitro and the flares that use them.
        CarEffectTest::SetUp();
        AddEffectModel(L"/published/models/cars/fx_nitro_flame.m3g");
        AddEffectModel(GearChangeFlareComponent::kFlareModelFile);
    }
    void TearDown() override
    {
        // The flare goes before the base fixture takes down the scene and the stage it works with.
        m_Flare.reset();
        CarEffectTest::TearDown();
    }

    // "/car" with its engine, car model and a nitro naming as many of the
    // flames "flame0" to "flame2" (at x = 1, 2, 3) as asked.
    void LoadCar(int emitters)
    {
        // Three flame actors exist whatever the count. The nitro names just the first ones, so
        // with 1 it knows "/car/flame0" and the other two are plain children of the car.
        std::vector<std::string> paths;
        for (int i = 0; i < emitters; ++i)
            paths.push_back("/car/flame" + std::to_string(i));
        ASSERT_TRUE(LoadNitroCar(paths, {cartest::FlameActor("flame0", false), cartest::FlameActor("flame1", false),
                                         cartest::FlameActor("flame2", false)}));
        cs::Actor& car = *Find<NitroComponent>(L"/car")->GetActorPointer();
        for (int i = 0; i < 3; ++i) {
            // Each flame gets its own x, 1 to 3, so that a flare placed at the wrong exhaust is
            // noticed.
            car.GetChildren()[static_cast<size_t>(i)]->GetTransformComponent()->SetLocalPosition(
                Vector3(1.0f + static_cast<float>(i), 0.5f, 2.0f));
        }
        m_Engine = cs::component_ptr_cast<EngineComponent>(EngineComponent::Create());
        car.AddComponent(m_Engine);
        m_Engine->SetTweaks(&m_Tweaks);
        m_Engine->SetGears({{8.0f, 6.0f}, {20.0f, 10.0f}, {40.0f, 8.0f}, {60.0f, 6.0f}});
        m_Engine->SetTopSpeed(60.0f);
        // With no clutch time a gear change is not drawn out over later steps, which lets ShiftUp
        // count on two steps.
        m_Engine->SetClutchTimes(0.0f, 0.0f);
        m_Car = cs::component_ptr_cast<RaycastCarComponent>(RaycastCarComponent::Create());
        car.AddComponent(m_Car);
        MakeFlare(m_Car, Nitro());
    }
    cs::component_ptr<NitroComponent> Nitro()
    {
        const cs::Actor& car = *Find<NitroComponent>(L"/car")->GetActorPointer();
        return cs::component_ptr_cast<NitroComponent>(car.GetComponent(NitroComponent::Type()));
    }
    void MakeFlare(const cs::component_ptr<RaycastCarComponent>& car, const cs::component_ptr<NitroComponent>& nitro)
    {
        // The new component is built before the old one is destroyed, so for a moment both exist.
        m_Flare.reset(new GearChangeFlareComponent(car, nitro));
    }

    // Runs the engine's fixed steps at the speed; in first, two steps at
    // 15.8 m/s shift up.
    void EngineSteps(float speed, int steps)
    {
        for (int i = 0; i < steps; ++i) {
            // Speed and throttle are given anew before each 33 ms step, so the engine is held at
            // this speed whatever a step does to it.
            m_Engine->SetSpeed(speed);
            m_Engine->SetThrottlePosition(1.0f);
            m_Engine->Update(33);
        }
    }
    void ShiftUp()
    {
        // Meant for first and second gear, whose top speeds it picks. It stops right after the
        // shifting step, while the flag is still set, so no engine step may come between this call
        // and the flare update that should see it.
        const int gear = m_Engine->GetCurrentGear();
        EngineSteps(gear == 1 ? 15.8f : 31.6f, 2);
        ASSERT_TRUE(m_Engine->HasShiftedUp());
    }
    Model& Flare(int slot) { return *m_Flare->GetFlare(slot); }

    debug::Tweaks m_Tweaks;
    cs::component_ptr<EngineComponent> m_Engine;
    cs::component_ptr<RaycastCarComponent> m_Car;
    std::unique_ptr<GearChangeFlareComponent> m_Flare;
};

TEST_F(GearChangeFlareTest, FlaresOnlyForTheFirstTwoExistingEmitters)
{
    const struct {
        int emitters;
        bool slot0, slot1;
    } cases[] = {{0, false, false}, {1, true, false}, {2, true, true}, {3, true, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.emitters);
        // Dropped before LoadCar replaces the car, engine and nitro it was made from.
        m_Flare.reset();
        LoadCar(c.emitters);
        EXPECT_EQ(static_cast<bool>(m_Flare->GetFlare(0)), c.slot0);
        EXPECT_EQ(static_cast<bool>(m_Flare->GetFlare(1)), c.slot1);
        // There are two slots, so slot 2 is empty even with three emitters.
        EXPECT_FALSE(m_Flare->GetFlare(2));
        for (int slot = 0; slot < 2; ++slot) {
            if (!m_Flare->GetFlare(slot))
                continue;
            EXPECT_FALSE(Flare(slot).rootGroup->IsRenderingEnabled());
            // The clip's end reaches the component through this listener, and without it the flare
            // would stay visible.
            EXPECT_EQ(Flare(slot).animPlayer->triggerListener, m_Flare.get());
        }
        ShiftUp();
        m_Flare->Update(33);
        EXPECT_EQ(m_Stage.world->GetChildCount(), (c.slot0 ? 1 : 0) + (c.slot1 ? 1 : 0));
        // The stage's world outlives each pass. If it were not emptied, the flares of the
        // one-emitter case would be counted again in the next, giving 3 instead of 2.
        while (m_Stage.world->GetChildCount() > 0)
            m_Stage.world->RemoveChild(m_Stage.world->GetChild(0));
    }
}

TEST_F(GearChangeFlareTest, AnUpShiftShowsEachFlareAtItsExhaustUntilItsClipEnds)
{
    LoadCar(2);
    // Without a shift the flare is neither drawn nor attached to the world.
    m_Flare->Update(33);
    EXPECT_FALSE(Flare(0).rootGroup->IsRenderingEnabled());
    EXPECT_EQ(Flare(0).rootGroup->GetParent(), nullptr);

    ShiftUp();
    m_Flare->Update(33);
    for (int slot = 0; slot < 2; ++slot) {
        SCOPED_TRACE(slot);
        EXPECT_TRUE(Flare(slot).rootGroup->IsRenderingEnabled());
        EXPECT_EQ(Flare(slot).rootGroup->GetParent(), m_Stage.world.get());
        EXPECT_EQ(Ascii(Flare(slot).animPlayer->currentAnimId), "ACTIVATE");
        // The clip starts at 0 and is advanced in the same update, so it already stands at 33.
        EXPECT_EQ(Flare(slot).animPlayer->GetAnimTime(), 33);
        const Vector3 at = cartest::NodeTranslation(*Flare(slot).rootGroup);
        EXPECT_FLOAT_EQ(at.getX(), 1.0f + static_cast<float>(slot));
        EXPECT_FLOAT_EQ(at.getY(), 0.5f);
        EXPECT_FLOAT_EQ(at.getZ(), 2.0f);
    }

    // The clip's trigger hides each flare; it stays in the world.
    EngineSteps(20.0f, 1);
    // The engine step before this cleared the flag, otherwise this update would start the clip
    // again. 400 ms on top of the first 33 carry it past its end trigger.
    m_Flare->Update(400);
    EXPECT_FALSE(Flare(0).rootGroup->IsRenderingEnabled());
    EXPECT_FALSE(Flare(1).rootGroup->IsRenderingEnabled());
    EXPECT_EQ(Flare(0).rootGroup->GetParent(), m_Stage.world.get());
    const int time = Flare(0).animPlayer->GetAnimTime();
    m_Flare->Update(33);
    EXPECT_EQ(Flare(0).animPlayer->GetAnimTime(), time) << "a hidden flare does not advance";
}

TEST_F(GearChangeFlareTest, ASecondUpShiftRestartsTheClip)
{
    LoadCar(2);
    ShiftUp();
    m_Flare->Update(200);
    ASSERT_EQ(Flare(0).animPlayer->GetAnimTime(), 200);
    EngineSteps(20.0f, 1);
    // The first shift went to second gear, so this one is made at 31.6 m/s into third.
    ShiftUp();
    m_Flare->Update(33);
    // The clip was at 200. Had it run on it would read 233, so 33 shows that it began again.
    EXPECT_EQ(Flare(0).animPlayer->GetAnimTime(), 33);
    EXPECT_TRUE(Flare(0).rootGroup->IsRenderingEnabled());
}

TEST_F(GearChangeFlareTest, AnUpShiftInAnEarlierSubStepOfTheFrameMakesNoFlare)
{
    LoadCar(2);
    ShiftUp();
    EngineSteps(15.8f, 1);  // the frame's next sub-step clears the flag
    // 66 ms cover two engine steps of 33, but the flare looks at the flag once per update and sees
    // what the last step left.
    m_Flare->Update(66);
    EXPECT_FALSE(Flare(0).rootGroup->IsRenderingEnabled());
    EXPECT_EQ(m_Stage.world->GetChildCount(), 0);
}

TEST_F(GearChangeFlareTest, WithoutEngineOrNitroTheFlareStaysIdle)
{
    LoadCar(2);
    const cs::component_ptr<NitroComponent> nitro = Nitro();
    // The engine is reached through the car component, so a null car leaves the flare without one
    // even though the actor still has its engine.
    std::string log = CapturedStderr([&] { MakeFlare(cs::component_ptr<RaycastCarComponent>(), nitro); });
    EXPECT_NE(log.find("no engine on the car"), std::string::npos) << log;
    // The engine does shift, from first to second here and from second to third below, so the
    // empty world is due to the missing part and not to a missing shift.
    ShiftUp();
    m_Flare->Update(33);
    EXPECT_EQ(m_Stage.world->GetChildCount(), 0);

    log = CapturedStderr([&] { MakeFlare(m_Car, cs::component_ptr<NitroComponent>()); });
    EXPECT_NE(log.find("no nitro component on the car"), std::string::npos) << log;
    // Without a nitro there are no exhausts, so no flare model is made.
    EXPECT_FALSE(m_Flare->GetFlare(0));
    ShiftUp();
    m_Flare->Update(33);
    EXPECT_EQ(m_Stage.world->GetChildCount(), 0);
}

// On the device, through the race world alone, with an identity camera: the
// flare model is the white triangle (-1, 0), (1, 0), (0, 1), here at an
// exhaust at (0, -1), so it fills the lower middle of the picture.
class GearChangeFlarePixels : public GearChangeFlareTest {
protected:
    void SetUp() override
    {
        GearChangeFlareTest::SetUp();
        m_Target = cartest::IdentityCameraTarget();
        ASSERT_TRUE(m_Target) << "no headless GL context";
    }
    void TearDown() override
    {
        // The render target is released before the base fixture takes down its scene, the reverse
        // of SetUp.
        m_Target.reset();
        GearChangeFlareTest::TearDown();
    }

    void Draw() { cartest::DrawWorld(*m_Target, m_Stage.world.get()); }
    void ExpectFlare(bool shown)
    {
        const uint32_t flare = shown ? 0xFFFFFFFFu : 0x000000FFu;
        // Moved to the exhaust, the triangle has its corners at (-1, -1), (1, -1) and (0, 0), so
        // it stays below the middle of the picture. The two empty points would turn white if it
        // were drawn unmoved or too large.
        support::ExpectPixels(*m_Target, {
                                             {"lower middle: the flare", 32, 56, flare},
                                             {"upper middle: empty", 32, 8, 0x000000FFu},
                                             {"lower left corner: outside the triangle", 2, 34, 0x000000FFu},
                                         });
    }

    std::unique_ptr<support::GLRendererTarget> m_Target;
};

TEST_F(GearChangeFlarePixels, TheFlareShowsAtTheExhaustForItsClipAfterAnUpShift)
{
    LoadCar(1);
    // The exhaust moves after the flare was made, so the flare has to take its place at the shift
    // and not when it is built.
    Find<NitroComponent>(L"/car")->GetEmitter(0)->GetActorPointer()->GetTransformComponent()->SetLocalPosition(
        Vector3(0.0f, -1.0f, 0.0f));
    m_Flare->Update(33);
    Draw();
    ExpectFlare(false);

    ShiftUp();
    m_Flare->Update(33);
    Draw();
    ExpectFlare(true);

    // Clears the shift flag, so that the long update ends the clip instead of starting it again.
    EngineSteps(20.0f, 1);
    m_Flare->Update(400);  // past the clip's end trigger
    Draw();
    ExpectFlare(false);
}

TEST_F(GearChangeFlareTest, TheTypeOnlyNamesTheComponent)
{
    const cs::ComponentType* type = GearChangeFlareComponent::Type();
    EXPECT_EQ(type->GetName(), L"GearChangeFlareComponent");
    EXPECT_EQ(type->GetParent(), general::components::UpdateComponent::Type());
    // The component needs a car and a nitro to be built, so its type cannot create one by name and
    // returns null.
    EXPECT_FALSE(type->Create());
}

}  // namespace
}  // namespace car
}  // namespace zarn
