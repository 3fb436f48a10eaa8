/*
 * Checks how the program's command line is read into ProgramOptions, and which combinations of
 * options are refused. CommandLine builds an argc and argv pair from a list of strings and hands
 * it to the parser, whose result is either kRunProgram or an exit status. Cases that end the
 * program run in a child process, so its exit status and the whole of its stderr can be matched;
 * the others run in the test's own process. There the allocation report's switch is shared between
 * tests, so a test that turns it off has to put it back.
 */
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
        // The name goes in before any address is taken: inserting at the front moves the strings,
        // which would leave earlier pointers dangling.
        m_Arguments.insert(m_Arguments.begin(), "zarn");
        for (std::string& a : m_Arguments)
            m_Pointers.push_back(&a[0]);
        // The standard has argv[argc] null. Parse counts m_Arguments, so this entry stays outside
        // argc: {"--frames", "3"} gives an argc of 3 and four pointers.
        m_Pointers.push_back(nullptr);
    }
    int Parse(zarn::ProgramOptions& options)
    {
        return zarn::ParseCommandLine(static_cast<int>(m_Arguments.size()), m_Pointers.data(), options);
    }

private:
    std::vector<std::string> m_Arguments;
    // Points into the strings of m_Arguments, which must therefore stay unchanged after the
    // constructor. A copy of the object would still point at the strings of its source.
    std::vector<char*> m_Pointers;
};

TEST(ProgramOptionsTest, RunsKeepTheirOptionsAndTheAllocationReport)
{
    zarn::ProgramOptions options;
    // Covers the different shapes of argument: a flag alone, a flag with its value in the next
    // argument, a setting joined by "=", and a repeated option whose values are kept in order.
    // "list Core" is one argument, space included.
    CommandLine line({"--frames", "12", "--script", "s.txt", "--output", "out", "--snapshots-only", "--paced",
                      "--window", "--demo", "--device_type=7", "--debug-command", "list Core", "--debug-command", "dump",
                      "--debug-menu"});
    ASSERT_EQ(line.Parse(options), zarn::kRunProgram);
    EXPECT_EQ(options.frames, 12);
    EXPECT_EQ(options.script, "s.txt");
    EXPECT_EQ(options.output, "out");
    EXPECT_TRUE(options.snapshotsOnly);
    EXPECT_TRUE(options.paced);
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
    // In this style the child starts the test binary afresh and runs this test again up to the
    // death test, rather than going on from a bare fork.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    struct Case {
        std::vector<std::string> arguments;
        int status;
        // A regular expression searched for in the child's stderr. The anchors at both ends make
        // it cover the whole output, so "^$" demands silence and a stray extra line fails the
        // case.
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
            // The parser's result becomes the child's exit status, and std::exit, unlike _exit,
            // runs the static destructors.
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
    // Help leaves the report off for the whole process, so it is turned on again for tests that
    // run later and expect it on.
    AllocationMetrics::SetFinalReportEnabled(true);
    EXPECT_EQ(status, zarn::kExitOk);
    // The 12 characters are "usage: zarn " with its last space, so only the start of the text is
    // fixed.
    EXPECT_EQ(out.compare(0, 12, "usage: zarn "), 0) << out;
    EXPECT_NE(out.find("exit status: 0 on success"), std::string::npos);
    EXPECT_NE(out.find("--demo "), std::string::npos) << "the sample program's flag is listed";
    EXPECT_NE(out.find("--paced "), std::string::npos) << "the wall-clock pacing is listed";
}

TEST(ProgramOptionsTest, TheGameRunsUnlessTheSampleIsAskedFor)
{
    zarn::ProgramOptions options;
    ASSERT_EQ(CommandLine({"--frames", "3"}).Parse(options), zarn::kRunProgram);
    EXPECT_FALSE(options.demo);
    EXPECT_FALSE(options.paced) << "frames go as fast as they are drawn unless paced";
}

// A window's run reads neither a script nor an output folder: asking for
// them with --window is a bad command line, named, not a silent default.
TEST(ProgramOptionsTest, AWindowsRunRefusesTheScriptAndTheOutputFolder)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    struct Case {
        std::vector<std::string> arguments;
        int status;
        const char* stderrText;
    };
    const Case cases[] = {
        {{"--window", "--script", "s.txt"}, zarn::kExitUsage,
         "^zarn: --script cannot be used with --window \\(try --help\\)\n$"},
        {{"--output", "out", "--window"}, zarn::kExitUsage,
         "^zarn: --output cannot be used with --window \\(try --help\\)\n$"},
        // The default's own name is no default once given.
        {{"--window", "--output", "frames", "--frames", "3"}, zarn::kExitUsage,
         "^zarn: --output cannot be used with --window \\(try --help\\)\n$"},
        {{"--script", "s.txt", "--window", "--output", "out"}, zarn::kExitUsage,
         "^zarn: --script cannot be used with --window \\(try --help\\)\n"
         "zarn: --output cannot be used with --window \\(try --help\\)\n$"},
    };
    for (const Case& c : cases) {
        auto child = [&c] {
            zarn::ProgramOptions options;
            // Each case expects kExitUsage, so a command line the parser itself turns down ends
            // with another status and fails here. The refusal has to come from CheckCombination.
            if (CommandLine(c.arguments).Parse(options) != zarn::kRunProgram)
                std::exit(zarn::kExitOk);  // not the refusal under test
            std::exit(zarn::CheckCombination("zarn", options));
        };
        EXPECT_EXIT(child(), ::testing::ExitedWithCode(c.status), c.stderrText)
            << c.arguments[0] << " " << c.arguments[1];
    }

    // Without the window, or with it alone, the run goes on and nothing is
    // said.
    const std::vector<std::string> fine[] = {{"--window", "--frames", "3", "--demo"},
                                             {"--script", "s.txt", "--output", "out"}};
    for (const std::vector<std::string>& arguments : fine) {
        zarn::ProgramOptions options;
        // Asserted before the capture starts, so that leaving the test early cannot leave stderr
        // captured.
        ASSERT_EQ(CommandLine(arguments).Parse(options), zarn::kRunProgram);
        ::testing::internal::CaptureStderr();
        const int status = zarn::CheckCombination("zarn", options);
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
        EXPECT_EQ(status, zarn::kRunProgram) << arguments[0];
        EXPECT_TRUE(AllocationMetrics::IsFinalReportEnabled());
    }
}

// The folder's name is "frames" in both runs, so the text cannot tell a default from a choice;
// outputGiven can. The refusal of "--window --output frames" above depends on that difference.
TEST(ProgramOptionsTest, TheOutputFolderIsKnownToBeGivenOrLeftAtItsDefault)
{
    zarn::ProgramOptions defaults;
    ASSERT_EQ(CommandLine({"--frames", "3"}).Parse(defaults), zarn::kRunProgram);
    EXPECT_EQ(defaults.output, "frames");
    EXPECT_FALSE(defaults.outputGiven);
    zarn::ProgramOptions given;
    ASSERT_EQ(CommandLine({"--output", "frames"}).Parse(given), zarn::kRunProgram);
    EXPECT_EQ(given.output, "frames");
    EXPECT_TRUE(given.outputGiven);
}

}  // namespace
