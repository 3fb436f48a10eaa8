/*
 * Checks which exit ChooseResultsExit picks after a race and in which order it puts its questions.
 * The two table tests copy a LeaveFacts into a LeaveRig and pass the rig's callbacks to
 * ChooseResultsExit, and a callback logs its name as it runs. The first table compares the exit,
 * the second compares the log. The last test leaves callbacks unset to pin down what an empty one
 * means.
 */
#include "zarn/ui/CareerStatsLeave.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zarn {
namespace ui {
namespace {

// The facts of a finished race, and which questions were asked.
struct LeaveFacts {
    // The defaults describe an online single race with a friends screen and nothing due, which
    // ends at kFriendsComparison. A case therefore changes just the facts in which it differs.
    bool race = true;
    bool twoPlayer = false;
    bool tutorial = false;
    bool quickRace = false;
    bool friendsScreen = true;
    bool reachable = true;
    bool blocked = false;
    bool credits = false;
    bool careerComplete = false;
    bool carUnlocked = false;
};

struct LeaveRig {
    LeaveFacts facts;
    std::vector<std::string> asked;

    ResultsLeaveQuestions Questions()
    {
        ResultsLeaveQuestions q;
        // Captures the rig and a pointer into its facts, so an answer is read when the question is
        // asked, not when it is built. The rig must stay in place for as long as the questions are
        // used.
        const auto ask = [this](const char* name, const bool* answer) {
            return [this, name, answer] {
                asked.push_back(name);
                return *answer;
            };
        };
        q.m_HasRace = ask("race", &facts.race);
        q.m_IsTwoPlayer = ask("two-player", &facts.twoPlayer);
        // Not a question but an action without an answer. It goes into the same log so that its
        // place, after the two-player check and before the tutorial check, is tested too.
        q.m_UpdateEventDetails = [this] { asked.push_back("details"); };
        q.m_IsTutorial = ask("tutorial", &facts.tutorial);
        q.m_IsQuickRace = ask("quick race", &facts.quickRace);
        q.m_HasFriendsScreen = ask("friends screen", &facts.friendsScreen);
        q.m_IsNetworkReachable = ask("reachable", &facts.reachable);
        q.m_IsLoginBlocked = ask("blocked", &facts.blocked);
        q.m_IsCreditsDue = ask("credits", &facts.credits);
        q.m_IsCareerComplete = ask("career complete", &facts.careerComplete);
        q.m_HasNewCarUnlocks = ask("car unlocked", &facts.carUnlocked);
        return q;
    }
};

struct LeaveCase {
    const char* name;
    LeaveFacts facts;
    ResultsExit exit;
};

// Takes a plain function pointer, so the lambdas passed in cannot capture anything. The change is
// applied to a fresh set of defaults.
LeaveFacts Facts(void (*change)(LeaveFacts&))
{
    LeaveFacts facts;
    change(facts);
    return facts;
}

TEST(CareerStatsResultsLeave, TheFirstCheckThatHoldsChoosesTheRoad)
{
    // Rows that set several facts prove precedence. With the network unreachable, credits, career
    // complete and a new car together must give kCredits; without the credits the same row must
    // give kCareerComplete.
    const LeaveCase cases[] = {
        {"online, nothing due: friends comparison", LeaveFacts(), ResultsExit::kFriendsComparison},
        {"no race", Facts([](LeaveFacts& f) { f.race = false; f.twoPlayer = true; }), ResultsExit::kNoRace},
        {"two-player before everything",
         Facts([](LeaveFacts& f) { f.twoPlayer = true; f.credits = true; f.tutorial = true; }),
         ResultsExit::kTwoPlayer},
        {"tutorial skips the friends and lands at career select",
         Facts([](LeaveFacts& f) { f.tutorial = true; }), ResultsExit::kCareerSelect},
        {"quick race skips the friends", Facts([](LeaveFacts& f) { f.quickRace = true; }), ResultsExit::kEventMap},
        {"no friends screen built: as offline", Facts([](LeaveFacts& f) { f.friendsScreen = false; }),
         ResultsExit::kEventMap},
        {"unreachable", Facts([](LeaveFacts& f) { f.reachable = false; }), ResultsExit::kEventMap},
        {"login declined for good", Facts([](LeaveFacts& f) { f.blocked = true; }), ResultsExit::kEventMap},
        {"offline with credits due", Facts([](LeaveFacts& f) { f.reachable = false; f.credits = true; }),
         ResultsExit::kCredits},
        {"credits before career complete and the car",
         Facts([](LeaveFacts& f) { f.reachable = false; f.credits = true; f.careerComplete = true; f.carUnlocked = true; }),
         ResultsExit::kCredits},
        {"career complete before the car",
         Facts([](LeaveFacts& f) { f.reachable = false; f.careerComplete = true; f.carUnlocked = true; }),
         ResultsExit::kCareerComplete},
        {"a car unlocked in the tutorial: the showroom",
         Facts([](LeaveFacts& f) { f.tutorial = true; f.carUnlocked = true; }), ResultsExit::kShowroom},
        {"a car unlocked in a quick race", Facts([](LeaveFacts& f) { f.quickRace = true; f.carUnlocked = true; }),
         ResultsExit::kShowroom},
        {"the friends comparison comes before credits",
         Facts([](LeaveFacts& f) { f.credits = true; }), ResultsExit::kFriendsComparison},
    };
    for (const LeaveCase& c : cases) {
        LeaveRig rig;
        rig.facts = c.facts;
        // Comparing names makes a failure readable, and the std::string on one side makes it a
        // comparison of text.
        EXPECT_EQ(GetResultsExitName(ChooseResultsExit(rig.Questions())), std::string(GetResultsExitName(c.exit)))
            << c.name;
    }
}

TEST(CareerStatsResultsLeave, QuestionsAreAskedInOrderAndOnlyAsFarAsNeeded)
{
    // A question missing from a list must not be asked, and one listed twice must be asked twice:
    // "tutorial" comes back at the end, once no unlock has claimed the exit.
    const struct {
        const char* name;
        LeaveFacts facts;
        std::vector<std::string> asked;
    } cases[] = {
        {"no race", Facts([](LeaveFacts& f) { f.race = false; }), {"race"}},
        {"two-player", Facts([](LeaveFacts& f) { f.twoPlayer = true; }), {"race", "two-player"}},
        {"tutorial: the network is never probed", Facts([](LeaveFacts& f) { f.tutorial = true; }),
         {"race", "two-player", "details", "tutorial", "credits", "career complete", "car unlocked", "tutorial"}},
        {"no friends screen: the network is never probed", Facts([](LeaveFacts& f) { f.friendsScreen = false; }),
         {"race", "two-player", "details", "tutorial", "quick race", "friends screen", "credits", "career complete",
          "car unlocked", "tutorial"}},
        {"online", LeaveFacts(),
         {"race", "two-player", "details", "tutorial", "quick race", "friends screen", "reachable", "blocked"}},
    };
    for (const auto& c : cases) {
        LeaveRig rig;
        rig.facts = c.facts;
        // The exit is dropped here because this test judges the log alone.
        ChooseResultsExit(rig.Questions());
        EXPECT_EQ(rig.asked, c.asked) << c.name;
    }
}

TEST(CareerStatsResultsLeave, EmptyQuestionsLeadToTheMenusAsWithoutARace)
{
    EXPECT_EQ(ChooseResultsExit(ResultsLeaveQuestions()), ResultsExit::kNoRace);
    ResultsLeaveQuestions onlyRace;
    // Past the race check the remaining callbacks are still empty, the details update included,
    // and must be passed over as if answered no.
    onlyRace.m_HasRace = [] { return true; };
    // No network answer counts as unreachable.
    EXPECT_EQ(ChooseResultsExit(onlyRace), ResultsExit::kEventMap);
}

}  // namespace
}  // namespace ui
}  // namespace zarn
