// The runner on the content make-sample-content writes: the kit's tutorial
// chase from a fresh save, answered by the tutorial's script, and every kit
// event under three seeds, read back from the trace the runner writes.

#include "RaceRunner.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

#include "../../../app/tests/zarn/SampleContentTool.h"
#include "JsonWriter.h"
#include "RunnerOptions.h"
#include "support/OwnProcess.h"
#include "support/TempDir.h"

// Blocks that Mesa's software rasteriser keeps for the whole process are
// its own, not the runner's.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:swrast_dri.so\nleak:libEGL_mesa.so\n";
}

namespace racerunner {
namespace {

// The top-level objects of the JSON array that starts at the key, each as
// its text; empty when the key is not there.
std::vector<std::string> ArrayObjects(const std::string& json, const std::string& key, size_t from = 0)
{
    std::vector<std::string> objects;
    const std::string opening = "\"" + key + "\":[";
    const size_t at = json.find(opening, from);
    if (at == std::string::npos)
        return objects;
    int depth = 0;
    size_t start = 0;
    for (size_t i = at + opening.size(); i < json.size(); ++i) {
        const char c = json[i];
        if (c == '"') {
            // Strings hold no escaped quotes in these traces' values.
            i = json.find('"', i + 1);
            if (i == std::string::npos)
                break;
            continue;
        }
        if (c == '{' || c == '[') {
            if (depth == 0)
                start = i;
            ++depth;
        } else if (c == '}' || c == ']') {
            if (depth == 0)
                break;
            if (--depth == 0)
                objects.push_back(json.substr(start, i - start + 1));
        }
    }
    return objects;
}

// The raw text of a top-level field's value ("" when absent): a number, a
// quoted string, true or false.
std::string Field(const std::string& object, const std::string& key)
{
    const std::string name = "\"" + key + "\":";
    const size_t at = object.find(name);
    if (at == std::string::npos)
        return std::string();
    const size_t begin = at + name.size();
    size_t end = begin;
    if (end < object.size() && object[end] == '"')
        end = object.find('"', end + 1) + 1;
    else
        while (end < object.size() && object[end] != ',' && object[end] != '}')
            ++end;
    return object.substr(begin, end - begin);
}

bool Has(const std::string& object, const std::string& key)
{
    return object.find("\"" + key + "\":") != std::string::npos;
}

class RaceRunnerTest : public ::testing::Test {
protected:
    [[maybe_unused]] static constexpr const char* kTutorialEvent = "kit/sirenrun_tutorial";

    void SetUp() override
    {
        ASSERT_TRUE(m_Folder.IsValid());
        ASSERT_EQ(zarntest::RunSampleContentTool(m_Folder.Path("content")), 0);
    }

