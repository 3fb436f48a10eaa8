/*
 * Checks that adding two constraints adds each field separately, modulo 65536 and without a carry:
 * {65535, 2} plus {1, 3} gives {0, 5}, not {0, 6}.
 */
#include "qx/ui/Constraint.h"

#include <gtest/gtest.h>

#include "WidgetTestKit.h"

namespace {

using qx::ui::Constraint;

TEST(Constraint, SumsFieldByFieldWrappingAtSixteenBits)
{
    struct Case {
        const char* name;
        Constraint a;
        Constraint b;
        Constraint sum;
    };
    const Case cases[] = {
        {"small", {50, 1}, {100, 0}, {150, 1}},
        {"base wraps alone", {65535, 2}, {1, 3}, {0, 5}},
        {"stretch wraps alone", {7, 65535}, {8, 2}, {15, 1}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.a + c.b, c.sum) << c.name;
}

}  // namespace
