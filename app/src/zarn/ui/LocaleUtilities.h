#pragma once
// The game's languages: their codes (the game's own, the friends
// service's and the account backend's), their string folders, their
// number and time separators, the loading of their string table, the
// addresses of the legal pages, and the one-entry caches of the bounty and
// race-time texts the HUD and the result screens ask for every frame.
//
// A language's strings live in the bundle's folder "/published/stringdata/"
// + its folder name and are mounted at one fixed place, so every string
// path names no language. Each load or reload replaces that mount, so a
// text the new language lacks is missing rather than the old language's.
//
// The device's preferred language (the Part of the options that fills an
// unchosen language) is zarn::gamedata::GetDeviceLanguage, and the mapping
// of one device code zarn::gamedata::GetGameLanguage.
//
// All static; game thread (start-up and screen handlers); the caches are
// unguarded process-wide state.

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
    static const wchar_t* const kStringFolder;     // "/published/data/stringdata"
    static const wchar_t* const kStringTablePath;  // kStringFolder + "/zarn_sirenrun_iphone.bin"
    // The bundle folder (below the resource folder) holding one folder per
    // language: "/published/stringdata/".
    static const wchar_t* const kBundleStringFolder;
    // The formats of the cached texts: a bounty without "BOUNTY_FORMAT" in
    // the table, and every race time.
    static const wchar_t* const kDefaultBountyFormat;  // "{0:n}"
    static const wchar_t* const kTimeFormat;           // "{0:0s2}"
    static const wchar_t* const kBountyFormatId;       // "BOUNTY_FORMAT"

    // The codes of a language; "undefined" for a value outside 1 to 8.
    // The game's ("en", "fr", "de", "it", "ja", "es", "zh", "ko").
    static qx::String GetLocaleCode(int locale);
    // The friends service's (Chinese "zh_Hans").
    static qx::String GetDuelnetLocaleCode(int locale);
    // The account backend's (Japanese "ja_jp", Chinese "zh_cn", Korean
    // "ko_kr").
    static qx::String GetCorvidLocaleCode(int locale);
    // The string folder ("ENG_US", "FRE_FR", ... "CHS_CN", "KOR_KR"); empty
    // for a value outside 1 to 8.
    static qx::String GetLocalePath(int locale);

    // The legal pages: the legal site's base address (the machine setting
    // legal_url) + "legal/terms/", "legal/privacy/" or "legal/eula/" + the
    // page code ("en" ... Chinese "sc") + "/". Empty for a value outside 1
    // to 8.
    static qx::String GetTermsOfServiceURL(int locale);
    static qx::String GetPrivacyPolicyURL(int locale);
    static qx::String GetEULAURL(int locale);

    // The separators of the language put in qx::FormatOptions::Default:
    // the defaults ('.' ',' 3 ':' ':' '.') changed for French (decimal ',',
    // groups U+00A0) and for German, Italian and Spanish (decimal ',',
    // groups '.', fraction ','). A value outside 1 to 8 keeps the defaults.
    static void SetFormatOptions(int locale);

    // The first load, at start-up: the separators, the language's folder
    // mounted at kStringFolder (replacing any earlier mount there), its
    // table loaded, the caches refilled. A value outside 1 to 8 loads
    // English, with a log line. False when there is no file system or text
    // manager to load with.
    static bool LoadStrings(int locale);
    // A change of language while running: as LoadStrings, every loaded
    // table read again from its path and the glyph images dropped, so texts
    // are drawn anew in the new language's characters. The caller clears
    // the layouts' cached texts (qx::layout::LayoutData::ClearCachedStrings).
    static bool ReloadStrings(int locale);

    // The bounty amount in the language's "BOUNTY_FORMAT" ("{0:n}" when the
    // table lacks it): the text around the placeholder stays. The same
    // amount twice formats once.
    static qx::String GetBountyString(int amount);
    // The race time by "{0:0s2}": hundredths of seconds, minutes from a
    // minute on, hours from an hour on, each shown field padded ("05.25",
    // "01:15.50", "01:02:05.00"). A time below zero reads as zero; one that
    // is not a number as "".
    static qx::String GetTimeString(float seconds);

private:
    static bool InternalLoad(int locale, bool reload);
};

// Refills the cached formats from the current string table and forgets
// the cached texts.
void LoadCachedStrings();

}  // namespace ui
}  // namespace zarn