    qx::testsupport::TempDir m_Folder;
};

TEST_F(RaceRunnerTest, TheTutorialFromAFreshSaveRunsThroughItsOutroToTheResultAlikeTwice)
{
    // The runner sets the platform up from its folders: once a process.
    qx::testsupport::RunInOwnProcess([&] {
        std::ostringstream out;
        JsonWriter trace(out);
        RunOptions options;
        options.seed = 7;
        options.tutorial = true;
        options.maxFrames = 6000;
        trace.BeginArray();
        std::vector<RunSummary> runs;
        {
            RaceRunner runner(options, trace);
            ASSERT_TRUE(runner.Start(m_Folder.Path("content"), m_Folder.Path("documents")));
            // The runner empties the save before each run: both start fresh.
            for (int run = 0; run < 2; ++run)
                runs.push_back(runner.RunEvent(qx::String(L"kit/sirenrun_tutorial")));
        }
        trace.EndArray();
        const std::string json = out.str();
        ASSERT_EQ(runs.size(), 2u);
        for (const RunSummary& run : runs)
            ASSERT_EQ(run.outcome, RunOutcome::kResult) << "after " << run.frames << " frames";
        EXPECT_EQ(runs[0].frames, runs[1].frames);
        EXPECT_FALSE(runs[0].digests.empty());
        EXPECT_EQ(runs[0].digests, runs[1].digests);

        // The first run's object: the second starts at its own "event".
        const size_t second = json.find("\"event\":", json.find("\"event\":") + 1);
        ASSERT_NE(second, std::string::npos);
        const std::string first = json.substr(0, second);

        const std::vector<std::string> drivers = ArrayObjects(first, "drivers");
        ASSERT_EQ(drivers.size(), 2u);
        EXPECT_EQ(Field(drivers[0], "player"), "true");
        EXPECT_EQ(Field(drivers[0], "cop"), "false");
        EXPECT_EQ(Field(drivers[1], "cop"), "true");

        const std::vector<std::string> timeline = ArrayObjects(first, "timeline");
        std::vector<std::string> states;
        std::vector<std::string> steps;
        std::vector<std::string> spawner;
        std::vector<std::string> chopperTargets;
        std::string lastPositions;
        for (const std::string& entry : timeline) {
            if (Has(entry, "state"))
                states.push_back(Field(entry, "state") + " " + Field(entry, "actor"));
            if (Has(entry, "tutorial_step"))
                steps.push_back(Field(entry, "tutorial_step"));
            if (Has(entry, "cop_spawner"))
                spawner.push_back(Field(entry, "cop_spawner"));
            if (Has(entry, "chopper_target"))
                chopperTargets.push_back(Field(entry, "chopper_target"));
            if (Has(entry, "positions"))
                lastPositions = entry;
        }
        // Tutorial intro, the tutorial, the outro in which the cop arrives, the
        // result; never the in-race state.
        EXPECT_EQ(states, (std::vector<std::string>{"\"CinematicStateComponent\" \"tutorial_intro\"",
                                                    "\"TutorialStateComponent\" \"\"",
                                                    "\"CinematicStateComponent\" \"\"",
                                                    "\"ResultStateComponent\" \"\"", "\"\" \"\""}));
        // Every prompt answered, in order.
        EXPECT_EQ(steps, (std::vector<std::string>{"1", "2", "3", "4", "5", "6", "7", "8"}));
        // The cop spawner never leaves its off state: the cop comes only with
        // the outro.
        EXPECT_EQ(spawner, (std::vector<std::string>{"0"}));
        // The helicopter is there, and chases no one.
        ASSERT_FALSE(chopperTargets.empty());
        for (const std::string& target : chopperTargets)
            EXPECT_EQ(target, "-1");
        // At the end the outro has placed the cop 60 m behind the racer, both
        // going forward.
        const std::vector<std::string> positions = ArrayObjects(lastPositions, "positions");
        ASSERT_EQ(positions.size(), 2u);
        const double racer = std::atof(Field(positions[0], "distance").c_str());
        const double cop = std::atof(Field(positions[1], "distance").c_str());
        EXPECT_NEAR(racer - cop, 60.0, 1.0);
        EXPECT_GT(std::atof(Field(positions[0], "speed").c_str()), 20.0);
        EXPECT_GT(std::atof(Field(positions[1], "speed").c_str()), 20.0);

        int completed = 0, handbrakeTurns = 0;
        for (const std::string& event : ArrayObjects(first, "game_events")) {
            const std::string id = Field(event, "id");
            SCOPED_TRACE(event);
            // No win for either side and no bust.
            EXPECT_NE(id, "1085");
            EXPECT_NE(id, "1081");
            if (id == "1090") {
                ++completed;
                EXPECT_EQ(Field(event, "driver"), "0");
            }
            if (id == "1071")
                ++handbrakeTurns;
        }
        EXPECT_EQ(completed, 1);
        EXPECT_GE(handbrakeTurns, 1);

        // No result line and no rating for the tutorial.
        const std::vector<std::string> results = ArrayObjects(first, "results");
        ASSERT_EQ(results.size(), 2u);
        for (const std::string& result : results) {
            EXPECT_FALSE(Has(result, "rating")) << result;
            EXPECT_FALSE(Has(result, "type")) << result;
        }
        // The tutorial's end saved.
        EXPECT_NE(first.find("\"save\":{\"written\":true"), std::string::npos);
    });
}


// What a kit event's result must be, by the start of its name: the mode
// that races it and what decides it.
struct ModeExpectation {
    const char* prefix;
    const char* mode;
    enum Decision {
        kPlayerFinishes,  // the player's car completes (the AI drives it)
        kPlayerRated,     // the player's car has a result, completed or not
        kOneSideWins,     // a chase: one side completed, the other not, and a win
        kNoEnd,           // free drive: raced to the frame limit
    } decision;
};

const ModeExpectation kModes[] = {
    {"road_", "RoadRaceComponent", ModeExpectation::kPlayerFinishes},
    {"eliminator_", "EliminatorComponent", ModeExpectation::kPlayerRated},
    {"timeattack_", "TimeAttackComponent", ModeExpectation::kPlayerRated},
    {"speedtrap_", "SpeedTrapComponent", ModeExpectation::kPlayerRated},
    {"crackdown_", "CrackdownComponent", ModeExpectation::kPlayerRated},
    {"interceptor_", "InterceptorComponent", ModeExpectation::kOneSideWins},
    {"sirenrun_", "SirenrunComponent", ModeExpectation::kOneSideWins},
    {"free_drive_", "FreeDriveComponent", ModeExpectation::kNoEnd},
};

// A race's win, posted to the side that won.
constexpr const char* kWinEvent = "1085";
// Longer than the longest kit event (the crackdown's 90 s and its outro);
// free drive runs to it.
constexpr int kKitFrameLimit = 4000;

class KitEventsTest : public ::testing::TestWithParam<uint32_t> {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_Folder.IsValid());
        ASSERT_EQ(zarntest::RunSampleContentTool(m_Folder.Path("content")), 0);
    }

