// The eliminator on a circuit laid out in code: the last racer to reach a
// lap count is eliminated, lap messages, the winner's rating by laps led,
// the player eliminated, the switch-off of cars out of the race, and the
// restart.

#include "zarn/event/eliminator/EliminatorComponent.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "RoadRaceRig.h"
#include "zarn/car/ai/AICarController.h"
#include "zarn/event/race/EventResult.h"
#include "zarn/event/state/CinematicStateComponent.h"

namespace zarn {
namespace event {
namespace {

using roadracetest::Course;
typedef roadracetest::Counting<EliminatorComponent> TestEliminator;
typedef roadracetest::ModeRaceRig<TestEliminator> EliminatorRig;

constexpr int kLastLapEvent = 1141;
constexpr int kWinEvent = 1084;
constexpr float kLine = 100.0f;
constexpr float kLength = 1200.0f;

// Every car on the grid behind the line, through the hold step and over the
// line once (the crossing a circuit ignores).
void Start(EliminatorRig& rig)
{
    for (size_t i = 0; i < rig.drivers.size(); ++i)
        rig.SetDistance(i, kLine - 5.0f);
    rig.EnterInRace();
    rig.Step();
    for (size_t i = 0; i < rig.drivers.size(); ++i)
        rig.SetDistance(i, kLine + 5.0f);
    rig.Step();
}

// One car once round, from just past the line to just past it again.
void Lap(EliminatorRig& rig, size_t index)
{
    for (const float at : {500.0f, 900.0f, 1195.0f, kLine + 5.0f}) {
        rig.SetDistance(index, at);
        rig.Step();
    }
}

std::vector<qx::String> Messages(const EliminatorRig& rig)
{
    std::vector<qx::String> texts;
    for (const layers::HUDMessageOptions& message : rig.hud.GetEventMessageQueue().GetMessages())
        texts.push_back(message.m_Text);
    return texts;
}

boost::shared_ptr<RatedEventResult> Result(EliminatorRig& rig, size_t index)
{
    return boost::dynamic_pointer_cast<RatedEventResult>(rig.race->GetEventResult(rig.drivers[index]));
}

struct WinEliminatorRatings : public qx::IEventListener {
    bool OnEvent(const qx::Event& event) override
    {
        if (const auto* win = dynamic_cast<const RaceCompletionEvent<1087, &_WinEliminatorEventName>*>(&event))
            ratings.push_back(win->GetRating());
        return false;
    }
    std::vector<int> ratings;
};

TEST(Eliminator, ThreeRacersTheLastOfEachLapGoes)
{
    EliminatorRig rig(Course{kLine, kLine, kLength, true, 2}, 2);
    WinEliminatorRatings wins;
    rig.Local()->AddEventListener(&wins);
    Start(rig);

    Lap(rig, 0);  // the player leads lap 1, its last lap begins
    EXPECT_EQ(rig.Heard(rig.driverHeard, kLastLapEvent), 1);
    EXPECT_TRUE(Messages(rig).empty());
    EXPECT_EQ(rig.race->GetEliminatedCount(), 0);

    Lap(rig, 1);  // AI 1 completes lap 1: AI 2 is last
    EXPECT_EQ(rig.race->GetEliminatedCount(), 1);
    EXPECT_FALSE(rig.Record(2).isRacing);
    ASSERT_TRUE(Result(rig, 2));
    EXPECT_EQ(Result(rig, 2)->GetResultType(), EventResultType::NotCompleted);
    ASSERT_EQ(rig.hud.GetEventMessageQueue().GetMessages().size(), 1u);
    EXPECT_EQ(rig.hud.GetEventMessageQueue().GetMessages()[0].m_Text, qx::String(EliminatorComponent::kEliminatedNotifyStringID));
    EXPECT_EQ(rig.hud.GetEventMessageQueue().GetMessages()[0].m_Priority, EliminatorComponent::kEliminatedMessagePriority);
    EXPECT_EQ(rig.race->GetActiveRacerCount(), 2);
    EXPECT_FALSE(rig.race->RaceCompleteFlagSet());

    Lap(rig, 0);  // the player leads lap 2: AI 1 goes and the player wins
    ASSERT_TRUE(rig.race->RaceCompleteFlagSet());
    EXPECT_EQ(rig.race->completions, 1);
    ASSERT_TRUE(Result(rig, 0));
    EXPECT_EQ(Result(rig, 0)->GetResultType(), EventResultType::Completed);
    EXPECT_EQ(Result(rig, 0)->GetRating(), Rating::Silver);
    EXPECT_EQ(wins.ratings, std::vector<int>{Rating::Silver});
    EXPECT_EQ(rig.Heard(rig.carHeard, kWinEvent), 1);
    EXPECT_EQ(rig.race->GetCurrentState(), RaceComponent::StatePtr(rig.race->GetWinOutroState()));
    rig.Local()->RemoveEventListener(&wins);
}

TEST(Eliminator, AnEliminatedPlayerLosesOnce)
{
    EliminatorRig rig(Course{kLine, kLine, kLength, true, 1}, 1);
    Start(rig);
    Lap(rig, 1);
    EXPECT_EQ(rig.race->completions, 1);
    ASSERT_TRUE(Result(rig, 0));
    EXPECT_EQ(Result(rig, 0)->GetResultType(), EventResultType::NotCompleted);
    EXPECT_EQ(Result(rig, 0)->GetRating(), Rating::None);
    EXPECT_EQ(rig.race->GetCurrentState(), RaceComponent::StatePtr(rig.race->GetLoseOutroState()));
    EXPECT_EQ(rig.Heard(rig.carHeard, kWinEvent), 0);
    EXPECT_EQ(rig.progress.saves, 1);
    // The computer racer is the last one left and has won.
    ASSERT_TRUE(Result(rig, 1));
    EXPECT_EQ(Result(rig, 1)->GetResultType(), EventResultType::Completed);
}

TEST(Eliminator, WinnerIsRatedByLapsLed)
{
    const struct {
        int32_t lapsLed;
        Rating::Rating rating;
    } cases[] = {{0, Rating::None}, {1, Rating::Bronze}, {2, Rating::Silver}, {3, Rating::Gold}, {5, Rating::Gold}};
    for (const auto& c : cases)
        EXPECT_EQ(EliminatorComponent::RatingForLapsLed(c.lapsLed), c.rating) << c.lapsLed << " laps led";
}

TEST(Eliminator, EliminatedCarsFarFromThePlayerAreSwitchedOff)
{
    EliminatorRig rig(Course{kLine, kLine, kLength, true, 2}, 2);
    Start(rig);
    Lap(rig, 0);
    Lap(rig, 1);  // AI 2 eliminated next to the player on the line
    const car::AICarController* ai =
        dynamic_cast<const car::AICarController*>(rig.drivers[2]->GetController().get());
    ASSERT_TRUE(ai);
    EXPECT_TRUE(ai->IsPullOverRequested());
    EXPECT_TRUE(rig.drivers[2]->IsEnabled());
    rig.SetDistance(0, kLine + 250.0f);  // exactly 250 m: still near
    rig.Step();
    EXPECT_TRUE(rig.drivers[2]->IsEnabled());
    // 1,190 m by a plain difference, although 10 m round the loop.
    rig.SetDistance(2, kLength - 5.0f);
    rig.SetDistance(0, 5.0f);
    rig.Step();
    EXPECT_FALSE(rig.drivers[2]->IsEnabled());
    EXPECT_FALSE(rig.drivers[2]->GetController()->IsActive());
    EXPECT_TRUE(rig.drivers[1]->IsEnabled()) << "a racer still in the race stays";
}

TEST(Eliminator, NeverTimesOut)
{
    EliminatorRig rig(Course{kLine, kLine, kLength, true, 2}, 2, 0.05f);
    Start(rig);
    while (rig.race->GetRacePlayingTime() < 10.0f)
        rig.Step();
    EXPECT_FALSE(rig.race->RaceCompleteFlagSet());
}

TEST(Eliminator, OpponentByPlace)
{
    EliminatorRig rig(Course{kLine, kLine, kLength, true, 2}, 2);
    Start(rig);
    rig.race->UpdateRanking();
    for (int32_t place = 0; place < 3; ++place)
        EXPECT_TRUE(rig.race->GetOpponent(place)) << place;
    EXPECT_FALSE(rig.race->GetOpponent(3));
    EXPECT_FALSE(rig.race->GetOpponent(-1));
}

TEST(Eliminator, RestartClearsTheEliminations)
{
    EliminatorRig rig(Course{kLine, kLine, kLength, true, 2}, 2);
    Start(rig);
    Lap(rig, 0);
    Lap(rig, 1);
    ASSERT_EQ(rig.race->GetEliminatedCount(), 1);
    rig.race->Reset();
    EXPECT_EQ(rig.race->GetEliminatedCount(), 0);
    EXPECT_EQ(rig.race->GetActiveRacerCount(), 3);
    for (size_t i = 0; i < 3; ++i)
        EXPECT_TRUE(rig.Record(i).isRacing) << i;
}

}  // namespace
}  // namespace event
}  // namespace zarn
