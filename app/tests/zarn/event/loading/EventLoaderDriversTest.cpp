// The loader's driver loading on the generated oval: what each kind of car
// gets (reflection, effects on unnamed child actors, sound, controllers),
// the player's car label, and the cars it refuses.

#include "zarn/event/loading/EventLoaderTask.h"

#include <gtest/gtest.h>

#include <string>

#include <boost/make_shared.hpp>

#include "EventLoaderRig.h"
#include "microedition/m3g/Image2D.h"
#include "microedition/m3g/Texture2D.h"
#include "qx/componentsold/Actor.h"
#include "qx/componentsold/Scene.h"
#include "support/Captured.h"
#include "zarn/car/ai/AICarController.h"
#include "zarn/car/control/PlayerCarController.h"
#include "zarn/car/description/CarDescriptionComponent.h"
#include "zarn/car/effects/GearChangeFlareComponent.h"
#include "zarn/car/effects/HemisphereMapComponent.h"
#include "zarn/car/effects/NitroComponent.h"
#include "zarn/car/effects/OverdriveComponent.h"
#include "zarn/car/loading/CarLoader.h"
#include "zarn/car/simulation/RaycastCarComponent.h"
#include "zarn/car/simulation/RaycastDriver.h"
#include "zarn/car/sound/CarSoundComponent.h"
#include "zarn/event/chase/InterceptorBaseComponent.h"
#include "zarn/layers/scene/ZARNScene.h"
#include "zarn/objects/ChopperComponent.h"
#include "zarn/track/EnvironmentVariantComponent.h"

namespace zarn {
namespace event {
namespace {

namespace cs = qx::componentsold;

const wchar_t* const kBoxCar = L"/published/cars/models/box_car.prefabs.sb";

// The caller owns the description. The loader is only given a non-owning pointer to it, so the
// tests keep the returned unique_ptr alive while they use the driver.
std::unique_ptr<car::CarDescriptionComponent> MakeCar(const wchar_t* prefab, const wchar_t* maker,
                                                      const wchar_t* sound)
{
    std::unique_ptr<car::CarDescriptionComponent> made(new car::CarDescriptionComponent());
    made->m_PrefabFilename = prefab;
    made->m_Manufacturer = maker;
    made->m_SoundBaseName = sound;
    return made;
}

// The car's direct children that hold a component of the type, each
// checked to be unnamed.
int CountUnnamedChildrenWith(const cs::Actor& car, const cs::ComponentType* type)
{
    int found = 0;
    // Only direct children are looked at. An effect placed deeper in the car is not counted, so
    // the counts also check where the loader attaches its actors.
    for (const boost::shared_ptr<cs::Actor>& child : car.GetChildren()) {
        if (!child || !child->GetComponent(type))
            continue;
        EXPECT_TRUE(child->GetName().empty()) << "an effect's actor is named";
        ++found;
    }
    return found;
}

class EventLoaderDriversTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_Rig.SetUp());
        // A quick race: the scene and track the cars are loaded into.
        m_Race = eventtest::MakeRace(eventtest::kOvalTrack, eventtest::kDuskVariant, L"", true);
        EventLoaderTask::Services services = eventtest::BoxCarServices();
        // The service captures the address of the fixture's counter, so each substitute the loader
        // asks for is counted. It returns a simple controller of its own, because these tests need
        // to know only that one was made and handed to the driver.
        int* substitutes = &m_Substitutes;
        services.m_CreateAISubstitute = [substitutes](EventLoaderTask&) -> boost::shared_ptr<car::Controller> {
            ++*substitutes;
            return boost::make_shared<car::PlayerCarController>();
        };
        m_Task = m_Rig.Load(*m_Race, services);
        // The cars are loaded into this task's scene and track, so a failed load stops the test
        // here instead of failing later in every car check.
        ASSERT_FALSE(m_Task->HasFailed());
    }

    // Members are destroyed in reverse order, so the task goes first, then the race description it
    // was loaded from, and the rig last. Keep the declarations in this order.
    eventtest::EventLoaderRig m_Rig;
    std::unique_ptr<description::RaceDescriptionComponent> m_Race;
    std::unique_ptr<EventLoaderTask> m_Task;
    int m_Substitutes = 0;
};

