/*
 * Checks which usage records RaceUsageRecords sends to PELIO for a race, in what order and with
 * what texts. A scripted FakeRace answers the questions about the race, and the fixture fills it
 * with a default race that each test then changes before calling a Post method or a text getter.
 * Sent() reads back what the module holds, so most tests compare whole ordered lists rather than
 * single calls. A RaceUsageRecords keeps the texts it has made, so the table tests build a new one
 * for each case, while the tests about keeping texts reuse one.
 */
#include "zarn/layers/RaceUsageRecords.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "qx/componentsold/Component.h"
#include "qx/componentsold/ComponentType.h"
#include "qx/layout/text/FormatOptions.h"
#include "qx/pelio/PELIO.h"
#include "support/Captured.h"
#include "zarn/event/description/RaceDescriptionComponent.h"
#include "zarn/gamedata/TierDescriptionComponent.h"
#include "zarn/layers/scene/IRaceUsageSource.h"

namespace zarn {
namespace layers {
namespace {

namespace cs = qx::componentsold;
using event::description::RaceDescriptionComponent;
using gamedata::TierDescriptionComponent;
using qx::pelio::PELIO;
using qx::pelio::UsageRecord;
using Side = IRaceUsageSource::PlayerSide;

// The race modes' hierarchy, in type objects only, under the names the
// modes register.
struct ModeTypes {
    // Each type holds the address of its parent, here a sibling member or the base component type,
    // so the chain is usable only while this struct stays alive and in place. A new mode needs its
    // true parent, since the expected descriptions depend on descent: tutorialRoadRace is reported
    // as a road race only through its parent.
    cs::ComponentType race{L"RaceComponent", cs::Component::Type(), nullptr, nullptr};
    cs::ComponentType checkpointRace{L"CheckpointRaceComponent", &race, nullptr, nullptr};
    cs::ComponentType timeAttack{L"TimeAttackComponent", &checkpointRace, nullptr, nullptr};
    cs::ComponentType speedTrap{L"SpeedTrapComponent", &checkpointRace, nullptr, nullptr};
    cs::ComponentType interceptorBase{L"InterceptorBaseComponent", &race, nullptr, nullptr};
    cs::ComponentType interceptor{L"InterceptorComponent", &interceptorBase, nullptr, nullptr};
    cs::ComponentType crackdown{L"CrackdownComponent", &interceptorBase, nullptr, nullptr};
    cs::ComponentType sirenrun{L"SirenrunComponent", &interceptorBase, nullptr, nullptr};
    cs::ComponentType roadRace{L"RoadRaceComponent", &race, nullptr, nullptr};
    cs::ComponentType eliminator{L"EliminatorComponent", &roadRace, nullptr, nullptr};
    cs::ComponentType freeDrive{L"FreeDriveComponent", &race, nullptr, nullptr};
    // A mode of a later release derived from the road race.
    cs::ComponentType tutorialRoadRace{L"TutorialRoadRaceComponent", &roadRace, nullptr, nullptr};
};

// What the race layer would answer; counts the questions whose answers the
// records must keep.
class FakeRace : public IRaceUsageSource {
public:
    bool IsMultiplayer() const override { return multiplayer; }
    bool IsQuickRace() const override { return quickRace; }
    const cs::ComponentType* GetRaceComponentType() const override { return type; }
    const RaceDescriptionComponent* GetRaceDescription() const override { return description; }
    Side GetPlayerSide() const override
    {
        // Counted to show that the answer is asked for once and then kept; a second question would
        // raise this to 2 and fail the test on restarts.
        ++sideQuestions;
        return side;
    }
    int32_t GetRaceTime() const override { return raceTime; }
    int GetConnectionType() const override
    {
        ++connectionQuestions;
        return connectionType;
    }
    bool HasMultiplayerSession() const override { return hasSession; }