    qx::testsupport::TempDir m_Folder;
};

// Every kit event, on every kit track, raced by the AI of both sides: each
// reaches the result its mode decides (free drive excepted, which has
// none), and no car of the race is ever below the road or off the ground,
// so that no result is decided by a car that fell.
TEST_P(KitEventsTest, EveryKitEventReachesItsModesResultWithNoCarBelowTheRoad)
{
    // The runner sets the platform up from its folders: once a process.
    qx::testsupport::RunInOwnProcess([&] {
        const std::vector<std::string> events = ResolveEvents(m_Folder.Path("content"), kKitEventFolder);
        // The oval's, the sprints' and the loop's, of every mode.
        ASSERT_GE(events.size(), 25u);
        std::ostringstream out;
        JsonWriter trace(out);
        RunOptions options;
        options.seed = GetParam();
        options.maxFrames = kKitFrameLimit;
        trace.BeginArray();
        RaceRunner runner(options, trace);
        ASSERT_TRUE(runner.Start(m_Folder.Path("content"), m_Folder.Path("documents")));
        std::vector<std::string> loopEvents;
        for (const std::string& event : events) {
            SCOPED_TRACE(event + " with seed " + std::to_string(options.seed));
            const size_t from = out.str().size();
            const RunSummary run = runner.RunEvent(qx::String(std::wstring(event.begin(), event.end())));
            const std::string json = out.str().substr(from);
            const std::string name = event.substr(event.rfind('/') + 1);
            const ModeExpectation* expected = nullptr;
            for (const ModeExpectation& mode : kModes)
                if (name.compare(0, std::strlen(mode.prefix), mode.prefix) == 0)
                    expected = &mode;
            ASSERT_NE(expected, nullptr) << "no mode expected for " << name;
            if (name.find("_loop") != std::string::npos)
                loopEvents.push_back(expected->mode);
            EXPECT_EQ(Field(json, "mode"), std::string("\"") + expected->mode + "\"");
            EXPECT_EQ(run.belowRoadFrames, 0) << "a car below the road: " << json.substr(0, 2000);

            if (expected->decision == ModeExpectation::kNoEnd) {
                EXPECT_EQ(run.outcome, RunOutcome::kFrameLimit);
                continue;
            }
            ASSERT_EQ(run.outcome, RunOutcome::kResult) << "after " << run.frames << " frames";
            const std::vector<std::string> results = ArrayObjects(json, "results");
            ASSERT_FALSE(results.empty());
            const std::vector<std::string> drivers = ArrayObjects(json, "drivers");
            ASSERT_EQ(drivers.size(), results.size());
            size_t player = 0;
            while (player < drivers.size() && Field(drivers[player], "player") != "true")
                ++player;
            ASSERT_LT(player, drivers.size());
            switch (expected->decision) {
            case ModeExpectation::kPlayerFinishes:
                EXPECT_EQ(Field(results[player], "type"), "0") << results[player];
                break;
            case ModeExpectation::kPlayerRated:
                EXPECT_TRUE(Field(results[player], "type") == "0" || Field(results[player], "type") == "1")
                    << results[player];
                break;
            case ModeExpectation::kOneSideWins: {
                ASSERT_EQ(results.size(), 2u);
                std::vector<std::string> types = {Field(results[0], "type"), Field(results[1], "type")};
                std::sort(types.begin(), types.end());
                EXPECT_EQ(types, (std::vector<std::string>{"0", "1"}));
                int wins = 0;
                for (const std::string& posted : ArrayObjects(json, "game_events"))
                    if (Field(posted, "id") == kWinEvent)
                        ++wins;
                EXPECT_EQ(wins, 1);
                break;
            }
            case ModeExpectation::kNoEnd:
                break;
            }
        }
        trace.EndArray();
        // One event of each mode family races the loop.
        for (const char* mode : {"RoadRaceComponent", "TimeAttackComponent", "SpeedTrapComponent", "SirenrunComponent",
                                 "CrackdownComponent", "FreeDriveComponent"})
            EXPECT_NE(std::find(loopEvents.begin(), loopEvents.end(), std::string(mode)), loopEvents.end()) << mode;
    });
}


