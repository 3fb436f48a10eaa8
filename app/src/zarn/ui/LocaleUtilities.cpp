/*
 * Turns a language number into codes, folder names and legal page addresses through one constant
 * table, and swaps the string files that the text manager reads. A load sets the separators,
 * mounts the language's folder, reads the table and then refills the cached formats, so that the
 * table comes from the new mount and the formats from the new table. LoadStrings and ReloadStrings
 * share that path. The bounty and time getters keep the last value and its text in file-level
 * variables, so a repeated value is not formatted again until a load forgets it.
 */
#include "zarn/ui/LocaleUtilities.h"

#include <cmath>

#include "qx/GlyphBuffer.h"
#include "qx/Path.h"
#include "qx/Platform.h"
#include "qx/SpriteGraphics.h"
#include "qx/VFS.h"
#include "qx/layout/text/Format.h"
#include "qx/layout/text/TextManager.h"
#include "qx/log/Guard.h"
#include "zarn/ui/UILog.h"

namespace zarn {
namespace ui {

const wchar_t* const LocaleUtilities::kStringFolder = L"/published/data/stringdata";
const wchar_t* const LocaleUtilities::kStringTablePath = L"/published/data/stringdata/zarn_sirenrun_iphone.bin";
const wchar_t* const LocaleUtilities::kBundleStringFolder = L"/published/stringdata/";
const wchar_t* const LocaleUtilities::kDefaultBountyFormat = L"{0:n}";
const wchar_t* const LocaleUtilities::kTimeFormat = L"{0:0s2}";
const wchar_t* const LocaleUtilities::kBountyFormatId = L"BOUNTY_FORMAT";

namespace {

// One row a language, 0 (none) first.
struct LanguageRow {
    const wchar_t* folder;
    const wchar_t* code;
    const wchar_t* duelnetCode;
    const wchar_t* corvidCode;
    const wchar_t* legalCode;
};

// A row's position is its Locale value, so the rows must stay in the order of that enum: kChinese
// is 7, and row 7 is the one with CHS_CN.
const LanguageRow kLanguages[] = {
    {L"", L"undefined", L"undefined", L"undefined", L""},
    {L"ENG_US", L"en", L"en", L"en", L"en"},
    {L"FRE_FR", L"fr", L"fr", L"fr", L"fr"},
    {L"GER_DE", L"de", L"de", L"de", L"de"},
    {L"ITA_IT", L"it", L"it", L"it", L"it"},
    {L"JPN_JP", L"ja", L"ja", L"ja_jp", L"ja"},
    {L"SPA_ES", L"es", L"es", L"es", L"es"},
    {L"CHS_CN", L"zh", L"zh_Hans", L"zh_cn", L"sc"},
    {L"KOR_KR", L"ko", L"ko", L"ko_kr", L"ko"},
};
// Row 0 is counted too: nine rows give 9, so the highest usable number is 8.
constexpr int kLanguageCount = static_cast<int>(sizeof(kLanguages) / sizeof(kLanguages[0]));

bool IsKnown(int locale)
{
    // kUndefined (0) fails this test although it has a row; that row serves only as the fallback.
    return locale >= LocaleUtilities::kEnglish && locale < kLanguageCount;
}

const LanguageRow& Row(int locale)
{
    // A number out of range falls back to row 0 instead of indexing past the table, so the code
    // getters need no check of their own: -1 and 9 both give the "undefined" codes.
    return kLanguages[IsKnown(locale) ? locale : LocaleUtilities::kUndefined];
}

qx::String LegalURL(int locale, const wchar_t* page)
{
    if (!IsKnown(locale))
        return qx::String();
    qx::String address = qx::Platform::GetPlatform().GetLegalURL();
    // Without a base address the result stays empty rather than becoming a bare "legal/terms/en/".
    if (address.empty())
        return address;
    // The page already ends in a slash, so the pieces join directly: Chinese terms add
    // "legal/terms/sc/" to the base address.
    address += page;
    address += Row(locale).legalCode;
    address += L"/";
    return address;
}

// The cached texts. "Valid" apart from the value: every value, -1
// included, can be asked for.
qx::String s_BountyFormatString;
int s_BountyValue = -1;
bool s_BountyValid = false;
qx::String s_BountyString;
qx::String s_TimeFormatString;
float s_TimeValue = -1.0f;
bool s_TimeValid = false;
qx::String s_TimeString;

// The format with its argument 0 filled by the value's own formatter; a
// format without that placeholder stays as it is.
template <class T>
qx::String FillFirst(const qx::String& format, const T& value)
{
    qx::String text = format;
    const qx::internal::ReplacePosition at = qx::internal::GetReplacePosition(text, 0);
    if (at.position < 0)
        return text;
    // The default options are read at the moment of formatting, so a text made earlier keeps the
    // old separators. That is why each load also empties the caches.
    text.replace(static_cast<size_t>(at.position), static_cast<size_t>(at.length),
                 qx::internal::FormatValue<T>(qx::FormatOptions::Default, value, at.format));
    return text;
}

}  // namespace

// Codes ---------------------------------------------------------------------

qx::String LocaleUtilities::GetLocaleCode(int locale)
{
    return qx::String(Row(locale).code);
}

qx::String LocaleUtilities::GetDuelnetLocaleCode(int locale)
{
    return qx::String(Row(locale).duelnetCode);
}

qx::String LocaleUtilities::GetCorvidLocaleCode(int locale)
{
    return qx::String(Row(locale).corvidCode);
}

qx::String LocaleUtilities::GetLocalePath(int locale)
{
    return qx::String(Row(locale).folder);
}

qx::String LocaleUtilities::GetTermsOfServiceURL(int locale)
{
    return LegalURL(locale, L"legal/terms/");
}

qx::String LocaleUtilities::GetPrivacyPolicyURL(int locale)
{
    return LegalURL(locale, L"legal/privacy/");
}

qx::String LocaleUtilities::GetEULAURL(int locale)
{
    return LegalURL(locale, L"legal/eula/");
}

// Loading ---------------------------------------------------------------------

void LocaleUtilities::SetFormatOptions(int locale)
{
    const qx::FormatOptions defaults;
    qx::FormatOptions& options = qx::FormatOptions::Default;
    // Starts from a fresh set each time, so that nothing of the previous language survives: going
    // from German to English has to bring the default decimal point back.
    options = defaults;
    switch (locale) {
    case kFrench:
        options.decimalPoint = L',';
        // U+00A0 is the no-break space, so a grouped number offers no line break between its
        // groups.
        options.groupSeparator = L'\u00A0';
        break;
    case kGerman:
    case kItalian:
    case kSpanish:
        options.decimalPoint = L',';
        options.groupSeparator = L'.';
        options.fractionSeparator = L',';
        break;
    default:
        break;
    }
}

bool LocaleUtilities::InternalLoad(int locale, bool reload)
{
    // Settled before anything uses the number, so that separators, folder and table all agree on
    // English. An unknown number would give an empty folder name and mount the parent of the
    // language folders.
    if (!IsKnown(locale)) {
        QX_LOG(g_UIWarn) << "languages: no language " << locale << "; loading English\n";
        locale = kEnglish;
    }
    qx::VFS* vfs = qx::VFS::GetVFS();
    qx::TextManager* texts = qx::TextManager::GetInstance();
    qx::Platform& platform = qx::Platform::GetPlatform();
    // Fails before the separators or the mount are touched, so a false result leaves the previous
    // language in place.
    QX_FAIL_COND_V(!vfs || !texts || !platform.GetFileSystem(), g_UIWarn, false,
                   "languages: no file system or text manager to load strings with");
    SetFormatOptions(locale);
    qx::String folder = kBundleStringFolder;
    folder += GetLocalePath(locale);
    // Replaced, not laid over: a text the new language lacks must not come
    // from the old one.
    vfs->Unmount(kStringFolder);
    // Has to be in place before the table is read, because kStringTablePath lies below
    // kStringFolder.
    vfs->Mount(platform.GetFileSystem(), qx::Path::Join(platform.GetResourcePath(), folder), kStringFolder,
               qx::VFS::ReadOnly);
    // A missing table leaves the texts empty; the table has said why.
    if (reload)
        texts->ReloadStringTables();
    else
        texts->LoadStringTable(kStringTablePath);
    // Comes after the table, since the bounty format is looked up in it.
    LoadCachedStrings();
    if (reload)
        qx::SpriteGraphics::GetSpriteGraphics().GetGlyphBuffer().ClearAllGlyphs();
    return true;
}

bool LocaleUtilities::LoadStrings(int locale)
{
    return InternalLoad(locale, false);
}

bool LocaleUtilities::ReloadStrings(int locale)
{
    return InternalLoad(locale, true);
}

void LoadCachedStrings()
{
    s_BountyValid = false;
    s_BountyValue = -1;
    s_BountyFormatString.clear();
    if (qx::TextManager* texts = qx::TextManager::GetInstance())
        s_BountyFormatString = texts->GetString(qx::String(LocaleUtilities::kBountyFormatId));
    // An empty answer, or no text manager at all, ends in the default format, so FillFirst still
    // has a placeholder to fill.
    if (s_BountyFormatString.empty())
        s_BountyFormatString = LocaleUtilities::kDefaultBountyFormat;
    s_TimeFormatString = LocaleUtilities::kTimeFormat;
    s_TimeValid = false;
    s_TimeValue = -1.0f;
}

// Cached texts ----------------------------------------------------------------

qx::String LocaleUtilities::GetBountyString(int amount)
{
    // Only one amount is remembered: asking for 500, 500, 700 and 500 formats three times.
    if (!s_BountyValid || amount != s_BountyValue) {
        s_BountyString = FillFirst(s_BountyFormatString, amount);
        s_BountyValue = amount;
        s_BountyValid = true;
    }
    return s_BountyString;
}

qx::String LocaleUtilities::GetTimeString(float seconds)
{
    // A clock run past its end must not show as a negative time.
    const float shown = seconds < 0.0f ? 0.0f : seconds;
    // Not a number never equals the cache: formatted each time (as "").
    if (!s_TimeValid || !(shown == s_TimeValue)) {
        // Before the first load the format is the race time's all the same.
        s_TimeString = FillFirst(s_TimeFormatString.empty() ? qx::String(kTimeFormat) : s_TimeFormatString,
                                 qx::Timespan(shown));
        // Keeps the clamped value, so -2 followed by -1 compares as 0 both times and formats once.
        s_TimeValue = shown;
        s_TimeValid = true;
    }
    return s_TimeString;
}

}  // namespace ui
}  // namespace zarn
