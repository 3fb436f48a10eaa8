/*
 * Checks the guard macros, which make a function return early on a bad value and write one line
 * about it, and the IsFinite test for floats. Small functions each hold one guard and report
 * through their return value or an output argument. The tests call them with refused and accepted
 * values on a channel whose listener records the lines, then compare results, outputs and lines. A
 * counter inside one message shows whether the message was formatted at all.
 */
#include "qx/log/Guard.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// Stands at the end of a channel and keeps each message it is handed, in order of arrival, so a
// test can compare the whole output at once.
class LineRecorder : public qx::log::ILogListener {
public:
    void OnMessage(const qx::log::LogBuffer&, const qx::log::LogBuffer&, const char* text, int length) override
    {
        // Built from the pointer and the length, so no terminator is needed and the text outlives
        // the call.
        lines.emplace_back(text, static_cast<size_t>(length));
    }
    std::vector<std::string> lines;
};

// Small entry points guarded the way engine code guards its own.
int Halve(qx::log::LogBuffer& channel, int value, int* formatted = nullptr)
{
    // The message counts its own evaluations when a counter is passed, and otherwise prints the
    // value. Comparing with != 0 also catches negative odd values, whose remainder is -1.
    QX_FAIL_COND_V(value % 2 != 0, channel, -1, "odd value " << (formatted ? ++*formatted : value));
    return value / 2;
}

void Store(qx::log::LogBuffer& channel, int value, int& stored)
{
    // Comes before the assignment, so a refused value leaves the output as it was. Without a
    // message the line ends after the condition.
    QX_FAIL_COND(value < 0, channel);
    stored = value;
}

void Place(qx::log::LogBuffer& channel, float x, float y, float z, std::vector<float>& stored)
{
    // One non-finite value refuses all three; the line then lists the names as written here and
    // every value in order, the good ones included.
    QX_FAIL_NOT_FINITE(channel, x, y, z);
    stored = {x, y, z};
}

bool Scale(qx::log::LogBuffer& channel, float factor, float& stored)
{
    // The value to return comes before the values to test.
    QX_FAIL_NOT_FINITE_V(channel, false, factor);
    stored = factor;
    return true;
}

// Compiles only while the guard is a single statement: a guard that
// expanded to a braced block and a semicolon would leave the else alone.
int Classify(qx::log::LogBuffer& channel, bool guarded, int value)
{
    if (guarded)
        QX_FAIL_COND_V(value < 0, channel, 0);
    else
        return 2;
    // Reached only when the guard lets the value through: guarded 1 gives 1, guarded -1 gives 0,
    // and unguarded -1 gives 2 without a line.
    return 1;
}

TEST(GuardTest, ARefusalWritesOneLineNamingTheFunctionAndTheConditionAndReturns)
{
    LineRecorder recorder;
    qx::log::LogBuffer channel("GuardTest/warn", &recorder, true, false);

    EXPECT_EQ(Halve(channel, 3), -1);
    // The outputs start with known values, so an unchanged one proves that the function returned
    // before storing.
    int stored = 7;
    Store(channel, -2, stored);
    EXPECT_EQ(stored, 7);
    std::vector<float> placed = {1, 2, 3};
    Place(channel, 4, kNaN, -kInf, placed);
    EXPECT_EQ(placed, (std::vector<float>{1, 2, 3}));
    float factor = 0.5f;
    EXPECT_FALSE(Scale(channel, kInf, factor));
    EXPECT_EQ(factor, 0.5f);

    // Comparing the full list also rules out extra lines. The conditions appear as their source
    // text, not as their results.
    EXPECT_EQ(recorder.lines, (std::vector<std::string>{
                                  "Halve: refused, value % 2 != 0: odd value 3\n",
                                  "Store: refused, value < 0\n",
                                  "Place: refused, not finite: x, y, z = 4, nan, -inf\n",
                                  "Scale: refused, not finite: factor = inf\n",
                              }));
}