// Every game event of the content's top folder (the careers', the quick
// races', the police chase's) names a race type the content holds, so each
// races to a result under its mode, no car below the road. In three runs:
// the cop career's events, the racer career's, and the rest.
class TopLevelEventsTest : public RaceRunnerTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(TopLevelEventsTest, EachRacesToAResult)
{
    qx::testsupport::RunInOwnProcess([&] {
        namespace fs = std::filesystem;
        const std::string part = GetParam();
        const std::string suffix = ".prefabs.sb";
        std::vector<std::string> events;
        std::error_code error;
        for (const fs::directory_entry& entry :
             fs::directory_iterator(m_Folder.Path("content") + "/published/event", error)) {
            const std::string name = entry.path().filename().string();
            if (!entry.is_regular_file() || name.size() <= suffix.size() ||
                name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0)
                continue;
            const bool career = name.compare(0, 4, "cop_") == 0 || name.compare(0, 6, "racer_") == 0;
            if (part.empty() ? !career : name.compare(0, part.size(), part) == 0)
                events.push_back(name.substr(0, name.size() - suffix.size()));
        }
        ASSERT_FALSE(error) << error.message();
        std::sort(events.begin(), events.end());
        // Each career's events and tutorial; the quick races and the chase.
        ASSERT_GE(events.size(), 8u);
        std::ostringstream out;
        JsonWriter trace(out);
        RunOptions options;
        options.maxFrames = kKitFrameLimit;
        trace.BeginArray();
        RaceRunner runner(options, trace);
        ASSERT_TRUE(runner.Start(m_Folder.Path("content"), m_Folder.Path("documents")));
        for (const std::string& event : events) {
            SCOPED_TRACE(event);
            const size_t from = out.str().size();
            const RunSummary run = runner.RunEvent(qx::String(std::wstring(event.begin(), event.end())));
            const std::string json = out.str().substr(from);
            EXPECT_EQ(run.outcome, RunOutcome::kResult) << "after " << run.frames << " frames: " << json.substr(0, 500);
            const std::string mode = Field(json, "mode");
            EXPECT_NE(mode.find("Component\""), std::string::npos) << "no race mode: " << mode;
            EXPECT_FALSE(ArrayObjects(json, "results").empty());
            EXPECT_EQ(run.belowRoadFrames, 0);
        }
        trace.EndArray();
    });
}

