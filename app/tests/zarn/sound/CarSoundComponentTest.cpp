/*
 * Drives CarSoundComponent through a real sound manager and checks which audio instances exist,
 * with which volume, position and parameter values. The fixture first writes small generated event
 * projects and sample banks as resources and loads the game events; MakeCar then hangs a component
 * on a fresh car rig. A test calls the component's start, stop and play methods, moves time with
 * SoundFrame or with the separate steps, and reads the result back from an inspection snapshot.
 * Rig and snapshot are shared members, so a new car ends the life of the previous component and a
 * new lookup replaces the previous snapshot. VoiceLineTest adds an unmuted speaker on top for the
 * queue of spoken lines.
 */
#include "zarn/car/sound/CarSoundComponent.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "../car/CarRig.h"
#include "SoundFixture.h"
#include "qx/componentsold/ComponentType.h"
#include "support/AudioProjectBuilder.h"
#include "support/SampleBankBuilder.h"
#include "zarn/sound/Sound.h"
#include "zarn/sound/SoundLoader.h"

namespace zarn {
namespace car {
namespace {

using cartest::ActorPtr;
using cartest::CarRig;
using qx::audio::InstanceInspection;
using qx::testsupport::AudioProjectBuilder;
using qx::testsupport::SampleBankBuilder;
using sound::testing::SoundFixture;
using Vectormath::Aos::Vector3;

// Clip lengths below are given in frames at this rate: 800 frames last 0.1 s and 8000 last one
// second.
constexpr uint32_t kRate = 8000;  // Hz
// The first part is the project name given to the builder in EngineProject, the rest is the event
// name there.
const char* const kEngine = "boxv8/car/boxv8/boxv8_engine";

// Effects: short one-shots, held loops with the gadgets' parameters, a
// siren of 0.1 s so that it ends within a frame or two.
std::string EffectsProject()
{
    // The project name becomes the first part of each path, so "collisions/car_light" is looked up
    // as "effects/collisions/car_light".
    AudioProjectBuilder p("effects");
    p.Category("sounds/in_game/collisions")
        .Category("sounds/in_game/powerups")
        .Category("sounds/in_game/tyres")
        .Category("sounds/in_game/vo")
        .Category("sounds/vo_cinematic");
    // These have no loop and use the 800 frame click, so an instance ends by itself after 0.1 s.
    // The player cop's siren is in this list without a 3D mode, unlike the siren of an AI cop.
    for (const char* name : {"collisions/car_light", "collisions/car_medium", "collisions/car_heavy",
                             "collisions/overdrive", "powerups/emp_cop_lockon", "powerups/emp_racer_lockon",
                             "powerups/emp_cop_hit", "powerups/spikestrip_hit", "powerups/spikestrip_cop",
                             "cop_player/siren"})
        p.Event(name).Line("category sounds/in_game/collisions").Line("layer effects.fsb click").End();
    // This event and the AI cop's siren are 3D because the tests read back the position they were
    // given.
    p.Event("powerups/spikestrip_drop").Line("mode 3d").Line("layer effects.fsb click").End();
    p.Event("cop_3d/siren").Line("mode 3d").Line("layer effects.fsb click").End();
    // Each held event carries one parameter of its own. For nitro, the racer's jammer and the
    // racer's EMP hit, the tests look for a key-off on exactly this name, so a change here must be
    // made there as well.
    const struct {
        const char* name;
        const char* parameter;
    } held[] = {
        {"powerups/nitro", "nitro"},          {"powerups/overdrive_stream", "level"},
        {"powerups/jammer_cop", "jammer"},    {"powerups/jammer_racer", "jammer"},
        {"powerups/emp_racer_hit", "emp"},    {"powerups/roadblock_start", "level"},
    };
    // Looped events do not run out with their clip, so a test that sees one disappear knows that
    // it was stopped.
    for (const auto& h : held) {
        const std::string parameter = std::string("parameter ") + h.parameter + " 0 1";
        p.Event(h.name).Line("loop on").Line(parameter).Line("layer effects.fsb hum").End();
    }
    // Both looped and 3D: it has to last while the car moves, and its position is compared before
    // and after.
    p.Event("powerups/oilslick").Line("mode 3d").Line("loop on").Line("layer effects.fsb hum").End();
    // All seven share the same two parameters, whatever the ground. The ranges are wider than the
    // values the tests expect, a skidFactor from -0.25 to 1 and a speed of 12.5, so none of these
    // lies outside its range.
    for (const char* name : {"tyres/asphalt", "tyres/cement", "tyres/gravel", "tyres/dirt", "tyres/sand",
                             "tyres/grass", "tyres/chassis_resonance"})
        p.Event(name)
            .Line("category sounds/in_game/tyres")
            .Line("loop on")
            .Line("parameter speed 0 100")
            .Line("parameter skidFactor -1 2")
            .Line("layer effects.fsb hum")
            .End();
    return p.Text();
}

// Names inside the project. Requests in the tests use the full form with the project in front,
// such as "vo/cop/line/one".
const char* const kVoiceLines[] = {"cop/jammer/lockon", "racer/jammer/lockon", "cop/racer_uturn/uturn",
                                   "cop/line/one",      "cop/line/two",        "intro/takedown"};
// Longer than the two seconds an urgent line may wait, so a second urgent line behind this one
// expires before its turn.
const char* const kLongLine = "cop/line/long";

// Every line lasts one second, but the long one three.
std::string VOProject()
{
    AudioProjectBuilder p("vo");
    p.Category("sounds/in_game/vo");
    for (const char* name : kVoiceLines)
        p.Event(name).Line("category sounds/in_game/vo").Line("layer vo.fsb line").End();
    p.Event(kLongLine).Line("category sounds/in_game/vo").Line("layer vo.fsb long").End();
    return p.Text();
}

std::string EngineProject()
{
    AudioProjectBuilder p("boxv8");
    p.Category("sounds/in_game/engine");
    // LOAD runs from 0 to 1 while the engine reports its load from a lower bound of -1, so the
    // component has to rescale it; the engine test repeats that sum.
    p.Event("car/boxv8/boxv8_engine")
        .Line("category sounds/in_game/engine")
        .Line("loop on")
        .Line("parameter RPM 0 10000")
        .Line("parameter LOAD 0 1")
        .Line("layer boxv8.fsb hum")
        .End();
    return p.Text();
}

// Builds a bank with the 0.1 s click plus one named clip of the given length. Both looped and
// one-shot events can thus draw on the same bank file.
std::string Bank(const char* name, uint32_t frames, bool loop)
{
    SampleBankBuilder bank;
    bank.ConstantClip("click", kRate, 800, 1000);
    SampleBankBuilder& clip = bank.ConstantClip(name, kRate, frames, 2000);
    // The loop covers the whole named clip, from frame 0 for its full length; the click is left
    // without one, so one-shots still end.
    if (loop)
        clip.Loop(0, frames);
    return bank.Text();
}

std::string VOBank()
{
    SampleBankBuilder bank;
    // As many frames as the rate gives one second, and three times as many give three. The timings
    // in the voice line tests are built on these two lengths.
    bank.ConstantClip("line", kRate, kRate, 2000);
    bank.ConstantClip("long", kRate, 3 * kRate, 2000);
    return bank.Text();
}

// Gives each test the loaded projects and helpers to build a car, advance time and look up live
// instances. There is room for one car at a time.
class CarSoundComponentTest : public SoundFixture {
protected:
    void SetUp() override
    {
        // The base fixture comes first because the resources written to below belong to it.
        SoundFixture::SetUp();
        // Each project sits beside its sample bank, and the layers name the bank by file name
        // alone, so the two must keep matching names and folders.
        const struct {
            const char* path;
            std::string contents;
        } files[] = {
            {"published/sounds/effects/effects.fev", EffectsProject()},
            {"published/sounds/effects/effects.fsb", Bank("hum", 8000, true)},
            {"published/sounds/vo/vo.fev", VOProject()},
            {"published/sounds/vo/vo.fsb", VOBank()},
            {"published/sounds/engine/boxv8.fev", EngineProject()},
            {"published/sounds/engine/boxv8.fsb", Bank("hum", 8000, true)},
        };
        // A failed write is fatal and leaves SetUp at once, so no test body runs against half a
        // set of files.
        for (const auto& file : files)
            ASSERT_TRUE(Resources().WriteFile(file.path, file.contents)) << file.path;
        // Comes after the loop because the events can be loaded only once their files exist.
        sound::SoundLoader::LoadGameEvents();
    }
    void TearDown() override
    {
        // The car, and with it the component and the sounds it holds, must go while the sound
        // manager of the base fixture still stands.
        m_Rig.reset();
        SoundFixture::TearDown();
    }

