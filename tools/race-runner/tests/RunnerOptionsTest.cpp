/*
 * Checks how a command line becomes runner options and how an event argument becomes a list of
 * event ids. Parse turns plain strings into an argv for ParseRunnerCommandLine, whose return value
 * tells a run (kRunEvents) from a usage error (kExitUsage). The option tests assert that value
 * before they read the fields, and a parameterised suite feeds in the command lines that must be
 * refused. The ResolveEvents tests work on real files, so their fixture builds a small content
 * folder in a temporary directory.
 */
#include "RunnerOptions.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/TempDir.h"

namespace racerunner {
namespace {

// Takes the arguments by value because it adds to them and hands out writable pointers into them.
// Those pointers die on return, so anything the options keep has to be a copy.
int Parse(std::vector<std::string> args, RunnerOptions& options)
{
    // The program's name goes in before the pointers are taken: inserting later could move the
    // strings and leave argv pointing at freed memory.
    args.insert(args.begin(), "race-runner");
    std::vector<char*> argv;
    // An empty argument still gives a good pointer, to its terminator, so the case with an empty
    // content folder reaches the parser as a real argument.
    for (std::string& arg : args)
        argv.push_back(&arg[0]);
    return ParseRunnerCommandLine(static_cast<int>(argv.size()), argv.data(), options);
}

TEST(RunnerOptionsTest, ReadsEveryOptionAndKeepsTheEventsInOrder)
{
    RunnerOptions options;
    // The seed is 2^32 - 1, the largest that fits in 32 bits; one more is among the refused cases
    // below. The last two words follow no option that takes them, so they are events.
    ASSERT_EQ(Parse({"--content", "c", "--seed", "4294967295", "--max-frames", "900", "--repeat", "2", "--tutorial",
                     "--output", "t.json", "kit", "police_chase_test"},
                    options),
              kRunEvents);
    EXPECT_EQ(options.content, "c");
    EXPECT_EQ(options.run.seed, 4294967295u);
    EXPECT_EQ(options.run.maxFrames, 900);
    EXPECT_EQ(options.repeat, 2);
    EXPECT_TRUE(options.run.tutorial);
    EXPECT_EQ(options.output, "t.json");
    EXPECT_EQ(options.events, (std::vector<std::string>{"kit", "police_chase_test"}));
}

TEST(RunnerOptionsTest, DefaultsRunTheKitForAFewMinutesOnSeedOne)
{
    RunnerOptions options;
    ASSERT_EQ(Parse({}, options), kRunEvents);
    // The list stays empty when no event is named; the parser does not fill in the kit itself.
    EXPECT_TRUE(options.events.empty());
    EXPECT_EQ(options.run.seed, 1u);
    EXPECT_EQ(options.run.maxFrames, 10000);
    EXPECT_EQ(options.run.digestInterval, 300);
    EXPECT_EQ(options.repeat, 1);
}

TEST(RunnerOptionsTest, TwoPlayerModeKeepsTheSidePaceAndMachineSettings)
{
    RunnerOptions options;
    ASSERT_EQ(Parse({"--two-player", "join", "--pace", "2.5", "--device_name=Guest", "--net_discovery_port=47001",
                     "--net_impair=loss:20,latency:100,seed:7"},
                    options),
              kRunEvents);
    EXPECT_EQ(options.run.twoPlayer, "join");
    EXPECT_DOUBLE_EQ(options.run.pace, 2.5);
    // Machine settings carry their value after an equals sign and are kept whole, dashes included,
    // in the order given.
    EXPECT_EQ(options.run.machineSettings,
              (std::vector<std::string>{"--device_name=Guest", "--net_discovery_port=47001",
                                        "--net_impair=loss:20,latency:100,seed:7"}));
    RunnerOptions alone;
    ASSERT_EQ(Parse({}, alone), kRunEvents);
    EXPECT_TRUE(alone.run.twoPlayer.empty());
    // Zero can only be the default here, because asking for a pace of 0 is refused as a usage
    // error.
    EXPECT_EQ(alone.run.pace, 0.0) << "alone, the runner runs as fast as it can";
    EXPECT_TRUE(alone.run.machineSettings.empty());
}

TEST(RunnerOptionsTest, TheDriverIsTheAIOrThePersonAtTheKeysWithTheWindowsLean)
{
    RunnerOptions keys;
    ASSERT_EQ(Parse({"--driver", "keys", "--key_lean_rate=0", "--key_lean_degrees=30"}, keys), kRunEvents);
    EXPECT_TRUE(keys.run.keyDriver);
    EXPECT_EQ(keys.run.machineSettings,
              (std::vector<std::string>{"--key_lean_rate=0", "--key_lean_degrees=30"}));
    RunnerOptions ai;
    ASSERT_EQ(Parse({"--driver", "ai"}, ai), kRunEvents);
    EXPECT_FALSE(ai.run.keyDriver);
    RunnerOptions plain;
    ASSERT_EQ(Parse({}, plain), kRunEvents);
    EXPECT_FALSE(plain.run.keyDriver);
}

// The name becomes part of the test's name, so it must be unique in the list and hold only
// letters, digits and underscores.
struct BadCase {
    const char* name;
    std::vector<std::string> args;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in BadCase's namespace;
// without it a failure would print the struct's raw bytes.
void PrintTo(const BadCase& c, std::ostream* os)
{
    *os << c.name;
}

class RunnerOptionsBad : public ::testing::TestWithParam<BadCase> {};

TEST_P(RunnerOptionsBad, AreRefusedAsUsageErrors)
{
    RunnerOptions options;
    EXPECT_EQ(Parse(GetParam().args, options), kExitUsage);
}

// Many cases sit just past a limit: 4294967296 is 2^32 and 65536 is one above the last port.
// Others catch lenient number parsing: "12ab" and "2x" begin with a good number, "-1" would wrap
// to a huge seed if read as unsigned, and "nan" is a number to the C library but fails every
// comparison, so a check that only rejects values outside the limits would let it through.
INSTANTIATE_TEST_SUITE_P(
    Cases, RunnerOptionsBad,
    ::testing::Values(BadCase{"unknown_option", {"--fast"}}, BadCase{"seed_missing", {"--seed"}},
                      BadCase{"seed_not_a_number", {"--seed", "x"}}, BadCase{"seed_negative", {"--seed", "-1"}},
                      BadCase{"seed_too_large", {"--seed", "4294967296"}},
                      BadCase{"seed_trailing_text", {"--seed", "12ab"}},
                      BadCase{"frames_zero", {"--max-frames", "0"}},
                      BadCase{"frames_past_int", {"--max-frames", "99999999999999999999"}},
                      BadCase{"repeat_zero", {"--repeat", "0"}}, BadCase{"content_empty", {"--content", ""}},
                      BadCase{"output_missing", {"--output"}},
                      BadCase{"two_player_missing", {"--two-player"}},
                      BadCase{"two_player_other_side", {"--two-player", "watch"}},
                      BadCase{"pace_missing", {"--pace"}}, BadCase{"pace_zero", {"--pace", "0"}},
                      BadCase{"pace_too_fast", {"--pace", "11"}}, BadCase{"pace_not_a_number", {"--pace", "nan"}},
                      BadCase{"pace_trailing_text", {"--pace", "2x"}},
                      BadCase{"device_name_empty", {"--device_name="}},
                      BadCase{"discovery_port_zero", {"--net_discovery_port=0"}},
                      BadCase{"discovery_port_past_range", {"--net_discovery_port=65536"}},
                      BadCase{"impairment_unreadable", {"--net_impair=loss 20; rm"}},
                      BadCase{"unknown_machine_setting", {"--machine=iPad2,1"}},
                      BadCase{"driver_missing", {"--driver"}}, BadCase{"driver_unknown", {"--driver", "pad"}},
                      BadCase{"key_lean_too_far", {"--key_lean_degrees=90"}},
                      BadCase{"key_lean_rate_not_a_number", {"--key_lean_rate=fast"}}),
    [](const ::testing::TestParamInfo<BadCase>& param) { return std::string(param.param.name); });

class ResolveEventsTest : public ::testing::Test {
protected:
    // Makes a file under the event folder, with any folders missing on the way, since opening a
    // stream does not create them. The stream is a temporary, so the file is closed before the
    // tests look for it.
    void Touch(const std::string& relative)
    {
        const std::filesystem::path path = std::filesystem::path(m_Dir.Path("content/published/event")) / relative;
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path) << "x";
    }
    std::string Content() { return m_Dir.Path("content"); }

