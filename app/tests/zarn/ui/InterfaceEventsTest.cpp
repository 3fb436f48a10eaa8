/*
 * Checks the fixed ids, names and payloads of the interface events. One test walks a table of
 * events held through their base class and asks each for its id, its text and a copy. The other
 * builds events from known arguments and reads them back through the getters. Nothing is posted to
 * a listener, so delivery plays no part.
 */
#include "zarn/ui/InterfaceEvents.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "qx/QXString.h"

namespace zarn {
namespace ui {
namespace {

// Holding the event by its base type sends the calls through the virtual methods, as they are for
// a receiver that knows only the id.
struct InterfaceEventRow {
    std::shared_ptr<qx::Event> event;
    int32_t id;
    const wchar_t* text;
};

TEST(InterfaceEventsTest, EveryEventCarriesItsIdAndNamesItselfByItsConstant)
{
    // The names follow no single pattern, some ending in "EventName" and some in neither word, and
    // the ids skip 1103 and 1105. Both are therefore written out and not derived.
    const InterfaceEventRow rows[] = {
        {std::make_shared<TransitionToMainMenuEvent>(), 1093, L"_TransitionToMainMenuEvent"},
        {std::make_shared<TransitionToCareerEvent>(), 1094, L"_TransitionToCareerEvent"},
        {std::make_shared<ScreenTransitionEvent>(16, 28), 1095, L"_ScreenTransitionEvent"},
        {std::make_shared<ScreenStateChangedEvent>(16, 3), 1096, L"_ScreenStateEvent"},
        {std::make_shared<ChangedCareerItemEvent>(1, 2), 1097, L"_ChangedCareerItemEvent"},
        {std::make_shared<TransitionToFreelookEvent>(), 1098, L"_TransitionToFreelookEventName"},
        {std::make_shared<TransitionFromFreelookEvent>(), 1099, L"_TransitionFromFreelookEventName"},
        {std::make_shared<TransitionToCarSelectEvent>(), 1100, L"_TransitionToCarSelectEventName"},
        {std::make_shared<TransitionFromCarSelectEvent>(), 1101, L"_TransitionFromCarSelectEventName"},
        {std::make_shared<DialogOpenedEvent>(), 1102, L"_DialogOpenedEvent"},
        {std::make_shared<DialogClosedEvent>(), 1104, L"_DialogClosedEvent"},
        {std::make_shared<PlayerCopCarChangedEvent>(qx::String(L"cop_car"), true), 1106, L"_PlayerCopCarChanged"},
        {std::make_shared<PlayerRacerCarChangedEvent>(qx::String(L"racer_car"), false), 1107,
         L"_PlayerRacerCarChanged"},
        {std::make_shared<PlayerCopCarLoadedEvent>(), 1108, L"_PlayerCopCarLoaded"},
        {std::make_shared<PlayerRacerCarLoadedEvent>(), 1109, L"_PlayerRacerCarLoaded"},
        {std::make_shared<RacerCarColourChangedEvent>(qx::Color::RED), 1110, L"_RacerCarColourChanged"},
    };
    for (const InterfaceEventRow& row : rows) {
        // Adds the id to a failure message, as the loop's checks share the same lines.
        SCOPED_TRACE(row.id);
        EXPECT_EQ(row.id, row.event->GetEventId());
        EXPECT_EQ(qx::String(row.text), row.event->ToString());
        // They never cross threads: no copy.
        EXPECT_FALSE(row.event->Clone());
    }
}

TEST(InterfaceEventsTest, ThePayloadsComeBackAsPosted)
{
    // Built without an argument, the event carries 0.
    EXPECT_EQ(0, TransitionToMainMenuEvent().GetValue());
    EXPECT_EQ(7, DialogClosedEvent(7).GetValue());
    const ScreenTransitionEvent transition(16, 28);
    // The two arguments differ, so getters that were swapped would be noticed.
    EXPECT_EQ(16, transition.GetFromScreen());
    EXPECT_EQ(28, transition.GetToScreen());
    const ScreenStateChangedEvent state(17, 4);
    EXPECT_EQ(17, state.GetScreen());
    EXPECT_EQ(4, state.GetState());
    const ChangedCareerItemEvent career(2, 1);
    EXPECT_EQ(2, career.GetPreviousCareer());
    EXPECT_EQ(1, career.GetNewCareer());
    const PlayerRacerCarChangedEvent car(qx::String(L"racer_car"), true);
    EXPECT_EQ(qx::String(L"racer_car"), car.GetCarName());
    EXPECT_TRUE(car.IsTowardsPrevious());
    // Four different components show up a mixed order or a lost alpha.
    const RacerCarColourChangedEvent colour(qx::Color(10, 20, 30, 40));
    EXPECT_EQ(qx::Color(10, 20, 30, 40), colour.GetColor());
}

}  // namespace
}  // namespace ui
}  // namespace zarn
