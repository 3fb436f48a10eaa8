/*
 * Exercises the SQLite store that holds tracked events until they are uploaded, against real files
 * in temporary folders. A store is pointed at a folder with Reset, filled through InsertEvents,
 * read back in priority order with SelectEvents and emptied by row id with DeleteEvents. Beyond
 * that path, the tests pin down how the file is named and protected, the cap on rows, and what
 * happens when something else already sits at the store's path.
 */
#include "qx/pelio/TrackingStore.h"

#include <gtest/gtest.h>

#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

#include "ServiceRig.h"
#include "support/TempDir.h"

namespace {

using qx::testsupport::TempDir;
using qx::pelio::Dictionary;
using qx::pelio::TrackedEvent;
using qx::pelio::TrackingStore;
using qx::pelio::testing::MakeEvent;

class TrackingStoreTest : public ::testing::Test {
protected:
    // Reset only sets the folder and the source of the sell id. It leaves no file behind, which
    // the link test relies on to put its symlink at the path.
    void SetUp() override { store.Reset(dir.Path(), [] { return 12; }); }

    // Numbers the rows in eventValue01 from 0, so a test can tell which ones survived. A failed
    // ASSERT here leaves only this helper, not the calling test.
    void Fill(int count, const std::string& session, int priority)
    {
        std::vector<Dictionary> events;
        for (int i = 0; i < count; ++i)
            events.push_back(MakeEvent(session, 7, priority, std::to_string(i)));
        ASSERT_EQ(count, store.InsertEvents(events));
    }

