#include "SampleGameScript.h"

#include <cmath>
#include <cstdio>

namespace samplecontent {

const char kSampleGameScriptPath[] = "scripts/game.script";
const char kSampleTutorialScriptPath[] = "scripts/tutorial.script";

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
// ends with the player's second lap about frame 4660.
const char kGameScriptHead[] =
    "# The game from launch through the sample kit's road race on the oval,\n"
    "# two laps against three computer racers, steered by the device's tilt\n"
    "# and slowed by taps on the brake region: 4720 frames, 79 seconds.\n"
    "frames 4720\n"
    "at 0 event kit/road_oval\n";
constexpr int kGameScriptFrames = 4720;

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
    {520, 0}, {557, 15}, {563, 13}, {569, 10}, {575, 7}, {581, 5}, {593, 4}, {599, 3},
    {611, 2}, {623, 1}, {635, 0}, {647, -1}, {653, -2}, {665, -3}, {671, -4}, {683, -5},
    {695, -6}, {707, -5}, {749, -4}, {773, -5}, {785, -4}, {875, -3}, {959, -2}, {1019, -1},
    {1055, 0}, {1061, 4}, {1067, 9}, {1073, 13}, {1079, 11}, {1085, 8}, {1091, 10}, {1097, 12},
    {1103, 13}, {1115, 12}, {1121, 11}, {1133, 12}, {1139, 11}, {1169, 12}, {1175, 11}, {1187, 7},
    {1193, 12}, {1199, 13}, {1205, 12}, {1211, 11}, {1235, 10}, {1241, 11}, {1271, 10}, {1277, 8},
    {1283, 5}, {1289, 16}, {1295, 17}, {1301, 14}, {1307, 10}, {1313, 9}, {1325, 10}, {1331, 11},
    {1337, 12}, {1343, 11}, {1385, 12}, {1391, 11}, {1445, 8}, {1451, 13}, {1457, 14}, {1463, 12},
    {1469, 11}, {1481, 10}, {1487, 11}, {1511, 12}, {1517, 11}, {1523, 9}, {1529, 6}, {1535, 15},
    {1541, 17}, {1547, 15}, {1553, 12}, {1559, 10}, {1565, 9}, {1571, 10}, {1577, 11}, {1583, 12},
    {1589, 13}, {1595, 16}, {1601, 11}, {1607, 5}, {1613, 2}, {1619, 0}, {1625, -3}, {1631, -6},
    {1637, -9}, {1643, -11}, {1649, -12}, {1655, -13}, {1667, -12}, {1679, -8}, {1685, -3}, {1691, -1},
    {1697, 1}, {1703, 2}, {1709, 3}, {1715, 4}, {1721, 5}, {1727, 6}, {1739, 5}, {1745, 4},
    {1751, 3}, {1781, 2}, {1871, 1}, {1961, 0}, {2057, 6}, {2063, 11}, {2069, 15}, {2075, 16},
    {2081, 14}, {2087, 13}, {2093, 11}, {2117, 12}, {2129, 11}, {2147, 8}, {2153, 12}, {2159, 13},
    {2165, 12}, {2171, 11}, {2183, 10}, {2189, 11}, {2231, 10}, {2237, 7}, {2243, 14}, {2255, 13},
    {2261, 11}, {2267, 10}, {2279, 11}, {2315, 12}, {2321, 11}, {2357, 12}, {2363, 11}, {2387, 12},
    {2393, 11}, {2399, 7}, {2405, 13}, {2411, 14}, {2417, 13}, {2423, 11}, {2429, 10}, {2441, 11},
    {2453, 12}, {2465, 11}, {2471, 10}, {2477, 7}, {2483, 14}, {2495, 13}, {2501, 11}, {2513, 10},
    {2519, 11}, {2543, 12}, {2549, 8}, {2555, 1}, {2561, -3}, {2567, -6}, {2573, -8}, {2585, -6},
    {2591, -5}, {2597, -4}, {2687, -3}, {2753, -2}, {2819, -1}, {2909, 0}, {2999, 1}, {3017, 2},
    {3023, 8}, {3029, 14}, {3035, 16}, {3047, 14}, {3053, 12}, {3059, 11}, {3065, 10}, {3071, 11},
    {3083, 12}, {3095, 11}, {3101, 22}, {3107, 20}, {3113, 12}, {3119, 9}, {3125, 7}, {3137, 8},
    {3143, 9}, {3155, 10}, {3197, 11}, {3209, 10}, {3221, 11}, {3227, 9}, {3233, 6}, {3239, 14},
    {3251, 13}, {3257, 11}, {3263, 10}, {3281, 11}, {3317, 10}, {3323, 11}, {3413, 8}, {3419, 12},
    {3425, 13}, {3431, 12}, {3437, 11}, {3455, 10}, {3461, 11}, {3491, 12}, {3497, 9}, {3503, 6},
    {3509, 15}, {3515, 16}, {3521, 13}, {3527, 11}, {3533, 9}, {3539, 10}, {3551, 11}, {3557, 12},
    {3569, 11}, {3575, 9}, {3581, 3}, {3587, -1}, {3593, -3}, {3599, -5}, {3605, -7}, {3617, -6},
    {3623, -5}, {3635, -4}, {3671, -5}, {3677, -4}, {3689, -3}, {3749, -2}, {3833, -1}, {3905, 0},
    {3977, 1}, {4043, 2}, {4073, 9}, {4079, 15}, {4085, 18}, {4091, 16}, {4097, 12}, {4103, 10},
    {4115, 11}, {4121, 12}, {4127, 13}, {4133, 12}, {4139, 11}, {4145, 10}, {4151, 12}, {4169, 11},
    {4205, 12}, {4217, 11}, {4223, 8}, {4229, 12}, {4235, 13}, {4247, 12}, {4253, 11}, {4259, 10},
    {4265, 11}, {4277, 12}, {4289, 11}, {4313, 12}, {4319, 11}, {4331, 12}, {4343, 11}, {4373, 12},
    {4391, 11}, {4415, 12}, {4427, 11}, {4445, 7}, {4451, 13}, {4457, 15}, {4463, 14}, {4469, 11},
    {4475, 10}, {4493, 11}, {4499, 12}, {4517, 5}, {4523, -1}, {4529, -4}, {4535, -7}, {4541, -8},
    {4553, -6}, {4559, -4}, {4565, -3}, {4577, -4}, {4649, -3},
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

// The taps on the loaded race's loading screen (the second for a slow
// machine).
const int kTapFrames[] = {460, 500};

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
    }
    return script;
}

}  // namespace samplecontent
