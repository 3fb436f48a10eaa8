/*
 * Builds the sample string tables as whole files in memory, one for each language slot. MakeTable
 * joins this file's own pairs with the lists that the other sample modules supply, turns each pair
 * into a database record and saves the result. The English, French and pseudo-German tables come
 * straight from it. The long-text table instead loads the finished English file back and rewrites
 * its texts in place, so it follows any change to the English one. A step found to have failed
 * ends in an empty string, not in a table with texts left out.
 */
#include "SampleStringTable.h"

#include <cstddef>
#include <cstring>
#include <vector>

#include "qx/QXString.h"
#include "qx/serialization/Array.h"
#include "qx/serialization/Database.h"
#include "qx/serialization/Object.h"

#include "DatabaseBytes.h"
#include "SampleCareerSelect.h"
#include "SampleDriverActionStrings.h"
#include "SampleEventSelect.h"
#include "SampleHUD.h"
#include "SampleHUDChase.h"
#include "SampleHUDGadgets.h"
#include "SampleHUDModes.h"
#include "SampleLoadingStrings.h"
#include "SampleCarSelect.h"
#include "SampleCredits.h"
#include "SampleDuelnet.h"
#include "SampleCareerStats.h"
#include "SampleMultiplayer.h"
#include "SampleMultiplayerStrings.h"
#include "SampleLobbyStrings.h"
#include "SampleMenusStrings.h"
#include "SampleMainMenuScreen.h"
#include "SampleTips.h"
#include "SampleRaceStrings.h"
#include "SampleNewCar.h"
#include "SampleOptions.h"
#include "SamplePause.h"
#include "SampleHelp.h"
#include "SampleQuickRace.h"
#include "SampleRadialMenu.h"
#include "SampleResults.h"
#include "SampleButtonLabels.h"
#include "SampleCareerResults.h"

