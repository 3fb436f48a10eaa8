/*
 * These tests feed hand-made allocation records and the shared metrics object through the report
 * functions, then compare the exact text. A listener joins the pieces a log channel passes on, and
 * two padding helpers rebuild the expected columns. The metrics object is shared by the whole
 * process, so format changes are undone after each fixture test. Shutdown makes that object
 * unavailable, so it runs only in child processes, where the written text is matched against a
 * pattern.
 */
#include "qx/debug/AllocationMetrics.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "MenuFixture.h"
#include "qx/debug/DebugMenu.h"
#include "qx/debug/DebugMenuConsole.h"

namespace {

using menutest::W;
using qx::debug::Allocation;
using qx::debug::AllocationMetrics;

// Collects what a channel hands on, pieces joined.
class TextListener : public qx::log::ILogListener {
public:
    void OnMessage(const qx::log::LogBuffer&, const qx::log::LogBuffer&, const char* text, int length) override
    {
        // The length decides how much is taken, so the text need not end in a NUL. Pieces pile up
        // until a test clears them.
        text_.append(text, static_cast<size_t>(length));
    }
    std::string text_;
};

// Cells of the text form, built by hand: padded to the width, then a space.
std::string L(const std::string& s, size_t width)
{
    // The size is compared before subtracting because size_t would wrap round. L("a", 3) gives "a"
    // and three spaces: two of padding and the separator. Longer text is kept whole.
    return s + std::string(s.size() < width ? width - s.size() : 0, ' ') + " ";
}
// Right-aligned twin of L: R("7", 3) is two spaces, "7" and the separator.
std::string R(const std::string& s, size_t width)
{
    return std::string(s.size() < width ? width - s.size() : 0, ' ') + s + " ";
}

// Gives each test a private listener and channel but the one shared metrics object.
class AllocationMetricsTest : public ::testing::Test {
protected:
    // The accessor's result is dereferenced, so this fixture needs metrics that have not been shut
    // down in this process.
    AllocationMetricsTest() : channel("AllocationMetricsTest/info", &listener, true, false), metrics(*AllocationMetrics::GetAllocationMetrics())
    {
    }
    // The CSV flag lives in the shared object and would otherwise leak into later tests that
    // expect padded columns.
    void TearDown() override { metrics.SetFormatCSV(false); }

    // Group, context, count and address keep the defaults of Allocation; tests that need them set
    // them afterwards.
    static Allocation Record(const char* name, int size, const char* file = nullptr, int line = 0)
    {
        Allocation a;
        a.name = name;
        a.size = size;
        a.file = file;
        a.line = line;
        return a;
    }