INSTANTIATE_TEST_SUITE_P(Parts, TopLevelEventsTest, ::testing::Values("cop_", "racer_", ""),
                         [](const ::testing::TestParamInfo<const char*>& tested) {
                             const std::string part = tested.param;
                             return part.empty() ? std::string("Others") : part.substr(0, part.size() - 1);
                         });

// The reversed sprint is run back along the track: the player's AI drives
// it that way, to the finish, and the racer escapes; driven forwards it
// would be put back on the start line again and again until busted.
TEST_F(RaceRunnerTest, OnTheReversedSprintThePlayersAIDrivesToTheFinish)
{
    qx::testsupport::RunInOwnProcess([&] {
        RunOptions options;
        options.maxFrames = kKitFrameLimit;
        options.digestInterval = 30;
        std::ostringstream out;
        JsonWriter trace(out);
        trace.BeginArray();
        {
            RaceRunner runner(options, trace);
            ASSERT_TRUE(runner.Start(m_Folder.Path("content"), m_Folder.Path("documents")));
            const RunSummary run = runner.RunEvent(qx::String(L"kit/sirenrun_reverse"));
            ASSERT_EQ(run.outcome, RunOutcome::kResult) << "after " << run.frames << " frames";
        }
        trace.EndArray();
        const std::string json = out.str();
        const std::vector<std::string> drivers = ArrayObjects(json, "drivers");
        size_t player = 0;
        while (player < drivers.size() && Field(drivers[player], "player") != "true")
            ++player;
        ASSERT_LT(player, drivers.size());
        // The player's distance along the track, at every sample.
        std::vector<double> distances;
        for (size_t at = json.find("\"positions\":["); at != std::string::npos;
             at = json.find("\"positions\":[", at + 1)) {
            for (const std::string& position : ArrayObjects(json, "positions", at))
                if (Field(position, "driver") == std::to_string(player))
                    distances.push_back(std::atof(Field(position, "distance").c_str()));
        }
        ASSERT_GE(distances.size(), 10u);
        // Ever lower, never put back to the start.
        EXPECT_LT(distances.back(), distances.front() - 500.0);
        for (size_t i = 1; i < distances.size(); ++i)
            EXPECT_LT(distances[i], distances[i - 1] + 20.0) << "sample " << i;
        // The racer escaped: its win, and no bust.
        int wins = 0;
        for (const std::string& posted : ArrayObjects(json, "game_events")) {
            EXPECT_NE(Field(posted, "id"), "1081") << posted;
            if (Field(posted, "id") == kWinEvent) {
                ++wins;
                EXPECT_EQ(Field(posted, "driver"), std::to_string(player));
            }
        }
        EXPECT_EQ(wins, 1);
    });
}

