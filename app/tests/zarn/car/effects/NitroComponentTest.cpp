// The nitro flames on a car read from a scene file: two animated flame
// meshes with the effect clips (see CarEffectFiles.h), a prefab entry that
// names nothing, and the camera-space model of the player's car.

#include "zarn/car/effects/NitroComponent.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CarEffectFiles.h"
#include "general/animation/AnimPlayer3D.h"
#include "general/models/Model.h"
#include "microedition/m3g/World.h"
#include "qx/componentsold/Actor.h"
#include "qx/componentsold/ComponentType.h"
#include "qx/componentsold/transforms/TransformComponent.h"
#include "support/Captured.h"
#include "support/GLRendererTarget.h"
#include "zarn/cameras/CameraSpaceEffect.h"
#include "zarn/rendering/AnimatedMeshComponent.h"
#include "zarn/rendering/IRaceWorldSource.h"

namespace zarn {
namespace car {
namespace {

namespace cs = qx::componentsold;
using cartest::Ascii;
using qx::testsupport::CapturedStderr;
using rendering::AnimatedMeshComponent;

// Drives the nitro component through the calls an engine makes and follows the flames' clips and
// visibility. Two switches are at work: whether nitro is on, which decides the next clip, and
// whether the effect is shown, which Update carries over to the meshes and actors. The animation
// players report the end of each clip back to the component, which then picks the next clip for
// the player that reported. Tests therefore load a car first, then switch, then advance the
// players, and call Update before they look at visibility.
const wchar_t kFlameModel[] = L"/published/models/cars/fx_nitro_flame.m3g";

class NitroComponentTest : public cartest::CarEffectTest {
protected:
    void SetUp() override
    {
        CarEffectTest::SetUp();
        // The flame model has to be in place before a scene is loaded, since the flame actors read
        // it while loading.
        AddEffectModel(kFlameModel);
    }

    // The car actor "/car" with the nitro naming the paths and the flames
    // "flame_l" and "flame_r" below it.
    void LoadCar(const std::vector<std::string>& paths)
    {
        ASSERT_TRUE(LoadNitroCar(paths, {cartest::FlameActor("flame_l", true), cartest::FlameActor("flame_r", true)}));
        m_Nitro = Find<NitroComponent>(L"/car");
        ASSERT_NE(m_Nitro, nullptr);
    }
    void LoadTwoFlames() { LoadCar({"/car/flame_l", "/car/flame_r"}); }

    // The index must be below GetEmitterCount, because GetEmitter gives null beyond it and the
    // result is followed at once.
    AnimPlayer3D& Player(size_t emitter) { return *m_Nitro->GetEmitter(emitter)->GetAnimPlayer(); }
    static bool Shown(const AnimatedMeshComponent& emitter)
    {
        return emitter.GetMesh()->IsRenderingEnabled() && emitter.GetActorPointer()->IsSelfEnabled();
    }
    // This is not simply the opposite of Shown: an emitter with only one of its two switches
    // changed is neither, and so fails both checks.
    static bool Hidden(const AnimatedMeshComponent& emitter)
    {
        return !emitter.GetMesh()->IsRenderingEnabled() && !emitter.GetActorPointer()->IsSelfEnabled();
    }
    // Every emitter's player by the step; its triggers reach the nitro.
    void Advance(float milliseconds)
    {
        // Only the players move here, so clips can change at their triggers, but visibility waits
        // for the component's next Update.
        for (size_t i = 0; i < m_Nitro->GetEmitterCount(); ++i)
            Player(i).UpdateAnim(milliseconds);
    }
    // The engine starting nitro on a shown car.
    void StartNitro()
    {
        // EnableEffect and EnableNitro set the switches and start the clips; the Update that
        // follows is what makes the flames visible.
        m_Nitro->EnableEffect(true);
        m_Nitro->EnableNitro();
        m_Nitro->Update(33);
    }

