/*
 * Turns the language variables of the environment into one of the game's language numbers:
 * FromEnvironment copies them into strings, and GetDeviceLanguage tries those in order through
 * GetGameLanguage until one gives a number other than 0.
 */
#include "zarn/gamedata/DeviceLocale.h"

#include <cctype>
#include <cstdlib>

namespace zarn {
namespace gamedata {

namespace {

// A variable set to an empty text counts as unset, so an empty LC_ALL leaves the choice to
// LC_MESSAGES or LANG.
const char* Environment(const char* name)
{
    const char* value = std::getenv(name);
    return value && *value ? value : nullptr;
}

}  // namespace

DeviceLocale DeviceLocale::FromEnvironment()
{
    DeviceLocale locale;
    if (const char* list = Environment("LANGUAGE")) {
        std::string entry;
        for (const char* p = list;; ++p) {
            // The end of the text closes an entry just as ':' does, or the last one would be lost;
            // "fr::de" gives "fr" and "de".
            if (*p == ':' || *p == '\0') {
                if (!entry.empty())
                    locale.m_PreferredLanguages.push_back(entry);
                entry.clear();
                if (*p == '\0')
                    break;
            } else {
                entry += *p;
            }
        }
    }
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        if (const char* value = Environment(name)) {
            locale.m_CurrentLocale = value;
            break;
        }
    }
    return locale;
}

int GetGameLanguage(const std::string& entry)
{
    static const char* const kCodes[] = {"en", "fr", "de", "it", "ja", "es", "zh", "ko"};
    if (entry.size() < 2)
        return 0;
    // The cast keeps tolower within its defined range when char is signed and the byte is above
    // 127.
    const char prefix[2] = {static_cast<char>(std::tolower(static_cast<unsigned char>(entry[0]))),
                            static_cast<char>(std::tolower(static_cast<unsigned char>(entry[1])))};
    for (int i = 0; i < 8; ++i) {
        if (prefix[0] == kCodes[i][0] && prefix[1] == kCodes[i][1])
            return i + 1;
    }
    return 0;
}

int GetDeviceLanguage(const DeviceLocale& locale, int fallback)
{
    for (const std::string& entry : locale.m_PreferredLanguages) {
        if (const int language = GetGameLanguage(entry))
            return language;
    }
    if (const int language = GetGameLanguage(locale.m_CurrentLocale))
        return language;
    return fallback;
}

}  // namespace gamedata
}  // namespace zarn
