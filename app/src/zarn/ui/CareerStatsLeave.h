#pragma once
// Where the career results (screens 44 and 45) lead once the player taps
// OK on the last of them: the order of checks, apart from the screen that
// carries it out, so that each road can be pinned on its own.
//
//     no race scene or race  --> the event map (logged: the screen would
//                                otherwise stay for good)
//     two-player game        --> the two-player post-race dialogs
//     friends comparison     --> 68, unless the race was the tutorial or a
//                                quick race, no friends screen is built, the
//                                network is unreachable or the account login
//                                was declined for good (first that holds)
//     credits due            --> 56
//     career complete        --> 57
//     car unlocked           --> the showroom
//     tutorial               --> the menus at career select (2)
//     otherwise              --> the menus at the event map (3)
//
// The questions are asked in that order and only as far as needed: the
// network is not probed for a tutorial race. An empty question answers
// false; the event details are brought up to date (m_UpdateEventDetails)
// just before the friends-comparison checks. Game thread only.

#include <boost/function.hpp>

namespace zarn {
namespace ui {

enum class ResultsExit {
    kNoRace,             // no race to leave: the menus at the event map
    kTwoPlayer,          // the two-player rematch and lobby choices
    kFriendsComparison,  // screen 68
    kCredits,            // screen 56
    kCareerComplete,     // screen 57
    kShowroom,           // the showroom for the unlocked car
    kCareerSelect,       // the menus, target 2
    kEventMap,           // the menus, target 3
};

struct ResultsLeaveQuestions {
    // The application has a race layer holding a race component.
    boost::function<bool()> m_HasRace;
    boost::function<bool()> m_IsTwoPlayer;
    boost::function<void()> m_UpdateEventDetails;
    boost::function<bool()> m_IsTutorial;
    boost::function<bool()> m_IsQuickRace;
    // A friends-comparison screen can be built (68 has a creator).
    boost::function<bool()> m_HasFriendsScreen;
    boost::function<bool()> m_IsNetworkReachable;
    boost::function<bool()> m_IsLoginBlocked;
    // The race component's two flags, and a car unlock not yet shown.
    boost::function<bool()> m_IsCreditsDue;
    boost::function<bool()> m_IsCareerComplete;
    boost::function<bool()> m_HasNewCarUnlocks;
};

// The road of ResultsFinished.
ResultsExit ChooseResultsExit(const ResultsLeaveQuestions& questions);
// The single-player end of the road (CheckCarUnlocked): credits, career
// complete, showroom, career select or the event map.
ResultsExit ChooseCareerExit(const ResultsLeaveQuestions& questions);
// The name of a road, for log lines and test names.
const char* GetResultsExitName(ResultsExit exit);

}  // namespace ui
}  // namespace zarn
