/*
 * Checks how Duelnet moves event statistics between a Database and its records in memory. A test
 * plants "EventStats" with StatsBuilder or leaves the save empty, calls LoadEventStats, changes
 * records through the shared pointers it gets, and calls SaveEventStats. The save is then read
 * back with ReadElements, while ExpectRecord looks at the records in memory, so the two sides are
 * checked apart. The fixture fills the event id table before each test. The last test covers the
 * static address and locale values, which outlive a test and are therefore put back.
 */
#include "general/http/duelnet/Duelnet.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <boost/make_shared.hpp>

#include "general/http/duelnet/DuelnetUtilities.h"
#include "qx/serialization/Array.h"
#include "qx/serialization/Database.h"
#include "qx/serialization/Object.h"
#include "qx/serialization/TypeConversion.h"

namespace {

using general::http::duelnet::Duelnet;
using general::http::duelnet::DuelnetEventID;
using general::http::duelnet::DuelnetUtilities;
using general::http::duelnet::EventDetails;
using qx::serialization::Array;
using qx::serialization::Database;
using qx::serialization::FieldType;
using qx::serialization::Object;

const qx::String kStats = L"EventStats";

// One element of "EventStats" as stored: the five integers, then the two
// flags. Missing members read as sentinels, so a default is never assumed.
struct Element {
    int event, vehicle, value, attempts, stars;
    bool uploaded, speedtrap;
};

// Needed by EXPECT_EQ, for single elements and for whole vectors of them. A member added to
// Element must be added here as well, or differences in it go unnoticed.
bool operator==(const Element& a, const Element& b)
{
    return a.event == b.event && a.vehicle == b.vehicle && a.value == b.value && a.attempts == b.attempts &&
           a.stars == b.stars && a.uploaded == b.uploaded && a.speedtrap == b.speedtrap;
}

// Lets a failed comparison print its elements in readable form. It has to stay in the namespace of
// Element for the test library to find it.
std::ostream& operator<<(std::ostream& out, const Element& e)
{
    return out << "{" << e.event << ", " << e.vehicle << ", " << e.value << ", " << e.attempts << ", " << e.stars
               << ", " << e.uploaded << ", " << e.speedtrap << "}";
}

// What an event without saved statistics holds: vehicle 0, value -1, no attempts, stars -1,
// uploaded, and not a speed trap.
Element Defaults(int event)
{
    return Element{event, 0, -1, 0, -1, true, false};
}

std::vector<Element> ReadElements(Database& database)
{
    std::vector<Element> read;
    const Array elements = database.GetRoot().Get<Array>(kStats);
    for (int i = 0; i < elements.Size(); ++i) {
        const Object o = elements.Get<Object>(i);
        // The fallbacks differ from the defaults on purpose of the comparison: -99 is no default,
        // and the flags fall back to false and true where Defaults has true and false. A member
        // that was never written thus can't pass for a default one.
        read.push_back(Element{o.Get<int>(qx::String(L"EventID"), -99), o.Get<int>(qx::String(L"VehicleID"), -99),
                               o.Get<int>(qx::String(L"RaceValue"), -99), o.Get<int>(qx::String(L"Attempts"), -99),
                               o.Get<int>(qx::String(L"Stars"), -99), o.Get<bool>(qx::String(L"Uploaded"), false),
                               o.Get<bool>(qx::String(L"IsSpeedtrap"), true)});
    }
    return read;
}

// A save's "EventStats" written by hand, independently of the writer.
class StatsBuilder {
public:
    // Keeps a reference, so the database must outlive the builder.
    explicit StatsBuilder(Database& database) : m_Database(database) {}