    // Points into the loaded scene and owns nothing; it is null until LoadCar has found the
    // component.
    NitroComponent* m_Nitro = nullptr;
};

TEST_F(NitroComponentTest, TheTypeIsAnUpdateComponentLoadedAfterTheMeshesItNames)
{
    const cs::ComponentType* type = NitroComponent::Type();
    EXPECT_EQ(type->GetName(), L"NitroComponent");
    EXPECT_EQ(type->GetParent(), general::components::UpdateComponent::Type());
    // Made through the type, as a scene loader would do it, so the defaults below are those before
    // any data is read.
    const cs::component_ptr<cs::Component> made = type->Create();
    const NitroComponent* nitro = dynamic_cast<const NitroComponent*>(made.get());
    ASSERT_NE(nitro, nullptr);
    // The flames are named by path, so the component has to be read after the animated meshes it
    // looks up.
    EXPECT_EQ(nitro->GetDeserializePriority(), 5);
    EXPECT_EQ(nitro->GetLayerName(), L"Default");
    EXPECT_FALSE(nitro->IsNitroOn());
    EXPECT_FALSE(nitro->IsEffectShown());
    EXPECT_FALSE(nitro->GetCameraSpaceEffect());
    // The pointer type does not free a component that has no actor, so this is done by hand, after
    // the last use of nitro.
    delete made.get();  // never attached
}

TEST_F(NitroComponentTest, TheFlamesLoadInDataOrderHiddenAndAnEntryNamingNothingIsSkipped)
{
    // The right flame is named first and a bad path sits in the middle, so both the order and the
    // closing of the gap can be seen.
    std::string log = CapturedStderr([&] { LoadCar({"/car/flame_r", "/car/nothing", "/car/flame_l"}); });
    ASSERT_EQ(m_Nitro->GetEmitterCount(), 2u);
    EXPECT_EQ(m_Nitro->GetEmitter(0).get(), Find<AnimatedMeshComponent>(L"/car/flame_r"));
    EXPECT_EQ(m_Nitro->GetEmitter(1).get(), Find<AnimatedMeshComponent>(L"/car/flame_l"));
    // An index past the end gives a null pointer, whether it is one too far or a hundred.
    EXPECT_FALSE(m_Nitro->GetEmitter(2));
    EXPECT_FALSE(m_Nitro->GetEmitter(100));
    // The message gives the place in the data, 1, although the emitter after it moves up to that
    // index.
    EXPECT_NE(log.find("NitroMeshArray entry 1 (\"/car/nothing\") names no animated mesh"), std::string::npos)
        << log;
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_TRUE(Hidden(*m_Nitro->GetEmitter(i))) << i;
        // This link is what brings the ends of the clips back to OnAnimTrigger.
        EXPECT_EQ(Player(i).triggerListener, m_Nitro) << i;
    }
}

TEST_F(NitroComponentTest, EnableEffectShowsTheFlamesAtTheNextUpdate)
{
    LoadTwoFlames();
    m_Nitro->EnableEffect(true);
    // The switch alone changes nothing on screen; the flames follow it at the next Update.
    EXPECT_TRUE(Hidden(*m_Nitro->GetEmitter(0)));
    m_Nitro->Update(33);
    EXPECT_TRUE(Shown(*m_Nitro->GetEmitter(0)));
    EXPECT_TRUE(Shown(*m_Nitro->GetEmitter(1)));
    m_Nitro->EnableEffect(false);
    m_Nitro->Update(33);
    EXPECT_TRUE(Hidden(*m_Nitro->GetEmitter(0)));
    EXPECT_TRUE(Hidden(*m_Nitro->GetEmitter(1)));
}

TEST_F(NitroComponentTest, EnableNitroStartsTheStartClipOnEveryFlame)
{
    LoadTwoFlames();
    // Player 0 is put on another clip first, so the test shows that a running clip is replaced.
    Player(0).SetAnim(L"ACTIVE", 0x30);
    StartNitro();
    EXPECT_TRUE(m_Nitro->IsNitroOn());
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(Ascii(Player(i).currentAnimId), "ACTIVATE") << i;
        // The time is still 0 after the component's own Update, so that call does not advance the
        // flames' clips.
        EXPECT_EQ(Player(i).GetAnimTime(), 0) << i;
    }
}

TEST_F(NitroComponentTest, TheTriggersSteerTheClipsByTheNitroSwitch)
{
    // Each row pairs the nitro switch with a trigger. The three end triggers choose between going
    // on and winding down, and only the end clip finishing with nitro off turns the effect off; an
    // unknown trigger changes nothing.
    const struct {
        const char* name;
        bool nitroOn;
        const char* trigger;
        const char* clipAfter;  // the clip of the reporting player
        bool effectShownAfter;
    } cases[] = {
        {"start clip ends with nitro on: held clip", true, "EndActivate", "ACTIVE", true},
        {"start clip ends with nitro off: end clip", false, "EndActivate", "DEACTIVATE", true},
        {"held clip ends with nitro on: it goes on", true, "EndLoop", "ACTIVE", true},
        {"held clip ends with nitro off: end clip", false, "EndLoop", "DEACTIVATE", true},
        {"end clip ends with nitro on: starts again", true, "EndDeactivate", "ACTIVATE", true},
        {"end clip ends with nitro off: effect off", false, "EndDeactivate", "ACTIVE", false},
        {"another trigger: nothing", true, "Sparkle", "ACTIVE", true},
        {"another trigger with nitro off: nothing", false, "Sparkle", "ACTIVE", true},
    };
    LoadTwoFlames();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // One car serves all rows, so the effect is switched on again each time, as an earlier row
        // may have ended it.
        m_Nitro->EnableEffect(true);
        m_Nitro->EnableNitro();
        if (!c.nitroOn)
            m_Nitro->DisableNitro();
        // Both players are set to the held clip after EnableNitro, which would otherwise have left
        // them on the start clip.
        Player(0).SetAnim(L"ACTIVE", 0x30);
        Player(1).SetAnim(L"ACTIVE", 0x30);
        // The trigger is called directly in the name of player 1, and the plain characters are
        // widened one by one to make the string.
        m_Nitro->OnAnimTrigger(qx::String(std::wstring(c.trigger, c.trigger + std::string(c.trigger).size())),
                               &Player(1));
        EXPECT_EQ(Ascii(Player(1).currentAnimId), c.clipAfter);
        // Player 0 did not report, so its clip must stay as it was.
        EXPECT_EQ(Ascii(Player(0).currentAnimId), "ACTIVE");
        EXPECT_EQ(m_Nitro->IsEffectShown(), c.effectShownAfter);
    }
}

