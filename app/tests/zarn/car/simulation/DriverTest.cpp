/*
 * Runs a bare Driver against recording doubles of its controller, power-up manager, listeners and
 * race. Setters pass car, track and gadgets on to the controller, and updates reach the controller
 * and the driver's own hooks once the driver has both a car and a track. Events travel the other
 * way: gadget notifications become events that PostEvent hands to the listeners, with a flag that
 * depends on whether the race names this driver as the local one. Most checks compare logs of hook
 * names, so a test clears those logs after its setup to leave just the calls it is about. The last
 * test stands apart and checks the matrix for hemisphere texture mapping.
 */
#include "zarn/car/simulation/Driver.h"

#include <gtest/gtest.h>

#include "CarRig.h"
#include "ControllerDoubles.h"
#include "DriverDoubles.h"
#include "qx/BaseEvent.h"
#include "zarn/car/control/CutsceneCarController.h"
#include "zarn/powerups/PowerUpEvent.h"
#include "zarn/track/TrackComponent.h"

namespace cartest {
namespace {

using zarn::car::Driver;
namespace powerups = zarn::powerups;

// The address of this array is a template argument of the event type, and a string literal cannot
// be used in that place, so the name needs an object of its own.
extern const wchar_t kPingName[] = L"Ping";
typedef qx::BaseEvent<4242, &kPingName> PingEvent;

// A driver with only the base's behaviour; it records its own hooks.
class BaseDriver : public Driver {
public:
    float GetSpeed() const override { return 0.0f; }
    float GetScaledSpeed() const override { return 0.0f; }
    // The id indexes the array unchecked, so tests must pass ids from 0 to 6.
    bool IsAffectedByPowerUp(int powerUp) override { return affected[powerUp]; }

    std::vector<std::string> hooks;
    bool affected[7] = {};

protected:
    void OnUpdate(const qx::Timestep& step) override { hooks.push_back("update " + std::to_string(step.GetMilliseconds())); }
    void OnFrameUpdate(const qx::Timestep&) override { hooks.push_back("frame"); }
    void OnSetController() override { hooks.push_back("controller"); }
    void OnSetTrackComponent() override { hooks.push_back("track"); }
    void OnSetVehicle() override { hooks.push_back("vehicle"); }
};

// Gives each test a fresh driver that knows its race but has no car, track or controller yet,
// because several tests depend on the order in which those arrive.
struct DriverFixture : public ::testing::Test {
    DriverFixture()
        : vehicle(NamedActor(L"car", Vectormath::Aos::Vector3(0.0f))),
          trackActor(NamedActor(L"track", Vectormath::Aos::Vector3(0.0f))),
          track(Add<zarn::track::TrackComponent>(trackActor)),
          controller(boost::make_shared<RecordingController>()),
          race(boost::make_shared<FakeRace>())
    {
        Add<zarn::car::VehicleInputStateComponent>(vehicle);
        driver.SetRace(race);
    }

    // The car goes first, then the track; tests that compare whole hook logs rely on this order.
    void GiveCarAndTrack()
    {
        driver.SetVehicleActor(vehicle);
        driver.SetTrackComponent(track);
    }

