/*
 * Checks the tables that translate between event and vehicle names, ids and row indices, and the
 * reports built from an event record and a driver record. The tables belong to the process and
 * must be filled before names are set, since filling clears the names; the one test that needs
 * them unfilled runs its checks in a separate process. Reports are maps from text keys to text
 * values, with the persona number in the middle of each key, and are compared as ordered lists of
 * pairs.
 */
#include "general/http/duelnet/DuelnetUtilities.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include <boost/make_shared.hpp>

#include "general/http/duelnet/DriverDetails.h"
#include "general/http/duelnet/EventDetails.h"

namespace {

using general::http::duelnet::DriverDetails;
using general::http::duelnet::DuelnetEventID;
using general::http::duelnet::DuelnetUtilities;
using general::http::duelnet::DuelnetVehicleID;
using general::http::duelnet::EventDetails;
using general::http::duelnet::GameReport;

// Casts without a check, so tests can also pass ids that belong to no event, such as 0 or 2000049.
DuelnetEventID Event(int id)
{
    return static_cast<DuelnetEventID>(id);
}

DuelnetVehicleID Vehicle(int id)
{
    return static_cast<DuelnetVehicleID>(id);
}

// The tables are the process's: before anything fills them every lookup
// misses. Checked in a process of its own that starts afresh.
TEST(DuelnetUtilitiesTest, BeforeAnyFillLookupsMissAndAnIndexStillGivesItsId)
{
    // This style starts the test program again for the child. The default style may only fork, and
    // the child would then inherit tables that earlier tests had filled.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            const bool missed = DuelnetUtilities::GetEventIDFromName(L"") == 0 &&
                                DuelnetUtilities::GetVehicleIDFromName(L"") == 0 &&
                                DuelnetUtilities::GetEventNameFromID(Event(2000001)).empty() &&
                                DuelnetUtilities::GetVehicleNameFromID(Vehicle(118530)).empty();
            // The index lookup fills the event table, the vehicle one stays.
            const bool indexed = DuelnetUtilities::GetEventIDFromIndex(0) == 2000001 &&
                                 DuelnetUtilities::GetEventIDFromName(L"") == 2000001 &&
                                 DuelnetUtilities::GetVehicleIDFromName(L"") == 0;
            std::exit(missed && indexed ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST(DuelnetUtilitiesTest, TheTablesTranslateBothWaysFirstRowWinning)
{
    // Both fills come before the names are set, because a fill wipes names set earlier.
    DuelnetUtilities::PopulateEventIDs();
    DuelnetUtilities::PopulateVehicleIDs();
    DuelnetUtilities::SetEventIDString(0, L"cop_tutorial");
    DuelnetUtilities::SetEventIDString(4, L"cop_04_speedtrap");
    DuelnetUtilities::SetVehicleIDString(0, L"cop_car_01");
    DuelnetUtilities::SetVehicleIDString(1, L"racer_car_02");
    // Row 16 has the same vehicle id as row 1. This makes the mapping uneven: both names lead to
    // 118530, but the id leads back to one name.
    DuelnetUtilities::SetVehicleIDString(16, L"late_car");
    // Out of the rows: nothing changes.
    for (int index : {-1, 48, 1000})
        DuelnetUtilities::SetEventIDString(index, L"lost");
    for (int index : {-1, 30})
        DuelnetUtilities::SetVehicleIDString(index, L"lost");

    // An index inside the table gives 2000001 plus the index, so 4 gives 2000005. An index outside
    // gives 0, which is no event's id.
    const struct {
        int index;
        int id;
    } indices[] = {{0, 2000001}, {4, 2000005}, {47, 2000048}, {48, 0}, {-1, 0}};
    for (const auto& c : indices)
        EXPECT_EQ(DuelnetUtilities::GetEventIDFromIndex(c.index), c.id) << c.index;

    // Names must match in full and in case. The empty name matches the first row still without a
    // name: row 0 has been named, so row 1 answers with 2000002. "lost" was written only to rows
    // out of range and is found nowhere.
    const std::pair<const wchar_t*, int> events[] = {
        {L"cop_tutorial", 2000001}, {L"cop_04_speedtrap", 2000005}, {L"", 2000002},
        {L"Cop_Tutorial", 0},       {L"cop_tutoria", 0},            {L"lost", 0}};
    for (const auto& c : events)
        EXPECT_EQ(DuelnetUtilities::GetEventIDFromName(c.first), c.second) << qx::StringToStdString(c.first);

    // Rows 0 and 1 are named, so the empty name gives the id of row 2.
    const std::pair<const wchar_t*, int> vehicles[] = {
        {L"cop_car_01", 383627}, {L"racer_car_02", 118530}, {L"late_car", 118530}, {L"", 172714}, {L"lost", 0}};
    for (const auto& c : vehicles)
        EXPECT_EQ(DuelnetUtilities::GetVehicleIDFromName(c.first), c.second) << qx::StringToStdString(c.first);

    // An empty result has two meanings: 2000048 is an event without a name, while 0 and 2000049
    // are no events.
    const std::pair<int, const wchar_t*> eventNames[] = {
        {2000001, L"cop_tutorial"}, {2000005, L"cop_04_speedtrap"}, {2000048, L""}, {0, L""}, {2000049, L""}};
    for (const auto& c : eventNames)
        EXPECT_EQ(DuelnetUtilities::GetEventNameFromID(Event(c.first)), c.second) << c.first;

    // 118530 is rows 1 and 16: the first names it.
    const std::pair<int, const wchar_t*> vehicleNames[] = {
        {118530, L"racer_car_02"}, {383627, L"cop_car_01"}, {383707, L""}, {0, L""}};
    for (const auto& c : vehicleNames)
        EXPECT_EQ(DuelnetUtilities::GetVehicleNameFromID(Vehicle(c.first)), c.second) << c.first;

    // Filling again clears every name.
    DuelnetUtilities::PopulateEventIDs();
    EXPECT_EQ(DuelnetUtilities::GetEventIDFromName(L"cop_tutorial"), 0);
    // With the names gone, row 0 is again the first unnamed one, so the empty name gives 2000001
    // instead of 2000002.
    EXPECT_EQ(DuelnetUtilities::GetEventIDFromName(L""), 2000001);
}

// Fixes the last two arguments, since the tests vary only event, vehicle, value and attempts.
boost::shared_ptr<EventDetails> Record(int event, int vehicle, int value, int attempts)
{
    return boost::make_shared<EventDetails>(Event(event), Vehicle(vehicle), value, attempts, -1, false);
}

boost::shared_ptr<DriverDetails> Driver(int copRank, int racerRank)
{
    const boost::shared_ptr<DriverDetails> driver = boost::make_shared<DriverDetails>();
    driver->m_CopRank = copRank;
    driver->m_RacerRank = racerRank;
    return driver;
}

using Pairs = std::vector<std::pair<std::string, std::string>>;

// The report in its own order.
Pairs InOrder(const GameReport& report)
{
    Pairs pairs;
    for (const auto& entry : report)
        pairs.emplace_back(qx::StringToStdString(entry.first), qx::StringToStdString(entry.second));
    return pairs;
}

TEST(DuelnetUtilitiesTest, ARaceReportHoldsItsTenKeysWithTheTimeToTenMilliseconds)
{
    const GameReport report =
        DuelnetUtilities::GetGameReportFromRaceEvent(Record(2000005, 118530, 835, 3), Driver(2, 4), 42);
    // The time of 835 is rounded to the nearest ten and sent as 840. The event's id goes under
    // "race" here, and the 42 in each key is the persona passed in.
    const Pairs expected = {{"driv|42|crnk", "2"}, {"driv|42|rrnk", "4"}, {"driv|42|vers", "1"},
                            {"res|42|atmp", "3"},  {"res|42|frst", "1"},  {"res|42|pbst", "1"},
                            {"res|42|race", "2000005"}, {"res|42|time", "840"}, {"res|42|vehi", "118530"},
                            {"res|42|win", "1"}};
    EXPECT_EQ(InOrder(report), expected);
}

TEST(DuelnetUtilitiesTest, ASpeedTrapReportCarriesTheScoreAsItIs)
{
    const GameReport report =
        DuelnetUtilities::GetGameReportFromSpeedtrapEvent(Record(2000010, 383627, 12345, 1), Driver(5, 1), 42);
    // Differs from a race report in two keys: the event's id is under "evnt" instead of "race",
    // and "bnty" with the unrounded score takes the place of "time".
    const Pairs expected = {{"driv|42|crnk", "5"}, {"driv|42|rrnk", "1"}, {"driv|42|vers", "1"},
                            {"res|42|atmp", "1"},  {"res|42|bnty", "12345"}, {"res|42|evnt", "2000010"},
                            {"res|42|frst", "1"},  {"res|42|pbst", "1"},  {"res|42|vehi", "383627"},
                            {"res|42|win", "1"}};
    EXPECT_EQ(InOrder(report), expected);
}

TEST(DuelnetUtilitiesTest, ReportValuesForEdgeResultsAndPersonas)
{
    // Times round to the nearest ten with halves going up, also below zero: 834 gives 830, 835
    // gives 840, -15 gives -10 and -1 gives 0. The largest 32-bit value becomes 2147483650, which
    // no longer fits 32 bits, so the rounding must be done in a wider type. Bounties pass through
    // unchanged, even -1.
    const struct {
        int value;
        const char* time;
        const char* bounty;
    } values[] = {{-1, "0", "-1"},     {834, "830", "834"}, {835, "840", "835"}, {0, "0", "0"},
                  {-15, "-10", "-15"}, {2147483647, "2147483650", "2147483647"}};
    for (const auto& c : values) {
        const GameReport race = DuelnetUtilities::GetGameReportFromRaceEvent(Record(2000001, 0, c.value, 0),
                                                                             Driver(1, 1), 42);
        const GameReport trap = DuelnetUtilities::GetGameReportFromSpeedtrapEvent(Record(2000001, 0, c.value, 0),
                                                                                  Driver(1, 1), 42);
        EXPECT_EQ(qx::StringToStdString(race.at(L"res|42|time")), c.time) << c.value;
        EXPECT_EQ(qx::StringToStdString(trap.at(L"res|42|bnty")), c.bounty) << c.value;
    }

    // 9007199254740993 is 2 to the power 53 plus 1, the first whole number a double can't hold.
    // Passing the persona through a double would turn it into 9007199254740992.
    const struct {
        long long persona;
        const char* text;
    } personas[] = {{0, "0"}, {-7, "-7"}, {9007199254740993LL, "9007199254740993"}};
    for (const auto& c : personas) {
        const GameReport report =
            DuelnetUtilities::GetGameReportFromRaceEvent(Record(2000001, 0, 100, 0), Driver(1, 1), c.persona);
        // Makes sure the loop below has keys to check, since it would pass on an empty report.
        ASSERT_EQ(report.size(), 10u) << c.text;
        for (const auto& entry : report) {
            const std::string key = qx::StringToStdString(entry.first);
            EXPECT_NE(key.find(std::string("|") + c.text + "|"), std::string::npos) << key;
        }
    }
    // Without both records there is nothing to report.
    EXPECT_TRUE(DuelnetUtilities::GetGameReportFromRaceEvent(boost::shared_ptr<EventDetails>(), Driver(1, 1), 1)
                    .empty());
    EXPECT_TRUE(DuelnetUtilities::GetGameReportFromSpeedtrapEvent(Record(2000001, 0, 1, 0),
                                                                  boost::shared_ptr<DriverDetails>(), 1)
                    .empty());
    EXPECT_EQ(DuelnetUtilities::s_RaceTDFID, 505107183);
    EXPECT_EQ(static_cast<long long>(DuelnetUtilities::s_SpeedTrapTDFID), -1363012976LL);
    // The id is negative, so widened to 64 bits its upper half is filled with ones. Held as an
    // unsigned 32-bit number it would give 0x00000000AEC21290 and fail here.
    EXPECT_EQ(static_cast<unsigned long long>(static_cast<long long>(DuelnetUtilities::s_SpeedTrapTDFID)),
              0xFFFFFFFFAEC21290ULL);
}

}  // namespace