TEST_F(NitroComponentTest, TheHeldClipFollowsItsOwnLoopSetting)
{
    LoadTwoFlames();
    StartNitro();
    // Ten frames are enough to finish the start clip, whose end trigger moves the players to the
    // held clip.
    Advance(10 * cartest::kEffectFrameMs);
    ASSERT_EQ(Ascii(Player(0).currentAnimId), "ACTIVE");
    // The prefab's held clip does not loop: the nitro leaves it that way.
    EXPECT_EQ(Player(0).flags & AnimPlayer3D::kLooping, 0u);
}

TEST_F(NitroComponentTest, DisableNitroAloneEndsTheBurnAtTheNextEndTrigger)
{
    LoadTwoFlames();
    StartNitro();
    Advance(10 * cartest::kEffectFrameMs);  // "EndActivate": held clip
    ASSERT_EQ(Ascii(Player(0).currentAnimId), "ACTIVE");

    m_Nitro->DisableNitro();
    // An update in between shows that switching nitro off does not cut the held clip short or hide
    // the flame.
    m_Nitro->Update(33);
    EXPECT_FALSE(m_Nitro->IsNitroOn());
    EXPECT_EQ(Ascii(Player(0).currentAnimId), "ACTIVE");
    EXPECT_TRUE(Shown(*m_Nitro->GetEmitter(0)));

    Advance(10 * cartest::kEffectFrameMs);  // "EndLoop"
    EXPECT_EQ(Ascii(Player(0).currentAnimId), "DEACTIVATE");
    EXPECT_EQ(Ascii(Player(1).currentAnimId), "DEACTIVATE");
    // The flames stay visible through the end clip, because the effect is still shown while it
    // plays.
    m_Nitro->Update(33);
    EXPECT_TRUE(Shown(*m_Nitro->GetEmitter(0)));

    Advance(10 * cartest::kEffectFrameMs);  // "EndDeactivate"
    // The trigger clears the effect switch at once, while the meshes are hidden by the Update that
    // follows.
    EXPECT_FALSE(m_Nitro->IsEffectShown());
    m_Nitro->Update(33);
    EXPECT_TRUE(Hidden(*m_Nitro->GetEmitter(0)));
    EXPECT_TRUE(Hidden(*m_Nitro->GetEmitter(1)));
}

TEST_F(NitroComponentTest, DisableNitroDuringTheStartClipGoesStraightToTheEndClip)
{
    LoadTwoFlames();
    StartNitro();
    // Five of the ten frames leave the players in the middle of the start clip when nitro is
    // switched off.
    Advance(5 * cartest::kEffectFrameMs);
    m_Nitro->DisableNitro();
    Advance(5 * cartest::kEffectFrameMs);  // "EndActivate"
    // The start clip runs to its end and the choice is made there, so the held clip is never
    // entered.
    EXPECT_EQ(Ascii(Player(0).currentAnimId), "DEACTIVATE");
}