    ActorPtr vehicle;
    // Must stay above track: members are initialised in the order of their declaration, and track
    // is built from this actor.
    ActorPtr trackActor;
    cs::component_ptr<zarn::track::TrackComponent> track;
    boost::shared_ptr<RecordingController> controller;
    boost::shared_ptr<FakeRace> race;
    // Declared last and so destroyed first, while the fixture's car, track, controller and race
    // still exist.
    BaseDriver driver;
};

TEST_F(DriverFixture, UpdateRunsTheControllerThenTheDriverOnlyWithCarAndTrack)
{
    struct Case {
        const char* name;
        bool vehicle;
        bool track;
        bool updates;
    };
    const Case cases[] = {
        {"neither", false, false, false},
        {"car only", true, false, false},
        {"track only", false, true, false},
        {"both", true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BaseDriver subject;
        boost::shared_ptr<RecordingController> recording = boost::make_shared<RecordingController>();
        // The controller itself has car and track, so only the driver's own
        // test can hold its update back.
        recording->SetVehicle(vehicle);
        recording->SetTrackComponent(track);
        subject.SetController(recording);
        if (c.vehicle)
            subject.SetVehicleActor(vehicle);
        if (c.track)
            subject.SetTrackComponent(track);
        // Handing over car, track and controller has filled both logs by now, so they are emptied
        // to leave just the two updates below.
        recording->hooks.clear();
        subject.hooks.clear();

        subject.Update(qx::Timestep(20));
        subject.FrameUpdate(qx::Timestep(16));

        // FrameUpdate leaves no entry with the controller, so its log holds the 20 ms update
        // alone, while the driver's own log has both.
        const std::vector<std::string> controllerHooks =
            c.updates ? std::vector<std::string>{"update 20"} : std::vector<std::string>{};
        const std::vector<std::string> driverHooks =
            c.updates ? std::vector<std::string>{"update 20", "frame"} : std::vector<std::string>{};
        EXPECT_EQ(controllerHooks, recording->hooks);
        EXPECT_EQ(driverHooks, subject.hooks);
    }
}

TEST_F(DriverFixture, ATrackTakenAwayStopsTheControllerThoughItKeepsItsOwn)
{
    GiveCarAndTrack();
    driver.SetController(controller);
    // The controller is not told about a null track and goes on holding the old one. What stops
    // the update is the driver's test of its own pointer.
    driver.SetTrackComponent(Driver::TrackPtr());
    controller->hooks.clear();

    driver.Update(qx::Timestep(20));

    EXPECT_TRUE(controller->hooks.empty());
    EXPECT_FALSE(driver.GetTrackComponent());
}

TEST_F(DriverFixture, SetControllerHandsOverCarTrackAndGadgetsThenActivates)
{
    boost::shared_ptr<RecordingPowerUpManager> gadgets = boost::make_shared<RecordingPowerUpManager>();
    driver.SetPowerUpManager(gadgets);
    GiveCarAndTrack();
    driver.hooks.clear();

    driver.SetController(controller);

    // Activation comes last, so a controller that becomes active can already count on its car and
    // track.
    EXPECT_EQ((std::vector<std::string>{"vehicle", "track", "activate"}), controller->hooks);
    EXPECT_EQ(vehicle, controller->GetVehicle());
    EXPECT_EQ(track, controller->GetTrackComponent());
    EXPECT_EQ(gadgets, controller->GetPowerUpManager());
    // The manager is tied to the driver as well as to the controller: its owner is the driver it
    // was given to.
    EXPECT_EQ(&driver, gadgets->GetOwner());
    EXPECT_TRUE(controller->IsActive());
    EXPECT_EQ(std::vector<std::string>{"controller"}, driver.hooks);
}

TEST_F(DriverFixture, AControllerSetBeforeTheCarGetsTheCarLater)
{
    driver.SetController(controller);
    controller->hooks.clear();

    GiveCarAndTrack();

    EXPECT_EQ((std::vector<std::string>{"vehicle", "track"}), controller->hooks);
    EXPECT_EQ(vehicle, controller->GetVehicle());
    // This log was not cleared, so it begins with the entry from SetController, which calls the
    // driver's hook even when there is no car or track to hand over.
    EXPECT_EQ((std::vector<std::string>{"controller", "vehicle", "track"}), driver.hooks);
}

TEST_F(DriverFixture, SwitchingDeactivatesTheOldControllerAndANullOneLeavesNone)
{
    GiveCarAndTrack();
    boost::shared_ptr<RecordingController> second = boost::make_shared<RecordingController>();
    driver.SetController(controller);
    driver.SetController(second);
    EXPECT_FALSE(controller->IsActive());
    EXPECT_TRUE(second->IsActive());
    driver.hooks.clear();

    // A null controller is a valid argument: the current one is deactivated and dropped, and the
    // driver's own hook is not called, since there is no new controller to react to.
    driver.SetController(boost::shared_ptr<zarn::car::Controller>());

    EXPECT_FALSE(second->IsActive());
    EXPECT_EQ("deactivate", second->hooks.back());
    EXPECT_FALSE(driver.GetController());
    EXPECT_TRUE(driver.hooks.empty());
}

TEST_F(DriverFixture, ANullTrackIsStoredAndNobodyHearsOfIt)
{
    driver.SetController(controller);
    controller->hooks.clear();
    driver.hooks.clear();

    driver.SetTrackComponent(Driver::TrackPtr());
    driver.SetVehicleActor(ActorPtr());

    EXPECT_TRUE(controller->hooks.empty());
    EXPECT_TRUE(driver.hooks.empty());
}

TEST_F(DriverFixture, TheCutsceneControllerIsMadeOnceAndMadeCurrent)
{
    GiveCarAndTrack();
    driver.SetController(controller);

    driver.CreateCutsceneControllerAndSetCurrent();
    // Holding a reference keeps the first controller alive, so a newly made one could not turn up
    // at the same address and pass the comparison below.
    const boost::shared_ptr<zarn::car::CutsceneCarController> first = driver.GetCutsceneController();
    // Moves away from the cutscene controller, so that the second call has to make the existing
    // one current again and deactivate this one.
    driver.SetController(controller);
    driver.CreateCutsceneControllerAndSetCurrent();

    ASSERT_TRUE(first);
    EXPECT_EQ(first, driver.GetCutsceneController());
    EXPECT_EQ(first, driver.GetController());
    EXPECT_TRUE(first->IsActive());
    EXPECT_FALSE(controller->IsActive());
}

TEST_F(DriverFixture, AListenerAddedTwiceIsOneEntryAtTheEnd)
{
    RecordingListener a, b;
    driver.AddEventListener(&a);
    driver.AddEventListener(&b);
    driver.AddEventListener(&a);
    // Adding a listener again moves it to the end: a, b, a leaves b, a. A single removal is then
    // enough, and the second removal below finds nothing and does no harm.
    EXPECT_EQ((orvostl::vector<qx::IEventListener*>{&b, &a}), driver.GetEventListeners());

    driver.RemoveEventListener(&a);
    driver.RemoveEventListener(&a);
    EXPECT_EQ((orvostl::vector<qx::IEventListener*>{&b}), driver.GetEventListeners());
}

TEST_F(DriverFixture, EveryListenerHearsAPostWhateverItAnswers)
{
    std::vector<std::string> log;
    RecordingListener a("a", &log), b("b", &log);
    // The first listener claims the event, and the second must hear it all the same; the shared
    // log shows both the calls and their order.
    a.consume = true;
    driver.AddEventListener(&a);
    driver.AddEventListener(&b);

    driver.PostEvent(PingEvent());

    EXPECT_EQ((std::vector<std::string>{"a", "b"}), log);
}

// Changes of the list during a post: nobody is skipped, nobody is called
// after removal, and the list is compact again afterwards.
TEST_F(DriverFixture, ListenersChangingTheListDuringAPost)
{
    // The names in heard cover the whole post, including a post made from inside it. The names in
    // after are what the list holds once the outermost PostEvent has returned.
    struct Case {
        const char* name;
        // What the second listener does while hearing the event.
        std::function<void(Driver&, RecordingListener* self, RecordingListener* third, RecordingListener* extra)> act;
        std::vector<std::string> heard;
        orvostl::vector<std::string> after;
    };
    const Case cases[] = {
        {"removes itself",
         [](Driver& d, RecordingListener* self, RecordingListener*, RecordingListener*) { d.RemoveEventListener(self); },
         {"first", "second", "third"},
         {"first", "third"}},
        {"removes the next",
         [](Driver& d, RecordingListener*, RecordingListener* third, RecordingListener*) { d.RemoveEventListener(third); },
         {"first", "second"},
         {"first", "second"}},
        {"adds one",
         [](Driver& d, RecordingListener*, RecordingListener*, RecordingListener* extra) { d.AddEventListener(extra); },
         {"first", "second", "third", "extra"},
         {"first", "second", "third", "extra"}},
        {"removes itself and posts again",
         [](Driver& d, RecordingListener* self, RecordingListener*, RecordingListener*) {
             // The outer post has reached first and second when the inner one starts. The inner
             // one calls first and third, since second is gone, and then the outer one goes on to
             // third, which therefore hears the event twice.
             d.RemoveEventListener(self);
             d.PostEvent(PingEvent());
         },
         {"first", "second", "first", "third", "third"},
         {"first", "third"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BaseDriver subject;
        std::vector<std::string> log;
        RecordingListener first("first", &log), second("second", &log), third("third", &log), extra("extra", &log);
        bool acted = false;
        second.onEvent = [&](const qx::Event&) {
            // Lets the second listener act once. If its removal did not take hold, the post it
            // makes itself would reach it again and recurse without end.
            if (acted)
                return;
            acted = true;
            c.act(subject, &second, &third, &extra);
        };
        subject.AddEventListener(&first);
        subject.AddEventListener(&second);
        subject.AddEventListener(&third);

        subject.PostEvent(PingEvent());

        EXPECT_EQ(c.heard, log);
        orvostl::vector<std::string> names;
        for (qx::IEventListener* listener : subject.GetEventListeners()) {
            // A listener removed during a post must not leave an empty entry behind, and the cast
            // below needs a real listener.
            ASSERT_NE(nullptr, listener);
            names.push_back(static_cast<RecordingListener*>(listener)->name);
        }
        EXPECT_EQ(c.after, names);
    }
}

// What a gadget notification posts: the id, the text form, and the flag for
// the local player's driver and for an opponent.
TEST_F(DriverFixture, GadgetNotificationsPostTheirEvents)
{
    struct Case {
        const char* name;
        std::function<void(Driver&, int)> notify;
        int id;
        const wchar_t* text;
        // The flag expected when this driver is the local player; for an opponent it is the
        // opposite. A hit, for example, carries false for the player and true for an opponent,
        // while a success carries true for the player.
        bool flagWhenLocal;
    };
    const Case cases[] = {
        {"target", [](Driver& d, int p) { d.OnBecameTargetForPowerUp(p); }, 1126, L"_BecamePowerupTargetEvent", false},
        {"evaded", [](Driver& d, int p) { d.OnEvadedPowerUp(p); }, 1127, L"_EvadedPowerupEvent", false},
        {"hit", [](Driver& d, int p) { d.OnHitByPowerUp(p); }, 1128, L"_HitByPowerupEvent", false},
        {"success", [](Driver& d, int p) { d.OnPowerUpSuccessful(p); }, 1129, L"_PowerupSuccessEvent", true},
        {"failure", [](Driver& d, int p) { d.OnPowerUpFailure(p); }, 1130, L"_PowerupFailureEvent", true},
    };
    for (const Case& c : cases) {
        for (bool local : {true, false}) {
            SCOPED_TRACE(std::string(c.name) + (local ? " local" : " opponent"));
            race->localDriver = local ? &driver : nullptr;
            RecordingListener listener;
            // No id is negative, so -1 would show that none of the casts below matched the event.
            int powerUp = -1;
            bool flag = false;
            qx::String text;
            listener.onEvent = [&](const qx::Event& event) {
                text = event.ToString();
                // The events are separate instances of one template without a common type to read
                // from, so each one is tried; at most one cast succeeds, and the others give null.
                const auto* e = dynamic_cast<const powerups::PowerUpEvent<1126, &powerups::_BecamePowerupTargetEvent>*>(&event);
                const auto* f = dynamic_cast<const powerups::PowerUpEvent<1127, &powerups::_EvadedPowerupEvent>*>(&event);
                const auto* g = dynamic_cast<const powerups::PowerUpEvent<1128, &powerups::_HitByPowerupEvent>*>(&event);
                const auto* h = dynamic_cast<const powerups::PowerUpEvent<1129, &powerups::_PowerupSuccessEvent>*>(&event);
                const auto* i = dynamic_cast<const powerups::PowerUpEvent<1130, &powerups::_PowerupFailureEvent>*>(&event);
                if (e) { powerUp = e->GetPowerUp(); flag = e->GetFlag(); }
                if (f) { powerUp = f->GetPowerUp(); flag = f->GetFlag(); }
                if (g) { powerUp = g->GetPowerUp(); flag = g->GetFlag(); }
                if (h) { powerUp = h->GetPowerUp(); flag = h->GetFlag(); }
                if (i) { powerUp = i->GetPowerUp(); flag = i->GetFlag(); }
            };
            driver.AddEventListener(&listener);

            c.notify(driver, powerups::Jammer);

            // Must come before the ASSERT, which leaves the function when it fails: the listener
            // lives just for this pass of the loop, but the driver lives on with its list.
            driver.RemoveEventListener(&listener);
            ASSERT_EQ(std::vector<int>{c.id}, listener.ids);
            EXPECT_EQ(qx::String(c.text), text);
            EXPECT_EQ(static_cast<int>(powerups::Jammer), powerUp);
            EXPECT_EQ(local ? c.flagWhenLocal : !c.flagWhenLocal, flag);
            EXPECT_EQ(local, driver.IsPlayer());
        }
    }
}

TEST_F(DriverFixture, AHitWhileAffectedPostsNothing)
{
    RecordingListener listener;
    driver.AddEventListener(&listener);
    driver.affected[powerups::OilSlick] = true;

    // The driver is already affected by the oil, so that hit is dropped. EMP is not marked and
    // gives the single 1128.
    driver.OnHitByPowerUp(powerups::OilSlick);
    driver.OnHitByPowerUp(powerups::EMP);

    EXPECT_EQ(std::vector<int>{1128}, listener.ids);
}

TEST_F(DriverFixture, WithoutARaceNoDriverIsThePlayer)
{
    race->localDriver = &driver;
    EXPECT_TRUE(driver.IsPlayer());
    // This drops the fixture's reference. The driver must not keep the race alive with one of its
    // own, and has to cope with the race being gone.
    race.reset();
    EXPECT_FALSE(driver.IsPlayer());
}

}  // namespace
}  // namespace cartest

namespace cartest {
namespace {

// Texture coordinates of a normal (given with w = 1, as texture
// coordinates are) under the hemisphere texture matrix: s and t from the x
// and z of the normal turned by m x n, r always 0; translations play no part.
TEST(DriverHemisphereMapTest, TheTextureMatrixMapsTurnedNormalsIntoTheUnitSquare)
{
    using Vectormath::Aos::Vector3;
    // Both matrices carry a translation on purpose: if one were left in the result, it would shift
    // the coordinates, since the normals are given with w = 1.
    const Vectormath::Aos::Matrix4 m(Vectormath::Aos::Quat::rotationY(0.7f), Vector3(1.0f, 2.0f, 3.0f));
    const Vectormath::Aos::Matrix4 n(Vectormath::Aos::Quat::rotationX(-0.4f), Vector3(0.0f, -1.0f, 0.5f));
    const Vector3 normals[] = {Vector3(0.0f, 1.0f, 0.0f), Vector3(0.6f, 0.0f, 0.8f), Vector3(-1.0f, 0.0f, 0.0f)};
    Vectormath::Aos::Matrix4 texture = m;
    // Changes its first argument in place: m goes in and the finished texture matrix comes out, so
    // a copy is passed and m stays usable for the expected values.
    Driver::TransformHemisphereMap(texture, n);
    for (const Vector3& normal : normals) {
        // With w = 0 the translations drop out, which leaves the pure rotation that the result is
        // compared with.
        const Vectormath::Aos::Vector4 turned = m * (n * Vectormath::Aos::Vector4(normal, 0.0f));
        const Vectormath::Aos::Vector4 st = texture * Vectormath::Aos::Vector4(normal, 1.0f);
        // Maps -1 to 0, 0 to 0.5 and 1 to 1, so a unit normal lands inside the texture whichever
        // way it is turned.
        EXPECT_NEAR(0.5f * turned.getX() + 0.5f, st.getX(), 1e-5f);
        EXPECT_NEAR(0.5f * turned.getZ() + 0.5f, st.getY(), 1e-5f);
        EXPECT_NEAR(0.0f, st.getZ(), 1e-6f);
        EXPECT_NEAR(1.0f, st.getW(), 1e-6f);
    }
}

}  // namespace
}  // namespace cartest
