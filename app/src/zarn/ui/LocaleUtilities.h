#pragma once
// The game's languages: their codes and the loading of their string table.
// A language's strings live in the bundle's folder of its code and are
// mounted at one fixed place, so every string path names no language.

#include "qx/QXString.h"

namespace zarn {
namespace ui {

class LocaleUtilities {
public:
    enum Locale {
        kUndefined = 0,
        kEnglish = 1,
        kFrench = 2,
        kGerman = 3,
        kItalian = 4,
        kJapanese = 5,
        kSpanish = 6,
        kChinese = 7,
        kKorean = 8,
    };

    // Where the current language is mounted, and its table there.
    static const wchar_t* const kStringFolder;
    static const wchar_t* const kStringTablePath;
    // The bundle folder (below the resource folder) holding one folder per code.
    static const wchar_t* const kBundleStringFolder;

    // The code of a language ("ENG_US", "FRE_FR", ...); English for a value
    // outside 1 to 8.
    static qx::String GetLocaleCode(int locale);
    // Mounts the language's folder and loads its table; a value outside 1 to
    // 8 loads English, with a log line. False when there is no file system
    // or text manager to load with.
    static bool LoadStrings(int locale);

    // The time as the race screens write it: minutes always, both fields
    // padded, hundredths of a second ("00:05.50", "01:15.50", "01:02:05.00"
    // past an hour). A time below zero reads as zero; one that is not a
    // number as "".
    static qx::String GetTimeString(float seconds);
};

}  // namespace ui
}  // namespace zarn
