/*
 * Checks the default separators, the copying of options as plain values, and the use of one
 * options object by two threads at once. The members are read through Get() or by conversion to
 * the plain type, and FormatValue shows that the copied values really reach the text.
 */
#include "qx/layout/text/FormatOptions.h"

#include <gtest/gtest.h>

#include <thread>

#include "qx/layout/text/Format.h"

namespace {

using qx::FormatOptions;
using qx::String;

TEST(FormatOptionsTest, DefaultsAreTheEnglishSeparators)
{
    const FormatOptions o;
    EXPECT_EQ(L'.', o.decimalPoint.Get());
    EXPECT_EQ(L',', o.groupSeparator.Get());
    EXPECT_EQ(3, o.groupSize.Get());
    EXPECT_EQ(L':', o.hourSeparator.Get());
    EXPECT_EQ(L':', o.minuteSeparator.Get());
    EXPECT_EQ(L'.', o.fractionSeparator.Get());
    // Fails when a member is added or changes its width, a prompt to extend the comparisons around
    // it.
    EXPECT_EQ(24u, sizeof(FormatOptions)) << "six 32-bit members";
    const FormatOptions& d = FormatOptions::Default;
    EXPECT_EQ(o.decimalPoint.Get(), d.decimalPoint.Get());
    EXPECT_EQ(o.groupSeparator.Get(), d.groupSeparator.Get());
    EXPECT_EQ(o.groupSize.Get(), d.groupSize.Get());
    EXPECT_EQ(o.fractionSeparator.Get(), d.fractionSeparator.Get());
}

TEST(FormatOptionsTest, MembersAreWrittenOneByOneAndCopiedAsValues)
{
    FormatOptions german;
    german.decimalPoint = L',';
    german.groupSeparator = L'.';
    german.fractionSeparator = L',';
    const FormatOptions copy = german;
    // Changed after the copy was made, so a copy that shared storage with its source would show
    // L'#' below.
    german.decimalPoint = L'#';
    const wchar_t point = copy.decimalPoint;
    EXPECT_EQ(L',', point) << "a copy keeps its own values";
    EXPECT_EQ(String(L"1.234,50"), qx::internal::FormatValue<float>(copy, 1234.5f, L"n"));
    FormatOptions assigned;
    assigned = copy;
    EXPECT_EQ(String(L"1.234,50"), qx::internal::FormatValue<float>(assigned, 1234.5f, L"n"));
}

// The locale code changes the options on the game thread while a loader
// task formats with them: every text comes out whole in one language's
// separator or the other's, and the sanitizers see no race.
TEST(FormatOptionsTest, ChangingTheOptionsWhileAnotherThreadFormatsIsSafe)
{
    FormatOptions shared;
    // Captures by reference because both threads have to work on the same object; a copy would
    // leave nothing to race on.
    std::thread writer([&] {
        for (int i = 0; i < 2000; ++i)
            shared.groupSeparator = i % 2 ? L'.' : L',';
    });
    // 1234567 in groups of three has seven digits and two separators, so nine characters with the
    // separators at 1 and 5 whichever character the writer stored last.
    for (int i = 0; i < 2000; ++i) {
        const String text = qx::internal::FormatValue<int>(shared, 1234567, L"n");
        ASSERT_EQ(9u, text.size()) << i;
        for (size_t at : {1u, 5u})
            ASSERT_TRUE(text[at] == L'.' || text[at] == L',') << qx::StringToStdString(text);
    }
    writer.join();
}

}  // namespace