TEST_F(NitroComponentTest, ADisabledActorTurnsTheEffectOffAndEnablingItDoesNotRestoreIt)
{
    LoadTwoFlames();
    StartNitro();
    // The component's own active state is noted because switching the actor must end the effect
    // without changing that state.
    const bool activeBefore = m_Nitro->IsActive();
    cs::Actor& car = *m_Nitro->GetActorPointer();

    car.SetEnabled(false);
    EXPECT_FALSE(m_Nitro->IsEffectShown());
    EXPECT_EQ(m_Nitro->IsActive(), activeBefore);
    car.SetEnabled(true);
    EXPECT_FALSE(m_Nitro->IsEffectShown());
    EXPECT_EQ(m_Nitro->IsActive(), activeBefore);
    // Updating after the actor is back shows that the flames do not return on their own.
    m_Nitro->Update(33);
    EXPECT_TRUE(Hidden(*m_Nitro->GetEmitter(0)));

    // Only the engine shows it again.
    m_Nitro->EnableEffect(true);
    m_Nitro->Update(33);
    EXPECT_TRUE(Shown(*m_Nitro->GetEmitter(0)));
}

TEST_F(NitroComponentTest, ACarWithoutFlamesTakesTheEngineCalls)
{
    LoadCar({});
    EXPECT_EQ(m_Nitro->GetEmitterCount(), 0u);
    // With no emitters the calls have nothing to start or show, but they must still keep their
    // switches and not fail.
    StartNitro();
    m_Nitro->DisableNitro();
    m_Nitro->EnableEffect(false);
    m_Nitro->Update(33);
    EXPECT_FALSE(m_Nitro->IsEffectShown());
    EXPECT_TRUE(m_Stage.world->GetChildCount() == 0);
}

TEST_F(NitroComponentTest, TheEngineOnTheCarSwitchesIt)
{
    LoadTwoFlames();
    cs::Actor& car = *m_Nitro->GetActorPointer();
    // The engine joins a car that already has its nitro, and from here on the test speaks to the
    // engine alone.
    const cs::component_ptr<EngineComponent> engine =
        cs::component_ptr_cast<EngineComponent>(EngineComponent::Create());
    car.AddComponent(engine);
    engine->EnableNitroEffect(true);
    engine->SetNitroActive(true);
    EXPECT_TRUE(m_Nitro->IsNitroOn());
    EXPECT_TRUE(m_Nitro->IsEffectShown());
    // No update has run yet, so the clip was started by the engine's call itself.
    EXPECT_EQ(Ascii(Player(0).currentAnimId), "ACTIVATE");
    engine->SetNitroActive(false);
    EXPECT_FALSE(m_Nitro->IsNitroOn());
    // This differs from DisableNitro alone, which keeps the effect on until the end clip is done.
    EXPECT_FALSE(m_Nitro->IsEffectShown()) << "stopping nitro turns the effect off at once";

    // A hidden car starts nitro without showing it.
    engine->EnableNitroEffect(false);
    engine->SetNitroActive(true);
    EXPECT_TRUE(m_Nitro->IsNitroOn());
    EXPECT_FALSE(m_Nitro->IsEffectShown());
}

TEST_F(NitroComponentTest, TheCameraSpaceModelJoinsTheWorldAndTheCamerasWhenFirstShown)
{
    // The model file is added before the effect is created, because creating it reads the file.
    AddEffectModel(NitroComponent::kCameraSpaceModelFile);
    LoadTwoFlames();
    ASSERT_TRUE(m_Nitro->CreateCameraSpaceEffect());
    const boost::shared_ptr<cameras::CameraSpaceEffect> effect = m_Nitro->GetCameraSpaceEffect();
    ASSERT_TRUE(effect);
    Model& model = *effect->GetModel();
    ASSERT_TRUE(model.animPlayer);
    // The camera-space model reports to the same component as the flames, so its clips are steered
    // by the same triggers.
    EXPECT_EQ(model.animPlayer->triggerListener, m_Nitro);
    EXPECT_FALSE(model.rootGroup->IsRenderingEnabled());

    // Hidden: not attached, yet its clip runs on.
    model.animPlayer->SetAnim(L"ACTIVATE", 0x30);
    // The component's Update advances this model's clip itself, by the full 80 milliseconds, even
    // while hidden.
    m_Nitro->Update(80);
    EXPECT_EQ(model.rootGroup->GetParent(), nullptr);
    EXPECT_TRUE(m_Stage.cameraSpaceEffects.empty());
    EXPECT_EQ(model.animPlayer->GetAnimTime(), 80);
    EXPECT_FALSE(effect->visible);

    StartNitro();
    // The model was already 80 milliseconds into a clip, and starting nitro puts it on the start
    // clip along with the flames.
    EXPECT_EQ(Ascii(model.animPlayer->currentAnimId), "ACTIVATE");
    m_Nitro->Update(33);
    // Joining the world and the camera list is put off until the effect is first shown, so a car
    // that never uses nitro adds nothing to either.
    EXPECT_EQ(model.rootGroup->GetParent(), m_Stage.world.get());
    ASSERT_EQ(m_Stage.cameraSpaceEffects.size(), 1u);
    EXPECT_EQ(m_Stage.cameraSpaceEffects[0], effect);
    EXPECT_TRUE(effect->visible);
    EXPECT_TRUE(model.rootGroup->IsRenderingEnabled());

    // Registered once, however often it shows.
    m_Nitro->EnableEffect(false);
    m_Nitro->Update(33);
    EXPECT_FALSE(effect->visible);
    m_Nitro->EnableEffect(true);
    m_Nitro->Update(33);
    EXPECT_EQ(m_Stage.cameraSpaceEffects.size(), 1u);
    // The single child is the camera-space model; the flames join the world in their own updates,
    // which are not run here.
    EXPECT_EQ(m_Stage.world->GetChildCount(), 1);
}

