// The race modes' texts in the sample string tables: every id a mode posts
// or a results screen shows has a text in both languages, and each text
// offers the placeholders its caller fills.

#include <gtest/gtest.h>

#include <string>

#include "qx/VFS.h"
#include "qx/layout/text/Format.h"
#include "qx/layout/text/TextManager.h"
#include "support/TempDir.h"
#include "SampleStringTables.h"

namespace {

// Written out by hand: an id that a mode starts to post is checked only once it is added here.
const wchar_t* const kIds[] = {
    // HUD messages, warnings and unit words.
    L"UI_LAP_NOTIFICATION", L"EVENT_ELIMINATOR_NOTIFY", L"TIMEATTACK_CHECKPOINT", L"SPEEDTRAP_CHECKPOINT",
    L"UI_BUSTED_COUNTDOWN", L"COP_NOTIFY_RACERTURNEDAROUND", L"PLAYER_NOTIFY_SPEED_UP", L"TIMER_GETAWAY",
    L"UI_KPH", L"UI_MPH",
    // Tutorial prompts.
    L"TUTORIAL_TILT_TO_STEER", L"TUTORIAL_ACCELERATE_AUTOMATICALLY", L"TUTORIAL_ACCELERATE_MANUALLY",
    L"TUTORIAL_PRESS_TO_BRAKE", L"TUTORIAL_SWIPE_UP_TO_NITRO", L"TUTORIAL_HANDBRAKE_180",
    L"TUTORIAL_ACTIONS_FOR_BOUNTY", L"TUTORIAL_COMPLETE",
    // Event names.
    L"UI_APB", L"UI_CRACKDOWN", L"UI_ELIMINATOR", L"UI_INTERCEPTOR", L"UI_ROADRACE", L"UI_SPEEDTRAP",
    L"UI_TIMEATTACK", L"UI_SIRENRUN",
    // Post-race titles, labels and positions.
    L"UI_RESULTS", L"UI_FAILED", L"UI_POSTRACE_ELIMINATOR_FAIL", L"UI_POSTRACE_TIMEATTACK_FAIL", L"UI_BUSTED",
    L"UI_TAKEDOWN", L"UI_ESCAPED", L"UI_POSITION", L"UI_TAKEDOWNS", L"UI_TIME", L"UI_TIMEREMAINING",
    L"UI_LAPELIMINATED", L"UI_LAPSLEADING", L"UI_SPEEDSCORE", L"UI_CHECKPOINTS_HIT", L"UI_1ST", L"UI_2ND",
    L"UI_3RD", L"UI_4TH",
};

// Narrows character by character, so only plain ASCII surely comes through unchanged. That is
// enough for its use here, in traces and failure messages; the comparisons are made on qx::String.
std::string N(const qx::String& text)
{
    return std::string(text.begin(), text.end());
}

class SampleRaceStrings : public zarntest::SampleStringTablesTest {};

TEST_F(SampleRaceStrings, EveryIdHasATextInBothLanguages)
{
    for (const wchar_t* id : kIds) {
        const qx::String key(id);
        SCOPED_TRACE(N(key));
        EXPECT_FALSE(english.GetString(key).empty());
        // A text equal to its own id counts as missing too, so a lookup that hands back the key
        // can't pass as a translation.
        EXPECT_NE(key, english.GetString(key));
        EXPECT_FALSE(french.GetString(key).empty());
        EXPECT_NE(key, french.GetString(key));
    }
    EXPECT_EQ(qx::String(L"1st"), english.GetString(qx::String(L"UI_1ST")));
}

TEST_F(SampleRaceStrings, EachTextOffersThePlaceholdersItsCallerFills)
{
    // The count means the indexes from 0 up: 1 asks for {0} and forbids {1} and {2}, while 3 asks
    // for all of {0}, {1} and {2}.
    const struct {
        const wchar_t* id;
        int placeholders;
    } cases[] = {
        {L"UI_LAP_NOTIFICATION", 1},
        {L"TIMEATTACK_CHECKPOINT", 1},
        {L"SPEEDTRAP_CHECKPOINT", 3},
        {L"UI_BUSTED_COUNTDOWN", 1},
    };
    for (const qx::TextManager* texts : {&english, &french}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(N(c.id));
            const qx::String text = texts->GetString(qx::String(c.id));
            // Both sides are booleans, so a placeholder too many fails just like one too few. A
            // case with more than three placeholders would need a higher bound here.
            for (int index = 0; index < 3; ++index)
                EXPECT_EQ(index < c.placeholders, qx::internal::GetReplacePosition(text, index).position >= 0)
                    << "{" << index << "} in " << N(text);
        }
    }
    // Filled as the modes fill them, nothing of a placeholder is left.
    const qx::FormatOptions& options = qx::FormatOptions::Default;
    qx::String lap = english.GetString(qx::String(L"UI_LAP_NOTIFICATION"));
    // Replace edits the string in place and fills the one index it is given, here {0} with 2. Only
    // the English texts are filled; the French ones are checked for their placeholders alone.
    qx::internal::Replace(options, lap, 0, 2);
    EXPECT_EQ(qx::String(L"Lap 2"), lap);
    qx::String checkpoint = english.GetString(qx::String(L"TIMEATTACK_CHECKPOINT"));
    qx::internal::Replace(options, checkpoint, 0, qx::Timespan(10.0f));
    EXPECT_EQ(qx::String(L"Checkpoint +10"), checkpoint);
    qx::String trap = english.GetString(qx::String(L"SPEEDTRAP_CHECKPOINT"));
    // Three calls on the same string, each leaving the other placeholders for the next: the trap's
    // number, then the speed, then the unit, which is passed as text.
    qx::internal::Replace(options, trap, 0, 3);
    qx::internal::Replace(options, trap, 1, 142);
    qx::internal::Replace(options, trap, 2, qx::String(L"km/h"));
    EXPECT_EQ(qx::String(L"Speed trap 3: 142 km/h"), trap);
    qx::String busted = english.GetString(qx::String(L"UI_BUSTED_COUNTDOWN"));
    // The default options have to print the float as 2.5, with no zeros after it.
    qx::internal::Replace(options, busted, 0, 2.5f);
    EXPECT_EQ(qx::String(L"Busted in 2.5"), busted);
}

}  // namespace
