// The kinds of debug-menu action: annotations and what choosing does.
#include <gtest/gtest.h>

#include <boost/function.hpp>

#include <string>

#include "qx/debug/BooleanAction.h"
#include "qx/debug/BooleanValueAction.h"
#include "qx/debug/ChoiceAction.h"
#include "qx/debug/FloatAction.h"
#include "qx/debug/FunctionAction.h"
#include "qx/debug/NodeAction.h"

namespace {

qx::String W(const char* s)
{
    return qx::StringFromCString(s);
}

// Annotations for true and false are a single wide character each, built from its code.
const qx::String kTick(1, static_cast<wchar_t>(0x2714));
const qx::String kCross(1, static_cast<wchar_t>(0x2718));

TEST(DebugActionsTest, BooleanValueActionFlipsItsVariable)
{
    bool value = true;
    qx::debug::BooleanValueAction action(&value);
    EXPECT_EQ(action.GetAnnotation(), kTick);
    // Choosing the item writes the variable itself; the annotation is then worked out from the new
    // value.
    action.OnAction();
    EXPECT_FALSE(value);
    EXPECT_EQ(action.GetAnnotation(), kCross);
    EXPECT_TRUE(action.Actionable());
}

TEST(DebugActionsTest, BooleanActionSetsTheNegationOfItsGetter)
{
    bool stored = false;
    // Shows that one choice calls the setter once, with the opposite of what the getter returned.
    int sets = 0;
    qx::debug::BooleanAction action([&stored] { return stored; }, [&](bool v) { stored = v; ++sets; });
    EXPECT_EQ(action.GetAnnotation(), kCross);
    action.OnAction();
    EXPECT_TRUE(stored);
    EXPECT_EQ(sets, 1);
    EXPECT_EQ(action.GetAnnotation(), kTick);
}

TEST(DebugActionsTest, FloatAnnotationHasTwoDecimals)
{
    struct Case {
        float value;
        const char* text;
    };
    // Rounding gives 1234.57 for 1234.567, and -0.004 keeps its sign as "-0.00". Values such as 7
    // lie outside the range of -1 to 1 given below and are still shown as they are.
    const Case cases[] = {
        {0.5f, "0.50"}, {-3.0f, "-3.00"}, {1234.567f, "1234.57"}, {0.0f, "0.00"}, {-0.004f, "-0.00"}, {7.0f, "7.00"},
    };
    for (const Case& c : cases) {
        const float v = c.value;
        qx::debug::FloatAction action([v] { return v; }, [](float) {}, -1.0f, 1.0f);
        EXPECT_EQ(qx::StringToStdString(action.GetAnnotation()), c.text);
    }
}

TEST(DebugActionsTest, ChoosingANumberOrACommand)
{
    int calls = 0;
    const float one = 1.0f;
    qx::debug::FloatAction number([one] { return one; }, [&calls](float) { ++calls; }, 0.0f, 2.0f);
    // The getter and setter are both present, so the zero count shows that choosing does not call
    // the setter.
    number.OnAction();
    EXPECT_EQ(calls, 0) << "a number changes only through its slider";

    qx::debug::FunctionAction command([&calls] { ++calls; });
    EXPECT_TRUE(command.GetAnnotation().empty());
    command.OnAction();
    EXPECT_EQ(calls, 1);
}

TEST(DebugActionsTest, EmptyFunctionsFailWhenUsed)
{
    // Construction accepts an empty function; the exception comes only when the action calls it.
    qx::debug::FunctionAction command((boost::function<void()>()));
    EXPECT_THROW(command.OnAction(), boost::bad_function_call);
    qx::debug::BooleanAction flag((boost::function<bool()>()), boost::function<void(bool)>());
    EXPECT_THROW(flag.GetAnnotation(), boost::bad_function_call);
}

TEST(DebugActionsTest, BranchEntriesOpenInsteadOfActing)
{
    qx::debug::NodeAction node;
    EXPECT_FALSE(node.Actionable());
    EXPECT_EQ(qx::StringToStdString(node.GetAnnotation()), "...");
    // Passes as long as the call returns without throwing.
    node.OnAction();
}

TEST(DebugActionsTest, ChoiceOffersEveryNameButShowsTheFirstNameOfAValue)
{
    int value = 2;
    // The action keeps the variable's address, so changes made directly to value show in the next
    // annotation.
    qx::debug::ChoiceAction<int> choice(&value);
    choice.Add(W("Two"), 2);
    choice.Add(W("One"), 1);
    choice.Add(W("Deux"), 2);
    // Every added name stays selectable, but the names used for display hold one entry per value.
    // "Deux" repeats the value 2, so three choices give two names and "Two" is kept.
    ASSERT_EQ(choice.m_Choices.size(), 3u);
    EXPECT_EQ(qx::StringToStdString(choice.m_Choices[2].name), "Deux");
    ASSERT_EQ(choice.m_Names.size(), 2u);
    EXPECT_EQ(choice.m_Names[0].first, 1) << "names are kept in value order";
    EXPECT_EQ(qx::StringToStdString(choice.GetAnnotation()), "Two");

    value = 0;
    // Picking "Deux" stores 2, which is then displayed under its first name, "Two".
    choice.m_Choices[2].function();
    EXPECT_EQ(value, 2);
    EXPECT_EQ(qx::StringToStdString(choice.GetAnnotation()), "Two");
    choice.m_Choices[1].function();
    EXPECT_EQ(qx::StringToStdString(choice.GetAnnotation()), "One");

    // The values lie below, between and above nothing named: only 1 and 2 have names, so each of
    // these shows a question mark.
    for (int unnamed : {0, 3, -1}) {
        value = unnamed;
        EXPECT_EQ(qx::StringToStdString(choice.GetAnnotation()), "?") << unnamed;
    }
    choice.OnAction();
    // The -1 is left over from the last round of the loop.
    EXPECT_EQ(value, -1) << "choosing the item itself changes nothing";
}

}  // namespace
