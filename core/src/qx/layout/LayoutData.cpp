#include "qx/layout/LayoutData.h"

#include "qx/IFileSystem.h"
#include "qx/SystemShutdown.h"
#include "qx/VFS.h"
#include "qx/layout/FontLibrary.h"
#include "qx/layout/Layout.h"
#include "qx/layout/LayoutDataLoader.h"
#include "qx/layout/LayoutLog.h"
#include "qx/log/Guard.h"
#include "qx/serialization/Database.h"

namespace qx {
namespace layout {

LayoutData* LayoutData::GetInstance()
{
    // The holder's static initialisation is the language's once-only guard;
    // after the ordered shutdown it holds nothing and stays empty.
    static SystemShutdownPointer<LayoutData> holder(new LayoutData);
    return holder.Get();
}

LayoutData::LayoutData() : m_DefaultColor(Color::WHITE), m_FontLibrary(new FontLibrary) {}

LayoutData::~LayoutData() {}

bool LayoutData::Load(const String& path, const String& fontFolder)
{
    VFS* vfs = VFS::GetVFS();
    QX_FAIL_COND_V(!vfs, traceLayout, false, "no file system to read " << path << " from");
    // Opened here rather than by path so that a missing file and a damaged
    // one read differently in the log.
    InputStreamPtr stream = vfs->OpenInputStream(path);
    QX_FAIL_COND_V(!stream, traceLayout, false, "no layout database at " << path);
    const boost::shared_ptr<serialization::Database> database =
        boost::shared_ptr<serialization::Database>(new serialization::Database(*stream));
    stream.reset();
    QX_FAIL_COND_V(!database->IsValid(), traceLayout, false,
                   path << " is not a readable layout database; the layouts loaded before stay");

    Loader loader(path, m_Colors);
    loader.Read(database->GetRoot(), fontFolder);
    // Only now does the store change: layouts still held by screens live on
    // in their holders.
    m_Layouts.swap(loader.layouts);
    m_Colors.swap(loader.colors);
    m_FontLibrary.swap(loader.fonts);
    return true;
}

boost::shared_ptr<Layout> LayoutData::GetLayout(const String& id)
{
    return m_Layouts[id];
}

const Color& LayoutData::GetColorByID(const String& id) const
{
    const auto found = m_Colors.find(id);
    return found != m_Colors.end() ? found->second : m_DefaultColor;
}

FontDescription& LayoutData::GetFontDescription(const String& id)
{
    return m_FontLibrary->GetFontDescripton(id);
}

CaseTransform LayoutData::GetCaseTransformFromString(const String& word)
{
    if (word.find(L"UPPERCASE") != String::npos)
        return UPPERCASE;
    if (word.find(L"LOWERCASE") != String::npos)
        return LOWERCASE;
    if (word.find(L"MIXEDCASE") != String::npos)
        return MIXEDCASE;
    return NONE;
}

}  // namespace layout
}  // namespace qx
