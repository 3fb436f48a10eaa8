// The driving input events: ids, name texts, the one value, and that they
// cannot be copied for a queue.

#include "zarn/car/control/DrivingInputEvent.h"

#include <gtest/gtest.h>

#include <iterator>
#include <string>

#include "qx/QXString.h"

namespace {

using namespace zarn::car;

// One row of the id table: the id and text the event reports, beside the name it is expected to
// give.
struct EventCase {
    int id;
    const char* name;
    qx::String text;
};

// Builds the event with its default constructor and copies out its id and text, so events of
// unrelated types fit in one array.
template <class EventT>
EventCase Describe(const char* name)
{
    const EventT event;
    return {event.GetEventId(), name, event.ToString()};
}

TEST(DrivingInputEventTest, EveryEventHasItsIdAndNameText)
{
    const EventCase cases[] = {
        Describe<StartAcceleratingEvent>("_StartAcceleratingEvent"),
        Describe<StopAcceleratingEvent>("_StopAcceleratingEvent"),
        Describe<StartBrakingEvent>("_StartBrakingEvent"),
        Describe<StopBrakingEvent>("_StopBrakingEvent"),
        Describe<StartHandBrakingEvent>("_StartHandBrakingEvent"),
        Describe<StopHandBrakingEvent>("_StopHandBrakingEvent"),
        Describe<StartNitroEvent>("_StartNitroEvent"),
        Describe<StopNitroEvent>("_StopNitroEvent"),
        Describe<ToggleNitroEvent>("_ToggleNitroEvent"),
        Describe<StartOverdriveEvent>("_StartOverdriveEvent"),
        Describe<StartOilSlickEvent>("_StartOilSlickEvent"),
        Describe<StartJammerEvent>("_StartJammerEvent"),
        Describe<StartRoadblockEvent>("_StartRoadblockEvent"),
        Describe<StartSpikeStripEvent>("_StartSpikeStripEvent"),
        Describe<StartEMPEvent>("_StartEMPEvent"),
        Describe<SteeringEvent>("_SteeringEvent"),
    };
    // Paired with the rows above by position, so a new event needs its id at the same place here.
    // The ids are not contiguous: they jump from 1006 to 1011.
    const int ids[] = {1001, 1002, 1003, 1004, 1005, 1006, 1011, 1012,
                       1013, 1014, 1015, 1016, 1017, 1018, 1019, 1020};
    // Must be fatal, because the loop indexes both arrays by the size of the first.
    ASSERT_EQ(std::size(cases), std::size(ids));
    for (size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(cases[i].id, ids[i]) << cases[i].name;
        EXPECT_EQ(qx::StringToStdString(cases[i].text), cases[i].name) << ids[i];
    }
}

// The value travels only through GetValue. Anything that reads the text learns which event it was
// but not how far the wheel was turned.
TEST(DrivingInputEventTest, SteeringTextIsTheNameWhateverTheValue)
{
    const SteeringEvent steering(-37.5f);
    EXPECT_FLOAT_EQ(steering.GetValue(), -37.5f);
    EXPECT_EQ(qx::StringToStdString(steering.ToString()), "_SteeringEvent");
    EXPECT_EQ(qx::StringToStdString(SteeringEvent(90.0f).ToString()), "_SteeringEvent");
}

// Events without an amount, such as the start of acceleration, still answer GetValue, with 0.
TEST(DrivingInputEventTest, ValueIsZeroUnlessGiven)
{
    EXPECT_EQ(StartAcceleratingEvent().GetValue(), 0.0f);
    EXPECT_EQ(SteeringEvent().GetValue(), 0.0f);
}

// Clone returns an empty result for events with and without a value, so a caller must check it
// before use.
TEST(DrivingInputEventTest, EventsCannotBeCopiedForAQueue)
{
    EXPECT_FALSE(SteeringEvent(12.0f).Clone());
    EXPECT_FALSE(ToggleNitroEvent().Clone());
    EXPECT_FALSE(StartEMPEvent().Clone());
}

}  // namespace