    // Must stay declared before the channel, which is constructed with its address.
    TextListener listener;
    qx::log::LogBuffer channel;
    AllocationMetrics& metrics;
};

TEST_F(AllocationMetricsTest, SummaryOverAnEmptyTableIsItsHeadings)
{
    struct Case {
        int fields;
        std::string heading;
    };
    const std::string count = R("count", 10);
    const std::string bytes = R("bytes", 10);
    // The masks add up single fields: 192 is 64 + 128, filename and line. Bits 256 and 512 add no
    // column here. A summary by size has a count but no bytes column, and with 255 neither total
    // is shown.
    const Case cases[] = {
        {4, L("context", 60) + count + bytes},
        {16, L("name", 30) + count + bytes},
        {16 | 256 | 512, L("name", 30) + count + bytes},
        {64, L("filename", 30) + count + bytes},
        {192, L("filename", 30) + R("line", 10) + count + bytes},
        {32, R("size", 10) + count},
        {255, L("group", 20) + L("context", 60) + R("addr", 10) + R("id", 10) + L("name", 30) + R("size", 10) +
                  L("filename", 30) + R("line", 10)},
    };
    for (const Case& c : cases) {
        listener.text_.clear();
        metrics.ReportSummary(channel, c.fields);
        // The heading's own newline is followed directly by the blank line that closes the report,
        // with no rows between.
        EXPECT_EQ(listener.text_, c.heading + "\n\n") << "fields " << c.fields;
    }
}

TEST_F(AllocationMetricsTest, ReportWritesTheSelectedColumnsInTheirLayout)
{
    AllocationMetrics::AllocationVector records;
    Allocation a = Record("VFS::Node", 48, "core/src/qx/VFS.cpp", 120);
    // The second record keeps its null group, context and file, so the table covers both filled
    // and empty cells.
    a.group = &metrics.GetGroup(1);
    a.context = "loading";
    // This 7 is what the report prints in the id column.
    a.count = 7;
    records.push_back(a);
    records.push_back(Record("String", 16));
    // The columns come out in the report's own order, whatever order the bits are written in. The
    // path is cut to its last part, so "core/src/qx/VFS.cpp" is listed as "VFS.cpp".
    metrics.Report(channel, records, 2 | 4 | 1 | 16 | 32 | 64 | 128);
    const std::string expected =
        L("group", 20) + L("context", 60) + R("id", 10) + L("name", 30) + R("size", 10) + L("filename", 30) +
        R("line", 10) + "\n" +
        L("default", 20) + L("loading", 60) + R("7", 10) + L("VFS::Node", 30) + R("48", 10) + L("VFS.cpp", 30) +
        R("120", 10) + "\n" +
        L("", 20) + L("", 60) + R("0", 10) + L("String", 30) + R("16", 10) + L("", 30) + R("0", 10) + "\n" + "\n";
    EXPECT_EQ(listener.text_, expected);
}

TEST_F(AllocationMetricsTest, SummarizeMergesRunsIntoCountAndBytes)
{
    AllocationMetrics::AllocationVector records;
    for (int size : {8, 16, 8})
        records.push_back(Record("a", size));
    records.push_back(Record("b", 100));
    // Puts one "b" before the "a" records and leaves the other after them, so equal names are not
    // adjacent on entry.
    records.insert(records.begin(), Record("b", 4));
    // Works in place: five records shrink to two, ordered by name. For "a" the sizes 8 + 16 + 8
    // give 32 bytes over 3 records, and for "b" 4 + 100 give 104 over 2.
    AllocationMetrics::Summarize(records, AllocationMetrics::CompareFields(metrics, Allocation::kName));
    ASSERT_EQ(records.size(), 2u);
    EXPECT_STREQ(records[0].name, "a");
    EXPECT_EQ(records[0].count, 3);
    EXPECT_EQ(records[0].bytes, 32);
    EXPECT_STREQ(records[1].name, "b");
    EXPECT_EQ(records[1].count, 2);
    EXPECT_EQ(records[1].bytes, 104);
}

TEST_F(AllocationMetricsTest, CompareFieldsTakesFieldsInTheirFixedOrder)
{
    struct Case {
        int fields;
        bool firstGoesFirst;
        bool secondGoesFirst;
    };
    // The two records pull in opposite directions: x is first by size and filename, y by name and
    // line. The winner therefore shows which field decided.
    Allocation x = Record("b", 8, "a.cpp", 9);
    Allocation y = Record("a", 16, "b.cpp", 1);
    x.group = &metrics.GetGroup(0);  // "string": last of the members
    y.group = &metrics.GetGroup(3);  // "total": first
    // With name and size both selected, "a" before "b" puts y first even though 8 is less than 16.
    // A mask of 0 compares nothing, so neither record goes before the other.
    const Case cases[] = {
        {Allocation::kSize, true, false},
        {Allocation::kName, false, true},
        {Allocation::kName | Allocation::kSize, false, true},  // name comes before size
        {Allocation::kFilename | Allocation::kLine, true, false},
        {Allocation::kLine, false, true},
        {Allocation::kGroup | Allocation::kSize, false, true},
        {0, false, false},
    };
    for (const Case& c : cases) {
        const AllocationMetrics::CompareFields compare(metrics, c.fields);
        // Both directions are asked, since a false answer one way could mean either equal or
        // greater.
        EXPECT_EQ(compare(x, y) != 0, c.firstGoesFirst) << c.fields;
        EXPECT_EQ(compare(y, x) != 0, c.secondGoesFirst) << c.fields;
    }
}

TEST_F(AllocationMetricsTest, GroupsReportInListOrder)
{
    metrics.ReportGroups(channel);
    std::string expected = L("group", 20) + R("count", 10) + R("bytes", 10) + R("maxCount", 10) + R("maxBytes", 10) + "\n";
    // The list runs by group index, so total is last here although the record comparison puts it
    // before string. The zeros require that nothing has been counted in this process.
    for (const char* group : {"string", "default", "debug", "total"})
        expected += L(group, 20) + R("0", 10) + R("0", 10) + R("0", 10) + R("0", 10) + "\n";
    EXPECT_EQ(listener.text_, expected + "\n");
}

TEST_F(AllocationMetricsTest, CommaSeparatedFormEndsEveryCellWithAComma)
{
    metrics.SetFormatCSV(true);
    // Two reports go into the same listener text, so the expected string is both in a row, each
    // closed by its blank line.
    metrics.ReportSummary(channel, Allocation::kName);
    AllocationMetrics::AllocationVector records;
    records.push_back(Record("x", 3, "dir/f.cpp", 2));
    metrics.Report(channel, records, Allocation::kName | Allocation::kFilename | Allocation::kLine);
    EXPECT_EQ(listener.text_, "name,count,bytes,\n\nname,filename,line,\nx,f.cpp,2,\n\n");
}

TEST_F(AllocationMetricsTest, StringDataOfAnEmptyTableIsItsHeading)
{
    metrics.DumpStringData(channel);
    // The text column has no width, so its heading gets only the separating space.
    EXPECT_EQ(listener.text_, R("addr", 10) + R("size", 10) + "text \n\n");
}

// Blocks of wide text, listed by their text: a block's size bounds its text,
// a NUL ends it early, and control characters cannot break the line.
TEST_F(AllocationMetricsTest, StringDataListsEachBlockAsTextInTextOrder)
{
    // The blocks are static arrays whose addresses stay valid while the records point at them. The
    // expected size of 28 for this one is seven characters of four bytes, counting the final NUL.
    static const wchar_t kBanana[] = L"banana";
    static const wchar_t kApple[] = L"apple pie";
    static const wchar_t kLines[] = L"two\nlines";
    static const wchar_t kAccent[] = L"\u00e9t\u00e9";
    static const wchar_t kEarlyEnd[] = L"cut\0hidden";
    struct Block {
        const wchar_t* text;
        int32_t size;
        std::string listed;
    };
    // Sizes are in bytes. For "apple pie", 11 bytes hold two whole four-byte characters, giving
    // "ap". The newline is listed as a question mark, accented letters come out as UTF-8, and a
    // null address gives empty text.
    const Block blocks[] = {
        {kBanana, static_cast<int32_t>(sizeof kBanana), "banana"},
        {kApple, 2 * 4 + 3, "ap"},  // a partial last character is not read
        {kLines, static_cast<int32_t>(sizeof kLines), "two?lines"},
        {kAccent, static_cast<int32_t>(sizeof kAccent), "\xc3\xa9t\xc3\xa9"},
        {kEarlyEnd, static_cast<int32_t>(sizeof kEarlyEnd), "cut"},
        {nullptr, 16, ""},
    };
    AllocationMetrics::AllocationVector records;
    for (const Block& b : blocks) {
        Allocation a = Record("String", b.size);
        a.address = const_cast<wchar_t*>(b.text);
        // Group 0 is the string group.
        a.group = &metrics.GetGroup(0);
        records.push_back(a);
    }
    metrics.DumpStringRecords(channel, records);

    // Rebuilds a row with the stream's own pointer format, which varies by platform. An address
    // longer than ten characters gets no padding.
    auto line = [](const Block& b) {
        std::ostringstream address;
        address << static_cast<const void*>(b.text);
        return R(address.str(), 10) + R(std::to_string(b.size), 10) + b.listed + " \n";
    };
    // The order is by text, not by position: "", "ap", "banana", "cut", "two?lines", then the
    // accented word, because its first letter has a higher code than "t".
    const std::string expected = R("addr", 10) + R("size", 10) + "text \n" + line(blocks[5]) + line(blocks[1]) +
                                 line(blocks[0]) + line(blocks[4]) + line(blocks[2]) + line(blocks[3]) + "\n";
    EXPECT_EQ(listener.text_, expected);

    listener.text_.clear();
    metrics.SetFormatCSV(true);
    // One record is enough to show the CSV form, with the address and size unpadded.
    metrics.DumpStringRecords(channel, AllocationMetrics::AllocationVector(records.begin(), records.begin() + 1));
    std::ostringstream address;
    address << static_cast<const void*>(kBanana);
    EXPECT_EQ(listener.text_, "addr,size,text,\n" + address.str() + ",28,banana,\n\n");
}

TEST_F(AllocationMetricsTest, DisabledChannelGetsNothing)
{
    // All three report functions must respect the channel's switch, headings included.
    channel.SetEnabled(false);
    metrics.ReportGroups(channel);
    metrics.ReportSummary(channel, 255);
    metrics.DumpStringData(channel);
    EXPECT_TRUE(listener.text_.empty());
}

// Adds the metrics' own menu items on top of the menu fixture, for tests that press them by path.
class AllocationMenuTest : public menutest::MenuFixture {
protected:
    void SetUp() override
    {
        // In this style the child process starts the test again from the top, so the set-up below
        // also runs there before the child presses anything.
        GTEST_FLAG_SET(death_test_style, "threadsafe");
        MenuFixture::SetUp();
        // Comes after the base set-up, and the tear-down undoes the two in reverse order.
        AllocationMetrics::GetAllocationMetrics()->DebugInit();
    }
    void TearDown() override
    {
        AllocationMetrics::GetAllocationMetrics()->DebugShutdown();
        AllocationMetrics::GetAllocationMetrics()->SetFormatCSV(false);
        MenuFixture::TearDown();
    }
};

TEST_F(AllocationMenuTest, NineItemsUnderCoreAllocationsAndGroupDisplays)
{
    EXPECT_EQ(Listed("Core/Allocations"),
              (std::vector<std::string>{"Format CSV", "Report by group", "Report by context", "Report by name",
                                        "Report by filename", "Report by filename and line", "Report by size",
                                        "Report all", "Dump string data"}));
    for (int i = 0; i < AllocationMetrics::kGroupCount; ++i) {
        AllocationMetrics& metrics = *AllocationMetrics::GetAllocationMetrics();
        // Stops the test before the next line would follow a null display item. That line then
        // checks that the item points back to its own group.
        ASSERT_NE(metrics.GetGroup(i).GetHUDItem(), nullptr);
        EXPECT_EQ(metrics.GetGroup(i).GetHUDItem()->GetGroup(), &metrics.GetGroup(i));
    }
}

TEST_F(AllocationMenuTest, ReportItemsWriteToTheInfoChannel)
{
    // Runs in a child because the info channel's output is matched from standard error. The exit
    // code carries the result of the press back to the parent.
    auto text = [] {
        const bool pressed = qx::debug::DebugMenuConsole::Press(W("Core/Allocations/Report by size"));
        std::exit(pressed ? 0 : 1);
    };
    EXPECT_EXIT(text(), ::testing::ExitedWithCode(0), "      size      count \n\n");
    auto csv = [] {
        // The switch is flipped only in the child, so the parent's format stays as it was.
        qx::debug::DebugMenuConsole::Press(W("Core/Allocations/Format CSV"));
        const bool pressed = qx::debug::DebugMenuConsole::Press(W("Core/Allocations/Report by size"));
        std::exit(pressed ? 0 : 1);
    };
    EXPECT_EXIT(csv(), ::testing::ExitedWithCode(0), "size,count,\n\n");
}

TEST_F(AllocationMenuTest, FormatSwitchFollowsTheFlag)
{
    qx::String annotation;
    ASSERT_TRUE(qx::debug::DebugMenuConsole::Press(W("Core/Allocations/Format CSV")));
    EXPECT_TRUE(AllocationMetrics::GetAllocationMetrics()->IsFormatCSV());
    // Silences the shared info channel so that the report adds nothing to the test output; the
    // press must still succeed. It is switched on again for later tests.
    qx::log::info.SetEnabled(false);
    EXPECT_TRUE(qx::debug::DebugMenuConsole::Press(W("Core/Allocations/Report all")));
    qx::log::info.SetEnabled(true);
}

TEST(AllocationMetricsShutdownTest, WritesTheFinalReportThenRetires)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Shutdown leaves the accessor returning null for the rest of the process, so it must not run
    // in the parent.
    auto child = [] {
        AllocationMetrics::Shutdown();
        const bool retired = AllocationMetrics::GetAllocationMetrics() == nullptr && qx::debug::s_CRTCleanup;
        AllocationMetrics::Shutdown();  // a second call writes nothing more
        std::exit(retired ? 0 : 1);
    };
    // The counter values are left open, but the pattern is tied to both ends of the output, so a
    // second report from the repeated call would not match.
    EXPECT_EXIT(child(), ::testing::ExitedWithCode(0),
        "^group                     count      bytes   maxCount   maxBytes \n"
        "string   [^\n]*\ndefault  [^\n]*\ndebug  [^\n]*\ntotal  [^\n]*\n\n"
        "group                context  [^\n]*  line \n\n$");
}

