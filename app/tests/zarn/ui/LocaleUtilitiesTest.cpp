#include "zarn/ui/LocaleUtilities.h"

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace ui
}  // namespace zarn
