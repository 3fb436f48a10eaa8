#pragma once
// The languages the device's user prefers, as the environment states them,
// and the game language they choose when the player has chosen none.
//
// On Linux the preferred languages are the ':'-separated list of LANGUAGE
// and the current locale is the first set of LC_ALL, LC_MESSAGES and LANG
// (entries such as "fr", "de_DE.UTF-8", "pt_BR"; "C" and "POSIX" name no
// language).

#include <string>
#include <vector>

namespace zarn {
namespace gamedata {

struct DeviceLocale {
    std::vector<std::string> m_PreferredLanguages;
    std::string m_CurrentLocale;

    // Read from the process environment at the call.
    static DeviceLocale FromEnvironment();
};

// The game language (the numbers of the "Locale" option: 1 English,
// 2 French, 3 German, 4 Italian, 5 Japanese, 6 Spanish, 7 Chinese,
// 8 Korean) of an entry, compared on its first two letters without regard
// to case; 0 when it names none of them.
int GetGameLanguage(const std::string& entry);

// The first preferred language that is a game language, else the current
// locale's language, else fallback.
int GetDeviceLanguage(const DeviceLocale& locale, int fallback);

}  // namespace gamedata
}  // namespace zarn