TEST_F(EventLoaderDriversTest, EachKindOfCarGetsItsEffectsSoundAndControllers)
{
    const std::unique_ptr<car::CarDescriptionComponent> description = MakeCar(kBoxCar, L"CAR_SOLANO", L"boxv8");
    const struct {
        const char* name;
        bool player;
        bool cop;
        bool sound;
    } cases[] = {
        {"the player's racer with its sound", true, false, true},
        {"a police opponent without sound", false, true, false},
        {"a racer opponent with sound", false, false, true},
        {"the player's police car without sound", true, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The counter runs on over all cases, so each one compares against its own starting value.
        const int substitutesBefore = m_Substitutes;
        const boost::shared_ptr<car::Controller> controller = boost::make_shared<car::PlayerCarController>();
        const boost::shared_ptr<car::RaycastDriver> driver =
            m_Task->LoadRaycastDriver(EventLoaderTask::CarDescriptionPointer(description.get()), controller,
                                      qx::String(L"Driver"), c.player, c.cop, c.sound, qx::Color(200, 10, 10, 255));
        ASSERT_TRUE(driver);
        EXPECT_EQ(c.cop, driver->IsCop());
        EXPECT_EQ(qx::String(L"Driver"), driver->GetName());
        const boost::shared_ptr<cs::Actor> actor = driver->GetCarActor();
        ASSERT_TRUE(actor);
        ASSERT_TRUE(driver->GetCar());
        // The link must run both ways: the driver holds the car, and the car can find its driver
        // again.
        EXPECT_EQ(driver, driver->GetCar()->GetOwnerDriver()) << "the car does not know its driver";
        EXPECT_EQ(1, CountUnnamedChildrenWith(*actor, car::GearChangeFlareComponent::Type()));
        EXPECT_EQ(c.cop ? 0 : 1, CountUnnamedChildrenWith(*actor, car::OverdriveComponent::Type()))
            << "only racers get the overdrive effect";
        // Sound depends only on the sound argument and not on who drives. The component has to be
        // on the car's actor and also be known to the driver, or absent from both.
        EXPECT_EQ(c.sound, static_cast<bool>(actor->FindComponent<car::CarSoundComponent>()));
        EXPECT_EQ(c.sound, static_cast<bool>(driver->GetSoundComponent()));
        EXPECT_EQ(controller, driver->GetRaceController());
        // The loader only stores the given controller as the race controller. Until the race hands
        // over control, the current controller must be a different one.
        EXPECT_NE(controller, driver->GetController()) << "the race makes the controller current, not the loader";
        // One substitute is made for each car, the player's included, so a controller is ready to
        // take over any of them.
        EXPECT_EQ(substitutesBefore + 1, m_Substitutes);
        EXPECT_TRUE(driver->GetAIController());
        EXPECT_EQ(m_Task->GetRaceScene()->GetTrackComponent(), driver->GetTrackComponent());
    }
}

// A single pixel is enough, because the test asks only whether a reflection component exists and
// never draws with the texture.
midp::ReferenceCountedPointer<m3g::Texture2D> OnePixelTexture()
{
    midp::ReferenceCountedPointer<m3g::Image2D> image(new m3g::Image2D(m3g::Image2D::RGBA, 1, 1));
    return midp::ReferenceCountedPointer<m3g::Texture2D>(new m3g::Texture2D(image.get()));
}

// Each tier pinned for one test only: the next test plays the device again.
struct PinnedTiers {
    // Only the car loader's tier is set here. The test changes the application's tier itself for
    // each case, and the destructor puts both back.
    PinnedTiers(qx::app::Application& application, int carTier) : m_Application(application)
    {
        car::CarLoader::OverrideTier(carTier);
    }
    // The reset sits in the destructor so that it also runs when a failed ASSERT leaves the test
    // early.
    ~PinnedTiers()
    {
        car::CarLoader::OverrideTier(-1);
        m_Application.OverrideTier(-1);
    }
    qx::app::Application& m_Application;
};

TEST_F(EventLoaderDriversTest, OnTierZeroNoCarIsReflectiveButThePlayersNitroKeepsItsEffect)
{
    // The car's meshes as the fastest devices have them, so that only the
    // loader's own rule differs from tier to tier.
    PinnedTiers pinned(m_Rig.GetApplication(), 3);
    const cs::component_ptr<track::EnvironmentVariantComponent> variant =
        m_Task->GetRaceScene()->GetEnvironmentVariant();
    ASSERT_TRUE(variant);
    // Both maps are filled in so that a car without reflection can only be the result of the tier.
    // With a map missing, the tier 0 cases could pass for the wrong reason.
    variant->racerEnvironmentMap = OnePixelTexture();
    variant->copEnvironmentMap = OnePixelTexture();
    const std::unique_ptr<car::CarDescriptionComponent> description = MakeCar(kBoxCar, L"CAR_SOLANO", L"boxv8");
    const struct {
        const char* name;
        int tier;
        bool player;
        bool cop;
        bool reflective;
    } cases[] = {
        {"tier 0, the player's racer", 0, true, false, false},
        {"tier 0, the player's police car", 0, true, true, false},
        {"tier 0, a racer opponent", 0, false, false, false},
        {"tier 1, the player's racer", 1, true, false, true},
        {"tier 2, a police opponent", 2, false, true, true},
        {"tier 3, the player's police car", 3, true, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        m_Rig.GetApplication().OverrideTier(c.tier);
        // Confirms that the override took hold before a car is loaded under it, since otherwise
        // the case would test some other tier.
        ASSERT_EQ(c.tier, m_Rig.GetApplication().GetTier());
        const boost::shared_ptr<car::RaycastDriver> driver = m_Task->LoadRaycastDriver(
            EventLoaderTask::CarDescriptionPointer(description.get()), boost::make_shared<car::PlayerCarController>(),
            qx::String(L"Driver"), c.player, c.cop, false, qx::Color(200, 10, 10, 255));
        ASSERT_TRUE(driver);
        const boost::shared_ptr<cs::Actor> actor = driver->GetCarActor();
        ASSERT_TRUE(actor);
        // The boundary lies between tier 0 and tier 1. From tier 1 upwards the reflection is there
        // for racers and police, players and opponents alike.
        EXPECT_EQ(c.reflective, static_cast<bool>(actor->GetComponent(car::HemisphereMapComponent::Type())));
        orvostl::vector<cs::component_ptr<car::NitroComponent>> nitros;
        // The nitro may sit on a child actor, so the whole car is searched and not just its root.
        actor->GetComponentsInChildren<car::NitroComponent>(actor, nitros);
        ASSERT_FALSE(nitros.empty());
        EXPECT_EQ(c.player, static_cast<bool>(nitros.front()->GetCameraSpaceEffect()))
            << "the player's nitro, and only the player's, has its camera-space effect on every tier";
    }
}

TEST(EventLoaderTierTest, AnOverrideOutsideTheTiersGivesTheDeviceItsOwnAgain)
{
    qx::app::Application app;
    const int device = app.GetTier();
    const struct {
        int pinned;
        // Tiers 0 to 3 are accepted as given. Anything outside, such as -1, 4 or -7, removes the
        // override, so 4 is not lowered to 3 and -7 is not raised to 0. The case of 2 after 4
        // shows that a new override works again after one was removed.
        int expected;
    } cases[] = {{0, 0}, {3, 3}, {-1, device}, {4, device}, {2, 2}, {-7, device}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pinned);
        app.OverrideTier(c.pinned);
        EXPECT_EQ(c.expected, app.GetTier());
    }
    app.OverrideTier(-1);
}

TEST_F(EventLoaderDriversTest, OnlyThePlayersCarSetsTheLabel)
{
    const std::unique_ptr<car::CarDescriptionComponent> player = MakeCar(kBoxCar, L"CAR_SOLANO", L"boxv8");
    const std::unique_ptr<car::CarDescriptionComponent> opponent = MakeCar(kBoxCar, L"CAR_ARROWOOD", L"other");
    const boost::shared_ptr<car::Controller> controller = boost::make_shared<car::PlayerCarController>();
    // An opponent is loaded first, while the label is still empty, so a loader that labelled
    // whichever car came first would be caught.
    ASSERT_TRUE(m_Task->LoadRaycastDriver(EventLoaderTask::CarDescriptionPointer(opponent.get()), controller,
                                          qx::String(L"A"), false, false, false, qx::Color()));
    EXPECT_TRUE(m_Task->GetCarLabel().empty());
    ASSERT_TRUE(m_Task->LoadRaycastDriver(EventLoaderTask::CarDescriptionPointer(player.get()), controller,
                                          qx::String(L"B"), true, false, false, qx::Color()));
    // CAR_SOLANO without its first four characters is SOLANO, and the sound name follows after a
    // space.
    EXPECT_EQ(qx::String(L"SOLANO boxv8"), m_Task->GetCarLabel());
    // The last car is a police opponent, so the label is checked against both kinds of opponent
    // and also against being overwritten later.
    ASSERT_TRUE(m_Task->LoadRaycastDriver(EventLoaderTask::CarDescriptionPointer(opponent.get()), controller,
                                          qx::String(L"C"), false, true, false, qx::Color()));
    EXPECT_EQ(qx::String(L"SOLANO boxv8"), m_Task->GetCarLabel()) << "an opponent changed the label";
}

TEST(EventLoaderCarLabelTest, TheMakersTextLosesFourCharactersAndAShortOneGivesAnEmptyFirstPart)
{
    const struct {
        const wchar_t* maker;
        const wchar_t* label;
    } cases[] = {
        {L"CAR_MAKER_SOLANO", L"MAKER_SOLANO v8"},
        {L"ABCDE", L"E v8"},
        {L"ABCD", L" v8"},
        {L"ABC", L" v8"},
        {L"", L" v8"},
    };
    for (const auto& c : cases) {
        // Each wide character is narrowed on its own, which is enough for the plain ASCII names in
        // this table.
        SCOPED_TRACE(std::string(c.maker, c.maker + std::wcslen(c.maker)));
        const std::unique_ptr<car::CarDescriptionComponent> car = MakeCar(kBoxCar, c.maker, L"v8");
        EXPECT_EQ(qx::String(c.label), EventLoaderTask::MakeCarLabel(*car));
    }
}

TEST_F(EventLoaderDriversTest, ACarThatCannotBeRacedGivesNoDriverAndALogLine)
{
    // The path names a file that does not exist, which covers a failed read. The next description
    // covers a file that reads well but holds something else.
    const std::unique_ptr<car::CarDescriptionComponent> missing =
        MakeCar(L"/published/cars/models/none.prefabs.sb", L"CAR_NONE", L"v8");
    // The environment's prefab loads, but it is no car.
    const std::unique_ptr<car::CarDescriptionComponent> notACar = MakeCar(eventtest::kDuskVariant, L"CAR_NONE", L"v8");
    const struct {
        const char* name;
        car::CarDescriptionComponent* car;
        const char* logged;
    } cases[] = {
        {"no description", nullptr, "no car to load"},
        {"a missing prefab", missing.get(), "does not load"},
        {"a prefab without car", notACar.get(), "does not load"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        boost::shared_ptr<car::RaycastDriver> driver;
        // The player flag is on in this call, so a successful load would have set the label. That
        // gives the check for an empty label below its meaning.
        const std::string log = qx::testsupport::CapturedStderr([&] {
            driver = m_Task->LoadRaycastDriver(EventLoaderTask::CarDescriptionPointer(c.car),
                                               boost::make_shared<car::PlayerCarController>(), qx::String(L"X"),
                                               true, false, true, qx::Color());
        });
        EXPECT_FALSE(driver);
        EXPECT_NE(std::string::npos, log.find(c.logged)) << log;
        EXPECT_TRUE(m_Task->GetCarLabel().empty()) << "a refused car set the label";
    }
}

TEST_F(EventLoaderDriversTest, TheHelicopterTakesItsSearchlightFromTheVariantAndStaysOutOfTheScene)
{
    const cs::component_ptr<track::EnvironmentVariantComponent> variant =
        m_Task->GetRaceScene()->GetEnvironmentVariant();
    ASSERT_TRUE(variant);
    for (const bool spotlights : {true, false}) {
        SCOPED_TRACE(spotlights ? "spotlights on" : "spotlights off");
        // The switch is set before LoadChopper because the helicopter takes the value over while
        // it is loaded. The same task loads one for each setting, so the second must not reuse the
        // first one's state.
        variant->enableChopperSpotlights = spotlights;
        const boost::shared_ptr<cs::Actor> chopper = m_Task->LoadChopper();
        ASSERT_TRUE(chopper);
        const cs::component_ptr<objects::ChopperComponent> component =
            chopper->FindComponent<objects::ChopperComponent>();
        ASSERT_TRUE(component);
        EXPECT_EQ(spotlights, component->IsSpotlightEnabled());
        // The caller decides when the helicopter enters the scene. If the loader added it as well,
        // it would be in the scene before the chase wanted it there.
        for (const boost::shared_ptr<cs::Actor>& root : m_Task->GetRaceScene()->GetScene()->GetRootActors())
            EXPECT_NE(chopper, root) << "the loader added the helicopter itself";
    }
}

TEST_F(EventLoaderDriversTest, TheApplicationsAISubstituteIsAPlainAICarOverTheRacesTraffic)
{
    const EventLoaderTask::Services services = EventLoaderTask::GetApplicationServices();
    ASSERT_TRUE(services.m_CreateAISubstitute);
    // The service returns a plain Controller pointer, so the cast is needed to reach the AI
    // members and gives null for any other kind of controller.
    const boost::shared_ptr<car::AICarController> ai =
        boost::dynamic_pointer_cast<car::AICarController>(services.m_CreateAISubstitute(*m_Task));
    ASSERT_TRUE(ai);
    EXPECT_TRUE(ai->IsSubstitute());
    // The substitute has to share the race's own traffic manager, or it would drive without
    // knowing the traffic that is really on the track.
    EXPECT_EQ(m_Task->GetRaceScene()->GetTrafficManager(), ai->GetTrafficManager());
}

TEST_F(EventLoaderDriversTest, TheChasesLoadTheirHelicopterThroughTheLoaderByDefault)
{
    // Nothing is replaced in these services, so the call runs through the real default and ends in
    // the helicopter loading of the task passed to it.
    const InterceptorBaseComponent::PursuitServices services = InterceptorBaseComponent::GetApplicationPursuitServices();
    ASSERT_TRUE(services.m_LoadChopper);
    const boost::shared_ptr<cs::Actor> chopper = services.m_LoadChopper(*m_Task);
    ASSERT_TRUE(chopper);
    EXPECT_TRUE(chopper->FindComponent<objects::ChopperComponent>());
}

TEST(EventLoaderDriversBeforeTrackTest, AHelicopterAskedForBeforeTheSceneIsRefused)
{
    qx::app::Application app;
    const std::unique_ptr<description::RaceDescriptionComponent> race =
        eventtest::MakeRace(eventtest::kOvalTrack, eventtest::kDuskVariant);
    // The task is only constructed and never run, so it has no scene yet. LoadChopper must notice
    // this itself and return an empty pointer with a log line.
    EventLoaderTask task(app, EventLoaderTask::RacePointer(race.get()), EventLoaderTask::Services());
    boost::shared_ptr<cs::Actor> chopper;
    const std::string log = qx::testsupport::CapturedStderr([&] { chopper = task.LoadChopper(); });
    EXPECT_FALSE(chopper);
    EXPECT_NE(std::string::npos, log.find("before the race's environment")) << log;
}

TEST(EventLoaderDriversBeforeTrackTest, ACarAskedForBeforeTheTrackIsRefused)
{
    qx::app::Application app;
    const std::unique_ptr<description::RaceDescriptionComponent> race =
        eventtest::MakeRace(eventtest::kOvalTrack, eventtest::kDuskVariant);
    EventLoaderTask task(app, EventLoaderTask::RacePointer(race.get()), EventLoaderTask::Services());
    // The description is one that loads in the other tests, so the missing track is the only thing
    // left that can cause the refusal.
    const std::unique_ptr<car::CarDescriptionComponent> car = MakeCar(kBoxCar, L"CAR_SOLANO", L"v8");
    boost::shared_ptr<car::RaycastDriver> driver;
    const std::string log = qx::testsupport::CapturedStderr([&] {
        // The log text differs from that of a car that does not load, so a caller asking too early
        // can be told apart from one with bad car data.
        driver = task.LoadRaycastDriver(EventLoaderTask::CarDescriptionPointer(car.get()),
                                        boost::make_shared<car::PlayerCarController>(), qx::String(L"X"), true,
                                        false, false, qx::Color());
    });
    EXPECT_FALSE(driver);
    EXPECT_NE(std::string::npos, log.find("before the race's track")) << log;
}

}  // namespace
}  // namespace event
}  // namespace zarn
