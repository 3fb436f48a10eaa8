#include "qx/debug/StringTable.h"

#include <gtest/gtest.h>

namespace {

using qx::debug::StringTable;

// The table is the process's own; each test leaves one in place as found.
class StringTableTest : public ::testing::Test {
protected:
    void SetUp() override { StringTable::Init(); }
    void TearDown() override { StringTable::Init(); }
};

TEST_F(StringTableTest, KeepsCopiesUntilShutdownFreesThem)
{
    StringTable* table = StringTable::GetStringTable();
    ASSERT_NE(table, nullptr);
    StringTable::Init();
    EXPECT_EQ(StringTable::GetStringTable(), table) << "a second Init keeps the table";

    char text[] = "first";
    EXPECT_TRUE(table->Add(7, text));
    text[0] = 'F';
    EXPECT_STREQ(table->Find(7), "first") << "the table keeps its own copy";
    EXPECT_TRUE(table->Add(7, "second"));
    EXPECT_STREQ(table->Find(7), "second");
    EXPECT_FALSE(table->Add(8, nullptr));
    EXPECT_EQ(table->Find(8), nullptr);
    EXPECT_EQ(table->GetCount(), 1);

    // Every buffer goes with the table (the leak checker sees any left).
    StringTable::Shutdown();
    EXPECT_EQ(StringTable::GetStringTable(), nullptr);
    StringTable::Shutdown();
}

}  // namespace