    bool multiplayer = false;
    bool quickRace = false;
    // Null stands for a scene with no race component, which the description test expects to yield
    // the plain text QuickRace.
    const cs::ComponentType* type = nullptr;
    const RaceDescriptionComponent* description = nullptr;
    Side side = Side::kRacer;
    // In milliseconds: 90000 is sent as 1.50 minutes.
    int32_t raceTime = 0;
    int connectionType = 1;
    // True by default, so a two-player test need only set multiplayer; the start record is refused
    // when this is false in a two-player race.
    bool hasSession = true;
    // Mutable because the getters that count are const in the interface.
    mutable int sideQuestions = 0;
    mutable int connectionQuestions = 0;
};

// Writes one line per record for failure messages, such as 30025: (15, Racer RoadRace), (15, T2
// roadrace_03). Both key and value pairs are printed even for a record built with only one.
std::string Describe(const std::vector<UsageRecord>& records)
{
    std::string out;
    for (const UsageRecord& r : records) {
        out += std::to_string(r.code) + ": (" + std::to_string(r.key1) + ", " + qx::StringToStdString(r.value1) +
               "), (" + std::to_string(r.key2) + ", " + qx::StringToStdString(r.value2) + ")\n";
    }
    return out;
}

// A racer road race of the second racer tier, 90 s into the race, on a
// Wi-Fi link when it is a two-player race; the service module is set up.
class RaceUsageRecordsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The module is shared by the whole process, so it is shut down before Init to keep
        // records of an earlier test out of the lists compared here.
        PELIO::Shutdown();
        ASSERT_TRUE(PELIO::Init(100));
        m_Tier.m_TierID = L"tier_racer_2";
        m_Race.SetEventPrefabFilename(L"/published/event/roadrace_03.prefabs.sb");
        m_Race.SetIsCopEvent(false);
        // The pointer refers to the fixture's own m_Tier, so a test can change the tier's id
        // afterwards without setting the tier again.
        m_Race.SetTierDescription(cs::component_ptr<TierDescriptionComponent>(&m_Tier));
        m_Source.type = &m_Types.roadRace;
        m_Source.description = &m_Race;
        m_Source.raceTime = 90000;
    }
    void TearDown() override { PELIO::Shutdown(); }

    // Copies the records into a vector, in the order the module gives them, so that a test can
    // compare the entire list with one equality. An extra, missing or swapped record therefore
    // fails.
    std::vector<UsageRecord> Sent() const
    {
        const auto records = PELIO::GetPELIO().GetUsageRecords();
        return std::vector<UsageRecord>(records.begin(), records.end());
    }

