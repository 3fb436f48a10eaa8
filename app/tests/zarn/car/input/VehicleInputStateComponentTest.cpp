/*
 * Checks the component that holds a car's six driving inputs as a plain store: what SetInput
 * writes is what GetInput returns, until ResetInput puts the slots back to zero. The same six
 * values also travel as one multiplayer::InputState through SetInputs and GetInputs, and the tests
 * pin which field belongs to which input number. Bad indices and values that are not finite must
 * leave the stored state alone and write a line to stderr, which is read through CapturedStderr.
 * Each test builds its own component, so no state passes from one to the next.
 */
#include "zarn/car/input/VehicleInputStateComponent.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "qx/componentsold/ComponentType.h"
#include "support/Captured.h"

namespace zarn {
namespace car {
namespace {

using Input = VehicleInputStateComponent::InputType;

// Listed by hand: an input added to the enum has to be added here too, or the zero checks on a new
// and on a reset component would pass it by.
const Input kAllInputs[] = {VehicleInputStateComponent::kThrottle,      VehicleInputStateComponent::kBrake,
                            VehicleInputStateComponent::kHandbrake,     VehicleInputStateComponent::kReverse,
                            VehicleInputStateComponent::kSteeringAngle, VehicleInputStateComponent::kDriftFactor};

TEST(VehicleInputStateComponentTest, ANewCarCoastsWithEveryInputAtZero)
{
    VehicleInputStateComponent state;
    for (Input input : kAllInputs)
        EXPECT_EQ(0.0f, state.GetInput(input)) << "input " << static_cast<int>(input);
    EXPECT_EQ(qx::String(L"VehicleInputStateComponent"), VehicleInputStateComponent::Type()->GetName());
    EXPECT_EQ(VehicleInputStateComponent::Type(), state.GetType());
}

// The holder keeps what the controller wrote, out of range or not: the
// readers clamp where they need to.
TEST(VehicleInputStateComponentTest, ValuesAreStoredUnclampedEachInItsOwnSlot)
{
    struct Case {
        Input input;
        float value;
    };
    // No two values are equal, so a write that lands in the wrong slot shows up as a mismatch.
    const Case cases[] = {
        {VehicleInputStateComponent::kThrottle, 1.5f},       {VehicleInputStateComponent::kBrake, -0.25f},
        {VehicleInputStateComponent::kHandbrake, 0.5f},      {VehicleInputStateComponent::kReverse, 3.0f},
        {VehicleInputStateComponent::kSteeringAngle, -200.0f}, {VehicleInputStateComponent::kDriftFactor, 2.0f},
    };
    VehicleInputStateComponent state;
    for (const Case& c : cases)
        state.SetInput(c.input, c.value);
    // Reading starts only after all six writes. Read back one at a time, a later write that
    // spilled into an earlier slot would go unseen.
    for (const Case& c : cases)
        EXPECT_EQ(c.value, state.GetInput(c.input)) << "input " << static_cast<int>(c.input);

    // Every slot holds a non-zero value at this point, so the zeros below can only come from the
    // reset.
    state.ResetInput();
    for (Input input : kAllInputs)
        EXPECT_EQ(0.0f, state.GetInput(input)) << "input " << static_cast<int>(input);
}

TEST(VehicleInputStateComponentTest, IndicesOutsideTheSixAndNonNumbersAreRefusedWithALine)
{
    struct Case {
        const char* name;
        // A plain int, so that the table can hold indices that have no enumerator; the cast to
        // Input waits until the call.
        int input;
        float value;
    };
    // -1 and 6 lie just outside the six indices, 1000 far beyond them. The last two rows use valid
    // indices, so only the value can be the cause of the refusal.
    const Case cases[] = {
        {"index -1", -1, 1.0f},
        {"index 6", 6, 1.0f},
        {"index 1000", 1000, 1.0f},
        {"NaN steering", VehicleInputStateComponent::kSteeringAngle, std::numeric_limits<float>::quiet_NaN()},
        {"infinite throttle", VehicleInputStateComponent::kThrottle, std::numeric_limits<float>::infinity()},
    };
    for (const Case& c : cases) {
        VehicleInputStateComponent state;
        // Known non-zero values go in first: a refused call must neither overwrite the input it
        // names nor touch another. After the NaN row steering is still 12 and throttle still 0.75.
        state.SetInput(VehicleInputStateComponent::kSteeringAngle, 12.0f);
        state.SetInput(VehicleInputStateComponent::kThrottle, 0.75f);
        const std::string log =
            qx::testsupport::CapturedStderr([&] { state.SetInput(static_cast<Input>(c.input), c.value); });
        EXPECT_NE(std::string::npos, log.find("SetInput: refused")) << c.name << ": " << log;
        EXPECT_EQ(12.0f, state.GetInput(VehicleInputStateComponent::kSteeringAngle)) << c.name;
        EXPECT_EQ(0.75f, state.GetInput(VehicleInputStateComponent::kThrottle)) << c.name;
    }

    VehicleInputStateComponent state;
    // Starts at -1 so that the 0 expected below has to come from GetInput and not from the
    // variable's first value.
    float read = -1.0f;
    const std::string log = qx::testsupport::CapturedStderr([&] { read = state.GetInput(static_cast<Input>(6)); });
    EXPECT_EQ(0.0f, read);
    EXPECT_NE(std::string::npos, log.find("GetInput: refused")) << log;
}

// The record's input part names the six in its own order; each field is
// the input of its number, both ways.
TEST(VehicleInputStateComponentTest, TheSixAsOneValueMatchTheirInputNumbers)
{
    struct Case {
        const char* name;
        Input input;
        // A pointer to member names the field without an object, so one row serves to read the
        // struct from GetInputs and to fill the one for SetInputs.
        float multiplayer::InputState::*field;
        float value;
    };
    const Case cases[] = {
        {"throttle", VehicleInputStateComponent::kThrottle, &multiplayer::InputState::throttle, 0.25f},
        {"brake", VehicleInputStateComponent::kBrake, &multiplayer::InputState::brake, 0.5f},
        {"handbrake", VehicleInputStateComponent::kHandbrake, &multiplayer::InputState::handbrake, 0.75f},
        {"reverse", VehicleInputStateComponent::kReverse, &multiplayer::InputState::reverse, 1.0f},
        {"steering", VehicleInputStateComponent::kSteeringAngle, &multiplayer::InputState::steering, -30.0f},
        {"drift factor", VehicleInputStateComponent::kDriftFactor, &multiplayer::InputState::driftFactor, 2.0f},
    };
    VehicleInputStateComponent written;
    for (const Case& c : cases)
        written.SetInput(c.input, c.value);
    const multiplayer::InputState read = written.GetInputs();
    for (const Case& c : cases)
        EXPECT_EQ(c.value, read.*c.field) << c.name;

    multiplayer::InputState given;
    for (const Case& c : cases)
        given.*c.field = c.value;
    VehicleInputStateComponent state;
    state.SetInputs(given);
    for (const Case& c : cases)
        EXPECT_EQ(c.value, state.GetInput(c.input)) << c.name;
}

TEST(VehicleInputStateComponentTest, AValueThatIsNotANumberIsRefusedAloneWhenTheSixAreSet)
{
    VehicleInputStateComponent state;
    state.SetInput(VehicleInputStateComponent::kSteeringAngle, 12.0f);
    // Steering alone is bad; throttle and drift factor are set to show that the values on either
    // side of a refusal still arrive. The expected line names SetInput, so the check of the single
    // setter has to hold for values that come in through SetInputs.
    multiplayer::InputState given;
    given.steering = std::numeric_limits<float>::quiet_NaN();
    given.throttle = 0.5f;
    given.driftFactor = 1.0f;
    const std::string log = qx::testsupport::CapturedStderr([&] { state.SetInputs(given); });
    EXPECT_NE(std::string::npos, log.find("SetInput: refused")) << log;
    EXPECT_EQ(12.0f, state.GetInput(VehicleInputStateComponent::kSteeringAngle));
    EXPECT_EQ(0.5f, state.GetInput(VehicleInputStateComponent::kThrottle));
    EXPECT_EQ(1.0f, state.GetInput(VehicleInputStateComponent::kDriftFactor));
}

}  // namespace
}  // namespace car
}  // namespace zarn
