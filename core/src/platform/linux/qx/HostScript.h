#pragma once
// The script of a headless run: what the user and the system do, and when.
// One command a line, each after the frame it follows:
//
//   frames 120                    run 120 frames, then finish
//   at 3 press 1 100 200          finger 1 goes down at (100, 200)
//   at 4 move 1 110 205           finger 1 moves
//   at 5 release 1                finger 1 lifts where it last was
//   at 6 tilt 0.1 -0.2 -0.98      one reading of the tilt sensor, in g
//   at 7 text "hello"             typed into the text field being edited,
//                                 a keystroke a character
//   at 7 backspace                the delete key: the last character goes
//   at 7 return                   the return key (ends editing when there
//                                 is text)
//   at 7 dismiss                  the keyboard goes away: editing ends
//   at 7 done                     the done button of the web view shown
//   at 8 resign | active | background | foreground | terminate
//   at 9 orientation 4            the device turns (0 to 6)
//   at 10 snapshot title          the frame is also kept as "title.png"
//   at 11 autodrive on | off      the game drives the player's car itself
//                                 from the next frame, as a player would
//   at 12 event kit/road_oval     the game races the event of that name
//                                 (below /published/event/) as the player
//                                 who chose it would, through its loading
//                                 screen; chosen before the start-up ends,
//                                 it is the first start's race
//   at 13 screen 901              the game shows the screen of that id
//                                 (from the next frame)
//   at 14 tap SAMPLE_SCREEN_1/BTN_NEXT
//                                 a finger presses and lifts at the centre
//                                 of that entity of the top screen's layout
//                                 (LAYOUT/SUB/ENTITY goes down sub-layouts)
//   at 14 tap 512 384             or at that point of the 1024 x 768 screen
//                                 the layers see
//   at 12 race cop_tutorial       the game loads the event of that id of
//                                 the game description (or, failing that,
//                                 of that name below /published/event/)
//                                 through its loading screen, at once
//   at 15 wait loaded             the script's clock stops until a loading
//                                 screen has loaded and waits for the tap
//   at 15 wait screen 901 2       the script's clock stops until the screen
//                                 of that id is in that state (0 off, 1 in,
//                                 2 active, 3 out, 4 closed): later commands
//                                 and the run's end move on by the frames
//                                 waited; after 10 s of game time the
//                                 script goes on, with a log line
//   at 16 debug "press Cheats/Showroom"
//                                 one line of the debug menu's console (as
//                                 --debug-command gives it: list, get,
//                                 press, set, choose, dump), run between
//                                 frames while the game thread stands
//                                 still; a line the console refuses fails
//                                 the run
//   # a comment; blank lines are skipped
//
// "at N" means right after the N-th frame has been presented (0: before
// the first). Positions are in the view's points, as the device reports
// them (the screen upright, before the engine's orientation). Commands of
// one frame run in the order written.

#include <cstdint>
#include <string>
#include <vector>

namespace qx {

struct HostScriptCommand {
    enum Kind {
        kPress,
        kMove,
        kRelease,
        kTilt,
        kText,
        kResign,
        kActive,
        kBackground,
        kForeground,
        kTerminate,
        kOrientation,
        kSnapshot,
        kBackspace,
        kReturn,
        kDismiss,
        kDone,
        kAutodrive,
        kEvent,
        kScreen,
        kTap,
        kWaitScreen,
        kRace,
        kWaitLoaded,
        kDebug,
    };

    int32_t frame = 0;
    Kind kind = kPress;
    int32_t finger = 0;        // press, move, release
    float x = 0.0f, y = 0.0f;  // press, move
    double tilt[3] = {0.0, 0.0, 0.0};
    int32_t orientation = 0;
    bool on = false;   // autodrive
    int32_t screenId = 0;     // screen, wait screen
    int32_t screenState = 0;  // wait screen
    std::string text;  // text, snapshot, event, race, tap (the target as written), debug
    int32_t line = 0;  // where it was written, for log lines
};

class HostScript {
public:
    // Frames run when the script names none.
    static constexpr int32_t kDefaultFrames = 60;
    static constexpr int32_t kMaxFrames = 1000000;
    // Screen ids and states a script can name.
    static constexpr int32_t kMaxScreenId = 1000000;
    static constexpr int32_t kMaxScreenState = 4;

    // False, with a log line naming the line, for a bad script; the script
    // is then empty.
    bool Parse(const std::string& text);
    bool Load(const std::string& path);

    // The frame count named by "frames", or -1.
    int32_t GetFrames() const { return m_Frames; }
    // Sorted by frame; commands of one frame keep their written order.
    const std::vector<HostScriptCommand>& GetCommands() const { return m_Commands; }

private:
    int32_t m_Frames = -1;
    std::vector<HostScriptCommand> m_Commands;
};

}  // namespace qx
