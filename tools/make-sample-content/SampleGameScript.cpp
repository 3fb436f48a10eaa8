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
// ends with the player's second lap about frame 4560.
const char kGameScriptHead[] =
    "# The game from launch through the sample kit's road race on the oval,\n"
    "# two laps against three computer racers, steered by the device's tilt\n"
    "# and slowed by taps on the brake region; then a night drive round the\n"
    "# sample oval by the game's autodrive: 5540 frames, 92 seconds.\n"
    "frames 5540\n"
    "at 0 event kit/road_oval\n";
constexpr int kGameScriptFrames = 5540;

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
// line, sampled ten times a second; each bend of the oval turns left.
struct Tilt {
    int frame;
    int leanHundredths;
};

const Tilt kTilts[] = {
    {520, 0}, {557, 9}, {569, 8}, {575, 7}, {581, 6}, {587, 5}, {605, 4}, {623, 3}, {647, 2}, {665, 1}, {683, 0},
    {701, -1}, {719, -2}, {731, -3}, {743, -4}, {761, -5}, {815, -4}, {947, -3}, {1007, -2}, {1055, -1}, {1061, 1},
    {1067, 4}, {1073, 8}, {1079, 11}, {1085, 12}, {1121, 11}, {1169, 10}, {1181, 11}, {1187, 10}, {1193, 11},
    {1199, 12}, {1211, 11}, {1271, 10}, {1277, 9}, {1283, 11}, {1289, 12}, {1319, 11}, {1415, 12}, {1433, 11},
    {1451, 15}, {1457, 16}, {1463, 15}, {1469, 13}, {1475, 12}, {1487, 13}, {1493, 14}, {1499, 13}, {1523, 14},
    {1529, 16}, {1541, 14}, {1547, 12}, {1553, 14}, {1559, 15}, {1571, 13}, {1577, 12}, {1583, 13}, {1595, 12},
    {1601, 11}, {1607, 10}, {1613, 9}, {1625, 8}, {1631, 7}, {1649, 6}, {1667, 5}, {1673, 4}, {1703, 3}, {1709, 2},
    {1715, 1}, {1721, -1}, {1727, -3}, {1733, -6}, {1739, -9}, {1745, -11}, {1757, -12}, {1775, -11}, {1787, -10},
    {1793, -9}, {1799, -8}, {1805, -7}, {1829, -8}, {1841, -7}, {1847, -6}, {1865, -5}, {1871, -4}, {1883, -3},
    {1895, -2}, {1907, -1}, {1919, 0}, {1949, -1}, {1961, -2}, {1967, -4}, {1973, -5}, {1979, -4}, {1985, -3},
    {1991, -1}, {1997, 2}, {2003, 5}, {2009, 9}, {2015, 13}, {2021, 16}, {2033, 13}, {2039, 11}, {2045, 9},
    {2051, 8}, {2063, 9}, {2075, 10}, {2099, 11}, {2147, 10}, {2153, 11}, {2159, 12}, {2171, 11}, {2231, 10},
    {2243, 12}, {2273, 11}, {2345, 12}, {2357, 11}, {2387, 12}, {2393, 10}, {2399, 12}, {2417, 11}, {2447, 12},
    {2459, 11}, {2471, 10}, {2477, 12}, {2495, 11}, {2525, 9}, {2531, 8}, {2537, 6}, {2543, 4}, {2555, 3},
    {2621, 2}, {2687, 1}, {2759, 0}, {2825, -1}, {2909, -2}, {2987, -1}, {2993, 1}, {2999, 3}, {3005, 6}, {3011, 9},
    {3017, 11}, {3023, 12}, {3029, 13}, {3035, 14}, {3041, 13}, {3053, 12}, {3065, 11}, {3095, 10}, {3101, 9},
    {3107, 12}, {3143, 11}, {3179, 10}, {3185, 9}, {3191, 12}, {3227, 11}, {3281, 12}, {3293, 11}, {3317, 12},
    {3329, 11}, {3335, 10}, {3341, 12}, {3359, 11}, {3383, 12}, {3395, 11}, {3413, 10}, {3419, 12}, {3449, 11},
    {3461, 10}, {3467, 8}, {3473, 6}, {3479, 5}, {3485, 4}, {3491, 3}, {3521, 2}, {3569, 1}, {3617, 0}, {3665, -1},
    {3719, -2}, {3773, -3}, {3839, -4}, {3911, -3}, {3935, -2}, {3941, 0}, {3947, 2}, {3953, 5}, {3959, 9},
    {3965, 12}, {3971, 14}, {3995, 13}, {4001, 12}, {4013, 11}, {4043, 10}, {4049, 11}, {4055, 12}, {4073, 11},
    {4115, 12}, {4121, 10}, {4127, 12}, {4145, 11}, {4169, 12}, {4181, 11}, {4211, 12}, {4223, 11}, {4241, 12},
    {4253, 11}, {4271, 10}, {4277, 12}, {4307, 11}, {4337, 12}, {4343, 11}, {4349, 10}, {4355, 12}, {4391, 11},
    {4397, 9}, {4403, 7}, {4409, 6}, {4415, 5}, {4421, 4}, {4427, 3}, {4451, 2}, {4487, 1}, {4529, 0},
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
    {700, "race"},   {899, "race_late"}, {1500, "race_bend"}, {2600, "race_lap2"},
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

// The gadget buttons: charging from the start (race.png). The fresh save's
// car is the cop career's, so it carries the cop's three: the spike strip
// (PU_1), the roadblock (PU_3) and the EMP (PU_5). Once the spike strip is
// ready the script taps its button and snapshots it armed, with its guide
// under the timer and the other two buttons grey.
constexpr int kGadgetTapFrame = 2420;
const Snapshot kGadgetSnapshot = {2460, "race_gadget"};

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
    // After the race's snapshots, the sample screen over the race: a
    // quarter of a second into its transition in (its panels half way in,
    // half faded), once it is active; then its question (BTN_DIALOG): the
    // confirmation dialog once it has faded in over the screen gone out,
    // its green OK three tenths of a second after the tap (swollen to 1.1,
    // its blink over), and the screen back once the dialog has closed. Then its NEXT button
    // tapped and the second sample screen once that is active; its BTN_BAR
    // fills the bar to three quarters, BTN_LANGUAGE switches the strings to
    // French and, tapped again, back to English. Each wait holds on a slow
    // screen only (the race's tilt after it would move with the clock).
    script +=
        "at 4380 screen 901\n"
        "at 4395 snapshot screen_in\n"
        "at 4420 wait screen 901 2\n"
        "at 4420 snapshot screen\n"
        "at 4421 tap SAMPLE_SCREEN_1/BTN_DIALOG\n"
        "at 4490 wait screen 53 2\n"
        "at 4490 snapshot dialog\n"
        "at 4491 tap UI_CONFIRMATION/BTN_OK_GREEN\n"
        "at 4509 snapshot dialog_press\n"
        "at 4560 wait screen 901 2\n"
        "at 4560 snapshot dialog_closed\n"
        "at 4561 tap SAMPLE_SCREEN_1/BTN_NEXT\n"
        "at 4630 wait screen 902 2\n"
        "at 4630 snapshot screen_next\n"
        "at 4631 tap SAMPLE_SCREEN_2/BTN_BAR\n"
        "at 4636 snapshot screen_bar\n"
        "at 4637 tap SAMPLE_SCREEN_2/BTN_LANGUAGE\n"
        "at 4645 snapshot screen_french\n"
        "at 4646 tap SAMPLE_SCREEN_2/BTN_LANGUAGE\n";
    // The second screen is the widget page: once its list has slid in, the
    // page as it stands; then the arrow box one item on, the slider box a
    // step up, the radial menu spun on to its next item (a tap on the item
    // above the centre) and the list dragged up 80 points (a finger from
    // (500, 600) to (500, 520) of the landscape screen, on the device's
    // upright points), and the page again once the slider has eased there.
    script +=
        "at 4720 snapshot widgets\n"
        "at 4722 tap SAMPLE_SCREEN_2/ARROW_BOX/BTN_RIGHT\n"
        "at 4724 tap SAMPLE_SCREEN_2/SLIDER_BOX/BTN_PLUS\n"
        "at 4725 tap 852 215\n"
        "at 4726 press 1 168 500\n";
    for (int k = 1; k <= 8; ++k)
        AppendAt(script, 4726 + k, "move 1 " + std::to_string(168 + 10 * k) + " 500");
    script +=
        "at 4735 release 1\n"
        "at 4760 snapshot widgets_used\n";
    return script;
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