TEST(GuardTest, AcceptedValuesPassWithoutALineAndWithoutFormattingTheMessage)
{
    LineRecorder recorder;
    qx::log::LogBuffer channel("GuardTest/warn", &recorder, true, false);
    int formatted = 0;

    EXPECT_EQ(Halve(channel, 8, &formatted), 4);
    int stored = 7;
    Store(channel, 0, stored);
    EXPECT_EQ(stored, 0);
    std::vector<float> placed;
    // Negative zero and the largest float are at the edges of what counts as finite and must pass.
    Place(channel, 1, -0.0f, std::numeric_limits<float>::max(), placed);
    EXPECT_EQ(placed, (std::vector<float>{1, -0.0f, std::numeric_limits<float>::max()}));
    float factor = 0;
    EXPECT_TRUE(Scale(channel, std::numeric_limits<float>::denorm_min(), factor));
    EXPECT_EQ(factor, std::numeric_limits<float>::denorm_min());

    EXPECT_EQ(formatted, 0);
    EXPECT_TRUE(recorder.lines.empty());
}

// Switching a channel off silences the report, not the check: callers still get -1 or false, and
// the message expression is not evaluated.
TEST(GuardTest, ADisabledChannelGetsNothingButTheGuardStillRefuses)
{
    LineRecorder recorder;
    qx::log::LogBuffer channel("GuardTest/trace", &recorder, false, false);
    int formatted = 0;

    EXPECT_EQ(Halve(channel, 5, &formatted), -1);
    float factor = 2;
    EXPECT_FALSE(Scale(channel, kNaN, factor));
    EXPECT_EQ(factor, 2);

    EXPECT_EQ(formatted, 0);
    EXPECT_TRUE(recorder.lines.empty());
    EXPECT_EQ(channel.GetPendingLength(), 0);
}

// A value is sent down each branch, and only the refused one may write a line.
TEST(GuardTest, EachGuardIsOneStatementInAnUnbracedIfElse)
{
    LineRecorder recorder;
    qx::log::LogBuffer channel("GuardTest/warn", &recorder, true, false);
    EXPECT_EQ(Classify(channel, true, 1), 1);
    EXPECT_EQ(Classify(channel, false, -1), 2);
    EXPECT_EQ(Classify(channel, true, -1), 0);
    EXPECT_EQ(recorder.lines, (std::vector<std::string>{"Classify: refused, value < 0\n"}));
}

TEST(GuardTest, IsFiniteRefusesNaNAndBothInfinitiesInAnyPosition)
{
    struct Case {
        const char* name;
        float value;
        bool finite;
    };
    const Case cases[] = {
        {"zero", 0.0f, true},
        {"negative zero", -0.0f, true},
        {"largest", std::numeric_limits<float>::max(), true},
        {"lowest", std::numeric_limits<float>::lowest(), true},
        {"denormal", std::numeric_limits<float>::denorm_min(), true},
        {"NaN", kNaN, false},
        {"negative NaN", -kNaN, false},
        {"+inf", kInf, false},
        {"-inf", -kInf, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(qx::IsFinite(c.value), c.finite) << c.name;
        EXPECT_EQ(qx::IsFinite(c.value, 1.0f, 2.0f), c.finite) << c.name << " first";
        EXPECT_EQ(qx::IsFinite(1.0f, 2.0f, c.value), c.finite) << c.name << " last";
        const float run[4] = {1.0f, 2.0f, c.value, 3.0f};
        // The tested value is at index 2, so a count of 4 covers it, while the count of 2 below
        // stops just before it.
        EXPECT_EQ(qx::IsFinite(run, 4), c.finite) << c.name << " in a run";
        EXPECT_TRUE(qx::IsFinite(run, 2)) << c.name << ": only count values are read";
    }
    // The cast picks the pointer and count form. An empty run counts as finite, and with a count
    // of 0 the null pointer is not read.
    EXPECT_TRUE(qx::IsFinite(static_cast<const float*>(nullptr), 0));
}

}  // namespace
