/*
 * Checks how a device's language settings are turned into a game language number. Table tests feed
 * hand-built DeviceLocale values and bare codes to the lookup functions. The fixture tests change
 * real environment variables and let DeviceLocale::FromEnvironment build the value. The fixture
 * notes each variable before changing it and puts it back afterwards, so later tests in the same
 * process meet the old environment.
 */
#include "zarn/gamedata/DeviceLocale.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

using zarn::gamedata::DeviceLocale;
using zarn::gamedata::GetDeviceLanguage;

TEST(DeviceLocaleTest, TheFirstGameLanguageWins)
{
    // In the "english" row the answer 1 comes from en_GB itself: had it been passed over, fr_FR
    // would have given 2.
    const struct {
        const char* name;
        DeviceLocale locale;
        // The expected number. A 0 here also makes the loop pass 0 as the fallback, in place of
        // the usual 1.
        int language;
    } cases[] = {
        {"nothing known", {{}, ""}, 1},
        {"C locale", {{}, "C"}, 1},
        {"POSIX", {{}, "POSIX"}, 1},
        {"current locale", {{}, "de_DE.UTF-8"}, 3},
        {"preferred before current", {{"ja_JP"}, "de_DE.UTF-8"}, 5},
        {"unsupported preferred skipped", {{"pt_BR", "nl", "ko"}, "fr_FR"}, 8},
        {"all preferred unsupported", {{"pt", "ru"}, "it_IT"}, 4},
        {"all unsupported", {{"pt", "ru"}, "sv_SE"}, 1},
        {"case ignored", {{"ZH-hans"}, ""}, 7},
        {"two letters suffice", {{"es"}, ""}, 6},
        {"one letter is not a language", {{"e"}, "f"}, 1},
        {"english", {{"en_GB"}, "fr_FR"}, 1},
        {"Dutch then German", {{"nl", "de"}, ""}, 3},
        // The fallback is told apart from a found English.
        {"only Dutch, in Dutch", {{"nl"}, "nl_NL.UTF-8"}, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GetDeviceLanguage(c.locale, c.language == 0 ? 0 : 1), c.language) << c.name;
}

TEST(DeviceLocaleTest, OneDeviceCodeMapsOnItsFirstTwoLetters)
{
    // Letters after the second play no part: "zh-Hant" gives 7, and "xx_EN" gives 0 although EN
    // follows.
    const struct {
        const char* code;
        int language;
    } cases[] = {
        {"EN", 1}, {"en_US", 1}, {"en-GB", 1}, {"zh-Hant", 7}, {"KO", 8},
        {"n", 0},  {"", 0},      {"nl", 0},    {"e", 0},       {"xx_EN", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(zarn::gamedata::GetGameLanguage(c.code), c.language) << c.code;
}

// Sets environment variables for one test and puts them back.
class EnvironmentTest : public ::testing::Test {
protected:
    void Set(const char* name, const char* value)
    {
        const char* old = std::getenv(name);
        // Copies the text before setenv can invalidate the pointer from getenv. The flag keeps an
        // unset variable apart from one set to an empty text.
        m_Saved.push_back({name, old != nullptr, old ? old : ""});
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    void TearDown() override
    {
        // Goes backwards so that a variable set twice ends with its oldest value.
        for (auto it = m_Saved.rbegin(); it != m_Saved.rend(); ++it) {
            if (it->set)
                setenv(it->name.c_str(), it->value.c_str(), 1);
            else
                unsetenv(it->name.c_str());
        }
    }

private:
    struct Saved {
        std::string name;
        bool set;
        std::string value;
    };
    std::vector<Saved> m_Saved;
};

TEST_F(EnvironmentTest, ReadsTheLanguageListAndTheFirstLocaleSet)
{
    Set("LANGUAGE", "pt_BR::fr");
    Set("LC_ALL", "");
    Set("LC_MESSAGES", "it_IT.UTF-8");
    Set("LANG", "de_DE.UTF-8");
    const DeviceLocale locale = DeviceLocale::FromEnvironment();
    EXPECT_EQ(locale.m_PreferredLanguages, (std::vector<std::string>{"pt_BR", "fr"})) << "empty entries dropped";
    EXPECT_EQ(locale.m_CurrentLocale, "it_IT.UTF-8") << "an empty LC_ALL counts as unset";
    // pt is not a game language, so fr answers 2 before the current locale's it, which would be 4,
    // is asked.
    EXPECT_EQ(GetDeviceLanguage(locale, 1), 2);
}

TEST_F(EnvironmentTest, NothingSetMeansNoLanguage)
{
    Set("LANGUAGE", nullptr);
    Set("LC_ALL", nullptr);
    Set("LC_MESSAGES", nullptr);
    Set("LANG", nullptr);
    const DeviceLocale locale = DeviceLocale::FromEnvironment();
    EXPECT_TRUE(locale.m_PreferredLanguages.empty());
    EXPECT_EQ(locale.m_CurrentLocale, "");
    EXPECT_EQ(GetDeviceLanguage(locale, 1), 1);
}

}  // namespace