    // The order matters at destruction, which runs backwards: m_Source goes first, as it points to
    // m_Race and m_Types, then m_Race, which points to m_Tier.
    ModeTypes m_Types;
    TierDescriptionComponent m_Tier;
    RaceDescriptionComponent m_Race;
    FakeRace m_Source;
};

TEST_F(RaceUsageRecordsTest, EachRecordCarriesItsKeysAndTexts)
{
    using Post = void (RaceUsageRecords::*)();
    // Key 15 goes with the descriptive texts and key 7 with the race time. In a single-player race
    // the time is paired with the file name, in a two-player race with the link type.
    const UsageRecord start = UsageRecord(30025, 15, L"Racer RoadRace", 15, L"T2 roadrace_03");
    const UsageRecord time = UsageRecord(30031, 7, L"1.50", 15, L"T2 roadrace_03");
    const UsageRecord linkTime = UsageRecord(30042, 15, L"Wi-Fi", 7, L"1.50");
    struct Case {
        const char* name;
        // A pointer to member function, so that one loop can run every Post method.
        Post post;
        bool multiplayer;
        std::vector<UsageRecord> expected;
    };
    // Each event is tried in both kinds of race. Quit and completion send their own record first
    // and the time record second. A two-player restart sends nothing, and so does a disconnection
    // in a single-player race.
    const Case cases[] = {
        {"start", &RaceUsageRecords::PostTelemetryEventStart, false, {start}},
        {"two-player start", &RaceUsageRecords::PostTelemetryEventStart, true, {UsageRecord(30038, 15, L"Wi-Fi")}},
        {"restart",
         &RaceUsageRecords::PostTelemetryEventRestart,
         false,
         {UsageRecord(30026, 15, L"Racer RoadRace", 15, L"T2 roadrace_03")}},
        {"two-player restart", &RaceUsageRecords::PostTelemetryEventRestart, true, {}},
        {"quit",
         &RaceUsageRecords::PostTelemetryEventQuit,
         false,
         {UsageRecord(30029, 15, L"Racer RoadRace", 15, L"T2 roadrace_03"), time}},
        {"two-player quit", &RaceUsageRecords::PostTelemetryEventQuit, true, {UsageRecord(30039, 15, L"Wi-Fi"), linkTime}},
        {"completion",
         &RaceUsageRecords::PostTelemetryEventComplete,
         false,
         {UsageRecord(30030, 15, L"Racer RoadRace", 15, L"T2 roadrace_03"), time}},
        {"two-player completion",
         &RaceUsageRecords::PostTelemetryEventComplete,
         true,
         {UsageRecord(30041, 15, L"Wi-Fi"), linkTime}},
        {"time", &RaceUsageRecords::PostTelemetryEventTime, false, {time}},
        {"two-player time", &RaceUsageRecords::PostTelemetryEventTime, true, {linkTime}},
        {"disconnection", &RaceUsageRecords::PostTelemetryEventDisconnect, false, {}},
        {"two-player disconnection",
         &RaceUsageRecords::PostTelemetryEventDisconnect,
         true,
         {UsageRecord(30040, 15, L"Wi-Fi")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Restarting the module empties its list, so each case sees only the records of its own
        // call.
        PELIO::Shutdown();
        ASSERT_TRUE(PELIO::Init(100));
        m_Source.multiplayer = c.multiplayer;
        RaceUsageRecords records(m_Source);
        (records.*c.post)();
        EXPECT_EQ(Sent(), c.expected) << Describe(Sent());
    }
}

// Of the values tried, 1 and 2 have names; zero, an unlisted 3 and a negative value all give None.
TEST_F(RaceUsageRecordsTest, TheLinkTypeNamesTheConnection)
{
    const struct {
        int connectionType;
        const wchar_t* text;
    } cases[] = {{1, L"Wi-Fi"}, {2, L"Bluetooth"}, {0, L"None"}, {3, L"None"}, {-1, L"None"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.connectionType);
        m_Source.connectionType = c.connectionType;
        // A new object for each value, because the link type is fixed once it has been asked for.
        RaceUsageRecords records(m_Source);
        EXPECT_EQ(records.GetMultiplayerConnectionType(), c.text);
    }
}

TEST_F(RaceUsageRecordsTest, TheDescriptionFollowsTheFirstMatchingKindAndTheSide)
{
    struct Case {
        const char* name;
        const cs::ComponentType* type;
        bool copEvent;
        bool quickRace;
        Side side;
        const wchar_t* description;
    };
    const ModeTypes& t = m_Types;
    // Time attack, speed trap and crackdown have a fixed side: their cases set the cop flag
    // against the expected text to show it is ignored. Interceptor and road race follow the flag.
    // An eliminator is also a road race, so it must be matched first, or this case would read Cop
    // APB. A quick race overrides the component type and takes its side from the player's car, not
    // from the flag.
    const Case cases[] = {
        {"time attack", &t.timeAttack, false, false, Side::kRacer, L"Cop TimeAttack"},
        {"speed trap", &t.speedTrap, true, false, Side::kCop, L"Racer SpeedTrap"},
        {"police interceptor", &t.interceptor, true, false, Side::kCop, L"Cop Interceptor"},
        {"racer interceptor", &t.interceptor, false, false, Side::kRacer, L"Racer Interceptor"},
        {"crackdown, not an interceptor", &t.crackdown, false, false, Side::kRacer, L"Cop Crackdown"},
        {"eliminator before road race", &t.eliminator, true, false, Side::kCop, L"Racer Eliminator"},
        {"police road race", &t.roadRace, true, false, Side::kCop, L"Cop APB"},
        {"racer road race", &t.roadRace, false, false, Side::kRacer, L"Racer RoadRace"},
        {"derived road race", &t.tutorialRoadRace, false, false, Side::kRacer, L"Racer RoadRace"},
        {"sirenrun", &t.sirenrun, false, false, Side::kRacer, L"Racer Sirenrun"},
        {"free drive", &t.freeDrive, false, false, Side::kRacer, L"QuickRace"},
        {"no race component", nullptr, false, false, Side::kRacer, L"QuickRace"},
        {"quick race in a police car", &t.roadRace, false, true, Side::kCop, L"Cop QuickRace"},
        {"quick race in a racer car", &t.interceptor, true, true, Side::kRacer, L"Racer QuickRace"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_Source.type = c.type;
        m_Race.SetIsCopEvent(c.copEvent);
        m_Source.quickRace = c.quickRace;
        m_Source.side = c.side;
        RaceUsageRecords records(m_Source);
        EXPECT_EQ(records.GetEventDescription(), c.description);
    }
}

// The name is what follows the last slash, without its extension, and the tier's number goes in
// front: tier_racer_2 and roadrace_03 give T2 roadrace_03. A quick race gets no prefix even when a
// tier is set. When a folder holds a dot, the name is expected to keep its extension.
TEST_F(RaceUsageRecordsTest, TheFileNameIsThePrefabNameAfterItsTier)
{
    struct Case {
        const char* name;
        const wchar_t* path;
        const wchar_t* tierID;  // null: a race of no tier
        bool quickRace;
        const wchar_t* filename;
        // Whether the log must contain the complaint about a tier with no id.
        bool logged;
    };
    const Case cases[] = {
        {"career event", L"/published/event/roadrace_03.prefabs.sb", L"tier_racer_2", false, L"T2 roadrace_03", false},
        {"quick race", L"/published/quickrace/qr_coast.prefabs.sb", L"tier_racer_2", true, L"qr_coast", false},
        {"race of no tier", L"/published/multiplayer/mp_roadrace_01.prefabs.sb", nullptr, false, L"mp_roadrace_01",
         false},
        {"tier without an id", L"/published/event/roadrace_03.prefabs.sb", L"", false, L"roadrace_03", true},
        {"no folder", L"crackdown_01.prefabs.sb", L"cop_tier_1", false, L"T1 crackdown_01", false},
        {"no extension", L"/published/event/speedtrap_02", L"cop_tier_3", false, L"T3 speedtrap_02", false},
        {"dot in a folder", L"/published/v1.2/event/apb_01.prefabs.sb", nullptr, false, L"apb_01.prefabs.sb", false},
        {"empty path", L"", nullptr, false, L"", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_Race.SetEventPrefabFilename(c.path);
        m_Tier.m_TierID = c.tierID ? c.tierID : L"";
        // An empty pointer and a tier with an empty id give the same bare name, but only the
        // second is logged, so the table has to tell them apart.
        m_Race.SetTierDescription(c.tierID ? cs::component_ptr<TierDescriptionComponent>(&m_Tier)
                                           : cs::component_ptr<TierDescriptionComponent>());
        m_Source.quickRace = c.quickRace;
        RaceUsageRecords records(m_Source);
        // Declared outside the lambda so that the result outlives the capture and can be compared
        // after it.
        qx::String filename;
        const std::string log =
            qx::testsupport::CapturedStderr([&] { filename = records.GetEventPrefabFilename(); });
        EXPECT_EQ(filename, c.filename);
        EXPECT_EQ(log.find("has no id") != std::string::npos, c.logged) << log;
    }
}

TEST_F(RaceUsageRecordsTest, ARaceOfNoTierSendsItsBareName)
{
    m_Race.SetEventPrefabFilename(L"/published/multiplayer/mp_interceptor_02.prefabs.sb");
    m_Race.SetTierDescription(cs::component_ptr<TierDescriptionComponent>());
    // The cop flag turns the interceptor's text into Cop Interceptor. The path names a multiplayer
    // folder, yet multiplayer stays false in the source, so the single-player codes 30025 and
    // 30031 are expected.
    m_Race.SetIsCopEvent(true);
    m_Source.type = &m_Types.interceptor;
    RaceUsageRecords records(m_Source);
    records.PostTelemetryEventStart();
    records.PostTelemetryEventTime();
    EXPECT_EQ(Sent(), (std::vector<UsageRecord>{UsageRecord(30025, 15, L"Cop Interceptor", 15, L"mp_interceptor_02"),
                                                UsageRecord(30031, 7, L"1.50", 15, L"mp_interceptor_02")}))
        << Describe(Sent());
}

// Milliseconds are divided by 60000 and rounded to two decimals: 59999 is 0.99998 and becomes
// 1.00, and 600 is exactly 0.01.
TEST_F(RaceUsageRecordsTest, TheRaceTimeIsInMinutesWithTwoDecimalsInAnyLanguage)
{
    const struct {
        int32_t milliseconds;
        const wchar_t* text;
    } cases[] = {
        {0, L"0.00"}, {30000, L"0.50"}, {90000, L"1.50"}, {150000, L"2.50"}, {59999, L"1.00"}, {600, L"0.01"},
        {3600000, L"60.00"},
    };
    const wchar_t decimalPoint = qx::FormatOptions::Default.decimalPoint;
    // A decimal comma is set for the whole process to show that the sent text keeps its point
    // regardless.
    qx::FormatOptions::Default.decimalPoint = L',';
    for (const auto& c : cases) {
        SCOPED_TRACE(c.milliseconds);
        // EXPECT rather than ASSERT, since an early return would skip the line that restores the
        // decimal point and leave the comma to later tests.
        EXPECT_EQ(RaceUsageRecords::FormatRaceTime(c.milliseconds), c.text);
    }
    qx::FormatOptions::Default.decimalPoint = decimalPoint;
}

TEST_F(RaceUsageRecordsTest, TextsAreMadeOnceAndKeptAcrossARestart)
{
    m_Source.quickRace = true;
    m_Source.side = Side::kCop;
    m_Race.SetEventPrefabFilename(L"/published/quickrace/qr_desert.prefabs.sb");
    RaceUsageRecords records(m_Source);
    records.PostTelemetryEventStart();

    // Everything the texts were made from changes before the restart.
    m_Source.side = Side::kRacer;
    // Texts made afresh from these values would read Racer RoadRace and T2 roadrace_09, so a text
    // that was not kept shows up in the comparison.
    m_Source.quickRace = false;
    m_Race.SetEventPrefabFilename(L"/published/event/roadrace_09.prefabs.sb");
    // Unlike the texts, the time is read when its record is sent, so the quit below must carry
    // 0.50 and not the earlier 1.50.
    m_Source.raceTime = 30000;
    records.PostTelemetryEventRestart();
    records.PostTelemetryEventQuit();

    const UsageRecord texts[] = {UsageRecord(30025, 15, L"Cop QuickRace", 15, L"qr_desert"),
                                 UsageRecord(30026, 15, L"Cop QuickRace", 15, L"qr_desert"),
                                 UsageRecord(30029, 15, L"Cop QuickRace", 15, L"qr_desert"),
                                 UsageRecord(30031, 7, L"0.50", 15, L"qr_desert")};
    EXPECT_EQ(Sent(), std::vector<UsageRecord>(std::begin(texts), std::end(texts))) << Describe(Sent());
    EXPECT_EQ(m_Source.sideQuestions, 1);
}

TEST_F(RaceUsageRecordsTest, TheLinkTypeIsFixedAtItsFirstUse)
{
    m_Source.multiplayer = true;
    m_Source.connectionType = 2;
    RaceUsageRecords records(m_Source);
    records.PostTelemetryEventStart();
    // Asked again, the source would now answer Wi-Fi; the later records must still say Bluetooth.
    m_Source.connectionType = 1;
    records.PostTelemetryEventDisconnect();
    records.PostTelemetryEventQuit();
    const UsageRecord link[] = {UsageRecord(30038, 15, L"Bluetooth"), UsageRecord(30040, 15, L"Bluetooth"),
                                UsageRecord(30039, 15, L"Bluetooth"), UsageRecord(30042, 15, L"Bluetooth", 7, L"1.50")};
    EXPECT_EQ(Sent(), std::vector<UsageRecord>(std::begin(link), std::end(link))) << Describe(Sent());
    // Four records carry the link type, yet the source was asked for it once.
    EXPECT_EQ(m_Source.connectionQuestions, 1);
}

TEST_F(RaceUsageRecordsTest, ALoadFinishedAfterItsSessionWasQuitSendsNoStart)
{
    m_Source.multiplayer = true;
    // Stands for a session already gone when loading ends: the start must be refused with a log
    // line and leave no record.
    m_Source.hasSession = false;
    RaceUsageRecords records(m_Source);
    const std::string log = qx::testsupport::CapturedStderr([&] { records.PostTelemetryEventStart(); });
    EXPECT_TRUE(Sent().empty()) << Describe(Sent());
    EXPECT_NE(log.find("PostTelemetryEventStart: refused"), std::string::npos) << log;

    // A single-player race has no session to lose.
    m_Source.multiplayer = false;
    // The session is still missing here, which shows that it matters only to two-player races. The
    // refused start left the list empty, so exactly one record is expected.
    RaceUsageRecords single(m_Source);
    single.PostTelemetryEventStart();
    EXPECT_EQ(Sent(), std::vector<UsageRecord>{UsageRecord(30025, 15, L"Racer RoadRace", 15, L"T2 roadrace_03")});
}

TEST_F(RaceUsageRecordsTest, AnIncompleteRaceLogsAndLeavesItsTextsToBeMadeLater)
{
    // A scene without its track has no player car to tell a quick race's
    // side; a race layer not yet given its description has no event name.
    m_Source.quickRace = true;
    m_Source.side = Side::kNone;
    m_Source.description = nullptr;
    RaceUsageRecords records(m_Source);
    const std::string log = qx::testsupport::CapturedStderr([&] { records.PostTelemetryEventStart(); });
    // The start is sent even so, with both keys and empty texts, and each missing piece is logged.
    EXPECT_EQ(Sent(), std::vector<UsageRecord>{UsageRecord(30025, 15, L"", 15, L"")}) << Describe(Sent());
    EXPECT_NE(log.find("without a player car"), std::string::npos) << log;
    EXPECT_NE(log.find("no race description"), std::string::npos) << log;

    // Once the source can answer, the same object must make its texts: an empty text from a failed
    // try is not kept as the final one.
    m_Source.side = Side::kCop;
    m_Source.description = &m_Race;
    m_Race.SetEventPrefabFilename(L"/published/quickrace/qr_coast.prefabs.sb");
    records.PostTelemetryEventRestart();
    // Only the last record is compared, because the start with empty texts is still at the front
    // of the list.
    EXPECT_EQ(Sent().back(), UsageRecord(30026, 15, L"Cop QuickRace", 15, L"qr_coast")) << Describe(Sent());
}

// An interceptor is named by its side, which comes from the description's cop flag. Until there is
// a description the text is empty and the reason is logged; afterwards the same object gives the
// full text.
TEST_F(RaceUsageRecordsTest, ARaceKindThatNeedsItsSideWaitsForItsDescription)
{
    m_Source.type = &m_Types.interceptor;
    m_Source.description = nullptr;
    RaceUsageRecords records(m_Source);
    // Starts with a value that is not empty, so the check proves that the call returned an empty
    // text and not that nothing was assigned.
    qx::String description = L"unset";
    const std::string log = qx::testsupport::CapturedStderr([&] { description = records.GetEventDescription(); });
    EXPECT_EQ(description, L"");
    EXPECT_NE(log.find("tells the side"), std::string::npos) << log;
    m_Source.description = &m_Race;
    EXPECT_EQ(records.GetEventDescription(), L"Racer Interceptor");
}

TEST_F(RaceUsageRecordsTest, WithoutTheServiceModuleNothingIsKept)
{
    // Undoes the Init done in SetUp. Posting must then be harmless and leave nothing to read back,
    // and TearDown shuts the module down a second time.
    PELIO::Shutdown();
    RaceUsageRecords records(m_Source);
    records.PostTelemetryEventStart();
    records.PostTelemetryEventComplete();
    EXPECT_TRUE(Sent().empty());
    // The texts are still made, for when the module comes.
    EXPECT_EQ(records.GetEventPrefabFilename(), L"T2 roadrace_03");
}

}  // namespace
}  // namespace layers
}  // namespace zarn
