// The signal filter: its coefficients per kind and time constant, its
// response on the 30 ms step with the value moving linearly between steps,
// steady states, and refused arguments.

#include "general/math/SignalFilter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "support/Captured.h"

namespace {

// An absolute tolerance, since the filter's outputs are repeated float products and the constants
// below are rounded to eight digits.
const float kTolerance = 1e-5f;
// The share of the distance to the target left after one step of a
// 300 ms filter: 0.1 ^ (30 / 300).
const float kShare300 = 0.79432821f;

void ExpectCoefficients(const std::vector<float>& expected, const std::vector<float>& actual, const char* what)
{
    // Fatal, so that the loop cannot index past the shorter vector. It returns from this helper
    // alone; the test that called it goes on.
    ASSERT_EQ(expected.size(), actual.size()) << what;
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_NEAR(expected[i], actual[i], kTolerance) << what << "[" << i << "]";
}

struct CoefficientCase {
    const char* name;
    int kind;
    float time;
    // Weights of the inputs, the newest first.
    std::vector<float> feedforward;
    // Weights of the earlier outputs, with the leading 1 left out. They are subtracted, hence the
    // negative signs: {-0.1} adds a tenth of the last output.
    std::vector<float> feedback;
};

void PrintTo(const CoefficientCase& c, std::ostream* os)
{
    *os << c.name;
}

class SignalFilterCoefficients : public ::testing::TestWithParam<CoefficientCase> {};

TEST_P(SignalFilterCoefficients, FollowTheKindAndTime)
{
    const CoefficientCase& c = GetParam();
    // The start value has no part in the coefficients, so 0 serves every case.
    const SignalFilter filter(c.kind, c.time, 0.0f);
    EXPECT_EQ(c.kind, filter.GetKind());
    ExpectCoefficients(c.feedforward, filter.GetFeedforward(), "b");
    ExpectCoefficients(c.feedback, filter.GetFeedback(), "a");
}

// An output is the weighted inputs minus the weighted earlier outputs. For the 300 ms low-pass
// that is 0.2057 of the target plus 0.7943 of the last output. A smoothstep window has time / 30
// steps, raised to an even number of at least four. Its first half weighs d * d * (3 - 2d) at
// evenly spaced d, the second half mirrors it, and dividing by the sum makes the weights add up to
// 1. For 60 ms, d = 0 and 1/2 give 0, 1/2, 1/2, 0.
INSTANTIATE_TEST_SUITE_P(
    Kinds, SignalFilterCoefficients,
    ::testing::Values(
        CoefficientCase{"LowPass300", SignalFilter::kLowPass, 300.0f, {1.0f - kShare300}, {-kShare300}},
        // 0.1 ^ (30 / 30): a tenth of the distance is left after each step.
        CoefficientCase{"LowPass30", SignalFilter::kLowPass, 30.0f, {0.9f}, {-0.1f}},
        CoefficientCase{"LowPassOfNoTimeFollowsAtOnce", SignalFilter::kLowPass, 0.0f, {1.0f}, {0.0f}},
        CoefficientCase{"HighPass300", SignalFilter::kHighPass, 300.0f, {kShare300, -kShare300}, {-kShare300}},
        CoefficientCase{"Smoothstep60AveragesTheTwoBefore", SignalFilter::kSmoothstepAverage, 60.0f,
                        {0.0f, 0.5f, 0.5f, 0.0f}, {}},
        CoefficientCase{"Smoothstep30IsRaisedToFour", SignalFilter::kSmoothstepAverage, 30.0f,
                        {0.0f, 0.5f, 0.5f, 0.0f}, {}},
        CoefficientCase{"Smoothstep90OddIsRaisedToFour", SignalFilter::kSmoothstepAverage, 90.0f,
                        {0.0f, 0.5f, 0.5f, 0.0f}, {}},
        // Five steps raised to six: weights 0, 7/27, 20/27 mirrored, over 2.
        CoefficientCase{"Smoothstep150HasSix", SignalFilter::kSmoothstepAverage, 150.0f,
                        {0.0f, 7.0f / 54, 20.0f / 54, 20.0f / 54, 7.0f / 54, 0.0f}, {}},
        // d = 0, 1/4, 1/2, 3/4: weights 0, 5/32, 1/2, 27/32 mirrored, over 3.
        CoefficientCase{"Smoothstep240HasEight", SignalFilter::kSmoothstepAverage, 240.0f,
                        {0.0f, 5.0f / 96, 1.0f / 6, 9.0f / 32, 9.0f / 32, 1.0f / 6, 5.0f / 96, 0.0f}, {}}),
    [](const ::testing::TestParamInfo<CoefficientCase>& param) { return std::string(param.param.name); });

// One update of the frame's milliseconds and the value then read.
struct Tick {
    // Time added by this update, not a point on the clock: ticks of 29 and then 1 read the value
    // at 29 ms and at 30 ms.
    int milliseconds;
    float value;
};

struct ResponseCase {
    const char* name;
    int kind;
    float time;
    // What the filter is built with and must read before its first update.
    float start;
    float target;
    std::vector<Tick> ticks;
};

void PrintTo(const ResponseCase& c, std::ostream* os)
{
    *os << c.name;
}

class SignalFilterResponse : public ::testing::TestWithParam<ResponseCase> {};

// Traces the one-step delay. In the first case a step runs at 30 ms and gives kLow1, but the value
// read is still 0; at 45 ms it is half of kLow1 and at 60 ms all of it. At 300 ms the tenth step
// has just run and the ninth shows, so 0.9 is read at 330 ms.
TEST_P(SignalFilterResponse, MovesOnTheStepAndLinearlyBetween)
{
    const ResponseCase& c = GetParam();
    SignalFilter filter(c.kind, c.time, c.start);
    EXPECT_EQ(c.start, filter.GetFilteredValue());
    // Set once before the first tick, so the filter sees a single jump from start to target.
    filter.SetTargetValue(c.target);
    int elapsed = 0;
    for (const Tick& tick : c.ticks) {
        // An update longer than 30 ms has to run all the steps that are due: one of 330 ms must
        // read the same 0.9 as the many short ones.
        filter.Update(tick.milliseconds);
        // Kept for the failure message alone.
        elapsed += tick.milliseconds;
        EXPECT_NEAR(tick.value, filter.GetFilteredValue(), kTolerance) << "after " << elapsed << " ms";
    }
}

// Outputs of the 300 ms low-pass after k steps of a target step 0 to 1:
// 1 - 0.1 ^ (k / 10).
const float kLow1 = 0.20567179f;
// Two steps leave 0.79432821 squared, about 0.630957, of the distance.
const float kLow2 = 0.36904269f;
const float kLow9 = 0.87410749f;

// The value read lies between the output of the step before the last and
// that of the last, by the time since the last step: so the output of step
// k shows whole once the next step is due.
INSTANTIATE_TEST_SUITE_P(
    Steps, SignalFilterResponse,
    ::testing::Values(
        ResponseCase{"LowPassReachesNinetyPercentAfterTenSteps",
                     SignalFilter::kLowPass,
                     300.0f,
                     0.0f,
                     1.0f,
                     {{29, 0.0f}, {1, 0.0f}, {15, kLow1 / 2}, {15, kLow1}, {15, kLow1 + (kLow2 - kLow1) / 2},
                      {225, kLow9}, {30, 0.9f}}},
        ResponseCase{"TimeAddsUpAcrossFrames",
                     SignalFilter::kLowPass,
                     300.0f,
                     0.0f,
                     1.0f,
                     {{10, 0.0f}, {10, 0.0f}, {10, 0.0f}, {10, kLow1 / 3}, {40, kLow1 + (kLow2 - kLow1) * 2 / 3}}},
        ResponseCase{"LongFrameRunsEveryStep", SignalFilter::kLowPass, 300.0f, 0.0f, 1.0f, {{330, 0.9f}}},
        ResponseCase{"SmoothstepAveragesThePreviousTwoInputs",
                     SignalFilter::kSmoothstepAverage,
                     60.0f,
                     0.0f,
                     1.0f,
                     {{30, 0.0f}, {30, 0.0f}, {30, 0.5f}, {15, 0.75f}, {15, 1.0f}, {300, 1.0f}}},
        ResponseCase{"HighPassPassesTheStepAndDecays",
                     SignalFilter::kHighPass,
                     300.0f,
                     0.0f,
                     1.0f,
                     {{30, 0.0f}, {30, kShare300}, {30, kShare300 * kShare300}}},
        ResponseCase{"LowPassAtRestStaysThere", SignalFilter::kLowPass, 300.0f, 3.0f, 3.0f, {{30, 3.0f}, {600, 3.0f}}}),
    [](const ::testing::TestParamInfo<ResponseCase>& param) { return std::string(param.param.name); });

TEST(SignalFilterTest, SteadyStateHoldsForLowPassAndSmoothstepAndDecaysForHighPass)
{
    for (int kind : {SignalFilter::kLowPass, SignalFilter::kSmoothstepAverage}) {
        SignalFilter filter(kind, 150.0f, 0.0f);
        filter.SetTargetValue(1.0f);
        // Stops in mid-motion, 5 ms past the third step, so the filter holds mixed inputs and
        // outputs that the steady state must overwrite in full.
        filter.Update(95);
        filter.SetSteadyState(5.0f);
        EXPECT_EQ(5.0f, filter.GetTargetValue());
        // 17 ms does not divide the 30 ms step, so the reads fall at many points between steps.
        // The 850 ms in all outlast the six-step window, and an old input left in it would show.
        for (int i = 0; i < 50; ++i) {
            filter.Update(17);
            ASSERT_NEAR(5.0f, filter.GetFilteredValue(), kTolerance) << "kind " << kind << ", update " << i;
        }
    }

    SignalFilter highPass(SignalFilter::kHighPass, 300.0f, 0.0f);
    // For a high-pass this sets the last output to 5 as well as the input. The input then stays
    // still, so nothing feeds the output and it fades.
    highPass.SetSteadyState(5.0f);
    // Each step keeps kShare300 of the last output: 5 e, 5 e^2, ...
    highPass.Update(60);
    // Two steps have run, but the read shows the first of them, about 3.97.
    EXPECT_NEAR(5.0f * kShare300, highPass.GetFilteredValue(), kTolerance);
    // A further hundred steps multiply the value by 0.1 ten times over, far below the limit.
    highPass.Update(3000);
    EXPECT_LT(std::fabs(highPass.GetFilteredValue()), 1e-3f);
}

TEST(SignalFilterTest, LongWindowIsCut)
{
    // 1e9 ms would ask for some 33 million steps of 30 ms. This first filter only gives the
    // capture below something to assign to.
    SignalFilter filter(SignalFilter::kSmoothstepAverage, 1e9f, 0.0f);
    const std::string logged =
        qx::testsupport::CapturedStderr([&] { filter = SignalFilter(SignalFilter::kSmoothstepAverage, 1e9f, 0.0f); });
    EXPECT_EQ(static_cast<size_t>(SignalFilter::kMaxWindowSteps), filter.GetFeedforward().size());
    EXPECT_NE(std::string::npos, logged.find("cut")) << logged;
    float sum = 0.0f;
    for (float b : filter.GetFeedforward())
        sum += b;
    // The weights must be scaled for the window as cut, not as asked for, or a steady input would
    // not come out unchanged. The tolerance is wider because the rounding of all the weights adds
    // up.
    EXPECT_NEAR(1.0f, sum, 1e-4f);
}

const float kNaN = std::numeric_limits<float>::quiet_NaN();
const float kInfinity = std::numeric_limits<float>::infinity();

struct RefusalCase {
    const char* name;
    // Called inside the capture, since in some cases it is the constructor that refuses its
    // argument.
    std::function<SignalFilter()> make;
    // Runs on the filter after it was made and set toward 1.
    std::function<void(SignalFilter&)> act;
    // The target expected afterwards: a refused call leaves the 1 that was set before it.
    float target;
    // The value after one update of 60 ms, which shows the output of the first step: kLow1 for a
    // 300 ms low-pass from 0, or 1 for a filter that follows at once.
    float valueAfter60;
};

void PrintTo(const RefusalCase& c, std::ostream* os)
{
    *os << c.name;
}

class SignalFilterRefusal : public ::testing::TestWithParam<RefusalCase> {};

// The valid filter for the cases in which a later call is the one refused.
SignalFilter LowPass()
{
    return SignalFilter(SignalFilter::kLowPass, 300.0f, 0.0f);
}

TEST_P(SignalFilterRefusal, LogsAndKeepsTheFilterSound)
{
    const RefusalCase& c = GetParam();
    // A vector lets the filter be made inside the capture and used after it without needing a
    // default constructor.
    std::vector<SignalFilter> filter;
    const std::string logged = qx::testsupport::CapturedStderr([&] {
        filter.push_back(c.make());
        filter[0].SetTargetValue(1.0f);
        c.act(filter[0]);
    });
    EXPECT_NE(std::string::npos, logged.find("refused")) << logged;
    EXPECT_EQ(c.target, filter[0].GetTargetValue());
    // Also shows that a refused update left the clock alone: had the -40 counted, just 20 ms would
    // have passed, no step would have run and the value would still be 0.
    filter[0].Update(60);
    EXPECT_NEAR(c.valueAfter60, filter[0].GetFilteredValue(), kTolerance);
}

// A refused constructor argument still gives a working filter. An infinite start is replaced by 0,
// so the value climbs to kLow1 as usual, and an unknown kind follows the target at once. With a
// NaN time the smoothstep reads 0 at 60 ms because the newest input has weight 0 in its window.
INSTANTIATE_TEST_SUITE_P(
    Arguments, SignalFilterRefusal,
    ::testing::Values(
        RefusalCase{"NaNTarget", LowPass, [](SignalFilter& f) { f.SetTargetValue(kNaN); }, 1.0f, kLow1},
        RefusalCase{"InfiniteTarget", LowPass, [](SignalFilter& f) { f.SetTargetValue(-kInfinity); }, 1.0f, kLow1},
        RefusalCase{"NaNSteadyState", LowPass, [](SignalFilter& f) { f.SetSteadyState(kNaN); }, 1.0f, kLow1},
        RefusalCase{"NegativeUpdate", LowPass, [](SignalFilter& f) { f.Update(-40); }, 1.0f, kLow1},
        // A time that is no length follows the target at once.
        RefusalCase{"NegativeTime", [] { return SignalFilter(SignalFilter::kLowPass, -300.0f, 0.0f); },
                    [](SignalFilter&) {}, 1.0f, 1.0f},
        RefusalCase{"NaNTime", [] { return SignalFilter(SignalFilter::kSmoothstepAverage, kNaN, 0.0f); },
                    [](SignalFilter&) {}, 1.0f, 0.0f},
        RefusalCase{"InfiniteStart", [] { return SignalFilter(SignalFilter::kLowPass, 300.0f, kInfinity); },
                    [](SignalFilter&) {}, 1.0f, kLow1},
        RefusalCase{"UnknownKind", [] { return SignalFilter(7, 300.0f, 0.0f); }, [](SignalFilter&) {}, 1.0f,
                    1.0f}),
    [](const ::testing::TestParamInfo<RefusalCase>& param) { return std::string(param.param.name); });

}  // namespace