    // A box car on asphalt with the sound component on its top actor (or,
    // with `onChild`, on its chassis), in the scene.
    CarSoundComponent* MakeCar(bool player, bool cop, const wchar_t* base = L"boxv8", bool onChild = false)
    {
        // The new rig is built before the old one is destroyed. Any component pointer from an
        // earlier call is dead afterwards, so a test must finish with one car before it asks for
        // the next.
        m_Rig.reset(new CarRig());
        m_Rig->Step();
        const ActorPtr& car = m_Rig->CarActor();
        // The actor takes ownership through the component_ptr below; the raw pointer handed back
        // is only borrowed and lasts as long as the rig, or until RemoveComponent.
        auto* component = new CarSoundComponent(player, cop, base);
        cartest::cs::Actor* holder = onChild ? car->GetChildren().front().get() : car.get();
        holder->AddComponent(cartest::cs::component_ptr<cartest::cs::Component>(component));
        // The hook is called by hand with a null scene. After it the component has found its car
        // and made what belongs to its role, which the tests expect to be ready when this function
        // returns.
        component->OnActorAddedToScene(nullptr);
        return component;
    }

    void RemoveComponent(CarSoundComponent* component)
    {
        // Asks the component for its own actor, so it works for a holder at the top and for one on
        // the chassis. The pointer must not be used afterwards.
        component->GetActorPointer()->RemoveComponent(component);
    }

    // One game frame: the sound step, the frame step, the audio update.
    void SoundFrame(CarSoundComponent& c, int32_t milliseconds = 33)
    {
        // The order matters: what the component starts, stops or changes in its two steps reaches
        // the audio update of the same frame. Tests that need to see a state between these steps
        // call them separately.
        c.Update(qx::Timestep(milliseconds));
        c.FrameUpdate(qx::Timestep(milliseconds));
        Frame(milliseconds);
    }

    // Returns the first instance with this path from a new snapshot, or null. The pointer leads
    // into m_Snapshot, so the next Find, FindParameter, Parameter or KeyedOff makes it invalid;
    // values needed for longer must be copied.
    const InstanceInspection* Find(const std::string& path)
    {
        m_Snapshot = Inspect();
        return m_Snapshot.FindInstance(path);
    }
    // The named parameter of the first live instance of the path, or null.
    const qx::audio::ParameterInspection* FindParameter(const std::string& path, const char* name)
    {
        // The result points into the snapshot that Find has just stored, with the same short life.
        const InstanceInspection* i = Find(path);
        if (i) {
            for (const qx::audio::ParameterInspection& p : i->m_Parameters) {
                if (p.m_Name == name)
                    return &p;
            }
        }
        return nullptr;
    }
    // Reads a value that must exist. If it does not, the test fails here and gets NaN, which
    // equals nothing, so the comparison in the caller fails as well instead of passing by chance.
    float Parameter(const std::string& path, const char* name)
    {
        const qx::audio::ParameterInspection* p = FindParameter(path, name);
        EXPECT_NE(nullptr, p) << path << " " << name;
        return p ? p->m_Value : std::nanf("");
    }
    bool KeyedOff(const std::string& path, const char* name)
    {
        // False also when there is no such instance, so a test that expects true proves two
        // things: the sound is still there, and its parameter was released.
        const qx::audio::ParameterInspection* p = FindParameter(path, name);
        return p && p->m_KeyedOff;
    }

