/*
 * Checks what the HUD decides, with nothing drawn: speeds and units, message queues, banners for
 * numbered events, warnings and the listening to the local driver. A typical test builds a HUD,
 * feeds it posts, events or time steps through OnUpdate, and reads the queues and the warning
 * back. The options of the screen factory and the string table are shared by the whole process, so
 * a test that changes one has to put it back. Expected texts are often ids, which holds only while
 * no table with those ids is loaded.
 */
#include "zarn/layers/HUDLayer.h"
#include "zarn/layers/RoadRaceHUDLayer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>

#include <boost/make_shared.hpp>

#include "RaceFakes.h"
#include "HUDWatches.h"
#include "RecordingHUDLayer.h"
#include "support/MemoryFileSystem.h"
#include "support/StringTableBuilder.h"
#include "qx/Event.h"
#include "qx/layout/text/TextManager.h"
#include "qx/serialization/Database.h"
#include "zarn/car/simulation/Driver.h"
#include "zarn/event/eliminator/EliminatorComponent.h"
#include "zarn/event/speedtrap/SpeedTrapComponent.h"
#include "zarn/event/timeattack/TimeAttackComponent.h"
#include "zarn/gamedata/DeviceLocale.h"
#include "zarn/gamedata/Options.h"
#include "zarn/ui/LayoutLayerFactory.h"

namespace zarn {
namespace layers {
namespace {

// The screen factory's options over a fresh save for the test's length,
// the factory's own put back after.
class FactoryOptions {
public:
    // The previous options are fetched in the initialiser list, before the body installs the new
    // ones. The options get their database through a callback that captures this, so the object
    // has to stay where it was built.
    FactoryOptions()
        : m_Database(new qx::serialization::Database),
          m_Options(boost::make_shared<gamedata::Options>([this] { return m_Database.get(); },
                                                          gamedata::DeviceLocale{{"en_GB"}, "en_GB.UTF-8"})),
          m_Previous(ui::LayoutLayerFactory::GetInstance()->GetOptions())
    {
        ui::LayoutLayerFactory::GetInstance()->SetOptions(m_Options);
    }
    // Put back in the destructor, so that the factory's options are restored even when an ASSERT
    // leaves the test early.
    ~FactoryOptions() { ui::LayoutLayerFactory::GetInstance()->SetOptions(m_Previous); }

