#include "qx/pelio/PELIO.h"

#include <gtest/gtest.h>

#include <string>

#include "support/Captured.h"

namespace {

using qx::pelio::PELIO;
using qx::pelio::UsageRecord;
using qx::pelio::UsageStore;

// Every test starts and ends without a module set up.
class PELIOTest : public ::testing::Test {
protected:
    void SetUp() override { PELIO::Shutdown(); }
    void TearDown() override { PELIO::Shutdown(); }
};

TEST_F(PELIOTest, TheDefaultBeforeInitIgnoresRecords)
{
    PELIO& module = PELIO::GetPELIO();
    EXPECT_FALSE(module.IsSetUp());
    module.LogOrvoServer(30025, 15, L"Racer RoadRace", 15, L"T1 roadrace_01");
    module.LogOrvoServer(30038, 15, L"Wi-Fi");
    EXPECT_TRUE(module.GetUsageRecords().empty());
    EXPECT_EQ(&module, &PELIO::GetPELIO());
}

TEST_F(PELIOTest, InitNeedsTwoMegabytesFree)
{
    struct Case {
        const char* name;
        uint32_t freeSpaceMiB;
        bool setUp;
    };
    const Case cases[] = {
        {"nothing free", 0, false},
        {"one MiB", 1, false},
        {"exactly two", 2, true},
        {"plenty", 4096, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PELIO::Shutdown();
        bool result = false;
        const std::string log = qx::testsupport::CapturedStderr([&] { result = PELIO::Init(c.freeSpaceMiB); });
        EXPECT_EQ(result, c.setUp);
        EXPECT_EQ(PELIO::GetPELIO().IsSetUp(), c.setUp);
        if (c.setUp)
            EXPECT_EQ(log, "");
        else
            EXPECT_NE(log.find("Init: refused"), std::string::npos) << log;
    }
}

TEST_F(PELIOTest, TheSetUpModuleKeepsRecordsInOrderWithOnePairAsTwo)
{
    ASSERT_TRUE(PELIO::Init(100));
    PELIO& module = PELIO::GetPELIO();
    module.LogOrvoServer(30038, 15, L"Bluetooth");
    module.LogOrvoServer(30031, 7, L"1.50", 15, L"T2 roadrace_03");
    const UsageStore::RecordList records = module.GetUsageRecords();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0], UsageRecord(30038, 15, L"Bluetooth", 0, L""));
    EXPECT_EQ(records[1], UsageRecord(30031, 7, L"1.50", 15, L"T2 roadrace_03"));
}

TEST_F(PELIOTest, InitTwiceKeepsTheModuleAndShutdownReturnsToTheDefault)
{
    ASSERT_TRUE(PELIO::Init(100));
    PELIO* first = &PELIO::GetPELIO();
    first->LogOrvoServer(30040, 15, L"Wi-Fi");
    EXPECT_TRUE(PELIO::Init(100));
    EXPECT_EQ(&PELIO::GetPELIO(), first);
    EXPECT_EQ(PELIO::GetPELIO().GetUsageRecords().size(), 1u);

    PELIO::Shutdown();
    EXPECT_FALSE(PELIO::GetPELIO().IsSetUp());
    PELIO::GetPELIO().LogOrvoServer(30040, 15, L"Wi-Fi");
    EXPECT_TRUE(PELIO::GetPELIO().GetUsageRecords().empty());

    // A module set up again starts with an empty store.
    ASSERT_TRUE(PELIO::Init(100));
    EXPECT_TRUE(PELIO::GetPELIO().GetUsageRecords().empty());
}

TEST_F(PELIOTest, TheMoreGamesPageNeverOpensOfflineAndNeverCallsBack)
{
    for (const bool setUp : {false, true}) {
        SCOPED_TRACE(setUp ? "set up" : "the default");
        if (setUp) {
            ASSERT_TRUE(PELIO::Init(100));
        }
        int exits = 0;
        const std::string log = qx::testsupport::CapturedStderr(
            [&] { EXPECT_FALSE(PELIO::GetPELIO().ShowMoreGames(L"fr", [&exits] { ++exits; })); });
        EXPECT_NE(log.find("no more-games page"), std::string::npos) << log;
        EXPECT_EQ(exits, 0);
    }
}

TEST(UsageStoreTest, AFullStoreDropsTheOldestRecordAndSaysSo)
{
    UsageStore store;
    for (int i = 0; i < UsageStore::kMaxRecords; ++i)
        store.Add(UsageRecord(i, 15, L"x", 0, L""));
    const std::string log =
        qx::testsupport::CapturedStderr([&] { store.Add(UsageRecord(UsageStore::kMaxRecords, 15, L"y", 0, L"")); });
    EXPECT_NE(log.find("dropped the oldest (code 0)"), std::string::npos) << log;

    const UsageStore::RecordList records = store.GetRecords();
    ASSERT_EQ(static_cast<int>(records.size()), UsageStore::kMaxRecords);
    EXPECT_EQ(records.front().code, 1);
    EXPECT_EQ(records.back(), UsageRecord(UsageStore::kMaxRecords, 15, L"y", 0, L""));
}

TEST(UsageStoreTest, TakeRecordsEmptiesTheStore)
{
    UsageStore store;
    store.Add(UsageRecord(30026, 15, L"Cop Crackdown", 15, L"T1 crackdown_02"));
    const UsageStore::RecordList taken = store.TakeRecords();
    ASSERT_EQ(taken.size(), 1u);
    EXPECT_EQ(taken[0].value2, L"T1 crackdown_02");
    EXPECT_TRUE(store.GetRecords().empty());
}

}  // namespace
