#include "zarn/ui/LocaleUtilities.h"

#include "qx/Path.h"
#include "qx/Platform.h"
#include "qx/VFS.h"
#include "qx/layout/text/Format.h"
#include "qx/layout/text/TextManager.h"
#include "qx/log/Guard.h"
#include "zarn/ui/UILog.h"

namespace zarn {
namespace ui {

const wchar_t* const LocaleUtilities::kStringFolder = L"/published/data/stringdata";
const wchar_t* const LocaleUtilities::kStringTablePath = L"/published/data/stringdata/zarn_sirenrun_iphone.bin";
const wchar_t* const LocaleUtilities::kBundleStringFolder = L"published_ipad/stringdata";

namespace {

const wchar_t* const kCodes[] = {L"ENG_US", L"ENG_US", L"FRE_FR", L"GER_DE", L"ITA_IT",
                                 L"JPN_JP", L"SPA_ES", L"CHI_CN", L"KOR_KR"};
constexpr int kLocaleCount = static_cast<int>(sizeof(kCodes) / sizeof(kCodes[0]));

bool IsKnown(int locale)
{
    return locale >= LocaleUtilities::kEnglish && locale < kLocaleCount;
}

}  // namespace

qx::String LocaleUtilities::GetLocaleCode(int locale)
{
    return qx::String(kCodes[IsKnown(locale) ? locale : kEnglish]);
}

bool LocaleUtilities::LoadStrings(int locale)
{
    if (!IsKnown(locale)) {
        QX_LOG(g_UIWarn) << "languages: no language " << locale << "; loading English\n";
        locale = kEnglish;
    }
    qx::VFS* vfs = qx::VFS::GetVFS();
    qx::TextManager* texts = qx::TextManager::GetInstance();
    qx::Platform& platform = qx::Platform::GetPlatform();
    QX_FAIL_COND_V(!vfs || !texts || !platform.GetFileSystem(), g_UIWarn, false,
                   "languages: no file system or text manager to load strings with");
    const qx::String folder = qx::Path::Join(kBundleStringFolder, GetLocaleCode(locale));
    vfs->Mount(platform.GetFileSystem(), qx::Path::Join(platform.GetResourcePath(), folder), kStringFolder,
               qx::VFS::ReadOnly);
    // A missing table leaves the texts empty; the table has said why.
    texts->LoadStringTable(kStringTablePath);
    return true;
}

qx::String LocaleUtilities::GetTimeString(float seconds)
{
    // A clock run past its end must not show as a negative time.
    const float shown = seconds < 0.0f ? 0.0f : seconds;
    return qx::internal::FormatValue<qx::Timespan>(qx::FormatOptions::Default, qx::Timespan(shown), L"0m2");
}

}  // namespace ui
}  // namespace zarn
