/*
 * Settles where the results lead by putting the caller's questions one at a time and stopping at
 * the first answer that decides. ChooseResultsExit handles the race, two-player and friends
 * checks, then hands over to ChooseCareerExit when the friends screen is skipped. Neither keeps
 * state or changes screen; the caller acts on the returned value.
 */
#include "zarn/ui/CareerStatsLeave.h"

namespace zarn {
namespace ui {

namespace {

// Tests the function before calling it, because calling an empty boost::function throws.
bool Ask(const boost::function<bool()>& question)
{
    return question && question();
}

}  // namespace

ResultsExit ChooseResultsExit(const ResultsLeaveQuestions& questions)
{
    if (!Ask(questions.m_HasRace))
        return ResultsExit::kNoRace;
    if (Ask(questions.m_IsTwoPlayer))
        return ResultsExit::kTwoPlayer;
    if (questions.m_UpdateEventDetails)
        questions.m_UpdateEventDetails();
    // Without a friends screen to go to the leave goes on as it does
    // offline.
    const bool skipFriends = Ask(questions.m_IsTutorial) || Ask(questions.m_IsQuickRace) ||
                             !Ask(questions.m_HasFriendsScreen) || !Ask(questions.m_IsNetworkReachable) ||
                             Ask(questions.m_IsLoginBlocked);
    // The chain stops at the first true: a tutorial race leaves the other four uncalled, and
    // ChooseCareerExit then asks m_IsTutorial a second time.
    return skipFriends ? ChooseCareerExit(questions) : ResultsExit::kFriendsComparison;
}

ResultsExit ChooseCareerExit(const ResultsLeaveQuestions& questions)
{
    if (Ask(questions.m_IsCreditsDue))
        return ResultsExit::kCredits;
    if (Ask(questions.m_IsCareerComplete))
        return ResultsExit::kCareerComplete;
    if (Ask(questions.m_HasNewCarUnlocks))
        return ResultsExit::kShowroom;
    return Ask(questions.m_IsTutorial) ? ResultsExit::kCareerSelect : ResultsExit::kEventMap;
}

const char* GetResultsExitName(ResultsExit exit)
{
    switch (exit) {
    case ResultsExit::kNoRace:
        return "no race";
    case ResultsExit::kTwoPlayer:
        return "two-player";
    case ResultsExit::kFriendsComparison:
        return "friends comparison";
    case ResultsExit::kCredits:
        return "credits";
    case ResultsExit::kCareerComplete:
        return "career complete";
    case ResultsExit::kShowroom:
        return "showroom";
    case ResultsExit::kCareerSelect:
        return "career select";
    case ResultsExit::kEventMap:
        return "event map";
    }
    // Reached only by a value outside the enumerators.
    return "unknown";
}

}  // namespace ui
}  // namespace zarn