namespace samplecontent {

// A const at namespace scope is private to its source file by default. The extern declarations in
// the header included above give these external linkage, so that include must stay.
const char kSampleStringFolder[] = "published/stringdata";
const char kSampleEnglishStringFolder[] = "published/stringdata/ENG_US";
const char kSampleFrenchStringFolder[] = "published/stringdata/FRE_FR";
// The file name is the same for all languages; only the locale folder tells the tables apart.
const char kSampleEnglishStringTablePath[] = "published/stringdata/ENG_US/zarn_sirenrun_iphone.bin";
const char kSampleFrenchStringTablePath[] = "published/stringdata/FRE_FR/zarn_sirenrun_iphone.bin";
const char kSampleGermanStringTablePath[] = "published/stringdata/GER_DE/zarn_sirenrun_iphone.bin";
const char kSampleLongTextStringTablePath[] = "published/stringdata/JPN_JP/zarn_sirenrun_iphone.bin";

namespace {

namespace sb = qx::serialization;

// Two borrowed pointers and no ownership: whatever they point at must outlive the pair. That is
// what lets MakeTable repoint a text without copying the others.
struct Pair {
    const char* id;
    const char* text;  // UTF-8
};

// Some literals are split in two after a UTF-8 escape, as in "\xA7" "ais". A hex escape takes in
// every hex digit that follows, so an "a" to "f" or a digit straight after it would become part of
// the escape. Letters such as "n" or "r" need no split.
const Pair kEnglish[] = {
    {"MENU_PLAY", "Play"},
    {"MENU_OPTIONS", "Options"},
    {"GREETING", "Hello, {0}!"},
    {"BOUNTY_FORMAT", "{0:n}"},
    {"RACE_TIME", "Time {0:0s2}"},
    {"SAMPLE_BAR", "Fill"},
    {"SAMPLE_LANGUAGE", "Fran\xC3\xA7" "ais"},
    {"SAMPLE_DIALOG", "Ask"},
    {"SAMPLE_DIALOG_QUESTION", "Back to the screen?"},
    // The game content (SampleGameContent.h).
    {"RANK_COP_01", "Patrol Officer"},
    {"RANK_COP_02", "Sergeant"},
    {"RANK_COP_03", "Chief of Pursuit"},
    {"RANK_RACER_01", "Rookie"},
    {"RANK_RACER_02", "Street Runner"},
    {"RANK_RACER_03", "Street King"},
    {"TIER_COP_01", "Night Shift"},
    {"TIER_COP_02", "Task Force"},
    {"TIER_RACER_01", "First Gear"},
    {"TIER_RACER_02", "Open Throttle"},
    {"EVENT_COP_TUTORIAL", "Academy Run"},
    {"EVENT_COP_01", "Harbour Chase"},
    {"EVENT_COP_02", "All Units"},
    {"EVENT_COP_03", "Clean Sweep"},
    {"EVENT_COP_04", "Radar Trap"},
    {"EVENT_RACER_TUTORIAL", "Warm Tyres"},
    {"EVENT_RACER_01", "Oval Sprint"},
    {"EVENT_RACER_02", "Beat the Clock"},
    {"EVENT_RACER_03", "Sirens Behind"},
    {"EVENT_RACER_04", "Last One Standing"},
    {"EVENT_RACER_05", "Slip the Net"},
    {"CAR_MAKER_ARROWOOD", "Arrowood"},
    {"CAR_MAKER_KESTREL", "Kestrel"},
    {"CAR_MAKER_SOLANO", "Solano"},
    {"CAR_MODEL_WARDEN", "Warden"},
    {"CAR_MODEL_MARSHAL", "Marshal"},
    {"CAR_MODEL_VESPER", "Vesper"},
    {"CAR_MODEL_TEMPEST", "Tempest"},
};

// French sets a no-break space before "!".
const Pair kFrench[] = {
    {"MENU_PLAY", "Jouer"},
    {"MENU_OPTIONS", "Options"},
    {"GREETING", "Bonjour, {0}\xC2\xA0!"},
    {"BOUNTY_FORMAT", "{0:n}"},
    {"RACE_TIME", "Temps {0:0s2}"},
    {"SAMPLE_BAR", "Remplir"},
    {"SAMPLE_LANGUAGE", "English"},
    {"SAMPLE_DIALOG", "Demander"},
    {"SAMPLE_DIALOG_QUESTION", "Retour \xC3\xA0 l'\xC3\xA9" "cran\xC2\xA0?"},
    {"RANK_COP_01", "Agent de patrouille"},
    {"RANK_COP_02", "Sergent"},
    {"RANK_COP_03", "Chef de poursuite"},
    {"RANK_RACER_01", "D\xC3\xA9" "butant"},
    {"RANK_RACER_02", "Coureur de rue"},
    {"RANK_RACER_03", "Roi de la rue"},
    {"TIER_COP_01", "Service de nuit"},
    {"TIER_COP_02", "Brigade sp\xC3\xA9" "ciale"},
    {"TIER_RACER_01", "Premi\xC3\xA8re"},
    {"TIER_RACER_02", "Plein gaz"},
    {"EVENT_COP_TUTORIAL", "Course de l'\xC3\xA9" "cole"},
    {"EVENT_COP_01", "Poursuite au port"},
    {"EVENT_COP_02", "Toutes les unit\xC3\xA9s"},
    {"EVENT_COP_03", "Grand nettoyage"},
    {"EVENT_COP_04", "Radar"},
    {"EVENT_RACER_TUTORIAL", "Pneus chauds"},
    {"EVENT_RACER_01", "Sprint sur l'ovale"},
    {"EVENT_RACER_02", "Contre la montre"},
    {"EVENT_RACER_03", "Sir\xC3\xA8nes aux trousses"},
    {"EVENT_RACER_04", "Le dernier debout"},
    {"EVENT_RACER_05", "\xC3\x89" "chapper au filet"},
    {"CAR_MAKER_ARROWOOD", "Arrowood"},
    {"CAR_MAKER_KESTREL", "Kestrel"},
    {"CAR_MAKER_SOLANO", "Solano"},
    {"CAR_MODEL_WARDEN", "Warden"},
    {"CAR_MODEL_MARSHAL", "Marshal"},
    {"CAR_MODEL_VESPER", "Vesper"},
    {"CAR_MODEL_TEMPEST", "Tempest"},
};

// The table's own pairs, then those of the loading screens in one of their
// languages.
// The pseudo-German marks each English text; its bounty format shows the
// currency, so the German groups are seen beside it.
const char kPseudoGermanMark[] = "[DE] ";
const char kPseudoGermanBountyFormat[] = "${0:n}";

// The array's length is deduced from the argument, so a pair added to a table needs no count
// changed. `french` picks the column of the modules' lists only; the caller must pass the pairs of
// the same language. `pseudoGerman` works on whichever texts were chosen.
template <size_t N>
std::string MakeTable(const Pair (&pairs)[N], bool french, bool pseudoGerman = false)
{
    // A copy, since the constant tables cannot be changed and the marking below repoints the
    // texts.
    std::vector<Pair> all(pairs, pairs + N);
    // Each module's list is appended in turn. One such loop is enough to bring a new module's
    // texts into all four tables, as the long-text one is derived from the English. Ids are not
    // compared: if two lists share one, both records are written.
    for (const SampleString& text : GetSampleLoadingStrings())
        all.push_back({text.id, french ? text.french : text.english});
    for (const SampleString& text : GetSampleDriverActionStrings())
        all.push_back({text.id, french ? text.french : text.english});
    for (const SampleString& text : GetSampleRaceStrings())
        all.push_back({text.id, french ? text.french : text.english});
    for (const SampleString& text : GetSampleRadialStrings())
        all.push_back({text.id, french ? text.french : text.english});
    for (const SampleString& text : GetSampleHUDGadgetStrings())
        all.push_back({text.id, french ? text.french : text.english});
    for (const SampleString& text : GetSampleHUDModeStrings())
        all.push_back({text.id, french ? text.french : text.english});
    for (const SampleString& text : GetSampleHUDChaseStrings())
        all.push_back({text.id, french ? text.french : text.english});
    // The race HUD's.
    for (const SampleString& text : GetSampleHUDStrings())
        all.push_back({text.id, french ? text.french : text.english});
    // The main menu's.
    for (const SampleString& text : GetSampleMenusStrings())
        all.push_back({text.id, french ? text.french : text.english});
    // The pause screen's and the options screens'.
    for (const SampleString& text : GetSamplePauseStrings())
        all.push_back({text.id, french ? text.french : text.english});
    for (const SampleString& text : GetSampleOptionsStrings())
        all.push_back({text.id, french ? text.french : text.english});
    for (const SampleString& text : GetSampleNewCarStrings())
        all.push_back({text.id, french ? text.french : text.english});
    // The main menu screen's and the pop-up tips'.
    for (const SampleString& text : GetSampleMainMenuScreenStrings())
        all.push_back({text.id, french ? text.french : text.english});
    for (const SampleString& text : GetSampleTipStrings())
        all.push_back({text.id, french ? text.french : text.english});
    // The quick-race set-up's and the results screens'.
    for (const SampleString& text : GetSampleQuickRaceStrings())
        all.push_back({text.id, french ? text.french : text.english});
    for (const SampleString& text : GetSampleResultsStrings())
        all.push_back({text.id, french ? text.french : text.english});
    // The career results'.
    for (const SampleString& text : GetSampleCareerResultsStrings())
        all.push_back({text.id, french ? text.french : text.english});
    // The car select screens'.
    for (const SampleString& text : GetSampleCarSelectStrings())
        all.push_back({text.id, french ? text.french : text.english});
    // The information screens'.
    for (const SampleString& text : GetSampleHelpStrings())
        all.push_back({text.id, french ? text.french : text.english});
    // The event maps' and the details'.
    for (const SampleString& text : GetSampleEventSelectStrings())
        all.push_back({text.id, french ? text.french : text.english});
    // The credits' and the congratulations'.
    for (const SampleString& text : GetSampleCreditsStrings())
        all.push_back({text.id, french ? text.french : text.english});
    // The friends-comparison screens'.
    for (const SampleString& text : GetSampleDuelnetStrings())
        all.push_back({text.id, french ? text.french : text.english});
    // The career select screens'.
    for (const SampleString& text : GetSampleCareerSelectStrings())
        all.push_back({text.id, french ? text.french : text.english});
    // The career statistics pages' and the achievements'.
    for (const SampleString& text : GetSampleCareerStatsStrings())
        all.push_back({text.id, french ? text.french : text.english});
    // The two-player flow's.
    for (const SampleString& text : GetSampleMultiplayerStrings())
        all.push_back({text.id, french ? text.french : text.english});
    // The two-player screens'.
    for (const SampleString& text : GetSampleMultiplayerScreenStrings())
        all.push_back({text.id, french ? text.french : text.english});
    // The two-player lobby's.
    for (const SampleString& text : GetSampleLobbyStrings())
        all.push_back({text.id, french ? text.french : text.english});
    // The labelled buttons'.
    for (const SampleString& text : GetSampleButtonLabelStrings())
        all.push_back({text.id, french ? text.french : text.english});
    // Kept alive for the pairs that point into them.
    std::vector<std::string> marked;
    // The reservation is needed for more than speed. If the vector grew, its strings would move,
    // and a short string that keeps its characters inside the object would leave the pointers
    // already stored in `all` dangling. At most one string is added per pair, so this capacity is
    // enough.
    marked.reserve(all.size());
    if (pseudoGerman) {
        // By reference, because the new pointer has to be stored in the pair itself.
        for (Pair& text : all) {
            // The comparison goes through std::string because comparing two char pointers would
            // compare addresses. This entry is a format and not a label, so it gets the currency
            // sign and no mark: a bounty reads "$" and the number, without "[DE] " before it.
            if (std::string(text.id) == "BOUNTY_FORMAT") {
                text.text = kPseudoGermanBountyFormat;
                continue;
            }
            // The old text is copied into the new string before the pointer is replaced: "Play"
            // becomes "[DE] Play".
            marked.push_back(std::string(kPseudoGermanMark) + text.text);
            text.text = marked.back().c_str();
        }
    }
    // Everything below belongs to this one database, which has to live until it is saved.
    sb::Database db;
    std::vector<sb::Object> records;
    for (const Pair& text : all) {
        const sb::Object pair = db.CreateObject();
        // The key names here and below are those the long-text maker reads back, so a change to
        // one has to be made in both places. One failed record gives up the whole table.
        if (pair.IsNull() || !pair.Set(L"stringid", qx::StringFromCString(text.id)) ||
            !pair.Set(L"string", qx::StringFromCString(text.text)))
            return std::string();
        records.push_back(pair);
    }
    // The array refers to the records, so it is made only once they all exist.
    const sb::Array elements = MakeReferenceArray(db, records);
    const sb::Object data = db.CreateObject();
    // Hangs the array under the root, which gives the path root, "stringdata", "stringpairs" that
    // readers follow.
    if (elements.IsNull() || data.IsNull() || !data.Set(L"stringpairs", elements) ||
        !db.GetRoot().Set(L"stringdata", data))
        return std::string();
    return SaveDatabase(db);
}

}  // namespace

// Also the source of the long-text table, which loads this result.
std::string MakeSampleEnglishStringTable()
{
    return MakeTable(kEnglish, false);
}

// The pairs and the flag have to agree: kFrench with false would mix French own texts with English
// module texts.
std::string MakeSampleFrenchStringTable()
{
    return MakeTable(kFrench, true);
}

// Starts from the English texts, hence false for French; only the marking pass makes it differ
// from the English table.
std::string MakeSampleGermanStringTable()
{
    return MakeTable(kEnglish, false, true);
}

namespace {

// Unlike the pseudo-German pass, this mark goes on every text, the bounty format included.
const char kSampleLongTextMark[] = "[JA] ";

// The text marked, each vowel outside braces three times.
std::string LengthenSampleText(const std::string& text)
{
    // "Hello, {0}!" becomes "[JA] Heeellooo, {0}!". The depth count keeps placeholders whole, and
    // a closing brace with no opening one is copied without taking the count below zero. The bytes
    // of a multi-byte UTF-8 character are all above the ASCII range, so they match no vowel and
    // pass through unbroken. The test for '\0' is needed because std::strchr also finds the
    // terminator of its list.
    std::string longer = kSampleLongTextMark;
    int braces = 0;
    for (const char c : text) {
        longer += c;
        if (c == '{')
            ++braces;
        else if (c == '}' && braces > 0)
            --braces;
        else if (braces == 0 && c != '\0' && std::strchr("aeiouAEIOU", c))
            longer.append(2, c);
    }
    return longer;
}

}  // namespace

// Works on the saved file and not on the pairs, so it needs no list of its own.
std::string MakeSampleLongTextStringTable()
{
    const std::string english = MakeSampleEnglishStringTable();
    sb::Database db;
    // An empty English table means that its making failed, and the failure is passed on.
    if (english.empty() || !db.LoadFromMemory(english.data(), english.size()))
        return std::string();
    const sb::Array pairs = db.GetRoot().Get<sb::Object>(L"stringdata").Get<sb::Array>(L"stringpairs");
    if (pairs.IsNull())
        return std::string();
    for (int i = 0; i < pairs.Size(); ++i) {
        // The record is a handle into the loaded database: setting its text changes what is saved
        // below, although the handle itself is const. The id is left alone, so lookups work as in
        // English.
        const sb::Object pair = pairs.Get<sb::Object>(i);
        const std::string text = qx::StringToStdString(pair.Get<qx::String>(L"string", qx::String()));
        if (pair.IsNull() || !pair.Set(L"string", qx::StringFromStdString(LengthenSampleText(text))))
            return std::string();
    }
    return SaveDatabase(db);
}

}  // namespace samplecontent