    // Adds an element with no members and returns a handle to it. The handle and the kept copy
    // refer to the same stored object, so members set through the handle after this call still
    // reach the save. Tests use this to leave members out or give them the wrong type.
    Object Add()
    {
        const Object element = m_Database.CreateObject();
        m_Elements.push_back(element);
        return element;
    }
    Object Add(const Element& e)
    {
        const Object o = Add();
        o.Set(qx::String(L"EventID"), e.event);
        o.Set(qx::String(L"VehicleID"), e.vehicle);
        o.Set(qx::String(L"RaceValue"), e.value);
        o.Set(qx::String(L"Attempts"), e.attempts);
        o.Set(qx::String(L"Stars"), e.stars);
        o.Set(qx::String(L"Uploaded"), e.uploaded);
        o.Set(qx::String(L"IsSpeedtrap"), e.speedtrap);
        return o;
    }
    // Writes the elements added so far into the root, in the order of the Add calls. Until this
    // runs the root has no "EventStats" from the builder.
    void Store()
    {
        const FieldType refs(FieldType::ObjectRef, 0);
        // The array gets its full size up front, and the loop then fills it slot by slot with
        // object references.
        const Array array = m_Database.CreateArray(refs, static_cast<int>(m_Elements.size()));
        for (size_t i = 0; i < m_Elements.size(); ++i)
            qx::serialization::internal::TypeConversion::Write(
                &m_Database, array.GetDataForWrite(static_cast<int>(i), refs), refs, m_Elements[i]);
        m_Database.GetRoot().Set(kStats, array);
    }

private:
    Database& m_Database;
    std::vector<Object> m_Elements;
};

// Does no range check, so Id(-1) and Id(48) give the ids just outside the table of 48 events.
int Id(int index)
{
    return DuelnetUtilities::kFirstEventID + index;
}

DuelnetEventID EventOf(int id)
{
    return static_cast<DuelnetEventID>(id);
}

class DuelnetTest : public ::testing::Test {
protected:
    void SetUp() override { DuelnetUtilities::PopulateEventIDs(); }

    // Compares the record in memory, not the save. A missing record ends only this helper, and the
    // calling test goes on.
    void ExpectRecord(int event, const Element& expected) const
    {
        const boost::shared_ptr<EventDetails> d = m_Duelnet.GetEventDetailsFromDatabase(EventOf(event));
        ASSERT_TRUE(d) << event;
        // The outer parentheses keep the macro from taking the commas inside the braces as
        // separators between its arguments.
        EXPECT_EQ((Element{d->m_EventID, d->m_VehicleID, d->m_RaceValue, d->m_Attempts, d->m_Stars, d->m_Uploaded,
                           d->m_IsSpeedtrap}),
                  expected);
    }

