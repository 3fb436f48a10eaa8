#pragma once
// Shared by the formatter tests: the separators each language sets, and a
// case table row checked both by the formatter and through a placeholder.

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "qx/layout/text/Format.h"
#include "support/Captured.h"

namespace formattest {

using qx::FormatOptions;
using qx::String;

inline FormatOptions German()
{
    FormatOptions o;
    o.decimalPoint = L',';
    o.groupSeparator = L'.';
    o.fractionSeparator = L',';
    return o;
}

inline FormatOptions French()
{
    FormatOptions o;
    o.decimalPoint = L',';
    o.groupSeparator = L'\u00A0';
    return o;
}

template <class T>
struct FormatCase {
    const char* name;
    T value;
    const wchar_t* format;
    const wchar_t* expected;
    // The defaults (English) when null.
    FormatOptions (*options)() = nullptr;
    // A line on "TextFormat/warn" says the format was held to its range or
    // the value refused.
    bool logged = false;
};

template <class T>
void PrintTo(const FormatCase<T>& c, std::ostream* os)
{
    *os << c.name;
}

template <class T>
void ExpectFormats(const FormatCase<T>& c)
{
    const FormatOptions options = c.options ? c.options() : FormatOptions();
    String direct;
    const std::string log = qx::testsupport::CapturedStderr(
        [&] { direct = qx::internal::FormatValue<T>(options, c.value, c.format); });
    EXPECT_EQ(String(c.expected), direct);
    EXPECT_EQ(c.logged, !log.empty()) << log;
    // The same through a placeholder of a text; without a format, in the
    // colon-less form.
    String text = *c.format ? L"<{3:" + String(c.format) + L"}>" : String(L"<{3}>");
    qx::internal::Replace(options, text, 3, c.value);
    EXPECT_EQ(L"<" + String(c.expected) + L">", text);
}

template <class T>
std::string CaseName(const ::testing::TestParamInfo<FormatCase<T>>& caseInfo)
{
    return caseInfo.param.name;
}

}  // namespace formattest
