/*
 * Draws one layout from the layout database over the screen and switches its language once while
 * running. Load mounts a string folder, reads the string table and the database, then keeps the
 * layout and fills in its one computed text. OnUpdate adds up the step times and, past a
 * threshold, mounts the second folder, reloads the tables, drops cached strings and fills the text
 * again. The layout pointer stays null until the database yields the layout, and both filling and
 * drawing check it.
 */
#include "zarn/LayoutOverlayLayer.h"

#include "qx/Path.h"
#include "qx/Platform.h"
#include "qx/SpriteGraphics.h"
#include "qx/TexturePack.h"
#include "qx/Timestep.h"
#include "qx/VFS.h"
#include "qx/layout/Layout.h"
#include "qx/layout/LayoutData.h"
#include "qx/layout/LayoutLog.h"
#include "qx/layout/text/Format.h"
#include "qx/layout/text/FormatOptions.h"
#include "qx/layout/text/TextManager.h"
#include "qx/log/Guard.h"

namespace zarn {

const wchar_t* const LayoutOverlayLayer::kLayoutDatabasePath = L"/published/layoutdata/layouts.xml.sb";
const wchar_t* const LayoutOverlayLayer::kFontFolder = L"/published/fonts";
const wchar_t* const LayoutOverlayLayer::kStringTablePath = L"/published/data/stringdata/zarn_sirenrun_iphone.bin";
const wchar_t* const LayoutOverlayLayer::kLayoutId = L"SAMPLE_OVERLAY";

namespace {

// Where the locale code mounts the current language, and the bundle's
// folders of the two languages.
const wchar_t* const kStringFolder = L"/published/data/stringdata";
const wchar_t* const kEnglishFolder = L"published/stringdata/ENG_US";
const wchar_t* const kFrenchFolder = L"published/stringdata/FRE_FR";
const wchar_t* const kBountyEntity = L"bounty";
const wchar_t* const kBountyFormat = L"BOUNTY_FORMAT";

}  // namespace

LayoutOverlayLayer::LayoutOverlayLayer() : qx::SpriteGraphicsLayer("LayoutOverlay") {}

LayoutOverlayLayer::~LayoutOverlayLayer() {}

void LayoutOverlayLayer::InternalMountLanguage(const wchar_t* folder)
{
    qx::VFS* vfs = qx::VFS::GetVFS();
    qx::Platform& platform = qx::Platform::GetPlatform();
    // Without a VFS or a platform file system the mount is skipped silently. Both languages mount
    // at kStringFolder, so kStringTablePath stays the same whichever is current.
    if (vfs && platform.GetFileSystem())
        vfs->Mount(platform.GetFileSystem(), qx::Path::Join(platform.GetResourcePath(), folder), kStringFolder,
                   qx::VFS::ReadOnly);
}

bool LayoutOverlayLayer::Load()
{
    m_Milliseconds = 0;
    m_French = false;
    // Dropped first, so a Load that fails leaves nothing for OnDraw to draw.
    m_Layout.reset();
    qx::TextManager* texts = qx::TextManager::GetInstance();
    qx::layout::LayoutData* layouts = qx::layout::LayoutData::GetInstance();
    QX_FAIL_COND_V(!texts || !layouts, qx::layout::traceLayout, false, "the text manager or layouts are gone");
    InternalMountLanguage(kEnglishFolder);
    // The table's path lies under kStringFolder, so the mount has to come before this.
    texts->LoadStringTable(kStringTablePath);
    if (!layouts->Load(kLayoutDatabasePath, kFontFolder))
        return false;
    m_Layout = layouts->GetLayout(kLayoutId);
    QX_FAIL_COND_V(!m_Layout, qx::layout::traceLayout, false, kLayoutDatabasePath << " holds no " << kLayoutId);
    InternalFillTexts();
    return true;
}

void LayoutOverlayLayer::InternalFillTexts()
{
    qx::TextManager* texts = qx::TextManager::GetInstance();
    if (!m_Layout || !texts)
        return;
    // The layout is handed a finished string here, not a string id, so the text has to be fetched
    // and filled again after each language change.
    qx::String bounty = texts->GetString(qx::String(kBountyFormat));
    qx::internal::Replace(qx::FormatOptions::Default, bounty, 0, kBounty);
    m_Layout->SetMutableText(kBountyEntity, bounty);
}

bool LayoutOverlayLayer::OnUpdate(const qx::Timestep& step)
{
    m_Milliseconds += step.GetMilliseconds();
    // The flag makes the change happen once. With steps of 16 ms, 93 updates reach 1488 and the
    // 94th reaches 1504, which passes 1500.
    if (!m_French && m_Milliseconds >= kLanguageChangeMilliseconds) {
        m_French = true;
        // The order of the game's language change: the other folder, the
        // tables read again from it, then every text of the layouts.
        InternalMountLanguage(kFrenchFolder);
        if (qx::TextManager* texts = qx::TextManager::GetInstance())
            texts->ReloadStringTables();
        if (qx::layout::LayoutData* layouts = qx::layout::LayoutData::GetInstance())
            layouts->ClearCachedStrings();
        InternalFillTexts();
    }
    return false;
}

void LayoutOverlayLayer::OnDraw(qx::SpriteGraphics& graphics)
{
    if (m_Layout)
        m_Layout->Draw(graphics, m_Pack, 0.0f, 0.0f, static_cast<float>(GetWidth()), static_cast<float>(GetHeight()),
                       255);
}

}  // namespace zarn
