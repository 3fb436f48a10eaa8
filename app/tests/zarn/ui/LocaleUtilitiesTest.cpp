#include "zarn/ui/LocaleUtilities.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace zarn {
namespace ui {
namespace {

TEST(LocaleUtilitiesTest, EachLanguageHasItsCodeAndAnUnknownOneIsEnglish)
{
    const struct {
        int locale;
        const wchar_t* code;
    } cases[] = {
        {1, L"ENG_US"}, {2, L"FRE_FR"}, {3, L"GER_DE"}, {4, L"ITA_IT"}, {5, L"JPN_JP"}, {6, L"SPA_ES"},
        {7, L"CHI_CN"}, {8, L"KOR_KR"}, {0, L"ENG_US"}, {9, L"ENG_US"}, {-1, L"ENG_US"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.locale);
        EXPECT_EQ(std::wstring(c.code), std::wstring(LocaleUtilities::GetLocaleCode(c.locale).c_str()));
    }
}

TEST(LocaleUtilitiesTest, TimesReadAsMinutesSecondsAndHundredths)
{
    const struct {
        const char* name;
        float seconds;
        const wchar_t* text;
    } cases[] = {
        {"under a minute", 5.5f, L"00:05.50"},
        {"over a minute", 75.5f, L"01:15.50"},
        {"zero", 0.0f, L"00:00.00"},
        {"hundredths carry into the minute", 59.999f, L"01:00.00"},
        {"past an hour", 3725.0f, L"01:02:05.00"},
        {"a clock run past its end", -3.0f, L"00:00.00"},
        {"not a number", std::nanf(""), L""},
        {"infinite", std::numeric_limits<float>::infinity(), L""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(std::wstring(c.text), std::wstring(LocaleUtilities::GetTimeString(c.seconds).c_str()));
    }
}

}  // namespace
}  // namespace ui
}  // namespace zarn
