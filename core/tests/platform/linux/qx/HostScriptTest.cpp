/*
 * Feeds run scripts to the host's script parser as text and checks what comes out: a frame count
 * from a "frames N" line and a list of commands from "at FRAME COMMAND" lines, ordered by frame. A
 * test builds a fresh script object, parses, then reads the commands and the count, so no state
 * passes from one case to the next. Parsing is all or nothing, hence tables that pair a line with
 * whether it must be accepted, and checks that a refused script holds no commands. Loading from
 * disk is tried only with a path that does not exist.
 */
#include "platform/linux/qx/HostScript.h"

#include <gtest/gtest.h>

#include <string>

#include "support/Captured.h"

namespace {

typedef qx::HostScriptCommand C;

// One script holds a line for each command kind tested here, and the checks then index the parsed
// list by position. A line added in the middle shifts the indices after it, and the line number
// expected for the terminate command too. The frames in the script never go down, so ordering by
// frame leaves the written order as it is.
TEST(HostScriptTest, ReadsEachCommand)
{
    qx::HostScript script;
    ASSERT_TRUE(script.Parse("# a run\n"
                             "frames 90\n"
                             "\n"
                             "at 3 press 1 100 200.5\n"
                             "at 4 move 1 110 -5\n"
                             "at 5 release 1\n"
                             "at 6 tilt 0.1 -0.2 -0.98\n"
                             "at 7 text \"hello there\"\n"
                             "at 8 resign\n"
                             "at 8 background\n"
                             "at 9 foreground\n"
                             "at 9 active\n"
                             "at 10 orientation 4\n"
                             "at 11 snapshot title-1\n"
                             "at 12 terminate\n"
                             "at 13 backspace\n"
                             "at 13 return\n"
                             "at 13 dismiss\n"
                             "at 14 done\n"
                             "at 15 autodrive on\n"
                             "at 16 autodrive off\n"));
    EXPECT_EQ(90, script.GetFrames());
    const auto& c = script.GetCommands();
    // The 21 lines less the remark, the frames line and the blank one leave 18 commands. The
    // assertion ends the test on a mismatch, since the indexing below would otherwise run past the
    // end of the list.
    ASSERT_EQ(18u, c.size());
    EXPECT_EQ(C::kPress, c[0].kind);
    EXPECT_EQ(3, c[0].frame);
    EXPECT_EQ(1, c[0].finger);
    EXPECT_FLOAT_EQ(100.0f, c[0].x);
    EXPECT_FLOAT_EQ(200.5f, c[0].y);
    EXPECT_EQ(C::kMove, c[1].kind);
    EXPECT_FLOAT_EQ(-5.0f, c[1].y);
    EXPECT_EQ(C::kRelease, c[2].kind);
    EXPECT_EQ(C::kTilt, c[3].kind);
    // The third axis is compared as a double, while the positions above are compared as floats.
    EXPECT_DOUBLE_EQ(-0.98, c[3].tilt[2]);
    EXPECT_EQ(C::kText, c[4].kind);
    // The quotes mark where the text begins and ends and are not part of what is stored.
    EXPECT_EQ("hello there", c[4].text);
    EXPECT_EQ(C::kResign, c[5].kind);
    EXPECT_EQ(C::kBackground, c[6].kind);
    EXPECT_EQ(C::kForeground, c[7].kind);
    EXPECT_EQ(C::kActive, c[8].kind);
    EXPECT_EQ(C::kOrientation, c[9].kind);
    EXPECT_EQ(4, c[9].orientation);
    EXPECT_EQ(C::kSnapshot, c[10].kind);
    EXPECT_EQ("title-1", c[10].text);
    EXPECT_EQ(C::kTerminate, c[11].kind);
    EXPECT_EQ(15, c[11].line);
    EXPECT_EQ(C::kBackspace, c[12].kind);
    EXPECT_EQ(C::kReturn, c[13].kind);
    EXPECT_EQ(C::kDismiss, c[14].kind);
    EXPECT_EQ(C::kDone, c[15].kind);
    EXPECT_EQ(14, c[15].frame);
    EXPECT_EQ(C::kAutodrive, c[16].kind);
    EXPECT_TRUE(c[16].on);
    EXPECT_EQ(C::kAutodrive, c[17].kind);
    EXPECT_FALSE(c[17].on);
}

// Ordering must be stable: frames 5, 2, 5, 2 come out as 2, 2, 5, 5, with press still before
// release and resign still before background. A sort that swapped equal frames could lift a finger
// before it was put down.
TEST(HostScriptTest, CommandsAreOrderedByFrameKeepingTheWrittenOrderWithinOne)
{
    qx::HostScript script;
    ASSERT_TRUE(script.Parse("at 5 resign\nat 2 press 1 0 0\nat 5 background\nat 2 release 1\n"));
    const auto& c = script.GetCommands();
    ASSERT_EQ(4u, c.size());
    EXPECT_EQ(C::kPress, c[0].kind);
    EXPECT_EQ(C::kRelease, c[1].kind);
    EXPECT_EQ(C::kResign, c[2].kind);
    EXPECT_EQ(C::kBackground, c[3].kind);
    // Without a frames line the count reads -1, which tells "not given" apart from a given number.
    EXPECT_EQ(-1, script.GetFrames());
}

TEST(HostScriptTest, RefusesBadLinesWhole)
{
    // Each entry follows a good first line in the loop below. The position 1e9 is a finite number,
    // so the refusal needs a limit on size as well as a check for nan, and the last entry is above
    // what even 64 bits can hold.
    const char* bad[] = {
        "at x resign",                  // frame not a number
        "at -1 resign",                 // negative frame
        "at 3",                         // no command
        "at 3 jump",                    // unknown command
        "at 3 resign now",              // trailing words
        "at 3 press 1 100",             // missing coordinate
        "at 3 press 1 nan 4",           // not finite
        "at 3 press 1 1e9 4",           // absurd position
        "at 3 tilt 0 0",                // missing axis
        "at 3 orientation 7",           // no such device orientation
        "at 3 snapshot ../escape",      // names a path
        "at 3 snapshot a/b",            // names a folder
        "at 3 snapshot .hidden",        // hidden file
        "at 3 text",                    // no text
        "at 3 text \"a\xFF\"",          // bytes that are no text
        "at 3 return now",              // keys take no words
        "at 3 done 1",
        "at 3 autodrive",               // neither on nor off
        "at 3 autodrive yes",
        "at 3 autodrive on off",
        "frames lots",                  // not a count
        "frames 5\nframes 6",           // said twice
        "frames 2000000",               // too many
        "press 1 2 3",                  // no "at"
        "at 99999999999999999999 resign",  // overflows
    };
    for (const char* text : bad) {
        qx::HostScript script;
        // The good command in front gives the parser something to throw away: were commands kept
        // as they were read, the resignation at frame 1 would still be in the list after the
        // refusal.
        EXPECT_FALSE(script.Parse(std::string("at 1 resign\n") + text)) << text;
        EXPECT_TRUE(script.GetCommands().empty()) << text;
        // This matters most for "frames 5\nframes 6", where a valid count was read before the bad
        // line and must not remain.
        EXPECT_EQ(-1, script.GetFrames()) << text;
    }
}

// The event is named as a path below the game's event folder; a name that
// leaves it or means nothing is refused with the whole script.
TEST(HostScriptTest, AnEventIsNamedByItsPathBelowTheEventFolder)
{
    // The doubled backslash in the table is a single one in the script. The accepted rows also
    // show that frame 0 is valid and that a last line needs no newline.
    const struct {
        const char* line;
        bool ok;
    } cases[] = {
        {"at 0 event kit/road_oval", true},
        {"at 5 event racer_01_roadrace", true},
        {"at 0 event", false},                   // no name
        {"at 0 event kit/road_oval now", false},  // trailing words
        {"at 0 event /published/event/x", false}, // a root path
        {"at 0 event kit/../../save", false},     // leads out
        {"at 0 event kit//oval", false},
        {"at 0 event kit/", false},
        {"at 0 event kit\\oval", false},
        {"at 0 event \"kit oval\"", false},
    };
    for (const auto& c : cases) {
        qx::HostScript script;
        EXPECT_EQ(c.ok, script.Parse(c.line)) << c.line;
        if (!c.ok)
            continue;
        // Stops the test before the first element of an empty list could be read.
        ASSERT_EQ(1u, script.GetCommands().size()) << c.line;
        EXPECT_EQ(C::kEvent, script.GetCommands()[0].kind);
    }
    qx::HostScript script;
    ASSERT_TRUE(script.Parse("at 0 event kit/road_oval\n"));
    EXPECT_EQ("kit/road_oval", script.GetCommands()[0].text);
}

// Every case runs with both line endings and must give the same result. The delicate one is "hello
// " before a CRLF: trimming blanks first and dropping the carriage return afterwards would leave
// "hello " with its blank, where "hello" is expected.
TEST(HostScriptTest, CrlfLinesReadAsLfLines)
{
    // Blanks at the end are dropped from unquoted text but kept inside quotes, so " a b " survives
    // whole, while text made only of blanks counts as missing.
    const struct {
        const char* what;
        const char* line;
        bool ok;
        const char* text;
    } cases[] = {
        {"text", "at 0 text hello ", true, "hello"},
        {"quoted text keeps inner blanks", "at 0 text \" a b \"", true, " a b "},
        {"text of blanks only", "at 0 text ", false, ""},
        {"no text", "at 0 text", false, ""},
        {"snapshot", "at 0 snapshot shot-1", true, "shot-1"},
        {"simple command", "at 0 done", true, ""},
    };
    for (const auto& c : cases) {
        for (const char* ending : {"\n", "\r\n"}) {
            const std::string how = std::string(c.what) + (ending[0] == '\r' ? " (CRLF)" : " (LF)");
            qx::HostScript script;
            // The frames line gets the same ending as the case, so a carriage return straight
            // after a number is covered too.
            ASSERT_EQ(c.ok, script.Parse(std::string("frames 5") + ending + c.line + ending)) << how;
            if (!c.ok)
                continue;
            EXPECT_EQ(5, script.GetFrames()) << how;
            ASSERT_EQ(1u, script.GetCommands().size()) << how;
            EXPECT_EQ(c.text, script.GetCommands()[0].text) << how;
        }
    }
}

// "debug LINE": the rest of the line (its quotes taken off) is the console
// line; an empty or unprintable one is refused with the whole script.
TEST(HostScriptTest, TheDebugCommandKeepsItsConsoleLine)
{
    // In the third row the blanks around the console line go, while those within it, as in "Car
    // Marker", stay. Empty quotes are refused just like a missing line, and the tab in the last
    // row is the unprintable character.
    const struct {
        const char* line;
        bool ok;
        const char* text;
    } cases[] = {
        {"at 3 debug \"press Cheats/Showroom\"", true, "press Cheats/Showroom"},
        {"at 3 debug press Cheats/Showroom", true, "press Cheats/Showroom"},
        {"at 3 debug   set Tweaks/HUD/Car Marker/max Scale = 0.7  ", true, "set Tweaks/HUD/Car Marker/max Scale = 0.7"},
        {"at 3 debug", false, ""},
        {"at 3 debug \"\"", false, ""},
        {"at 3 debug press A\tB", false, ""},
    };
    for (const auto& c : cases) {
        qx::HostScript script;
        bool ok = false;
        // The capture hands back the log, not the parser's answer, so the answer leaves through a
        // variable declared outside. The log itself is dropped here, which keeps the expected
        // refusals out of the test output.
        qx::testsupport::CapturedStderr([&] { ok = script.Parse(std::string("frames 5\n") + c.line + "\n"); });
        EXPECT_EQ(c.ok, ok) << c.line;
        // The expectation above does not end the test on a mismatch, so both flags are checked:
        // the command is read only if the line was meant to parse and did.
        if (!ok || !c.ok)
            continue;
        ASSERT_EQ(1u, script.GetCommands().size()) << c.line;
        EXPECT_EQ(C::kDebug, script.GetCommands()[0].kind) << c.line;
        EXPECT_EQ(3, script.GetCommands()[0].frame) << c.line;
        EXPECT_EQ(std::string(c.text), script.GetCommands()[0].text) << c.line;
    }
}

// The screen commands: "screen ID", "tap LAYOUT/ENTITY" or "tap X Y", and
// "wait screen ID STATE"; a bad one is refused with the whole script, its
// line number in the log line.
TEST(HostScriptTest, TheScreenCommandsReadTheirIdsTargetsAndStates)
{
    // Rows are filled by position, so the order of these fields matters. In refused rows only the
    // line and the flag are used; the kind there just shows which command was meant. A tap at a
    // point keeps its words as text besides the two numbers, and a negative coordinate is
    // accepted, unlike a negative screen id.
    const struct {
        const char* line;
        bool ok;
        C::Kind kind;
        int32_t screenId, screenState;
        const char* text;
        float x, y;
    } cases[] = {
        {"at 4 screen 901", true, C::kScreen, 901, 0, "", 0, 0},
        {"at 4 screen 0", true, C::kScreen, 0, 0, "", 0, 0},
        {"at 4 tap SAMPLE_SCREEN_1/BTN_NEXT", true, C::kTap, 0, 0, "SAMPLE_SCREEN_1/BTN_NEXT", 0, 0},
        {"at 4 tap MENU/ROW_2/label.text", true, C::kTap, 0, 0, "MENU/ROW_2/label.text", 0, 0},
        {"at 4 tap 512 384.5", true, C::kTap, 0, 0, "512 384.5", 512.0f, 384.5f},
        {"at 4 tap -3 0", true, C::kTap, 0, 0, "-3 0", -3.0f, 0.0f},
        {"at 4 wait screen 901 2", true, C::kWaitScreen, 901, 2, "", 0, 0},
        {"at 4 wait screen 16 4", true, C::kWaitScreen, 16, 4, "", 0, 0},
        {"at 4 wait loaded", true, C::kWaitLoaded, 0, 0, "", 0, 0},
        {"at 4 race cop_tutorial", true, C::kRace, 0, 0, "cop_tutorial", 0, 0},
        {"at 4 race kit/road_oval", true, C::kRace, 0, 0, "kit/road_oval", 0, 0},
        {"at 4 wait loaded 2", false, C::kWaitLoaded, 0, 0, "", 0, 0},      // trailing word
        {"at 4 race", false, C::kRace, 0, 0, "", 0, 0},                    // no id
        {"at 4 race kit/../../save", false, C::kRace, 0, 0, "", 0, 0},     // leads out
        {"at 4 race /published/event/x", false, C::kRace, 0, 0, "", 0, 0}, // a root path
        {"at 4 race a b", false, C::kRace, 0, 0, "", 0, 0},
        {"at 4 screen", false, C::kScreen, 0, 0, "", 0, 0},             // no id
        {"at 4 screen -1", false, C::kScreen, 0, 0, "", 0, 0},          // negative
        {"at 4 screen 2000000", false, C::kScreen, 0, 0, "", 0, 0},     // beyond any id
        {"at 4 screen 9x", false, C::kScreen, 0, 0, "", 0, 0},
        {"at 4 screen 901 2", false, C::kScreen, 0, 0, "", 0, 0},       // trailing word
        {"at 4 tap", false, C::kTap, 0, 0, "", 0, 0},                   // no target
        {"at 4 tap BTN_NEXT", false, C::kTap, 0, 0, "", 0, 0},          // no layout
        {"at 4 tap /BTN_NEXT", false, C::kTap, 0, 0, "", 0, 0},
        {"at 4 tap SAMPLE_SCREEN_1/", false, C::kTap, 0, 0, "", 0, 0},
        {"at 4 tap A//B", false, C::kTap, 0, 0, "", 0, 0},
        {"at 4 tap A/B C", false, C::kTap, 0, 0, "", 0, 0},
        {"at 4 tap A/B*", false, C::kTap, 0, 0, "", 0, 0},
        {"at 4 tap 512", false, C::kTap, 0, 0, "", 0, 0},               // one number
        {"at 4 tap 512 384 1", false, C::kTap, 0, 0, "", 0, 0},
        {"at 4 tap 512 nan", false, C::kTap, 0, 0, "", 0, 0},
        {"at 4 tap 1e9 3", false, C::kTap, 0, 0, "", 0, 0},
        {"at 4 wait", false, C::kWaitScreen, 0, 0, "", 0, 0},
        {"at 4 wait screen 901", false, C::kWaitScreen, 0, 0, "", 0, 0},    // no state
        {"at 4 wait screen 901 5", false, C::kWaitScreen, 0, 0, "", 0, 0},  // no such state
        {"at 4 wait screen 901 -1", false, C::kWaitScreen, 0, 0, "", 0, 0},
        {"at 4 wait layer 901 2", false, C::kWaitScreen, 0, 0, "", 0, 0},   // waits only for screens
        {"at 4 wait screen 901 2 more", false, C::kWaitScreen, 0, 0, "", 0, 0},
    };
    for (const auto& c : cases) {
        qx::HostScript script;
        std::string log;
        bool parsed = false;
        log = qx::testsupport::CapturedStderr([&] { parsed = script.Parse(std::string("at 1 done\n") + c.line); });
        EXPECT_EQ(c.ok, parsed) << c.line;
        if (!c.ok) {
            EXPECT_TRUE(script.GetCommands().empty()) << c.line;
            EXPECT_NE(log.find("line 2 is not a command"), std::string::npos) << c.line << ": " << log;
            continue;
        }
        ASSERT_EQ(2u, script.GetCommands().size()) << c.line;
        // The done command at frame 1 sorts ahead of the case at frame 4, which therefore sits at
        // index 1.
        const qx::HostScriptCommand& command = script.GetCommands()[1];
        EXPECT_EQ(c.kind, command.kind) << c.line;
        EXPECT_EQ(4, command.frame) << c.line;
        EXPECT_EQ(2, command.line) << c.line;
        // The fields a command does not use are checked as well and must be zero or empty: "screen
        // 901" leaves the state 0, the text empty and the position 0, 0.
        EXPECT_EQ(c.screenId, command.screenId) << c.line;
        EXPECT_EQ(c.screenState, command.screenState) << c.line;
        EXPECT_EQ(c.text, command.text) << c.line;
        EXPECT_FLOAT_EQ(c.x, command.x) << c.line;
        EXPECT_FLOAT_EQ(c.y, command.y) << c.line;
    }
}

// A file that cannot be opened makes the load return false and leaves the list empty, so a caller
// must check the answer: the list alone looks the same as that of a script without commands.
TEST(HostScriptTest, AMissingFileIsRefused)
{
    qx::HostScript script;
    EXPECT_FALSE(script.Load("/nonexistent/run.script"));
    EXPECT_TRUE(script.GetCommands().empty());
}

}  // namespace
