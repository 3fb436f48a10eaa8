#pragma once
// The sample string tables: the same few ids in English and in French, so
// that the program can show its texts by id and switch language. Each is
// the ".sb" database the engine's string-table reader takes (whatever the
// ".bin" name says):
//     root."stringdata"."stringpairs"[i]."stringid" / ."string"
// One folder per language under "published/stringdata", as the locale code
// mounts them at "/published/data/stringdata".
//
//   id              English          French
//   MENU_PLAY       Play             Jouer
//   MENU_OPTIONS    Options          Options
//   GREETING        Hello, {0}!      Bonjour, {0} !
//   BOUNTY_FORMAT   {0:n}            {0:n}
//   RACE_TIME       Time {0:0s2}     Temps {0:0s2}
//   SAMPLE_BAR      Fill             Remplir
//   SAMPLE_LANGUAGE Français         English (the other language)
//
// and a pseudo-German table (GER_DE) of the English texts marked "[DE] ",
// its bounty format "${0:n}", for the German separators;
// and the titles, names and makers that the game content names
// (SampleGameContent.h): RANK_*, TIER_*, EVENT_*, CAR_MAKER_*, CAR_MODEL_*,
// the texts of the loading screens (SampleLoadingStrings.h) and the radial
// menu's labels (SampleRadialMenu.h).

#include <string>

namespace samplecontent {

// Below the resource folder.
extern const char kSampleStringFolder[];         // "published/stringdata"
extern const char kSampleEnglishStringFolder[];  // ".../ENG_US"
extern const char kSampleFrenchStringFolder[];   // ".../FRE_FR"
extern const char kSampleEnglishStringTablePath[];
extern const char kSampleFrenchStringTablePath[];
extern const char kSampleGermanStringTablePath[];
// The Japanese slot's long-text table (JPN_JP): every English text marked
// "[JA] " with each vowel outside braces written three times, about two
// thirds longer, so that the screens' texts are seen to wrap, page and fit
// in a language that takes more room; the placeholders stay as they are.
extern const char kSampleLongTextStringTablePath[];

// The whole table file; empty when it cannot be made.
std::string MakeSampleEnglishStringTable();
std::string MakeSampleFrenchStringTable();
std::string MakeSampleGermanStringTable();
std::string MakeSampleLongTextStringTable();

}  // namespace samplecontent