    // Owns the car, its actors and, through them, the component under test.
    std::unique_ptr<CarRig> m_Rig;
    // Kept as a member so that the pointers returned by the lookups stay valid until the next one.
    qx::audio::AudioInspection m_Snapshot;
};

TEST_F(CarSoundComponentTest, IsAComponentTypeMadeInCodeOnly)
{
    EXPECT_EQ(L"CarSoundComponent", CarSoundComponent::Type()->GetName());
    // Compares the direct parent, so a class put between the two would fail here.
    EXPECT_EQ(qx::componentsold::Component::Type(), CarSoundComponent::Type()->GetParent());
}

TEST_F(CarSoundComponentTest, FindsTheCarFromAnywhereInItsActorTree)
{
    // The engine depends on being the player and the siren on being a cop, while the two together
    // choose between the 2D and the 3D siren. The middle case puts the component on a child actor,
    // from where it must search upwards to find the car.
    const struct {
        const char* name;
        bool player;
        bool cop;
        bool onChild;
        bool engine;
        const char* siren;
    } cases[] = {
        {"player racer", true, false, false, true, nullptr},
        {"player cop on the chassis", true, true, true, true, "effects/cop_player/siren"},
        {"AI cop", false, true, false, false, "effects/cop_3d/siren"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CarSoundComponent* sound = MakeCar(c.player, c.cop, L"boxv8", c.onChild);
        // Compares addresses: it has to be this very car, not an equal one.
        EXPECT_EQ(&m_Rig->Car(), sound->GetCar());
        EXPECT_EQ(c.engine, sound->GetEngine() != nullptr);
        EXPECT_EQ(4u, m_Rig->Car().GetWheels().size());
        ASSERT_EQ(c.siren != nullptr, static_cast<bool>(sound->GetSirenSound()));
        if (c.siren) {
            EXPECT_EQ(qx::StringFromStdString(c.siren), sound->GetSirenSound()->GetEventID());
            EXPECT_FALSE(sound->GetSirenSound()->IsPlaying()) << "made, not started";
        }
        EXPECT_EQ(CarSoundComponent::kNoTyreMaterial, sound->GetTyreMaterial());
        EXPECT_TRUE(sound->IsMuted());
        // Destroys the car before the next case builds its own; otherwise both would exist for a
        // moment inside MakeCar.
        m_Rig.reset();
    }
}

TEST_F(CarSoundComponentTest, TheEngineFollowsRpmAndLoadAndItsBanksGoWithTheComponent)
{
    CarSoundComponent* sound = MakeCar(true, false);
    ASSERT_TRUE(sound->GetEngineSound());
    EXPECT_NEAR(CarSoundComponent::kEngineVolume, sound->GetEngineSound()->GetVolume(), 1e-5f);
    EXPECT_TRUE(Manager().HasEventProject(L"/published/sounds/engine/boxv8.fev"));
    sound->StartEngineSound();
    EngineComponent& engine = *m_Rig->Engine();
    sound->Update(qx::Timestep(33));
    // The first update sets RPM at once, with no glide, which gives the later half way check a
    // known starting value.
    const float firstRpm = Parameter(kEngine, "RPM");
    EXPECT_EQ(std::trunc(engine.GetRpm()), firstRpm);

    // Twenty steps of 33 ms at speed and full throttle, 660 ms in all, carry the engine away from
    // its first RPM.
    engine.SetSpeed(20.0f);
    engine.SetThrottlePosition(1.0f);
    for (int i = 0; i < 20; ++i)
        engine.Update(qx::Timestep(33));
    const float rpm = std::trunc(engine.GetRpm());
    // Maps -1 to 1 onto 0 to 1: a load of -1 gives 0, 0 gives 0.5 and 1 gives 1.
    const float load = (engine.GetEngineLoad() + 1.0f) * 0.5f;
    // If the RPM had not changed, the half way check below would pass without any interpolation,
    // so the test stops here.
    ASSERT_NE(firstRpm, rpm);
    // This update only sets the new target. The value moves when the clock does and the manager is
    // told to interpolate, both done by hand here so that exactly 100 ms pass.
    sound->Update(qx::Timestep(33));
    MoveClock(100);
    Manager().UpdateInterpolatedUserProperties(false);
    // The tolerance of 1 is for rounding: half way between 1000 and 3001 is 2000.5, but the
    // parameter holds whole numbers.
    EXPECT_NEAR((firstRpm + rpm) * 0.5f, Parameter(kEngine, "RPM"), 1.0f) << "half way after 0.1 s";
    MoveClock(100);
    Manager().UpdateInterpolatedUserProperties(false);
    EXPECT_FLOAT_EQ(rpm, Parameter(kEngine, "RPM"));
    EXPECT_EQ(std::floor(Parameter(kEngine, "RPM")), Parameter(kEngine, "RPM")) << "a whole number";
    EXPECT_FLOAT_EQ(load, Parameter(kEngine, "LOAD"));
    EXPECT_EQ(1, CountPlaying(kEngine));

    // After the removal nothing may be left: no instance, no project, no sample bank, and no
    // interpolation that still writes to a parameter of the engine sound.
    sound->StopEngineSound();
    RemoveComponent(sound);
    EXPECT_EQ(0, CountInstances(kEngine));
    EXPECT_FALSE(Manager().HasEventProject(L"/published/sounds/engine/boxv8.fev"));
    EXPECT_TRUE(Manager().GetInterpolatedParameters().empty());
    for (const auto& bank : Manager().GetPreloadedSounds())
        EXPECT_EQ(std::wstring::npos, bank.m_Path.find(L"boxv8")) << "sample bank unloaded";
}

TEST_F(CarSoundComponentTest, OnlyThePlayerWithABaseNameHasAnEngine)
{
    const struct {
        const char* name;
        bool player;
        const wchar_t* base;
    } cases[] = {{"AI car", false, L"boxv8"}, {"player without a name", true, L""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CarSoundComponent* sound = MakeCar(c.player, false, c.base);
        EXPECT_FALSE(sound->GetEngineSound());
        EXPECT_FALSE(sound->GetEngine());
        // Starting and stepping without an engine must do nothing at all, since callers do not ask
        // first whether there is one.
        sound->StartEngineSound();
        SoundFrame(*sound);
        EXPECT_EQ(0, CountInstances(kEngine));
        m_Rig.reset();
    }
}

// Puts each wheel over a ground of its own material, or in the air (null).
class Grounds {
public:
    // The order of the names fixes the numbers used by the tests: 0 asphalt, 1 cement, 2 gravel, 3
    // dirt, 4 sand, 5 grass. Tyre cases depend on it, so a new material belongs at the end.
    Grounds()
    {
        for (const wchar_t* name : {L"t_road_asphalt", L"t_road_cement", L"t_offroad_gravel", L"t_offroad_dirt",
                                    L"t_offroad_sand", L"t_offroad_grass"}) {
            m_Grounds.push_back(cartest::MakeFlatGround(200.0f, name));
            m_Scene.AddRootActor(m_Grounds.back());
        }
    }
    // -1: in the air.
    void Place(RaycastCarComponent& car, const std::vector<int>& materials)
    {
        // Stops at the shorter of the two lists; a wheel without an entry keeps the contact it
        // had. Entries from 0 up are used directly as an index and must stay below the number of
        // grounds.
        for (size_t i = 0; i < car.GetWheels().size() && i < materials.size(); ++i) {
            const physics::GroundColliderComponent* collider =
                materials[i] < 0 ? nullptr
                                 : cartest::On<physics::GroundColliderComponent>(m_Grounds[materials[i]]).get();
            // The collider is given to the wheel directly, without a ray cast, so it does not
            // matter that the grounds all lie in the same place.
            car.GetWheels()[i]->UpdateCollisionInfo(collider, qx::Timestep(33));
        }
    }

private:
    // Holds the ground actors as roots for as long as the test needs their colliders.
    cartest::cs::Scene m_Scene;
    std::vector<ActorPtr> m_Grounds;
};

TEST_F(CarSoundComponentTest, TheTyresFollowTheMostAudibleGroundUnderTheWheels)
{
    CarSoundComponent* sound = MakeCar(true, false);
    Grounds grounds;
    // The number of wheels does not decide: a single wheel on gravel or sand beats three on
    // asphalt, dirt beats sand and grass beats cement. Wheels in the air count only when all of
    // them are. One car goes through the whole list and each case differs from the one before, so
    // each also tests the change of sound.
    const struct {
        const char* name;
        std::vector<int> materials;
        const char* event;
    } cases[] = {
        {"first frame on asphalt", {0, 0, 0, 0}, "effects/tyres/asphalt"},
        {"all wheels in the air", {-1, -1, -1, -1}, "effects/tyres/chassis_resonance"},
        {"one gravel, three asphalt", {0, 0, 2, 0}, "effects/tyres/gravel"},
        {"sand and dirt", {4, 3, -1, -1}, "effects/tyres/dirt"},
        {"one sand, three asphalt", {0, 4, 0, 0}, "effects/tyres/sand"},
        {"grass beats cement", {1, 5, 1, 1}, "effects/tyres/grass"},
        {"cement", {1, 1, -1, 1}, "effects/tyres/cement"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        grounds.Place(m_Rig->Car(), c.materials);
        SoundFrame(*sound);
        ASSERT_TRUE(sound->GetTyreSound());
        EXPECT_EQ(qx::StringFromStdString(c.event), sound->GetTyreSound()->GetEventID());
        EXPECT_EQ(1, CountPlaying(c.event));
        EXPECT_NEAR(CarSoundComponent::kTyreVolume, sound->GetTyreSound()->GetVolume(), 1e-5f);
        // Counts instances in any state, not just playing ones, so a stopped but unreleased tyre
        // sound is found too. The prefix compared is 14 characters long.
        int tyres = 0;
        for (const InstanceInspection& i : Inspect().m_Instances)
            tyres += i.m_Path.compare(0, 14, "effects/tyres/") == 0 ? 1 : 0;
        EXPECT_EQ(1, tyres) << "the previous tyre sound is gone";
    }
}

TEST_F(CarSoundComponentTest, TheSameGroundKeepsItsSoundAndUpdatesSpeedAndSkid)
{
    CarSoundComponent* sound = MakeCar(true, false);
    Grounds grounds;
    grounds.Place(m_Rig->Car(), {0, 0, 0, 0});
    SoundFrame(*sound);
    // The address is enough to recognise the sound, because the component keeps holding it and no
    // other can take its place in memory.
    const sound::Sound* first = sound->GetTyreSound().get();
    EXPECT_FLOAT_EQ(-0.25f, Parameter("effects/tyres/asphalt", "skidFactor")) << "no slip";
    // The expected values follow (slip - 4) / 16 with the sign of the slip ignored: 4 gives 0, 12
    // gives 0.5, -20 gives 1, and no slip gives -0.25. The largest slip counts, since the first
    // wheel stays at 1 degree throughout.
    const struct {
        const char* name;
        float slip;  // degrees, on the second wheel
        float skidFactor;
    } cases[] = {{"4 degrees", 4.0f, 0.0f}, {"20 degrees", -20.0f, 1.0f}, {"12 degrees", 12.0f, 0.5f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        grounds.Place(m_Rig->Car(), {0, 0, 0, 0});
        m_Rig->Car().GetWheels()[0]->SetSlipAngle(1.0f);
        m_Rig->Car().GetWheels()[1]->SetSlipAngle(c.slip);
        m_Rig->Car().GetWheels()[2]->SetContactSpeed(12.5f);
        SoundFrame(*sound);
        EXPECT_EQ(first, sound->GetTyreSound().get());
        EXPECT_FLOAT_EQ(c.skidFactor, Parameter("effects/tyres/asphalt", "skidFactor"));
        EXPECT_FLOAT_EQ(12.5f, Parameter("effects/tyres/asphalt", "speed"));
    }
    // A wheel in the air is not heard, however it spins.
    grounds.Place(m_Rig->Car(), {0, -1, 0, 0});
    m_Rig->Car().GetWheels()[1]->SetSlipAngle(30.0f);
    // The first wheel still had 1 degree, which would give -0.1875 by the same formula; with 0 the
    // expected value is -0.25 again, and any influence of the airborne wheel's 30 degrees would
    // show.
    m_Rig->Car().GetWheels()[0]->SetSlipAngle(0.0f);
    SoundFrame(*sound);
    EXPECT_EQ(first, sound->GetTyreSound().get());
    EXPECT_FLOAT_EQ(-0.25f, Parameter("effects/tyres/asphalt", "skidFactor"));
}

TEST_F(CarSoundComponentTest, CollisionsPlayByStrengthForThePlayerOnly)
{
    const char* const events[] = {"effects/collisions/car_light", "effects/collisions/car_medium",
                                  "effects/collisions/car_heavy", "effects/collisions/overdrive"};
    // The limits are exclusive: 7.5 is still silent and 20.0 still medium. Overdrive replaces the
    // sound of a hit but does not lift the lower limit. NaN fails every comparison with a limit,
    // so it must end in silence rather than in the last branch.
    const struct {
        const char* name;
        bool player;
        float strength;
        bool overdrive;
        int event;  // index into events, -1 for silence
    } cases[] = {
        {"7.5 is silent", true, 7.5f, false, -1},     {"7.6 light", true, 7.6f, false, 0},
        {"10.5 medium", true, 10.5f, false, 1},       {"20.5 heavy", true, 20.5f, false, 2},
        {"20 is medium", true, 20.0f, false, 1},      {"overdrive 20.5", true, 20.5f, true, 3},
        {"overdrive 7.5", true, 7.5f, true, -1},      {"AI car 20.5", false, 20.5f, false, -1},
        {"AI car in overdrive", false, 20.5f, true, -1},  {"NaN is silent", true, std::nanf(""), false, -1},
        {"NaN in overdrive", true, std::nanf(""), true, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CarSoundComponent* sound = MakeCar(c.player, false);
        sound->PlayCollisionSound(c.strength, c.overdrive);
        // Looks at all four events, so a second sound beside the right one fails as well as a
        // wrong one.
        for (int e = 0; e < 4; ++e)
            EXPECT_EQ(e == c.event ? 1 : 0, CountPlaying(events[e])) << events[e];
        // Half a second is well beyond the 0.1 s click, so the manager has had time to release it.
        Run(500, 50);
        EXPECT_EQ(0, Manager().GetFireAndForgetCount()) << "the one-shot freed itself";
        m_Rig.reset();
    }
}

TEST_F(CarSoundComponentTest, NitroRestartsOneSoundAndKeysOffItsParameter)
{
    CarSoundComponent* sound = MakeCar(true, false);
    sound->StartNitroSound();
    const sound::Sound* nitro = sound->GetNitroSound().get();
    ASSERT_NE(nullptr, nitro);
    EXPECT_EQ(1, CountPlaying("effects/powerups/nitro"));
    // Stopping keys off the parameter instead of ending the event, so the instance is still there
    // to be inspected and used again.
    sound->StopNitroSound();
    EXPECT_TRUE(KeyedOff("effects/powerups/nitro", "nitro"));
    EXPECT_EQ(nitro, sound->GetNitroSound().get()) << "kept for the next use";
    sound->StartNitroSound();
    EXPECT_EQ(nitro, sound->GetNitroSound().get());
    // Counts instances and not only playing ones: a restart that made a second instance and left
    // the first behind would show here.
    EXPECT_EQ(1, CountInstances("effects/powerups/nitro"));
    EXPECT_EQ(1, CountPlaying("effects/powerups/nitro"));
}

TEST_F(CarSoundComponentTest, GadgetsPlayOnlyForTheCarsTheirGateAdmits)
{
    // Three kinds of gate appear: player only, player on one side only, and player with a
    // different event for each side. The start methods take no arguments, so a pointer to the
    // member is enough to share one loop.
    const struct {
        const char* name;
        bool player;
        bool cop;
        void (CarSoundComponent::*start)();
        const char* event;  // null: nothing plays
    } cases[] = {
        {"overdrive, player racer", true, false, &CarSoundComponent::StartOverdriveSound,
         "effects/powerups/overdrive_stream"},
        {"overdrive, player cop", true, true, &CarSoundComponent::StartOverdriveSound, nullptr},
        {"roadblock, player cop", true, true, &CarSoundComponent::StartRoadblockSound,
         "effects/powerups/roadblock_start"},
        {"roadblock, player racer", true, false, &CarSoundComponent::StartRoadblockSound, nullptr},
        {"jammer, cop", true, true, &CarSoundComponent::StartJammerSound, "effects/powerups/jammer_cop"},
        {"jammer, racer", true, false, &CarSoundComponent::StartJammerSound, "effects/powerups/jammer_racer"},
        {"jammer, AI", false, false, &CarSoundComponent::StartJammerSound, nullptr},
        {"lock-on, cop", true, true, &CarSoundComponent::StartEMPLockOnSound, "effects/powerups/emp_cop_lockon"},
        {"lock-on, racer", true, false, &CarSoundComponent::StartEMPLockOnSound,
         "effects/powerups/emp_racer_lockon"},
        {"EMP hit, cop", true, true, &CarSoundComponent::StartEMPHitSound, "effects/powerups/emp_cop_hit"},
        {"EMP hit, racer", true, false, &CarSoundComponent::StartEMPHitSound, "effects/powerups/emp_racer_hit"},
        {"spike hit", true, false, &CarSoundComponent::StartSpikeStripHitSound, "effects/powerups/spikestrip_hit"},
        {"spike hit, AI", false, false, &CarSoundComponent::StartSpikeStripHitSound, nullptr},
        {"siren, racer", true, false, &CarSoundComponent::StartSirenSound, nullptr},
        {"oil slick, AI cop", false, true, &CarSoundComponent::StartOilSlickSound, nullptr},
        {"nitro, AI", false, false, &CarSoundComponent::StartNitroSound, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CarSoundComponent* sound = MakeCar(c.player, c.cop);
        // Making the component can already create instances, such as an engine or a siren, so
        // silence means that the number stays the same, not that it is zero.
        const size_t before = Inspect().m_Instances.size();
        (sound->*c.start)();
        if (c.event)
            EXPECT_EQ(1, CountPlaying(c.event));
        else
            EXPECT_EQ(before, Inspect().m_Instances.size());
        m_Rig.reset();
    }
}

TEST_F(CarSoundComponentTest, HeldGadgetSoundsStopAndGo)
{
    CarSoundComponent* racer = MakeCar(true, false);
    racer->StartOverdriveSound();
    // 1.2 asks for more than the layer gives: it reads its limit, 1.1.
    EXPECT_NEAR(sound::Sound::kVolumeScale, racer->GetOverdriveSound()->GetVolume(), 1e-5f);
    // Overdrive is stopped and released at once, unlike the jammer and the EMP hit below, which
    // are keyed off and kept until they fall silent.
    racer->StopOverdriveSound();
    EXPECT_FALSE(racer->GetOverdriveSound());
    EXPECT_EQ(0, CountInstances("effects/powerups/overdrive_stream"));

    racer->StartJammerSound();
    EXPECT_NEAR(CarSoundComponent::kJammerVolume, racer->GetJammerSound()->GetVolume(), 1e-5f);
    racer->StopJammerSound();
    EXPECT_TRUE(KeyedOff("effects/powerups/jammer_racer", "jammer"));
    racer->StartEMPHitSound();
    racer->StopEMPHitSound();
    EXPECT_TRUE(KeyedOff("effects/powerups/emp_racer_hit", "emp"));
    SoundFrame(*racer);
    EXPECT_TRUE(racer->GetJammerSound()) << "still playing";
    // Ends both sounds by hand in place of a fade-out. The EMP getter returns a pointer to const,
    // hence the cast.
    racer->GetJammerSound()->Stop();
    const_cast<sound::Sound*>(racer->GetEMPHitSound().get())->Stop();
    // The audio update first lets both sounds end; the component's next step then finds them
    // silent and lets them go.
    Frame(33);
    SoundFrame(*racer);
    EXPECT_FALSE(racer->GetJammerSound()) << "released once silent";
    EXPECT_FALSE(racer->GetEMPHitSound());

    // The racer is destroyed by this call, and its pointer must not be used below.
    CarSoundComponent* cop = MakeCar(true, true);
    cop->StartRoadblockSound();
    EXPECT_NEAR(CarSoundComponent::kRoadblockVolume, cop->GetRoadblockSound()->GetVolume(), 1e-5f);
    EXPECT_EQ(1, CountPlaying("effects/powerups/roadblock_start")) << "heard from activation";
    cop->StopRoadblockSound();
    EXPECT_FALSE(cop->GetRoadblockSound());
    EXPECT_EQ(0, CountInstances("effects/powerups/roadblock_start")) << "gone at fade-out";
    // Stops without a sound do nothing.
    cop->StopRoadblockSound();
    cop->StopJammerSound();
    cop->StopNitroSound();
}

TEST_F(CarSoundComponentTest, SpikeStripDropsAreHeardWhereTheyFall)
{
    CarSoundComponent* player = MakeCar(true, true);
    player->StartSpikeStripDropSound(Vector3(5.0f, 1.0f, 2.0f));
    ASSERT_NE(nullptr, Find("effects/powerups/spikestrip_cop"));
    // The inspected instance has the plain volume, while the constants use a scale that reaches up
    // to kVolumeScale, so the expected value is divided by it.
    EXPECT_NEAR(CarSoundComponent::kSpikeStripDropVolume / sound::Sound::kVolumeScale,
                Find("effects/powerups/spikestrip_cop")->m_Volume, 1e-5f);
    EXPECT_EQ(nullptr, Find("effects/powerups/spikestrip_drop"));

    CarSoundComponent* other = MakeCar(false, false);
    // A car that is not the player's uses the 3D event, so the drop point must arrive there,
    // converted to the audio system's coordinates. The player's own drop is a different event with
    // no position to check.
    other->StartSpikeStripDropSound(Vector3(5.0f, 1.0f, 2.0f));
    ASSERT_NE(nullptr, Find("effects/powerups/spikestrip_drop"));
    EXPECT_EQ(sound::BulletToFMOD(Vector3(5.0f, 1.0f, 2.0f)), Find("effects/powerups/spikestrip_drop")->m_Position);
}

TEST_F(CarSoundComponentTest, TheSirenRestartsWhileOnAndFollowsAnAICop)
{
    CarSoundComponent* cop = MakeCar(false, true);
    cop->StartSirenSound();
    EXPECT_TRUE(cop->IsSirenOn());
    EXPECT_EQ(1, CountPlaying("effects/cop_3d/siren"));
    // Only the audio side advances here. The component is not stepped, so the siren stays silent
    // until the SoundFrame below notices the end and starts it again.
    Frame(200);  // the 0.1 s siren ends
    EXPECT_EQ(0, CountPlaying("effects/cop_3d/siren"));
    SoundFrame(*cop);
    EXPECT_EQ(1, CountPlaying("effects/cop_3d/siren")) << "started again on the next frame";
    const Vector3 at = m_Rig->Body().GetWorldTransform().getTranslation();
    EXPECT_EQ(sound::BulletToFMOD(at), Find("effects/cop_3d/siren")->m_Position);

    cop->StopSirenSound();
    EXPECT_FALSE(cop->IsSirenOn());
    // Leaves enough time for a 0.1 s siren to run out, so only a restart by the component could
    // make one play after this frame.
    Frame(200);
    SoundFrame(*cop);
    EXPECT_EQ(0, CountPlaying("effects/cop_3d/siren"));
}

TEST_F(CarSoundComponentTest, AnAIRacersOilSlickFollowsTheCar)
{
    CarSoundComponent* racer = MakeCar(false, false);
    racer->StartOilSlickSound();
    ASSERT_TRUE(racer->GetOilSlickSound());
    EXPECT_EQ(1, CountPlaying("effects/powerups/oilslick"));
    const Vector3 start = m_Rig->Body().GetWorldTransform().getTranslation();
    // The position is already right before the first update, so the sound does not start at the
    // origin and jump.
    EXPECT_EQ(sound::BulletToFMOD(start), Find("effects/powerups/oilslick")->m_Position);
    m_Rig->Body().SetPosition(start + Vector3(3.0f, 0.0f, 4.0f));
    // Only Update runs, neither the frame step nor the audio update, so the new position must have
    // been written there.
    racer->Update(qx::Timestep(33));
    EXPECT_EQ(sound::BulletToFMOD(start + Vector3(3.0f, 0.0f, 4.0f)), Find("effects/powerups/oilslick")->m_Position);
}

// Voice lines.

class VoiceLineTest : public CarSoundComponentTest {
protected:
    // A voice line needs the player's car and an unmuted component; a fresh one is muted and drops
    // its requests.
    CarSoundComponent* Speaker(bool cop = true)
    {
        CarSoundComponent* sound = MakeCar(true, cop);
        sound->SetMuted(false);
        return sound;
    }
    // Gives the full name of the line the component regards as playing, or an empty string, so
    // that tests can compare text without a null check.
    std::string Playing(const CarSoundComponent& sound)
    {
        const sound::Sound* line = sound.GetPlayingVO();
        return line ? qx::StringToStdString(line->GetEventID()) : std::string();
    }
    // Frames until `ms` have passed.
    void Frames(CarSoundComponent& sound, int32_t ms, int32_t step = 100)
    {
        // Runs whole steps, so the time can exceed the request: 200 ms in steps of 33 makes seven
        // frames, 231 ms.
        for (int32_t done = 0; done < ms; done += step)
            SoundFrame(sound, step);
    }
};

TEST_F(VoiceLineTest, CareerNamesTakeTheSidesFolder)
{
    const struct {
        const char* name;
        bool cop;
        const wchar_t* full;
    } cases[] = {{"cop", true, L"vo/cop/jammer/lockon"}, {"racer", false, L"vo/racer/jammer/lockon"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CarSoundComponent* sound = Speaker(c.cop);
        sound->PlayVOCareer(L"jammer/lockon", 0);
        // The queue is read before the first frame, because the frame step takes the line out to
        // play it.
        ASSERT_EQ(1u, sound->GetVOQueue(0).size());
        EXPECT_EQ(c.full, sound->GetVOQueue(0).front().m_Name);
        SoundFrame(*sound);
        EXPECT_EQ(1, CountPlaying(qx::StringToStdString(c.full)));
        m_Rig.reset();
    }
}

TEST_F(VoiceLineTest, RequestsAreDroppedFromOtherCarsWhileMutedAndAtUnknownPriorities)
{
    CarSoundComponent* ai = MakeCar(false, true);
    ai->SetMuted(false);
    ai->PlayVOCanonical(L"vo/cop/line/one", 0);
    CarSoundComponent* muted = nullptr;
    EXPECT_TRUE(ai->GetVOQueue(0).empty());
    // The AI car is gone after this call; its queue was checked just before.
    muted = MakeCar(true, true);
    muted->PlayVOCanonical(L"vo/cop/line/one", 1);
    EXPECT_TRUE(muted->GetVOQueue(1).empty()) << "muted from construction";
    muted->SetMuted(false);
    // One below and one above the valid priorities, 0 to 2. Neither may end up in a neighbouring
    // queue, so all of them are checked.
    for (int priority : {-1, 3})
        muted->PlayVOCanonical(L"vo/cop/line/one", priority);
    for (int p = 0; p < CarSoundComponent::kVOPriorityCount; ++p)
        EXPECT_TRUE(muted->GetVOQueue(p).empty());
}

TEST_F(VoiceLineTest, UrgentLinesWaitTwoSecondsBehindAnotherUrgentLine)
{
    const struct {
        const char* name;
        const wchar_t* line;
        bool secondPlays;
    } cases[] = {{"the first ends after 1 s", L"vo/cop/line/one", true},
                 {"the first ends after 3 s", L"vo/cop/line/long", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CarSoundComponent* sound = Speaker();
        sound->PlayVOCanonical(c.line, 0);
        // Urgent lines are not checked for duplicates, so the same name waits behind itself.
        sound->PlayVOCanonical(c.line, 0);
        EXPECT_EQ(2u, sound->GetVOQueue(0).size()) << "queued again";
        SoundFrame(*sound, 100);
        const std::string path = qx::StringToStdString(c.line);
        ASSERT_EQ(path, Playing(*sound));
        // Instances are told apart by slot and generation: a freed sound's
        // address may come back for the next one.
        const InstanceInspection* playing = Find(path);
        ASSERT_NE(nullptr, playing);
        // Copied by value, because the next Find replaces the snapshot that the pointer leads
        // into.
        const std::pair<uint32_t, uint32_t> first(playing->m_Slot, playing->m_Generation);
        // About 1.6 s have passed after this. A first line of one second has ended and the second
        // has started within its two seconds; a first line of three seconds is still playing.
        Frames(*sound, 1500);
        playing = Find(path);
        EXPECT_EQ(c.secondPlays, sound->GetPlayingVO() != nullptr && playing != nullptr &&
                                     std::make_pair(playing->m_Slot, playing->m_Generation) != first);
        // At about 2.6 s the waiting line has passed its limit in the long case, so the queue is
        // empty either way.
        Frames(*sound, 1000);
        EXPECT_TRUE(sound->GetVOQueue(0).empty()) << "played or dropped after 2 s";
        // At about 4.1 s even the three second line has ended, so a second line that was wrongly
        // kept would still be heard.
        Frames(*sound, 1500);
        EXPECT_EQ(nullptr, sound->GetPlayingVO()) << "all done";
        m_Rig.reset();
    }
}

TEST_F(VoiceLineTest, AnUrgentLineStopsANormalLineAndStartsAfterItsEnd)
{
    CarSoundComponent* sound = Speaker();
    sound->PlayVOCanonical(L"vo/cop/line/one", 1);
    SoundFrame(*sound);
    ASSERT_EQ("vo/cop/line/one", Playing(*sound));
    EXPECT_EQ(1, sound->GetPlayingVOPriority());
    sound->PlayVOCanonical(L"vo/cop/line/two", 0);
    SoundFrame(*sound);
    EXPECT_EQ(0, CountPlaying("vo/cop/line/one")) << "stopped on the next update";
    EXPECT_EQ(0, CountPlaying("vo/cop/line/two")) << "not before the stopped line reported its end";
    // Seven frames of 33 ms are far less than the second the first line would have lasted, so the
    // urgent line can only have started because the normal one was stopped.
    Frames(*sound, 200, 33);
    EXPECT_EQ("vo/cop/line/two", Playing(*sound));
    EXPECT_EQ(0, sound->GetPlayingVOPriority());
}

TEST_F(VoiceLineTest, ANormalLineNeverInterruptsABackgroundLine)
{
    CarSoundComponent* sound = Speaker();
    sound->PlayVOCanonical(L"vo/cop/line/one", 2);
    SoundFrame(*sound);
    sound->PlayVOCanonical(L"vo/cop/line/two", 1);
    // Long enough for an interruption to show, yet only about half of the background line's
    // second.
    Frames(*sound, 500);
    EXPECT_EQ("vo/cop/line/one", Playing(*sound));
    // Now about 1.2 s have passed: the background line has ended, and the normal one has waited
    // well under its own limit of five seconds.
    Frames(*sound, 700);
    EXPECT_EQ("vo/cop/line/two", Playing(*sound)) << "after the background line ended";
}

TEST_F(VoiceLineTest, LinesExpireAfterTheirWaitingTime)
{
    // Each pair lies 0.1 s, one frame, on either side of the limit: five seconds for a normal line
    // and nine for a background line.
    const struct {
        const char* name;
        int priority;
        int32_t waited;  // ms behind an urgent line chain
        bool kept;
    } cases[] = {
        {"normal, 4.9 s", 1, 4900, true}, {"normal, 5.1 s", 1, 5100, false},
        {"background, 8.9 s", 2, 8900, true}, {"background, 9.1 s", 2, 9100, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CarSoundComponent* sound = Speaker();
        // An urgent line that never starts keeps the others waiting: a line
        // that plays, replaced each time it ends.
        sound->PlayVOCanonical(L"vo/cop/line/two", c.priority);
        int32_t done = 0;
        while (done < c.waited) {
            // Refilled as soon as the queue is empty, so the next urgent line is ready when the
            // current one ends. It waits about one second, less than its own limit of two, and so
            // does not expire and leave a gap for the line under test.
            if (sound->GetVOQueue(0).empty())
                sound->PlayVOCanonical(L"vo/cop/line/one", 0);
            SoundFrame(*sound, 100);
            done += 100;
        }
        EXPECT_EQ(c.kept ? 1u : 0u, sound->GetVOQueue(c.priority).size());
        m_Rig.reset();
    }
}

TEST_F(VoiceLineTest, BackgroundLinesAreNotQueuedTwice)
{
    CarSoundComponent* sound = Speaker();
    // A normal line occupies the voice for one second, so the background requests below have to
    // wait and can meet in the queue.
    sound->PlayVOCanonical(L"vo/cop/line/one", 1);
    SoundFrame(*sound);
    sound->PlayVOCanonical(L"vo/cop/line/two", 2);
    sound->PlayVOCanonical(L"vo/cop/line/two", 2);
    EXPECT_EQ(1u, sound->GetVOQueue(2).size());
    Frames(*sound, 1100);
    ASSERT_EQ("vo/cop/line/two", Playing(*sound));
    // The check for duplicates looks at waiting lines only; the one now playing has left the
    // queue, so the same name is accepted again.
    sound->PlayVOCanonical(L"vo/cop/line/two", 2);
    EXPECT_EQ(1u, sound->GetVOQueue(2).size()) << "queued again once started";
}

TEST_F(VoiceLineTest, TheUTurnLineAskedTwiceWhileWaitingCancelsItself)
{
    const wchar_t* const uturn = L"vo/cop/racer_uturn/uturn";
    CarSoundComponent* sound = Speaker();
    // A background line is not interrupted by a normal one, so both requests for the U-turn line
    // find it still waiting.
    sound->PlayVOCanonical(L"vo/cop/line/one", 2);
    SoundFrame(*sound);
    sound->PlayVOCanonical(uturn, 1);
    // The second request removes the waiting one and is not queued itself, which leaves none. Only
    // this name behaves so, as the pair of ordinary lines below shows.
    sound->PlayVOCanonical(uturn, 1);
    EXPECT_TRUE(sound->GetVOQueue(1).empty()) << "both removed";
    sound->PlayVOCanonical(L"vo/cop/line/two", 1);
    sound->PlayVOCanonical(L"vo/cop/line/two", 1);
    EXPECT_EQ(2u, sound->GetVOQueue(1).size()) << "other normal lines queue twice";
    // Clears the two ordinary lines, which would otherwise be played before the U-turn line.
    sound->PurgeVOQueue();
    sound->PlayVOCanonical(uturn, 1);
    Frames(*sound, 1100);
    ASSERT_EQ("vo/cop/racer_uturn/uturn", Playing(*sound));
    // The first one is playing and no longer waiting, so there is nothing to cancel and the
    // request is queued.
    sound->PlayVOCanonical(uturn, 1);
    EXPECT_EQ(1u, sound->GetVOQueue(1).size()) << "queued again once started";
}

TEST_F(VoiceLineTest, PurgeLeavesThePlayingLineAlone)
{
    CarSoundComponent* sound = Speaker();
    sound->PlayVOCanonical(L"vo/cop/line/one", 0);
    SoundFrame(*sound);
    // One line in each queue, with no frame before the purge, so that none of them can leave its
    // queue by starting.
    for (int p = 0; p < 3; ++p)
        sound->PlayVOCanonical(L"vo/cop/line/two", p);
    sound->PurgeVOQueue();
    for (int p = 0; p < 3; ++p)
        EXPECT_TRUE(sound->GetVOQueue(p).empty());
    EXPECT_EQ("vo/cop/line/one", Playing(*sound));
    EXPECT_EQ(1, CountPlaying("vo/cop/line/one"));
}

TEST_F(VoiceLineTest, ALineWithoutAnEventIsDroppedAndTheNextOnePlays)
{
    CarSoundComponent* sound = Speaker();
    sound->PlayVOCanonical(L"vo/cop/not/there", 1);
    sound->PlayVOCanonical(L"vo/cop/line/two", 1);
    // The frame step alone, without an audio update: the component must notice the failed start
    // itself. It tries one line per step, so the second is still queued.
    sound->FrameUpdate(qx::Timestep(33));
    EXPECT_EQ(nullptr, sound->GetPlayingVO()) << "dropped at once, before the manager frees it";
    EXPECT_EQ(1u, sound->GetVOQueue(1).size());
    // Lets the manager release the failed sound before the next line is tried.
    Frame(33);
    SoundFrame(*sound);
    EXPECT_EQ("vo/cop/line/two", Playing(*sound));
    Frames(*sound, 1200);
    EXPECT_EQ("", Playing(*sound)) << "the line ended";
    EXPECT_EQ(0, Manager().GetFireAndForgetCount());
}

TEST_F(VoiceLineTest, DestroyingTheComponentMidLineIsClean)
{
    CarSoundComponent* sound = Speaker();
    sound->PlayVOCanonical(L"vo/cop/line/one", 0);
    SoundFrame(*sound);
    ASSERT_EQ(1, CountPlaying("vo/cop/line/one"));
    // The line was started as fire and forget, so the manager keeps it playing after the component
    // is gone. Its end must then not reach the destroyed component.
    RemoveComponent(sound);
    m_Rig.reset();
    Run(1500, 100);  // the line ends and calls back into nobody
    EXPECT_EQ(0, Manager().GetFireAndForgetCount());
    // And a line still playing when the manager goes.
    sound = Speaker();
    sound->PlayVOCanonical(L"vo/cop/line/one", 0);
    SoundFrame(*sound);
    // No time passes after this, so the line is still playing when TearDown takes the fixture
    // apart.
    RemoveComponent(sound);
}

}  // namespace
}  // namespace car
}  // namespace zarn