    gamedata::Options& Get() { return *m_Options; }

private:
    // Declared ahead of m_Options and so destroyed after it, because the options reach the
    // database through a plain pointer.
    std::unique_ptr<qx::serialization::Database> m_Database;
    boost::shared_ptr<gamedata::Options> m_Options;
    boost::shared_ptr<gamedata::Options> m_Previous;
};

struct UnitCase {
    const char* name;
    bool kph;
    float speed;
    int32_t fromMetres;  // MetersPerSecToCurrentUnit
    int32_t fromMph;     // MphToCurrentUnit
};

// GoogleTest prints a parameter through this operator; without it a failure would show the
// struct's raw bytes.
std::ostream& operator<<(std::ostream& out, const UnitCase& c)
{
    return out << c.name;
}

// Results are cut, not rounded: 100 m/s is 223.69 mph and gives 223, 100 mph is 160.9 km/h and
// gives 160. The negative row tells cutting toward zero from rounding down, which would give -17
// for -16.09.
const UnitCase kUnitCases[] = {
    {"kph_one", true, 1.0f, 3, 1},         // 3.6 km/h; 1.609 km/h
    {"kph_twenty", true, 20.0f, 72, 32},   // 72 km/h; 32.19 km/h
    {"mph_twenty", false, 20.0f, 44, 20},  // 44.74 mph
    {"kph_hundred", true, 100.0f, 360, 160},
    {"mph_hundred", false, 100.0f, 223, 100},
    {"kph_backwards_cut_toward_zero", true, -10.0f, -36, -16},
};

class HUDLayerUnitsTest : public ::testing::TestWithParam<UnitCase> {};

TEST_P(HUDLayerUnitsTest, ConvertWithTheOptionAndNeedNoHUD)
{
    const UnitCase& c = GetParam();
    FactoryOptions options;
    // Set before the calls below, because the HUD's unit functions are static and take the option
    // from the factory, not from a HUD.
    options.Get().m_UseKPH.SetValue(c.kph);
    EXPECT_EQ(c.kph, HUDLayer::IsUsingKph());
    EXPECT_EQ(c.fromMetres, HUDLayer::MetersPerSecToCurrentUnit(c.speed));
    EXPECT_EQ(c.fromMph, HUDLayer::MphToCurrentUnit(c.speed));
    // The unit text names its id without a string table.
    EXPECT_EQ(qx::String(c.kph ? L"UI_KPH" : L"UI_MPH"), HUDLayer::GetCurrentUnitsString());
    EXPECT_EQ(c.kph, RoadRaceHUDLayer().IsMetric());
}

// The case names become part of the test names, so they have to be unique and keep to letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, HUDLayerUnitsTest, ::testing::ValuesIn(kUnitCases),
                         [](const ::testing::TestParamInfo<UnitCase>& param) { return std::string(param.param.name); });

TEST(HUDLayerTest, TheSpeedometerShowsTheScaledSpeedForwardOrBackward)
{
    // 25.3 m/s is 91.1 km/h or 56.6 mph, cut to 91 and 56. The speed scale is not taken out again
    // (20 m/s would give 72), and the sign is dropped, unlike in the conversions above.
    struct Case {
        bool kph;
        float scaledSpeed;
        int32_t shown;
        const wchar_t* units;
    };
    // 20 m/s backwards over the speed scale 0.79: 25.3 m/s.
    const Case cases[] = {
        {true, -20.0f / 0.79f, 91, L"UNIVERSAL_SPEEDOMETER_METRIC"},
        {false, -20.0f / 0.79f, 56, L"UNIVERSAL_SPEEDOMETER_IMPERIAL"},
        {true, 20.0f / 0.79f, 91, L"UNIVERSAL_SPEEDOMETER_METRIC"},
        {false, 0.0f, 0, L"UNIVERSAL_SPEEDOMETER_IMPERIAL"},
    };
    FactoryOptions options;
    for (const Case& c : cases) {
        options.Get().m_UseKPH.SetValue(c.kph);
        EXPECT_EQ(c.shown, HUDLayer::GetSpeedometerValue(c.scaledSpeed)) << c.scaledSpeed;
        EXPECT_EQ(qx::String(c.units), HUDLayer::GetSpeedometerUnitsString());
    }
}

TEST(HUDLayerTest, WithoutOptionsTheUnitsAreMetric)
{
    // Restored by hand at the end; the checks between are EXPECTs, which do not leave the test, so
    // the last line is reached.
    const boost::shared_ptr<gamedata::Options> previous = ui::LayoutLayerFactory::GetInstance()->GetOptions();
    ui::LayoutLayerFactory::GetInstance()->SetOptions(boost::shared_ptr<gamedata::Options>());
    EXPECT_TRUE(HUDLayer::IsUsingKph());
    EXPECT_EQ(72, HUDLayer::MetersPerSecToCurrentUnit(20.0f));
    ui::LayoutLayerFactory::GetInstance()->SetOptions(previous);
}

TEST(HUDLayerTest, AnEventMessageIsQueuedWithEveryOption)
{
    RoadRaceHUDLayer hud;
    // The arguments are text, type, hidden background, seconds, priority and raw text. Both
    // messages have priority 7, so the second waits behind the first.
    hud.PostEventMessage(HUDMessageOptions(L"FIRST", 2, true, 3.5f, 7, false));
    hud.PostEventMessage(HUDMessageOptions(L"SECOND", 0, false, 1.0f, 7, true));
    ASSERT_EQ(2u, hud.GetEventMessageQueue().GetMessages().size());
    const HUDMessage first = hud.GetEventMessageQueue().GetActiveMessage();
    EXPECT_EQ(qx::String(L"FIRST"), first.m_Text);
    EXPECT_EQ(2, first.m_MessageType);
    EXPECT_TRUE(first.m_HideBackground);
    EXPECT_FLOAT_EQ(3.5f, first.m_Duration);
    EXPECT_EQ(7, first.m_Priority);
    EXPECT_FALSE(first.m_RawText);
    EXPECT_EQ(HUDMessage::kStateFadingIn, first.m_State);
    EXPECT_EQ(qx::String(L"SECOND"), hud.GetEventMessageQueue().GetMessages()[1].m_Text);
}

TEST(HUDLayerTest, AProfileActionReplacesTheOneOnScreenAtOnce)
{
    RoadRaceHUDLayer hud;
    hud.PostProfileActionMessage(L"UNIVERSAL_ACTION_DRIFT", 150);
    // 300 ms carry the first action past its fade-in, so the second meets one that is fully shown.
    hud.OnUpdate(qx::Timestep(300));
    ASSERT_EQ(HUDMessage::kStateShown, hud.GetProfileActionQueue().GetActiveMessage().m_State);

    hud.PostProfileActionMessage(L"UNIVERSAL_ACTION_NEARMISS", 200);
    // One message, not two: the newcomer takes the place of the shown one instead of queueing
    // behind it.
    ASSERT_EQ(1u, hud.GetProfileActionQueue().GetMessages().size());
    const HUDMessage shown = hud.GetProfileActionQueue().GetActiveMessage();
    EXPECT_EQ(qx::String(L"UNIVERSAL_ACTION_NEARMISS"), shown.m_Text);
    EXPECT_EQ(200, shown.m_MessageType) << "the points";
    EXPECT_EQ(HUDMessage::kStateFadingIn, shown.m_State);
    EXPECT_FALSE(shown.m_RawText);
    EXPECT_FLOAT_EQ(0.6f, shown.m_Duration);
    EXPECT_TRUE(hud.GetEventMessageQueue().IsEmpty()) << "profile actions are not event messages";
}

// Sends an event built from an id alone and checks the answer of OnEvent; taken is whether the HUD
// should claim it.
void Post(HUDLayer& hud, int32_t id, bool taken = true)
{
    EXPECT_EQ(taken, hud.OnEvent(qx::Event(id))) << id;
}

TEST(HUDLayerTest, IntensityEventsQueueTheirBannerForTheSideAndTheMode)
{
    struct Case {
        const char* name;
        bool cop;
        const qx::componentsold::ComponentType* mode;
        bool kph;
        int32_t id;
        const wchar_t* text;
        bool raw;
    };
    // Events 1135 and 1136 go by the side, 1137 and 1138 by the mode. In the rows with neither
    // time attack nor speed trap the text of the latter two is empty, but a banner is still
    // queued, as the size check below demands of every row.
    const qx::componentsold::ComponentType* timeAttack = event::TimeAttackComponent::Type();
    const qx::componentsold::ComponentType* speedTrap = event::SpeedTrapComponent::Type();
    const qx::componentsold::ComponentType* eliminator = event::EliminatorComponent::Type();
    const Case cases[] = {
        {"minute", false, nullptr, true, 1133, L"UI_INTENSITY_1_MIN", false},
        {"thirty", true, nullptr, true, 1134, L"UI_INTENSITY_30_SECS", false},
        {"half_health_racer", false, nullptr, true, 1135, L"UI_INTENSITY_50_HEALTH", false},
        {"half_health_cop", true, nullptr, true, 1135, L"UI_INTENSITY_50_HEALTH_RACER", false},
        {"quarter_health_racer", false, nullptr, true, 1136, L"UI_INTENSITY_25_HEALTH", false},
        {"quarter_health_cop", true, nullptr, true, 1136, L"UI_INTENSITY_25_HEALTH_RACER", false},
        {"three_checkpoints", false, timeAttack, true, 1137, L"UI_INTENSITY_3_CHECKPOINTS", false},
        {"three_traps", false, speedTrap, true, 1137, L"UI_INTENSITY_3_SPEEDTRAPS", false},
        {"three_elsewhere_empty", false, eliminator, true, 1137, L"", false},
        {"one_checkpoint", false, timeAttack, true, 1138, L"UI_INTENSITY_1_CHECKPOINT", false},
        {"one_trap", true, speedTrap, true, 1138, L"UI_INTENSITY_1_SPEEDTRAP", false},
        {"one_elsewhere_empty", false, nullptr, true, 1138, L"", false},
        {"one_target", false, nullptr, true, 1139, L"UI_INTENSITY_1_TARGET", false},
        // Without a string table the ids stand for their texts.
        {"distance_kph", false, nullptr, true, 1140, L"UI_INTENSITY_1_DISTANCE", true},
        {"last_lap", false, nullptr, true, 1141, L"UI_INTENSITY_1_LAP", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingHUDLayer hud(c.kph);
        hud.SetLocalPlayerCop(c.cop);
        hud.SetRaceType(c.mode);
        Post(hud, c.id);
        ASSERT_EQ(1u, hud.GetEventMessageQueue().GetMessages().size());
        const HUDMessage message = hud.GetEventMessageQueue().GetActiveMessage();
        EXPECT_EQ(qx::String(c.text), message.m_Text);
        // Every banner shares these settings: type 0, background kept, two seconds, priority 1.
        EXPECT_EQ(0, message.m_MessageType);
        EXPECT_FALSE(message.m_HideBackground);
        EXPECT_FLOAT_EQ(2.0f, message.m_Duration);
        EXPECT_EQ(1, message.m_Priority);
        EXPECT_EQ(c.raw, message.m_RawText);
    }
}

TEST(HUDLayerTest, TheDistanceBannerNamesTheUnitOfTheOption)
{
    qx::testsupport::MountedMemoryFileSystem folder(L"/hudtexts");
    qx::TextManager* texts = qx::TextManager::GetInstance();
    ASSERT_NE(nullptr, texts);
    folder.Files().AddFile(L"/strings.bin", support::StringTableBuilder()
                                                .Pair("UI_INTENSITY_1_DISTANCE", "1 {0} TO GO")
                                                .Pair("UI_KILOMETRE", "KM")
                                                .Pair("UI_MILE", "MILE")
                                                .Build());
    texts->LoadStringTable(L"/hudtexts/strings.bin");
    for (const bool kph : {true, false}) {
        RecordingHUDLayer hud(kph);
        Post(hud, 1140);
        // With kilometres UI_KILOMETRE fills {0} and gives 1 KM TO GO. The finished text is queued
        // as raw, since it is no longer an id that a table could resolve.
        const HUDMessage message = hud.GetEventMessageQueue().GetActiveMessage();
        EXPECT_EQ(qx::String(kph ? L"1 KM TO GO" : L"1 MILE TO GO"), message.m_Text);
        EXPECT_TRUE(message.m_RawText);
    }
    // An empty table is loaded in place of this one, because the text manager is shared and other
    // tests expect ids to come back as their own text.
    folder.Files().AddFile(L"/strings.bin", support::StringTableBuilder().Build());
    texts->LoadStringTable(L"/hudtexts/strings.bin");
}

TEST(HUDLayerTest, OtherEventsAreNotIntensityEvents)
{
    RecordingHUDLayer hud;
    // The ids just outside 1133 to 1141 on either side: refused, and nothing queued.
    Post(hud, 1132, false);
    Post(hud, 1142, false);
    EXPECT_TRUE(hud.GetEventMessageQueue().IsEmpty());
}

TEST(HUDLayerTest, ABannerOfPriorityZeroUnderAnIntensityBannerIsDropped)
{
    RecordingHUDLayer hud;
    Post(hud, 1141);
    // Event 1141 left a banner of priority 1 in the queue. This one has priority 0 and is dropped,
    // while the checkpoint message of priority 2 is accepted and makes two.
    hud.PostEventMessage(HUDMessageOptions(L"COP_NOTIFY_RACERTURNEDAROUND", 0));
    EXPECT_EQ(1u, hud.GetEventMessageQueue().GetMessages().size());
    hud.PostEventMessage(HUDMessageOptions(L"CHECKPOINT", 0, false, 2.0f, 2, true));
    EXPECT_EQ(2u, hud.GetEventMessageQueue().GetMessages().size());
}

TEST(HUDLayerTest, ARaceModesWarningShowsAtOnceAndStaysUntilHidden)
{
    RecordingHUDLayer hud;
    // Fed by look after each step. TURN BACK is looked at three times in a row while it is drawn,
    // yet the list at the end has it once.
    zarntest::WarningWatch shown;
    const auto look = [&] { shown.Look(hud.IsWarningMessageDrawn(), hud.GetWarningMessage()); };
    EXPECT_FALSE(hud.IsWarningMessageVisible());
    EXPECT_EQ(HUDLayer::kWarningNone, hud.GetWarningKind());
    hud.SetWarningMessageString(L"TURN BACK");
    hud.SetWarningMessageVisible(true);
    look();
    // Drawn without a single update: a mode's warning does not wait for the delay that the
    // wrong-way warning has.
    EXPECT_TRUE(hud.IsWarningMessageDrawn());
    EXPECT_TRUE(hud.IsWarningMessageOwnText());
    EXPECT_EQ(qx::String(L"TURN BACK"), hud.GetWarningMessage());

    // The wrong-way check leaves a mode's warning alone, either way.
    hud.SetGoingWrongWay(true);
    // Three seconds is more than the two-second delay, so a wrong-way warning would have been due
    // by now.
    hud.OnUpdate(qx::Timestep(3000));
    look();
    hud.SetGoingWrongWay(false);
    hud.OnUpdate(qx::Timestep(100));
    look();
    EXPECT_TRUE(hud.IsWarningMessageDrawn());
    EXPECT_EQ(qx::String(L"TURN BACK"), hud.GetWarningMessage());

    hud.SetWarningMessageVisible(false);
    look();
    EXPECT_FALSE(hud.IsWarningMessageVisible());
    EXPECT_FALSE(hud.IsWarningMessageOwnText()) << "hiding clears the kind";
    EXPECT_FLOAT_EQ(2.0f, hud.GetWarningDelay());

    // An id is a mode's warning as well; without a table the id is the text.
    hud.SetWarningMessageStringID(L"COP_NOTIFY_OFFROAD");
    EXPECT_TRUE(hud.IsWarningMessageOwnText());
    EXPECT_EQ(qx::String(L"COP_NOTIFY_OFFROAD"), hud.GetWarningMessage());
    hud.SetWarningMessageVisible(true);
    look();
    EXPECT_EQ((std::vector<qx::String>{L"TURN BACK", L"COP_NOTIFY_OFFROAD"}), shown.Seen());
}

// Frames of 100 ms the wrong way, then the way back.
struct WrongWayCase {
    const char* name;
    int wrongWayFrames;
    bool drawn;
};

std::ostream& operator<<(std::ostream& out, const WrongWayCase& c)
{
    return out << c.name;
}

const WrongWayCase kWrongWayCases[] = {
    {"short_spell_shows_nothing", 19, false},  // 1.9 s
    {"full_delay_shows", 21, true},            // past 2.0 s
    {"long_spell_shows", 40, true},
};

class HUDLayerWrongWayTest : public ::testing::TestWithParam<WrongWayCase> {};

TEST_P(HUDLayerWrongWayTest, ShowsOnlyAfterTheFullDelay)
{
    const WrongWayCase& c = GetParam();
    RecordingHUDLayer hud;
    hud.SetGoingWrongWay(true);
    for (int frame = 0; frame < c.wrongWayFrames; ++frame)
        hud.OnUpdate(qx::Timestep(100));
    // Visible and drawn differ: the warning is set as soon as the wrong way begins, and only its
    // drawing waits for the delay, so these four checks hold even for the case of 1.9 s.
    EXPECT_TRUE(hud.IsWarningMessageVisible());
    EXPECT_EQ(HUDLayer::kWarningWrongWay, hud.GetWarningKind());
    EXPECT_FALSE(hud.IsWarningMessageOwnText());
    EXPECT_EQ(qx::String(L"PLAYER_NOTIFY_WRONGWAY"), hud.GetWarningMessage());
    EXPECT_EQ(c.drawn, hud.IsWarningMessageDrawn());

    // Turning back hides it; the next spell needs the whole delay again.
    hud.SetGoingWrongWay(false);
    hud.OnUpdate(qx::Timestep(100));
    EXPECT_FALSE(hud.IsWarningMessageVisible());
    EXPECT_EQ(HUDLayer::kWarningNone, hud.GetWarningKind());
    hud.SetGoingWrongWay(true);
    // 1.9 s is short of the delay, and the 200 ms after it make 2.1 s. Had the earlier spell's
    // time been kept, the warning would be back too soon.
    for (int frame = 0; frame < 19; ++frame)
        hud.OnUpdate(qx::Timestep(100));
    EXPECT_FALSE(hud.IsWarningMessageDrawn());
    hud.OnUpdate(qx::Timestep(200));
    EXPECT_TRUE(hud.IsWarningMessageDrawn());
}

INSTANTIATE_TEST_SUITE_P(Cases, HUDLayerWrongWayTest, ::testing::ValuesIn(kWrongWayCases),
                         [](const ::testing::TestParamInfo<WrongWayCase>& param) {
                             return std::string(param.param.name);
                         });

TEST(HUDLayerTest, TheTutorialRaceHasNoWrongWayCheck)
{
    RecordingHUDLayer hud;
    hud.SetInTutorial(true);
    hud.SetGoingWrongWay(true);
    // Five seconds is well past the delay, so only the tutorial flag can be keeping the warning
    // away.
    hud.OnUpdate(qx::Timestep(5000));
    EXPECT_FALSE(hud.IsWarningMessageVisible());
    EXPECT_FALSE(hud.IsWarningMessageDrawn());
}

TEST(HUDLayerTest, ResetClearsTheQueuesKeepsTheWarningAndRestoresTheOverlay)
{
    RoadRaceHUDLayer hud;
    hud.PostEventMessage(HUDMessageOptions(L"GO", 0, false, 1.0f, 0, true));
    hud.PostProfileActionMessage(L"UNIVERSAL_ACTION_JUMP", 25);
    hud.SetWarningMessageString(L"WARN");
    hud.SetWarningMessageVisible(true);
    // The overlay is put into its tutorial state with an animation started, so that Reset has
    // something to undo.
    hud.GetTutorialHUD().InitialiseForTutorial();
    hud.GetTutorialHUD().ShowTutorialNitroAnimation();

    hud.Reset();
    EXPECT_TRUE(hud.GetEventMessageQueue().IsEmpty());
    EXPECT_TRUE(hud.GetProfileActionQueue().IsEmpty());
    EXPECT_TRUE(hud.IsWarningMessageVisible()) << "the warning survives resets";
    EXPECT_EQ(qx::String(L"WARN"), hud.GetWarningMessage());
    EXPECT_TRUE(hud.GetTutorialHUD().IsMinimapVisible());
    EXPECT_TRUE(hud.GetTutorialHUD().AreGadgetButtonsVisible());
    EXPECT_TRUE(hud.GetTutorialHUD().AreTimersVisible());
    EXPECT_EQ(TutorialHUD::kNoAnimation, hud.GetTutorialHUD().GetAnimation());
}

using PostingDriver = layerstest::StillDriver;
using LocalDriverRace = layerstest::HUDRace;

TEST(HUDLayerTest, TheLocalDriversWarningsReachTheHUDUntilItGoes)
{
    layerstest::Calls calls;
    const boost::shared_ptr<LocalDriverRace> race = boost::make_shared<LocalDriverRace>(calls);
    const boost::shared_ptr<PostingDriver> driver = boost::make_shared<PostingDriver>();
    race->local = driver;
    {
        // The HUD lives in a block of its own while the driver outlives it; that lets the post
        // after the block find out whether the HUD left the driver's listeners when it was
        // destroyed.
        RoadRaceHUDLayer hud;
        hud.SetRaceComponent(race);
        hud.Reset();
        hud.Reset();
        driver->PostEvent(qx::Event(1141));
        EXPECT_EQ(1u, hud.GetEventMessageQueue().GetMessages().size()) << "heard once, however many resets";

        // Here the wrong way comes from the race itself and not from a setter on the HUD; one step
        // of 2100 ms covers the whole delay.
        race->wrongWay = true;
        hud.OnUpdate(qx::Timestep(2100));
        EXPECT_EQ(HUDLayer::kWarningWrongWay, hud.GetWarningKind());
        EXPECT_TRUE(hud.IsWarningMessageDrawn());
    }
    // The HUD has left the driver's listeners: this must not reach it.
    driver->PostEvent(qx::Event(1133));

    RoadRaceHUDLayer tutorial;
    // The race still reports the wrong way from above, so the tutorial flag alone makes the
    // difference.
    race->tutorial = true;
    tutorial.SetRaceComponent(race);
    tutorial.OnUpdate(qx::Timestep(5000));
    EXPECT_FALSE(tutorial.IsWarningMessageVisible()) << "no wrong-way check in the tutorial";
}

TEST(HUDLayerTest, WithoutARaceLayerThereIsNoRaceHUD)
{
    // With no race layer the answer is null, so callers have to check for it.
    EXPECT_EQ(nullptr, HUDLayer::GetRaceHUD());
}

}  // namespace
}  // namespace layers
}  // namespace zarn
