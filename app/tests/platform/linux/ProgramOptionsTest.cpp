#include "platform/linux/ProgramOptions.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "qx/debug/AllocationMetrics.h"

namespace {

using qx::debug::AllocationMetrics;

// The arguments as main receives them, the program's name first.
class CommandLine {
public:
    explicit CommandLine(std::vector<std::string> arguments) : m_Arguments(std::move(arguments))
    {
        m_Arguments.insert(m_Arguments.begin(), "zarn");
        for (std::string& a : m_Arguments)
            m_Pointers.push_back(&a[0]);
        m_Pointers.push_back(nullptr);
    }
    int Parse(zarn::ProgramOptions& options)
    {
        return zarn::ParseCommandLine(static_cast<int>(m_Arguments.size()), m_Pointers.data(), options);
    }

private:
    std::vector<std::string> m_Arguments;
    std::vector<char*> m_Pointers;
};

TEST(ProgramOptionsTest, RunsKeepTheirOptionsAndTheAllocationReport)
{
    zarn::ProgramOptions options;
    CommandLine line({"--frames", "12", "--script", "s.txt", "--output", "out", "--snapshots-only", "--window",
                      "--demo", "--device_type=7", "--debug-command", "list Core", "--debug-command", "dump",
                      "--debug-menu"});
    ASSERT_EQ(line.Parse(options), zarn::kRunProgram);
    EXPECT_EQ(options.frames, 12);
    EXPECT_EQ(options.script, "s.txt");
    EXPECT_EQ(options.output, "out");
    EXPECT_TRUE(options.snapshotsOnly);
    EXPECT_TRUE(options.window);
    EXPECT_TRUE(options.demo);
    EXPECT_EQ(options.platform.deviceType, 7);
    EXPECT_EQ(options.debugCommands, (std::vector<std::string>{"list Core", "dump"}));
    EXPECT_TRUE(options.debugMenu);
    EXPECT_FALSE(options.help);
    EXPECT_TRUE(AllocationMetrics::IsFinalReportEnabled());
}

// Whatever ends the program before it runs prints its own text and nothing
// else: the child ends the way main does, through the static shutdown that
// would write the allocation report.
TEST(ProgramOptionsTest, HelpAndBadArgumentsPrintOnlyTheirOwnText)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    struct Case {
        std::vector<std::string> arguments;
        int status;
        const char* stderrText;
    };
    const Case cases[] = {
        {{"--help"}, zarn::kExitOk, "^$"},
        {{"--frames", "3", "-h"}, zarn::kExitOk, "^$"},
        {{"--bogus"}, zarn::kExitUsage, "^zarn: unknown argument '--bogus' \\(try --help\\)\n$"},
        {{"--frames", "many"}, zarn::kExitUsage, "^zarn: --frames needs a count from 0 to 1000000 \\(try --help\\)\n$"},
        {{"--output"}, zarn::kExitUsage, "^zarn: --output needs a value \\(try --help\\)\n$"},
        {{"--debug-command"}, zarn::kExitUsage, "^zarn: --debug-command needs a command \\(try --help\\)\n$"},
        {{"--colour=red"}, zarn::kExitUsage, "^zarn: bad machine setting '--colour=red' \\(try --help\\)\n$"},
    };
    for (const Case& c : cases) {
        auto child = [&c] {
            zarn::ProgramOptions options;
            std::exit(CommandLine(c.arguments).Parse(options));
        };
        EXPECT_EXIT(child(), ::testing::ExitedWithCode(c.status), c.stderrText) << c.arguments[0];
    }
}

TEST(ProgramOptionsTest, HelpPrintsTheUsageToStandardOutput)
{
    zarn::ProgramOptions options;
    ::testing::internal::CaptureStdout();
    const int status = CommandLine({"--help"}).Parse(options);
    const std::string out = ::testing::internal::GetCapturedStdout();
    AllocationMetrics::SetFinalReportEnabled(true);
    EXPECT_EQ(status, zarn::kExitOk);
    EXPECT_EQ(out.compare(0, 12, "usage: zarn "), 0) << out;
    EXPECT_NE(out.find("exit status: 0 on success"), std::string::npos);
    EXPECT_NE(out.find("--demo "), std::string::npos) << "the sample program's flag is listed";
}

TEST(ProgramOptionsTest, TheGameRunsUnlessTheSampleIsAskedFor)
{
    zarn::ProgramOptions options;
    ASSERT_EQ(CommandLine({"--frames", "3"}).Parse(options), zarn::kRunProgram);
    EXPECT_FALSE(options.demo);
}

}  // namespace