// The person at the keys drives the player's own car controller to the
// finish of the tutorial's track, and the trace says who drove, how many
// times the car met the walls and how long it took.
TEST_F(RaceRunnerTest, ThePersonAtTheKeysDrivesTheTutorialsTrackToItsResult)
{
    qx::testsupport::RunInOwnProcess([&] {
        RunOptions options;
        options.maxFrames = kKitFrameLimit;
        options.keyDriver = true;
        std::ostringstream out;
        JsonWriter trace(out);
        trace.BeginArray();
        {
            RaceRunner runner(options, trace);
            ASSERT_TRUE(runner.Start(m_Folder.Path("content"), m_Folder.Path("documents")));
            const RunSummary run = runner.RunEvent(qx::String(L"kit/sirenrun_tutorial"));
            ASSERT_EQ(run.outcome, RunOutcome::kResult) << "after " << run.frames << " frames";
            EXPECT_EQ(run.belowRoadFrames, 0);
        }
        trace.EndArray();
        // The run's own fields come after its timeline and results.
        const std::string json = out.str();
        const size_t end = json.rfind("\"below_road_frames\"");
        ASSERT_NE(end, std::string::npos);
        const std::string tail = json.substr(end);
        EXPECT_EQ(Field(tail, "driver"), "\"keys\"");
        EXPECT_LE(std::atoi(Field(tail, "wall_contacts").c_str()), 1);
        EXPECT_GT(std::atoi(Field(tail, "key_presses").c_str()), 10);
        EXPECT_GT(std::atof(Field(tail, "seconds").c_str()), 5.0);
    });
}

// Each mode's HUD, made for the kit's event by its race component, traces
// the texts it shows as they change, and a second run traces the same.
TEST_F(RaceRunnerTest, TheModesHUDsTraceTheirOwnTextsAlikeTwice)
{
    // The runner sets the platform up from its folders: once a process.
    qx::testsupport::RunInOwnProcess([&] {
        const struct {
            const char* event;
            std::vector<std::string> pieces;
            std::vector<std::string> texts;
        } cases[] = {
            {"kit/road_oval", {"position"}, {"position 4/4"}},
            {"kit/eliminator_oval", {"position", "lap"}, {"position 3/3", "lap 1/2"}},
            {"kit/timeattack_oval_course4", {"checkpoints", "bonus"},
             {"checkpoints 0/4", "checkpoints 1/4", "bonus +15", "bonus ", "checkpoints 4/4"}},
        };
        std::ostringstream out;
        JsonWriter trace(out);
        RunOptions options;
        options.maxFrames = 2500;
        trace.BeginArray();
        RaceRunner runner(options, trace);
        ASSERT_TRUE(runner.Start(m_Folder.Path("content"), m_Folder.Path("documents")));
        for (const auto& c : cases) {
            SCOPED_TRACE(c.event);
            const qx::String event(std::wstring(c.event, c.event + std::strlen(c.event)));
            const size_t from = out.str().size();
            const RunSummary first = runner.RunEvent(event);
            const size_t second = out.str().size();
            const RunSummary again = runner.RunEvent(event);
            EXPECT_EQ(first.outcome, RunOutcome::kResult);
            EXPECT_EQ(first.digests, again.digests);
            const std::string json = out.str();
            const auto textsOf = [](const std::string& run) {
                std::vector<std::string> texts;
                for (const std::string& entry : ArrayObjects(run, "timeline")) {
                    if (Field(entry, "hud") != "\"text\"")
                        continue;
                    const std::string name = Field(entry, "name");
                    const std::string text = Field(entry, "text");
                    texts.push_back(name.substr(1, name.size() - 2) + " " + text.substr(1, text.size() - 2));
                }
                return texts;
            };
            const std::vector<std::string> texts = textsOf(json.substr(from, second - from));
            EXPECT_EQ(texts, textsOf(json.substr(second)));
            for (const std::string& expected : c.texts)
                EXPECT_NE(std::find(texts.begin(), texts.end(), expected), texts.end()) << expected;
            // Only the mode's own pieces.
            for (const std::string& text : texts)
                EXPECT_NE(std::find(c.pieces.begin(), c.pieces.end(), text.substr(0, text.find(' '))), c.pieces.end())
                    << text;
        }
        trace.EndArray();
    });
}

INSTANTIATE_TEST_SUITE_P(Seeds, KitEventsTest, ::testing::Values(1u, 2u, 3u));

}  // namespace
}  // namespace racerunner