    qx::testsupport::TempDir m_Dir;
};

TEST_F(ResolveEventsTest, AFolderGivesEveryEventBelowItInNameOrder)
{
    // Made out of name order on purpose of the check: whole ids are compared, so
    // "kit/chase/cop_01" comes first, ahead of "kit/oval_01". The readme lacks the event suffix
    // and is left out.
    Touch("kit/sprint_02.prefabs.sb");
    Touch("kit/oval_01.prefabs.sb");
    Touch("kit/chase/cop_01.prefabs.sb");
    Touch("kit/readme.txt");
    EXPECT_EQ(ResolveEvents(Content(), "kit"),
              (std::vector<std::string>{"kit/chase/cop_01", "kit/oval_01", "kit/sprint_02"}));
    // The folder by its path on disk names the same events.
    EXPECT_EQ(ResolveEvents(Content(), Content() + "/published/event/kit"),
              (std::vector<std::string>{"kit/chase/cop_01", "kit/oval_01", "kit/sprint_02"}));
}

TEST_F(ResolveEventsTest, FilesAndIdsNameOneEventEach)
{
    Touch("police_chase_test.prefabs.sb");
    EXPECT_EQ(ResolveEvents(Content(), "police_chase_test"), (std::vector<std::string>{"police_chase_test"}));
    EXPECT_EQ(ResolveEvents(Content(), Content() + "/published/event/police_chase_test.prefabs.sb"),
              (std::vector<std::string>{"police_chase_test"}));
    // One not there is still a run: the trace reports that it does not load.
    EXPECT_EQ(ResolveEvents(Content(), "no_such_event"), (std::vector<std::string>{"no_such_event"}));
}

TEST_F(ResolveEventsTest, TheKitsFolderNotThereYetGivesNoEvents)
{
    // With another event present, the empty answer comes from the absent kit folder and not from
    // empty content. An unknown plain id, by contrast, comes back as itself.
    Touch("police_chase_test.prefabs.sb");
    EXPECT_TRUE(ResolveEvents(Content(), kKitEventFolder).empty());
}

}  // namespace
}  // namespace racerunner