// With the quiet ending asked for, a report of zeros is left out and one
// that holds anything is written as ever, whichever counter holds it.
TEST(AllocationMetricsShutdownTest, QuietEndingLeavesOutOnlyAnEmptyReport)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    struct Case {
        const char* name;
        int group;  // -1: nothing is counted
        // A pointer to a member lets each case raise exactly one counter of one group.
        int32_t qx::debug::AllocationGroup::*counter;
        bool written;
    };
    using qx::debug::AllocationGroup;
    const Case cases[] = {
        {"nothing counted", -1, nullptr, false},
        {"a live block of the default group", 1, &AllocationGroup::count, true},
        {"bytes of the string group", 0, &AllocationGroup::bytes, true},
        {"only a highest count left", 2, &AllocationGroup::maxCount, true},
        {"only highest bytes of the total", 3, &AllocationGroup::maxBytes, true},
    };
    const std::string report =
        "^group                     count      bytes   maxCount   maxBytes \n"
        "string   [^\n]*\ndefault  [^\n]*\ndebug  [^\n]*\ntotal  [^\n]*\n\n"
        "group                context  [^\n]*  line \n\n$";
    // Each case has its own child, so a counter raised in one is still zero in the next.
    for (const Case& c : cases) {
        auto child = [&c] {
            AllocationMetrics& metrics = *AllocationMetrics::GetAllocationMetrics();
            if (c.group >= 0)
                metrics.GetGroup(c.group).*c.counter = 1;
            // Read before Shutdown; it must be the opposite of whether a report is expected.
            const bool empty = metrics.IsEmpty();
            AllocationMetrics::SetFinalReportSkippedWhenEmpty(true);
            AllocationMetrics::Shutdown();
            std::exit(empty == !c.written ? 0 : 1);
        };
        // The pattern for a skipped report matches only completely empty output.
        EXPECT_EXIT(child(), ::testing::ExitedWithCode(0), c.written ? report : std::string("^$")) << c.name;
    }
    // The option was turned on only in the children, so the parent still sees the default.
    EXPECT_FALSE(AllocationMetrics::IsFinalReportSkippedWhenEmpty()) << "off until turned on";
}

TEST(AllocationMetricsShutdownTest, WithTheFinalReportOffItOnlyRetires)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    auto child = [] {
        AllocationMetrics::SetFinalReportEnabled(false);
        AllocationMetrics::Shutdown();
        // Retiring does not depend on the report: the accessor is null and the cleanup flag is set
        // even when nothing is written.
        const bool retired = AllocationMetrics::GetAllocationMetrics() == nullptr && qx::debug::s_CRTCleanup;
        std::exit(retired ? 0 : 1);
    };
    EXPECT_TRUE(AllocationMetrics::IsFinalReportEnabled()) << "on until turned off";
    EXPECT_EXIT(child(), ::testing::ExitedWithCode(0), "^$");
}

}  // namespace
