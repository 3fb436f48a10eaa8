#include "SampleGameScript.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "PrefabFile.h"
#include "SampleEnvironment.h"

namespace samplecontent {

const char kSampleGameScriptPath[] = "scripts/game.script";
const char kSampleTutorialScriptPath[] = "scripts/tutorial.script";
const char kSampleNightDriveEventPath[] = "published/event/showcase/night_oval.prefabs.sb";
const char kSampleNightDriveEventName[] = "showcase/night_oval";

namespace {

// The game from launch: the intro movie (three seconds), the start-up
// notice (three seconds), the loading screen until start-up is done, then
// the tutorial race's loading screen, which waits for a tap once the race
// has loaded; the tap fades over to the race (1.5 s each way), which then
// runs for a few seconds through the race camera at the start line. A tap
// before the race has loaded is ignored, so a second one follows for a
// slow machine. The snapshots name what they show.
const char kTutorialScript[] =
    "# The game from launch through a lap of the tutorial race: 1800 frames,\n"
    "# 30 seconds.\n"
    "frames 1800\n"
    "at 90 snapshot splash\n"
    "at 250 snapshot notice\n"
    "at 420 snapshot loading\n"
    "at 460 press 1 384 512\n"
    "at 462 release 1\n"
    "at 500 press 1 384 512\n"
    "at 502 release 1\n"
    "at 520 snapshot fade\n"
    "# No player holds the device: the car drives itself round the road.\n"
    "at 520 autodrive on\n"
    "at 700 snapshot race\n"
    "at 899 snapshot race_late\n"
    "at 1200 snapshot race_lap\n"
    "at 1799 snapshot race_lap_end\n";

// The road race's run: the same start-up and taps as the tutorial's, the
// kit's road race chosen before start-up ends (so it is the first start's
// race). The race starts on frame 560 (the player last on the grid); it
// ends with the player's second lap about frame 4440.
const char kGameScriptHead[] =
    "# The game from launch through the sample kit's road race on the oval,\n"
    "# two laps against three computer racers, steered by the device's tilt\n"
    "# and slowed by taps on the brake region; then a night drive round the\n"
    "# sample oval by the game's autodrive; then the police career's tutorial,\n"
    "# the racer career's time attack and the police career's speed trap, each\n"
    "# loaded by its id: 13700 frames, 228 seconds, and the loads' waits; the\n"
    "# road race paused once on its second lap, the run longer by the pause.\n"
    "frames 13700\n"
    "at 0 event kit/road_oval\n";
constexpr int kGameScriptFrames = 5540;
// The whole run's, with the careers' races after the night drive.
constexpr int kGameScriptAllFrames = 13700;

// After the road race's result the night drive is chosen; its loading
// screen waits for a tap (two, for a slow machine), the fade takes 1.5 s
// each way, and the car drives itself.
constexpr int kNightDriveFrame = 4780;
const int kNightTapFrames[] = {5020, 5080};
constexpr int kNightAutodriveFrame = 5020;
constexpr int kNightSnapshotFrame = 5500;

// A frame of the run and the tilt given after it: gravity's lean along the
// device's y axis in hundredths of a g (the screen's left edge down above
// 0: the car steers left), the rest of gravity on its z axis. Found by
// driving the race with a steering rule that aims 20 m ahead on the centre
// line (a g of lean for each radian the aim lies off the car's heading),
// sampled ten times a second from frame 557, with the brake taps and the
// gadget tap below in place; each bend of the oval turns left.
struct Tilt {
    int frame;
    int leanHundredths;
};

const Tilt kTilts[] = {
    {520, 0}, {557, 10}, {563, 9}, {569, 8}, {575, 7}, {581, 6}, {593, 5}, {605, 4}, {617, 3}, {641, 2}, {659, 1},
    {677, 0}, {689, -1}, {707, -2}, {719, -3}, {731, -4}, {743, -5}, {809, -4}, {881, -3}, {971, -2}, {1049, -1},
    {1055, 0}, {1061, 3}, {1067, 6}, {1073, 11}, {1079, 13}, {1085, 14}, {1091, 13}, {1097, 12}, {1103, 11}, {1121, 10},
    {1133, 11}, {1169, 10}, {1175, 11}, {1187, 9}, {1193, 11}, {1199, 12}, {1217, 11}, {1241, 10}, {1247, 11},
    {1277, 9}, {1283, 12}, {1307, 11}, {1373, 12}, {1385, 11}, {1433, 12}, {1439, 11}, {1445, 12}, {1457, 11},
    {1499, 12}, {1517, 10}, {1523, 9}, {1529, 12}, {1535, 13}, {1541, 12}, {1553, 11}, {1571, 10}, {1577, 8}, {1583, 6},
    {1589, 5}, {1595, 4}, {1661, 3}, {1781, 2}, {1907, 1}, {2015, 2}, {2021, 3}, {2027, 5}, {2033, 7}, {2039, 9},
    {2045, 11}, {2051, 12}, {2069, 11}, {2105, 10}, {2111, 11}, {2135, 10}, {2141, 9}, {2147, 12}, {2177, 11},
    {2219, 10}, {2225, 9}, {2231, 12}, {2261, 11}, {2333, 12}, {2345, 11}, {2369, 12}, {2381, 11}, {2387, 9},
    {2393, 11}, {2399, 12}, {2405, 13}, {2411, 12}, {2423, 11}, {2465, 9}, {2471, 12}, {2477, 13}, {2489, 12},
    {2495, 11}, {2513, 10}, {2519, 8}, {2525, 6}, {2531, 5}, {2537, 4}, {2615, 3}, {2705, 2}, {2801, 1}, {2903, 0},
    {2945, 2}, {2951, 4}, {2957, 7}, {2963, 11}, {2969, 14}, {2975, 15}, {2981, 14}, {2987, 15}, {3005, 14}, {3023, 12},
    {3029, 10}, {3041, 11}, {3059, 12}, {3095, 11}, {3101, 12}, {3107, 13}, {3113, 12}, {3137, 11}, {3149, 12},
    {3179, 11}, {3191, 12}, {3221, 11}, {3227, 10}, {3233, 12}, {3275, 11}, {3299, 10}, {3305, 12}, {3311, 13},
    {3323, 12}, {3329, 11}, {3347, 9}, {3353, 8}, {3359, 6}, {3365, 5}, {3371, 4}, {3383, 3}, {3455, 4}, {3461, 3},
    {3785, 4}, {3791, 5}, {3797, 6}, {3803, 7}, {3809, 8}, {3815, 9}, {3821, 10}, {3827, 11}, {3863, 10}, {3875, 11},
    {3911, 10}, {3917, 12}, {3929, 11}, {3983, 12}, {3989, 11}, {4001, 9}, {4007, 12}, {4031, 11}, {4085, 12},
    {4097, 11}, {4139, 12}, {4151, 11}, {4157, 10}, {4163, 12}, {4181, 11}, {4211, 12}, {4223, 11}, {4235, 10},
    {4241, 12}, {4259, 11}, {4277, 12}, {4283, 11}, {4289, 9}, {4295, 7}, {4301, 6}, {4307, 5}, {4313, 4}, {4331, 3},
};

// The brake region is the lower left of the screen held landscape: the
// point (256, 256) of the upright screen the script's fingers are given
// on. A third of a second of brake before each bend.
constexpr int kBrakeFrames = 20;
const int kBrakeFrom[] = {1050, 1960, 2840, 3730};

struct Snapshot {
    int frame;
    const char* name;
};

const Snapshot kSnapshots[] = {
    {90, "splash"},  {250, "notice"},    {420, "loading"},    {520, "fade"},
    {750, "race"},   {899, "race_late"}, {1500, "race_bend"}, {2600, "race_lap2"},
    // In the first bend: the minimap turned with the car.
    {1150, "race_map"},
};

// The HUD over the road race: its start countdown during the intro, once
// the fade from the loading screen is over (the disc and the 1), then the
// camera button tapped for the bonnet view under the same HUD, and tapped
// twice more (bumper, chase) before the next snapshot.
const Snapshot kCountdownSnapshot = {640, "race_countdown"};
const int kCameraTapFrames[] = {760, 800, 820};
const Snapshot kCameraSnapshot = {780, "race_camera"};

// The taps on the loaded race's loading screen (the second for a slow
// machine).
const int kTapFrames[] = {460, 500};

// The gadget buttons: charging from the start (race.png). An event no tier
// lists is raced on the racer's side, so the player's car carries the
// racer's three: the overdrive (PU_1), the oil slick (PU_3) and the jammer
// (PU_5). Once the overdrive is ready (35 s into the race) the script taps
// its button and snapshots it in use, its banner over the road and the
// other two buttons grey.
constexpr int kGadgetTapFrame = 2680;
const Snapshot kGadgetSnapshot = {2720, "race_gadget"};

// One command a line; the commands of one frame in the order they were
// found to drive the race: taps, snapshots, brake, tilt.
void AppendAt(std::string& script, int frame, const std::string& command)
{
    script += "at " + std::to_string(frame) + " " + command + "\n";
}

std::string TiltCommand(int leanHundredths)
{
    const double lean = leanHundredths / 100.0;
    char text[64];
    std::snprintf(text, sizeof text, "tilt 0 %.2f %.4f", lean, -std::sqrt(1.0 - lean * lean));
    return text;
}

// After the night drive, three events of the careers by their ids, each
// through its loading screen: the script waits until the race has loaded,
// then taps once (a second tap would fall on the race). The police
// career's tutorial, with the tutorial pending on the fresh save, shows its
// overlay's first prompt once the fade is over; the time attack and the
// speed trap, each about a lap of the kit oval from its start line, are
// driven by the road race's tilts and brake taps of its first lap, moved to
// follow the race's tap, each race run to its end before the next is
// loaded. That steering is the road race's line from the grid, not theirs:
// the car meets the bends' walls, and each race ends on its clock (the
// time attack's, with what its checkpoints added; the speed trap's limit).
constexpr int kCareerTutorialFrame = 5540;
const Snapshot kCareerTutorialSnapshot = {5860, "tutorial"};
constexpr int kCareerTimeAttackFrame = 5900;
const Snapshot kCareerTimeAttackSnapshot = {6500, "timeattack"};
constexpr int kCareerSpeedTrapFrame = 9800;
const Snapshot kCareerSpeedTrapSnapshot = {10400, "speedtrap"};
// How long the road race's steering is followed: past the longest either
// race can last (the time attack's clock with every checkpoint's time).
constexpr int kCareerDrivenFrames = 3700;

// The race loaded at the frame; its tap, one frame after the wait.
int AppendCareerRaceLoad(std::string& script, int frame, const char* id)
{
    AppendAt(script, frame, std::string("race ") + id);
    AppendAt(script, frame + 1, "wait loaded");
    const int tap = frame + 2;
    AppendAt(script, tap, "press 1 384 512");
    AppendAt(script, tap + 2, "release 1");
    return tap;
}

// The player's car starts on the start line itself, some metres ahead of
// its place at the back of the road race's grid: the road race's steering
// comes this many frames later after the tap.
constexpr int kCareerSteeringDelayFrames = 40;
static_assert(kCareerSpeedTrapFrame + 2 + kCareerDrivenFrames + kCareerSteeringDelayFrames < kGameScriptAllFrames,
              "the speed trap is driven to its end within the run");
static_assert(kCareerTimeAttackFrame + 2 + kCareerDrivenFrames + kCareerSteeringDelayFrames < kCareerSpeedTrapFrame,
              "the time attack is driven to its end before the speed trap loads");

// The road race's first-lap steering and brake taps, moved to follow this
// race's tap.
void AppendCareerRaceDriving(std::string& script, int tap)
{
    const int shift = tap - kTapFrames[0] + kCareerSteeringDelayFrames;
    for (const Tilt& tilt : kTilts)
        if (tilt.frame - kTapFrames[0] < kCareerDrivenFrames)
            AppendAt(script, tilt.frame + shift, TiltCommand(tilt.leanHundredths));
    for (const int from : kBrakeFrom) {
        if (from - kTapFrames[0] >= kCareerDrivenFrames)
            continue;
        AppendAt(script, from + shift, "press 2 256 256");
        AppendAt(script, from + kBrakeFrames + shift, "release 2");
    }
    // Level again for the next load.
    AppendAt(script, tap + kCareerDrivenFrames + kCareerSteeringDelayFrames, TiltCommand(0));
}

void AppendCareerRaces(std::string& script)
{
    // The night drive's autodrive hands the car back: the script drives.
    AppendAt(script, kCareerTutorialFrame, "autodrive off");
    AppendCareerRaceLoad(script, kCareerTutorialFrame, "cop_tutorial");
    AppendAt(script, kCareerTutorialSnapshot.frame, std::string("snapshot ") + kCareerTutorialSnapshot.name);

    const int timeAttackTap = AppendCareerRaceLoad(script, kCareerTimeAttackFrame, "racer_02_timeattack");
    AppendCareerRaceDriving(script, timeAttackTap);
    AppendAt(script, kCareerTimeAttackSnapshot.frame, std::string("snapshot ") + kCareerTimeAttackSnapshot.name);

    const int speedTrapTap = AppendCareerRaceLoad(script, kCareerSpeedTrapFrame, "cop_04_speedtrap");
    AppendCareerRaceDriving(script, speedTrapTap);
    AppendAt(script, kCareerSpeedTrapSnapshot.frame, std::string("snapshot ") + kCareerSpeedTrapSnapshot.name);
}

// The pause screen over the road race: its pause button tapped on the
// second lap's long straight, the pause radial snapshot once it has come
// in over the frozen race, then a tap well away from the menu resumes. The
// race stands still from the tap on the pause button until the screen has
// gone out again; of that time the script's clock runs for the frames of
// kPauseShiftFrames (its wait for the screen stops the clock), so every
// later command of the run moves on by as many frames: the race is driven
// as without the pause and ends with the same result. What follows the
// race comes as before, on a game clock later by the pause (its pictures
// and the later races' times may differ in detail).
constexpr int kPauseTapFrame = 3500;
const char kPauseSnapshot[] = "race_pause";
constexpr int kPauseShiftFrames = 32;

// "at N ..." lines after the frame move on by the shift; the run's length
// too.
std::string ShiftCommandsAfter(const std::string& script, int frame, int shift)
{
    std::string shifted;
    size_t start = 0;
    while (start < script.size()) {
        size_t end = script.find('\n', start);
        if (end == std::string::npos)
            end = script.size();
        std::string line = script.substr(start, end - start);
        int at = 0;
        char rest[2] = {};
        if (std::sscanf(line.c_str(), "at %d%1c", &at, rest) == 2 && at > frame) {
            line = "at " + std::to_string(at + shift) + line.substr(line.find(' ', 3));
        } else if (std::sscanf(line.c_str(), "frames %d", &at) == 1) {
            line = "frames " + std::to_string(at + shift);
        }
        shifted += line;
        if (end < script.size())
            shifted += '\n';
        start = end + 1;
    }
    return shifted;
}

// The pause's own lines, in frame order with the rest.
std::string InsertPause(const std::string& script)
{
    const std::string pause = "at " + std::to_string(kPauseTapFrame) + " tap HUD_MINIMAP/HLP_PAUSE\n" + "at " +
                              std::to_string(kPauseTapFrame + 1) + " wait screen 43 2\n" + "at " +
                              std::to_string(kPauseTapFrame + 1) + " snapshot " + kPauseSnapshot + "\n" + "at " +
                              std::to_string(kPauseTapFrame + 2) + " tap 100 100\n";
    const std::string shifted = ShiftCommandsAfter(script, kPauseTapFrame, kPauseShiftFrames);
    // After the last line of the tap's frame or before.
    size_t insert = 0;
    size_t start = 0;
    while (start < shifted.size()) {
        const size_t end = shifted.find('\n', start);
        int at = 0;
        if (std::sscanf(shifted.c_str() + start, "at %d", &at) == 1 && at > kPauseTapFrame)
            break;
        insert = end == std::string::npos ? shifted.size() : end + 1;
        start = insert;
    }
    return shifted.substr(0, insert) + pause + shifted.substr(insert);
}

}  // namespace

std::string MakeSampleTutorialScript()
{
    return std::string(kTutorialScript, sizeof kTutorialScript - 1);
}

std::string MakeSampleGameScript()
{
    std::string script = kGameScriptHead;
    size_t tilt = 0;
    for (int frame = 0; frame < kGameScriptFrames; ++frame) {
        for (const Snapshot& snapshot : kSnapshots)
            if (snapshot.frame == frame)
                AppendAt(script, frame, std::string("snapshot ") + snapshot.name);
        for (const Snapshot& snapshot : {kCountdownSnapshot, kCameraSnapshot, kGadgetSnapshot})
            if (snapshot.frame == frame)
                AppendAt(script, frame, std::string("snapshot ") + snapshot.name);
        for (const int tap : kCameraTapFrames)
            if (tap == frame)
                AppendAt(script, frame, "tap HUD_MINIMAP/HLP_CAMERA");
        if (frame == kGadgetTapFrame)
            AppendAt(script, frame, "tap HUD_MINIMAP/HLP_PU_1");
        for (const int tap : kTapFrames) {
            if (tap == frame)
                AppendAt(script, frame, "press 1 384 512");
            if (tap + 2 == frame)
                AppendAt(script, frame, "release 1");
        }
        for (const int from : kBrakeFrom) {
            if (from == frame)
                AppendAt(script, frame, "press 2 256 256");
            if (from + kBrakeFrames == frame)
                AppendAt(script, frame, "release 2");
        }
        for (; tilt < sizeof kTilts / sizeof kTilts[0] && kTilts[tilt].frame == frame; ++tilt)
            AppendAt(script, frame, TiltCommand(kTilts[tilt].leanHundredths));
        if (frame == kNightDriveFrame) {
            // The device lies level again for the autodrive.
            AppendAt(script, frame, TiltCommand(0));
            AppendAt(script, frame, std::string("event ") + kSampleNightDriveEventName);
        }
        for (const int tap : kNightTapFrames) {
            if (tap == frame)
                AppendAt(script, frame, "press 1 384 512");
            if (tap + 2 == frame)
                AppendAt(script, frame, "release 1");
        }
        if (frame == kNightAutodriveFrame)
            AppendAt(script, frame, "autodrive on");
        if (frame == kNightSnapshotFrame)
            AppendAt(script, frame, "snapshot race_night");
    }
    // The road race's results (screen 47) once the race's outro is over:
    // once they are active, a tap shows the final amounts and a second
    // leaves them.
    script +=
        "at 4510 wait screen 47 2\n"
        "at 4510 snapshot results\n"
        "at 4511 tap UI_RESULTS_ESCAPED/TAP_TO_CONTINUE\n"
        "at 4512 tap UI_RESULTS_ESCAPED/TAP_TO_CONTINUE\n";
    AppendCareerRaces(script);
    return InsertPause(script);
}

std::string MakeSampleNightDriveEvent()
{
    const PrefabRecord race = PrefabRecord(L"RaceDescriptionComponent")
                                  .Text(L"TrackFilename", L"/published/tracks/oval.scene.sb")
                                  .Text(L"EnvironmentVariantFilename", SampleEnvironmentName(SampleTimeOfDay::Night))
                                  .Text(L"RaceTypeFilename", L"/published/racetypes/kit_FreeDriveComponent.prefabs.sb")
                                  .Int(L"GoldReward", 0)
                                  .Int(L"SilverReward", 0)
                                  .Int(L"BronzeReward", 0)
                                  .Int(L"EventsRequiredToUnlock", 0)
                                  .Float(L"RaceTime", 0.0f)
                                  .Int(L"TrafficPopulation", 0)
                                  .Float(L"MinRespawnDelay", 4.0f)
                                  .Float(L"MaxRespawnDelay", 10.0f);
    return WritePrefabFile({race, PrefabRecord(L"FreeDriveDescriptionComponent"),
                            PrefabRecord(L"StartLineNameComponent").Text(L"StartLineName", L"checkline0")});
}

}  // namespace samplecontent
