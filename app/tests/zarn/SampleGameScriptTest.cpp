// The program's game script as make-sample-content writes it, read by the
// headless host's own script reader: the road race's run, then the night
// drive it goes on to, whose event reads back through the game's prefab
// reader as a free drive on the sample oval under the night variant.

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "SampleContentTool.h"
#include "microedition/qx/m3g/ObjectCache.h"
#include "platform/linux/qx/HostScript.h"
#include "qx/VFS.h"
#include "qx/componentsold/Actor.h"
#include "qx/componentsold/SceneDeserializer.h"
#include "support/TempDir.h"
#include "zarn/ComponentTypes.h"
#include "zarn/event/description/FreeDriveDescriptionComponent.h"
#include "zarn/event/description/RaceDescriptionComponent.h"
#include "zarn/event/description/StartLineNameComponent.h"

namespace {

namespace cs = qx::componentsold;
using qx::HostScriptCommand;

TEST(SampleGameScript, TheRoadRaceIsFollowedByTheNightDriveAndItsSnapshot)
{
    qx::testsupport::TempDir dir;
    ASSERT_EQ(0, zarntest::RunSampleContentTool(dir.Path("content")));
    qx::HostScript script;
    ASSERT_TRUE(script.Load(dir.Path("content/scripts/game.script")));

    int roadRace = -1, night = -1, autodrive = -1, lastBrake = -1, gadgetTap = -1;
    std::vector<int> tilts;
    std::vector<std::pair<std::string, int>> snapshots;
    for (const HostScriptCommand& command : script.GetCommands()) {
        // The careers' races come after the night drive (the test below).
        if (command.kind == HostScriptCommand::kRace)
            break;
        if (command.kind == HostScriptCommand::kEvent && command.text == "kit/road_oval")
            roadRace = command.frame;
        else if (command.kind == HostScriptCommand::kEvent) {
            night = command.frame;
            EXPECT_EQ("showcase/night_oval", command.text);
        }
        if (command.kind == HostScriptCommand::kAutodrive && command.on)
            autodrive = command.frame;
        if (command.kind == HostScriptCommand::kRelease && command.finger == 2)
            lastBrake = command.frame;
        if (command.kind == HostScriptCommand::kTilt)
            tilts.push_back(command.frame);
        if (command.kind == HostScriptCommand::kTap && command.text == "HUD_MINIMAP/HLP_PU_1")
            gadgetTap = command.frame;
        if (command.kind == HostScriptCommand::kSnapshot)
            snapshots.emplace_back(command.text, command.frame);
    }
    ASSERT_FALSE(tilts.empty());
    EXPECT_LE(tilts.back(), night) << "the last tilt levels the device for the drive";
    EXPECT_EQ(0, roadRace);
    // The race's steering and brakes are over before the night drive is
    // chosen; its car drives itself once its loading screen is tapped.
    ASSERT_GT(night, 0);
    EXPECT_LT(lastBrake, night);
    EXPECT_GT(autodrive, night);
    ASSERT_FALSE(snapshots.empty());
    EXPECT_EQ("race_night", snapshots.back().first);
    EXPECT_GT(snapshots.back().second, autodrive + 300) << "well into the drive, past the fade";
    EXPECT_GE(script.GetFrames(), snapshots.back().second);
    for (const char* name : {"race", "race_late", "race_map", "race_bend", "race_lap2"}) {
        bool found = false;
        for (const auto& snapshot : snapshots)
            found |= snapshot.first == name && snapshot.second < night;
        EXPECT_TRUE(found) << name << " during the road race";
    }
    // The first gadget button, the racer's overdrive, is tapped once it has
    // charged from the start (frame 560) for its 35 s, and snapshot while
    // it is in use (its second of ramp and 5 s of boost) before the night
    // drive.
    EXPECT_GE(gadgetTap, 560 + 35 * 60) << "the tap on the first gadget button";
    int gadgetShot = -1;
    for (const auto& snapshot : snapshots) {
        if (snapshot.first == "race_gadget")
            gadgetShot = snapshot.second;
    }
    EXPECT_GT(gadgetShot, gadgetTap);
    EXPECT_LT(gadgetShot, gadgetTap + 6 * 60);
    EXPECT_LT(gadgetShot, night);
}

// The pause on the road race's second lap: the pause button, the wait for
// the pause screen and its snapshot, a tap away from the menu to resume;
// the race's steering after it moves on by the pause's frames (the brake
// before the last bend keeps its place in the race, and the tilt before
// the pause stays where it was).
TEST(SampleGameScript, ThePauseOnTheSecondLapMovesTheRestOfTheRaceOnByItsFrames)
{
    qx::testsupport::TempDir dir;
    ASSERT_EQ(0, zarntest::RunSampleContentTool(dir.Path("content")));
    qx::HostScript script;
    ASSERT_TRUE(script.Load(dir.Path("content/scripts/game.script")));
    std::vector<std::string> pause;
    std::vector<int> brakes;
    int pauseTap = -1, night = -1;
    for (const HostScriptCommand& command : script.GetCommands()) {
        if (command.kind == HostScriptCommand::kEvent && command.text != "kit/road_oval" && night < 0)
            night = command.frame;
        if (command.kind == HostScriptCommand::kPress && command.finger == 2 && night < 0)
            brakes.push_back(command.frame);
        if (command.kind == HostScriptCommand::kTap && command.text == "HUD_MINIMAP/HLP_PAUSE")
            pauseTap = command.frame;
        if (pauseTap < 0 || command.frame > pauseTap + 2)
            continue;
        if (command.kind == HostScriptCommand::kTap)
            pause.push_back(std::to_string(command.frame - pauseTap) + " tap " + command.text);
        else if (command.kind == HostScriptCommand::kWaitScreen)
            pause.push_back(std::to_string(command.frame - pauseTap) + " wait " + std::to_string(command.screenId) +
                            " " + std::to_string(command.screenState));
        else if (command.kind == HostScriptCommand::kSnapshot)
            pause.push_back(std::to_string(command.frame - pauseTap) + " snapshot " + command.text);
    }
    EXPECT_EQ(3500, pauseTap);
    EXPECT_EQ((std::vector<std::string>{"0 tap HUD_MINIMAP/HLP_PAUSE", "1 wait 43 2", "1 snapshot race_pause",
                                        "2 tap 100 100"}),
              pause);
    // The race stands still for 32 frames of the script's clock.
    EXPECT_EQ((std::vector<int>{1050, 1960, 2840, 3730 + 32}), brakes);
    EXPECT_EQ(13700 + 32, script.GetFrames());
}

// After the night drive the careers' races, each by its id: the script
// takes the car back from the autodrive, waits for each race's load and
// taps once, and takes its snapshot in that race; the time attack and the
// speed trap are driven by the script's own tilt and brake taps, never by
// the autodrive, and each is driven within the run.
TEST(SampleGameScript, TheNightDriveIsFollowedByTheCareersRacesEachLoadedTappedAndSnapshot)
{
    qx::testsupport::TempDir dir;
    ASSERT_EQ(0, zarntest::RunSampleContentTool(dir.Path("content")));
    qx::HostScript script;
    ASSERT_TRUE(script.Load(dir.Path("content/scripts/game.script")));

    struct Race {
        std::string id;
        int frame = -1, wait = -1, tap = -1, tilts = 0, brakes = 0, lastDriven = -1;
        std::vector<std::string> snapshots;
    };
    std::vector<Race> races;
    int night = -1, autodriveOff = -1;
    for (const HostScriptCommand& command : script.GetCommands()) {
        if (command.kind == HostScriptCommand::kEvent)
            night = command.frame;
        if (command.kind == HostScriptCommand::kAutodrive) {
            EXPECT_TRUE(races.empty() || !command.on) << "the autodrive at frame " << command.frame;
            if (!command.on)
                autodriveOff = command.frame;
        }
        if (command.kind == HostScriptCommand::kRace) {
            races.emplace_back();
            races.back().id = command.text;
            races.back().frame = command.frame;
        }
        if (races.empty())
            continue;
        Race& race = races.back();
        if (command.kind == HostScriptCommand::kWaitLoaded && race.wait < 0)
            race.wait = command.frame;
        if (command.kind == HostScriptCommand::kPress && command.finger == 1 && race.tap < 0)
            race.tap = command.frame;
        if (command.kind == HostScriptCommand::kTilt || command.kind == HostScriptCommand::kRelease) {
            race.tilts += command.kind == HostScriptCommand::kTilt;
            race.brakes += command.kind == HostScriptCommand::kRelease && command.finger == 2;
            race.lastDriven = command.frame;
        }
        if (command.kind == HostScriptCommand::kSnapshot)
            race.snapshots.push_back(command.text);
    }
    ASSERT_GT(night, 0);
    ASSERT_EQ(3u, races.size());
    EXPECT_GT(races[0].frame, night);
    EXPECT_LE(autodriveOff, races[0].frame) << "the script has the car back before the tutorial";
    EXPECT_GT(autodriveOff, night);
    const struct {
        const char* id;
        const char* snapshot;
        bool driven;
    } expected[] = {
        {"cop_tutorial", "tutorial", false},
        {"racer_02_timeattack", "timeattack", true},
        {"cop_04_speedtrap", "speedtrap", true},
    };
    for (size_t n = 0; n < races.size(); ++n) {
        const Race& race = races[n];
        SCOPED_TRACE(race.id);
        EXPECT_EQ(expected[n].id, race.id);
        EXPECT_EQ(race.frame + 1, race.wait) << "the wait for the load follows the race";
        EXPECT_EQ(race.wait + 1, race.tap) << "one tap once loaded";
        EXPECT_EQ((std::vector<std::string>{expected[n].snapshot}), race.snapshots);
        if (expected[n].driven) {
            EXPECT_GT(race.tilts, 100);
            EXPECT_GE(race.brakes, 2);
            EXPECT_LT(race.lastDriven, script.GetFrames());
            if (n + 1 < races.size()) {
                EXPECT_LT(race.lastDriven, races[n + 1].frame) << "driven to its end before the next race";
            }
        }
    }
}

TEST(SampleGameScript, TheNightDriveIsAFreeDriveOnTheOvalAtNight)
{
    zarn::RegisterComponentTypes();
    qx::testsupport::TempDir dir;
    ASSERT_TRUE(zarntest::MountSampleContent(dir));
    qx::m3g::ObjectCache cache;
    const boost::shared_ptr<cs::Actor> event = cs::SceneDeserializer::DeserializePrefab(
        L"/published/event/showcase/night_oval.prefabs.sb", L"root", cache, cs::AssetCollection::AssetFilter());
    ASSERT_TRUE(event);
    const cs::component_ptr<zarn::event::description::RaceDescriptionComponent> race =
        event->FindComponent<zarn::event::description::RaceDescriptionComponent>();
    ASSERT_TRUE(race);
    EXPECT_EQ(qx::String(L"/published/tracks/oval.scene.sb"), race->GetTrackFilename());
    EXPECT_EQ(qx::String(L"/published/environments/night.prefabs.sb"), race->GetEnvironmentVariantFilename());
    EXPECT_EQ(qx::String(L"UI_NIGHT"), race->GetTimeOfDayStringID());
    EXPECT_EQ(qx::String(L"/published/racetypes/kit_FreeDriveComponent.prefabs.sb"), race->GetRaceTypeFilename());
    EXPECT_EQ(0, race->GetTrafficPopulation());
    EXPECT_TRUE(event->FindComponent<zarn::event::description::FreeDriveDescriptionComponent>());
    const cs::component_ptr<zarn::event::description::StartLineNameComponent> line =
        event->FindComponent<zarn::event::description::StartLineNameComponent>();
    ASSERT_TRUE(line);
    EXPECT_EQ(qx::String(L"checkline0"), line->GetStartLineName());
    qx::VFS::GetVFS()->Clear();
}

}  // namespace
