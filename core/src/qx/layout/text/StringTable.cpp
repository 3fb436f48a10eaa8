#include "qx/layout/text/StringTable.h"

#include "qx/IFileSystem.h"
#include "qx/VFS.h"
#include "qx/layout/text/StringTableLog.h"
#include "qx/serialization/Array.h"
#include "qx/serialization/Database.h"
#include "qx/serialization/Object.h"

namespace qx {

namespace {

const char kLabel[] = "stringtable";

}  // namespace

StringTable::StringTable(const String& path)
    : m_Strings(0, StringHash(), std::equal_to<String>(), Map::allocator_type(kLabel))
{
    AddDatabase(path);
}

void StringTable::AddDatabase(const String& path)
{
    VFS* vfs = VFS::GetVFS();
    QX_FAIL_COND(!vfs, g_StringTableWarn, "no file system to read " << path << " from");
    // Opened here rather than by path so that a missing file and a file that
    // is not a database read differently in the log.
    InputStreamPtr stream = vfs->OpenInputStream(path);
    QX_FAIL_COND(!stream, g_StringTableWarn, "no string table at " << path);
    serialization::Database database(*stream);
    stream.reset();
    QX_FAIL_COND(!database.IsValid(), g_StringTableWarn, path << " is not a readable string table");
    const int before = GetSize();
    QX_FAIL_COND(!InternalAddPairs(database), g_StringTableWarn, path << " holds no string pairs");
    QX_LOG(g_StringTableLog) << "StringTable: " << path << ": " << (GetSize() - before) << " new ids\n";
}

void StringTable::AddDatabase(serialization::Database& database)
{
    InternalAddPairs(database);
}

bool StringTable::InternalAddPairs(serialization::Database& database)
{
    if (!database.IsValid())
        return false;
    const serialization::Object data = database.GetRoot().Get<serialization::Object>(L"stringdata");
    if (data.IsNull())
        return false;
    const serialization::Array pairs = data.Get<serialization::Array>(L"stringpairs");
    if (pairs.IsNull())
        return false;
    const int count = pairs.Size();
    for (int i = 0; i < count; ++i) {
        const serialization::Object pair = pairs.Get<serialization::Object>(i);
        // A reference that leads nowhere is damage, not a pair without an
        // id: storing it would put an empty text under the empty id.
        if (pair.IsNull()) {
            QX_LOG(g_StringTableWarn) << "StringTable: string pair " << i << " of " << count
                                      << " is not an object; skipped\n";
            continue;
        }
        const String id = pair.Get<String>(L"stringid", String());
        m_Strings[id] = pair.Get<String>(L"string", String());
    }
    return true;
}

bool StringTable::GetStringIfExists(const String& id, String& out) const
{
    const auto found = m_Strings.find(id);
    if (found == m_Strings.end())
        return false;
    out = found->second;
    return true;
}

}  // namespace qx