    Duelnet m_Duelnet;
    boost::shared_ptr<Database> m_Database = boost::make_shared<Database>();
};

TEST_F(DuelnetTest, AnEmptySaveGetsAllFortyEightEventsWithTheDefaults)
{
    m_Duelnet.LoadEventStats(m_Database);
    std::vector<Element> expected;
    for (int i = 0; i < DuelnetUtilities::kEventCount; ++i)
        expected.push_back(Defaults(Id(i)));
    EXPECT_EQ(ReadElements(*m_Database), expected);
    EXPECT_EQ(m_Duelnet.GetEventDetails().size(), 48u);
    for (int i = 0; i < DuelnetUtilities::kEventCount; ++i)
        ExpectRecord(Id(i), Defaults(Id(i)));
    // Loading again finds every element: nothing is added twice.
    m_Duelnet.LoadEventStats(m_Database);
    EXPECT_EQ(ReadElements(*m_Database).size(), 48u);
}

// Saved elements stay where they were, and the events not found are appended in table order. With
// events 2 and 0 saved at places 0 and 1, event 1 goes to place 2, event 3 to place 3, and the
// other 44 follow up to event 47 at place 47.
TEST_F(DuelnetTest, MissingEventsAreAppendedAndSavedOnesKeepTheirValuesAndPlaces)
{
    StatsBuilder stats(*m_Database);
    const Element third{Id(2), 118530, 61234, 4, 3, false, false};
    const Element first{Id(0), 383627, 900, 1, -1, true, true};
    stats.Add(third);
    stats.Add(first);
    stats.Store();
    m_Duelnet.LoadEventStats(m_Database);

    const std::vector<Element> elements = ReadElements(*m_Database);
    ASSERT_EQ(elements.size(), 48u);
    EXPECT_EQ(elements[0], third);
    EXPECT_EQ(elements[1], first);
    EXPECT_EQ(elements[2], Defaults(Id(1)));
    EXPECT_EQ(elements[3], Defaults(Id(3)));
    EXPECT_EQ(elements[47], Defaults(Id(47)));
    // The saved star value is kept.
    ExpectRecord(Id(2), third);
    ExpectRecord(Id(0), first);
}

// Covers two elements with one id: loading takes its values from the first, and saving writes back
// to the first, leaving the second as it was.
TEST_F(DuelnetTest, TheFirstOfTwoElementsWithOneIdIsReadAndWritten)
{
    StatsBuilder stats(*m_Database);
    stats.Add(Element{Id(0), 1, 100, 1, -1, true, false});
    stats.Add(Element{Id(0), 2, 200, 2, -1, true, false});
    // No "EventID" at all: that is id 0, which is no event's.
    stats.Add().Set(qx::String(L"VehicleID"), 7);
    stats.Store();
    m_Duelnet.LoadEventStats(m_Database);
    ExpectRecord(Id(0), Element{Id(0), 1, 100, 1, -1, true, false});

    // The pointer leads to the record Duelnet itself keeps, so the change is picked up by the save
    // without being handed back.
    m_Duelnet.GetEventDetailsFromDatabase(EventOf(Id(0)))->m_RaceValue = 90;
    m_Duelnet.SaveEventStats(m_Database);
    const std::vector<Element> elements = ReadElements(*m_Database);
    // The three planted elements cover just one event, so 47 are appended behind them.
    ASSERT_EQ(elements.size(), 3u + 47u);
    EXPECT_EQ(elements[0], (Element{Id(0), 1, 90, 1, -1, true, false}));
    EXPECT_EQ(elements[1], (Element{Id(0), 2, 200, 2, -1, true, false}));
    // The element without an id isn't filled in or removed: it has its vehicle and nothing else,
    // so the rest reads as sentinels.
    EXPECT_EQ(elements[2], (Element{-99, 7, -99, -99, -99, false, true}));
    EXPECT_EQ(elements[3], Defaults(Id(1)));
}

TEST_F(DuelnetTest, ChangedRecordsAreSavedAndAnEraseSavesTheDefaultsUnderTheSameKeys)
{
    m_Duelnet.LoadEventStats(m_Database);
    // The save was empty before loading, so event 4 sits at place 4 of the array and can be read
    // back by index.
    const boost::shared_ptr<EventDetails> best = m_Duelnet.GetEventDetailsFromDatabase(EventOf(Id(4)));
    ASSERT_TRUE(best);
    best->m_VehicleID = static_cast<general::http::duelnet::DuelnetVehicleID>(118530);
    best->m_RaceValue = 835;
    best->m_Attempts = 3;
    best->m_Uploaded = false;
    best->m_IsSpeedtrap = true;
    // The rank has no place in the elements; it is set so that the erase below can be seen to
    // reset the driver's details too.
    m_Duelnet.GetDriverDetails()->m_CopRank = 2;
    m_Duelnet.SaveEventStats(m_Database);
    EXPECT_EQ(ReadElements(*m_Database)[4], (Element{Id(4), 118530, 835, 3, -1, false, true}));

    // Erasing doesn't empty the map: all 48 events remain, each with default values.
    m_Duelnet.EraseEventStats();
    EXPECT_EQ(m_Duelnet.GetEventDetails().size(), 48u);
    ExpectRecord(Id(4), Defaults(Id(4)));
    EXPECT_EQ(m_Duelnet.GetDriverDetails()->m_CopRank, 0);
    // The save is touched only by the next save.
    EXPECT_EQ(ReadElements(*m_Database)[4].value, 835);
    m_Duelnet.SaveEventStats(m_Database);
    EXPECT_EQ(ReadElements(*m_Database)[4], Defaults(Id(4)));
}

TEST_F(DuelnetTest, AnIdOutsideTheTableHasNoRecord)
{
    m_Duelnet.LoadEventStats(m_Database);
    // Id(-1) and Id(48) are the neighbours of the first and last event, and 118530 is an id used
    // for a vehicle.
    for (int id : {0, -1, Id(-1), Id(48), 118530})
        EXPECT_FALSE(m_Duelnet.GetEventDetailsFromDatabase(EventOf(id))) << id;
    // Before any load the map is empty.
    EXPECT_FALSE(Duelnet().GetEventDetailsFromDatabase(EventOf(Id(0))));
}

// Statistics of the wrong shape: whatever cannot hold records is made
// anew; elements that do not read as records match nothing.
TEST_F(DuelnetTest, StatisticsOfTheWrongShapeAreMadeAnew)
{
    // Each `plant` puts one wrong value under the key, and `elements` is the size expected after
    // loading. A value that isn't an array of objects is replaced, giving 48. An array of object
    // references is kept and added to, so two unmatched elements give 50 and four null ones 52.
    const struct {
        const char* name;
        void (*plant)(Database&);
        size_t elements;
    } cases[] = {
        {"AnInteger", [](Database& d) { d.GetRoot().Set(kStats, 5); }, 48},
        {"AString", [](Database& d) { d.GetRoot().Set(kStats, qx::String(L"stats")); }, 48},
        {"AnArrayOfIntegers",
         [](Database& d) { d.GetRoot().Set(kStats, d.CreateArray(FieldType(FieldType::Int32, 0), 3)); }, 48},
        {"AnObject", [](Database& d) { d.GetRoot().Set(kStats, d.CreateObject()); }, 48},
        {"IdsAsStrings",
         [](Database& d) {
             // An id counts only as an integer: the text "2000001" doesn't match the event of that
             // number, and neither does a float.
             StatsBuilder stats(d);
             stats.Add().Set(qx::String(L"EventID"), qx::String(L"2000001"));
             stats.Add().Set(qx::String(L"EventID"), 2.5f);
             stats.Store();
         },
         2 + 48},
        {"NullElements",
         [](Database& d) { d.GetRoot().Set(kStats, d.CreateArray(FieldType(FieldType::ObjectRef, 0), 4)); }, 4 + 48},
    };
    // Every case gets its own database and Duelnet, so no records carry over.
    for (const auto& c : cases) {
        const boost::shared_ptr<Database> database = boost::make_shared<Database>();
        c.plant(*database);
        Duelnet duelnet;
        duelnet.LoadEventStats(database);
        EXPECT_EQ(ReadElements(*database).size(), c.elements) << c.name;
        // Holds for replaced and kept arrays alike, because the appended events come last and end
        // with event 47.
        EXPECT_EQ(ReadElements(*database).back(), Defaults(Id(47))) << c.name;
        const boost::shared_ptr<EventDetails> first = duelnet.GetEventDetailsFromDatabase(EventOf(Id(0)));
        ASSERT_TRUE(first) << c.name;
        EXPECT_EQ(first->m_RaceValue, -1) << c.name;
        EXPECT_TRUE(first->m_Uploaded) << c.name;
    }
}

TEST(DuelnetRequestValuesTest, AddressesStayEmptyUntilSetAndTheLanguageIsCopiedOut)
{
    EXPECT_EQ(Duelnet::GetLocale(), L"en");
    // Clears the address first, so the checks for empty URLs don't depend on what ran before.
    // Without an address both URLs are empty, not bare paths.
    Duelnet::SetServiceAddress(qx::String());
    EXPECT_TRUE(Duelnet::GetServerURL().empty());
    EXPECT_TRUE(Duelnet::GetGameServerURL().empty());
    // The address ends in a slash, and the expected URLs have a single slash before their paths.
    Duelnet::SetServiceAddress(L"https://compare.example.invalid/");
    EXPECT_EQ(Duelnet::GetServerURL(), L"https://compare.example.invalid/_services/json_portal.ws.php");
    EXPECT_EQ(Duelnet::GetGameServerURL(), L"https://compare.example.invalid/game/");
    // The address is static, so it is cleared again for whatever runs next in this process.
    Duelnet::SetServiceAddress(qx::String());

    // Must be a copy: a reference to the static value would change with the next SetLocale.
    const qx::String kept = Duelnet::GetLocale();
    Duelnet::SetLocale(L"zh_Hans");
    EXPECT_EQ(kept, L"en");
    EXPECT_EQ(Duelnet::GetLocale(), L"zh_Hans");
    Duelnet::SetLocale(Duelnet::kDefaultLocale);
    EXPECT_STREQ(Duelnet::s_Platform, L"ios");
    EXPECT_STREQ(Duelnet::s_Version, L"051");
}

}  // namespace