    // Declared before the store, so the store is destroyed first and the folder outlives it.
    TempDir dir;
    TrackingStore store;
};

TEST_F(TrackingStoreTest, TheFileIsNamedBySellIdOrPlainWithoutOne)
{
    EXPECT_TRUE(store.CreateDB());
    EXPECT_EQ(dir.Path("12_trackingdb.sqlite"), store.GetPath());
    TrackingStore unsold;
    // A sell id of -1 stands for none, and the file name loses its prefix.
    unsold.Reset(dir.Path(), [] { return -1; });
    EXPECT_TRUE(unsold.CreateDB());
    EXPECT_EQ(dir.Path("trackingdb.sqlite"), unsold.GetPath());
}

// The store is the user's alone whatever the umask, and an older store
// open to others is narrowed.
TEST_F(TrackingStoreTest, TheStoreFileIsPrivateToTheUser)
{
    struct Case {
        const char* name;
        bool older;  // a store left open to others by an earlier run
    };
    for (const Case& c : {Case{"made now", false}, Case{"an older open one", true}}) {
        SCOPED_TRACE(c.name);
        TempDir folder;
        TrackingStore fresh;
        fresh.Reset(folder.Path(), [] { return 12; });
        if (c.older) {
            ASSERT_TRUE(fresh.CreateDB());
            ASSERT_EQ(0, ::chmod(fresh.GetPath().c_str(), 0666));
        }
        // With the umask cleared, nothing but the store's own care can bring the mode to 0600. The
        // old mask is put back before the assertion, since a failing ASSERT returns at once and
        // would leave the whole process with mask 0.
        const mode_t before = ::umask(0);
        const bool made = fresh.CreateDB() && fresh.InsertEvents({MakeEvent("s", 1, 1)}) == 1;
        ::umask(before);
        ASSERT_TRUE(made);
        struct stat st;
        ASSERT_EQ(0, ::stat(fresh.GetPath().c_str(), &st));
        EXPECT_EQ(0600u, st.st_mode & 0777u);
    }
}

TEST_F(TrackingStoreTest, WithoutADocumentsFolderNothingIsStored)
{
    TrackingStore nowhere;
    nowhere.Reset("", [] { return 12; });
    EXPECT_FALSE(nowhere.CreateDB());
    EXPECT_EQ(0, nowhere.InsertEvents({MakeEvent("s", 1, 1)}));
    EXPECT_EQ(0, nowhere.GetCount());
    EXPECT_TRUE(nowhere.SelectEvents(10).empty());
}

TEST_F(TrackingStoreTest, ValuesAreStoredVerbatimAndComeBackInPriorityOrder)
{
    // The first value would end a statement if it were pasted into the SQL text; it must come back
    // unchanged as plain data.
    std::vector<Dictionary> events = {MakeEvent("s2", 4, 5, "x'); DROP TABLE trackingdb;--"),
                                      MakeEvent("s1", 3, 1, "quote \" and \xC3\xA9"), MakeEvent("s1", 9, 5, "z")};
    events[2]["step"] = "0";
    ASSERT_EQ(3, store.InsertEvents(events));
    const std::vector<TrackedEvent> selected = store.SelectEvents(10);
    ASSERT_EQ(3u, selected.size());
    // priority 1 first, then session s1 before s2 at priority 5.
    EXPECT_EQ("3", selected[0].fields.at("eventType"));
    EXPECT_EQ("quote \" and \xC3\xA9", selected[0].fields.at("eventValue01"));
    EXPECT_EQ("9", selected[1].fields.at("eventType"));
    EXPECT_EQ("x'); DROP TABLE trackingdb;--", selected[2].fields.at("eventValue01"));
    // The priority decides the order but is not among the fields handed back.
    EXPECT_EQ(0u, selected[0].fields.count("priority"));
    EXPECT_EQ("2026-12-19 10:00:00", selected[0].fields.at("timestamp"));
    EXPECT_EQ(3, store.GetCount());
    EXPECT_EQ(2u, store.SelectEvents(2).size());
}

TEST_F(TrackingStoreTest, InsertsStopJustAboveTheCap)
{
    struct Case {
        int stored;
        int offered;
        int inserted;
    };
    // A store already at 10000 takes nothing, but a batch begun below that stops only once the
    // count has passed it: 9999 + 2 = 10001, and the other three events are dropped.
    const Case cases[] = {{9999, 5, 2}, {10000, 5, 0}, {9990, 5, 5}, {0, 0, 0}};
    for (const Case& c : cases) {
        TempDir fresh;
        // The fixture's store is pointed at a new folder for each case, so no rows carry over from
        // the one before.
        store.Reset(fresh.Path(), [] { return 3; });
        if (c.stored)
            Fill(c.stored, "old", 5);
        std::vector<Dictionary> more(static_cast<size_t>(c.offered), MakeEvent("new", 7, 5));
        EXPECT_EQ(c.inserted, store.InsertEvents(more)) << c.stored;
        EXPECT_EQ(c.stored + c.inserted, store.GetCount()) << c.stored;
    }
}

TEST_F(TrackingStoreTest, DeletingTakesExactlyTheRowsGiven)
{
    Fill(250, "a", 5);
    std::vector<int64_t> uploaded;
    // The row ids are kept because the order can change before the delete. The late rows have
    // priority 0 and sort to the front, so deleting "the first 200" again would take them and
    // leave five uploaded rows behind. By id, 250 - 200 + 5 = 55 remain.
    for (const TrackedEvent& event : store.SelectEvents(200))
        uploaded.push_back(event.rowid);
    // Rows of a higher priority arrive before the answer.
    Fill(5, "late", 0);
    EXPECT_EQ(200, store.DeleteEvents(uploaded));
    const std::vector<TrackedEvent> left = store.SelectEvents(1000);
    ASSERT_EQ(55u, left.size());
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ("late", left[static_cast<size_t>(i)].fields.at("session"));
    // The 50 that came last in the order stay.
    EXPECT_EQ("200", left[5].fields.at("eventValue01"));
    // The result counts rows really removed, not ids given, so repeating a delete gives 0.
    EXPECT_EQ(0, store.DeleteEvents(uploaded));
}

TEST_F(TrackingStoreTest, AJunkOrForeignFileIsMovedAsideForANewStore)
{
    struct Case {
        const char* what;
        std::string bytes;  // "" with foreign: an SQLite file without our table
        bool foreign;
    };
    const Case cases[] = {{"junk", "not a database at all, just some bytes\n", false},
                          {"foreign", "", true},
                          {"empty", "", false}};
    for (const Case& c : cases) {
        TempDir fresh;
        store.Reset(fresh.Path(), [] { return 12; });
        const std::string path = fresh.Path("12_trackingdb.sqlite");
        if (c.foreign) {
            sqlite3* db = nullptr;
            ASSERT_EQ(SQLITE_OK, sqlite3_open(path.c_str(), &db));
            ASSERT_EQ(SQLITE_OK, sqlite3_exec(db, "CREATE TABLE other (a TEXT); INSERT INTO other VALUES ('keep')",
                                              nullptr, nullptr, nullptr));
            // Closed before the store opens the same path, so the test's own connection cannot
            // hold the file.
            sqlite3_close(db);
        } else {
            std::ofstream(path, std::ios::binary) << c.bytes;
        }
        // No CreateDB is called first: the insert itself has to find the bad file, move it aside
        // and make a new store.
        Fill(3, "s", 1);
        EXPECT_EQ(3, store.GetCount()) << c.what;
        struct stat info;
        // Junk and foreign files must survive under ".bad". An empty file holds nothing to keep
        // and is used as it is, so no ".bad" may appear.
        EXPECT_EQ(!c.bytes.empty() || c.foreign, stat((path + ".bad").c_str(), &info) == 0) << c.what;
    }
}

TEST_F(TrackingStoreTest, ALinkAtThePathIsNeverFollowed)
{
    TempDir elsewhere;
    const std::string target = elsewhere.Path("target");
    std::ofstream(target) << "precious";
    ASSERT_EQ(0, symlink(target.c_str(), dir.Path("12_trackingdb.sqlite").c_str()));
    // Unlike a junk file, a link is not moved aside to make room: the store refuses to open, and
    // inserts and counts give 0.
    EXPECT_FALSE(store.CreateDB());
    EXPECT_EQ(0, store.InsertEvents({MakeEvent("s", 1, 1)}));
    EXPECT_EQ(0, store.GetCount());
    std::ifstream in(target);
    std::string kept;
    in >> kept;
    // The link's target must be untouched, neither overwritten nor turned into a database.
    EXPECT_EQ("precious", kept);
}

TEST_F(TrackingStoreTest, DisabledTypesArePurgedOnlyOnceTheStoreIsPrepared)
{
    TrackingStore unprepared;
    unprepared.Reset(dir.Path(), [] { return 12; });
    // This store has had neither CreateDB nor an insert, so the purge has to pass without effect
    // even though its predicate rejects every type.
    unprepared.RemoveDisabledEvents([](int32_t) { return false; });
    std::vector<Dictionary> events = {MakeEvent("s", 4, 1), MakeEvent("s", 5, 1), MakeEvent("s", 4, 2),
                                      MakeEvent("s", 6, 3)};
    ASSERT_EQ(4, store.InsertEvents(events));
    // The predicate says which types stay enabled. Both rows of type 4 go, whatever their
    // priority, and 5 (priority 1) and 6 (priority 3) remain in that order.
    store.RemoveDisabledEvents([](int32_t type) { return type != 4; });
    const std::vector<TrackedEvent> left = store.SelectEvents(10);
    ASSERT_EQ(2u, left.size());
    EXPECT_EQ("5", left[0].fields.at("eventType"));
    EXPECT_EQ("6", left[1].fields.at("eventType"));
}

}  // namespace