TEST_F(NitroComponentTest, AMissingCameraSpaceModelGivesNoEffect)
{
    LoadTwoFlames();
    // Starts as true so that the false below can only come from the call.
    bool made = true;
    std::string log = CapturedStderr([&] { made = m_Nitro->CreateCameraSpaceEffect(); });
    EXPECT_FALSE(made);
    EXPECT_FALSE(m_Nitro->GetCameraSpaceEffect());
    EXPECT_NE(log.find("fx_nitro_bonnet_bumper.m3g\" gives no model"), std::string::npos) << log;
    // A missing model must not stop the nitro, so it is started once more without the effect.
    StartNitro();
}

// On the device, through the race world alone, with an identity camera: the
// flame model is the white triangle (-1, 0), (1, 0), (0, 1), its flame actor
// at (0, -1), so that a shown flame fills the lower middle of the picture.
class NitroPixels : public NitroComponentTest, public rendering::IRaceWorldSource {
protected:
    void SetUp() override
    {
        NitroComponentTest::SetUp();
        // The target comes after the base set-up, and the test ends here if no context can be had.
        m_Target = cartest::IdentityCameraTarget();
        ASSERT_TRUE(m_Target) << "no headless GL context";
    }
    void TearDown() override
    {
        // The target is released first, before the base class takes down what was drawn with it.
        m_Target.reset();
        NitroComponentTest::TearDown();
    }
    // Lends the stage's world to the flames; the stage goes on owning it.
    m3g::World* GetRaceWorld() override { return m_Stage.world.get(); }

    // The nitro's frame, then the flame's own.
    void Frame()
    {
        // The order matters: the nitro decides visibility, the flame's own update then acts on it,
        // and drawing comes last so that it shows this frame's state.
        m_Nitro->Update(33);
        m_Nitro->GetEmitter(0)->Update(33);
        cartest::DrawWorld(*m_Target, m_Stage.world.get());
    }
    void ExpectFlame(bool shown)
    {
        // The colours are red, green, blue and alpha from the highest byte down, so a hidden flame
        // leaves opaque black. The upper point stays black in both cases, which shows that the
        // flame is at its actor's place and does not cover the whole picture.
        support::ExpectPixels(*m_Target, {
                                             {"lower middle: the flame", 32, 56, shown ? 0xFFFFFFFFu : 0x000000FFu},
                                             {"upper middle: empty", 32, 8, 0x000000FFu},
                                         });
    }

    std::unique_ptr<support::GLRendererTarget> m_Target;
};

TEST_F(NitroPixels, TheFlameDrawsAtItsExhaustOnlyWhileTheEffectIsShown)
{
    LoadCar({"/car/flame_l"});
    // The race's world from here on: the flames join it on their first
    // update while shown.
    m_Scene->SetContext(boost::shared_ptr<cs::ISceneContext>(this, [](const void*) {}));
    // Moving the actor down by 1 puts the triangle at (-1, -1), (1, -1) and (0, 0), wholly in the
    // lower half.
    m_Nitro->GetEmitter(0)->GetActorPointer()->GetTransformComponent()->SetLocalPosition(
        Vectormath::Aos::Vector3(0.0f, -1.0f, 0.0f));
    // A frame before nitro starts gives the black picture against which the flame is judged.
    Frame();
    ExpectFlame(false);

    StartNitro();
    Frame();
    ExpectFlame(true);

    // Hiding the effect has to clear the flame in the very next frame, although it has joined the
    // world by then.
    m_Nitro->EnableEffect(false);
    Frame();
    ExpectFlame(false);
}

}  // namespace
}  // namespace car
}  // namespace zarn
