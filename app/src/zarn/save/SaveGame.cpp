#include "zarn/save/SaveGame.h"

#include "qx/FileInfo.h"
#include "qx/VFS.h"
#include "qx/log/Guard.h"
#include "qx/log/LogBuffer.h"
#include "qx/serialization/Database.h"

namespace zarn {
namespace save {

namespace {

// "SaveGame/warn", on: a save that could not be read or written.
qx::log::LogBuffer g_SaveWarn("SaveGame/warn", &qx::log::warn, true, false);

}  // namespace

const wchar_t* const SaveGame::kDefaultPath = L"/var/zarn_save.sb";

SaveGame::SaveGame() : SaveGame(qx::String(kDefaultPath)) {}

SaveGame::SaveGame(const qx::String& path) : m_Path(path)
{
    InternalLoad();
}

SaveGame::~SaveGame() {}

void SaveGame::InternalLoad()
{
    qx::VFS* vfs = qx::VFS::GetVFS();
    qx::FileInfo info;
    if (vfs && vfs->GetFileInfo(m_Path, info)) {
        boost::shared_ptr<qx::serialization::Database> loaded(new qx::serialization::Database(m_Path, false));
        if (loaded->IsValid()) {
            m_Database = loaded;
            m_Loaded = true;
            return;
        }
        QX_LOG(g_SaveWarn) << "save: " << m_Path << " does not read as a save; starting from an empty one\n";
    }
    m_Database.reset(new qx::serialization::Database);
}

bool SaveGame::Save(const qx::String& path)
{
    // Not a fault: whoever disabled saving wants nothing written.
    if (m_SavingDisabled)
        return false;
    m_Database->Compact();
    QX_FAIL_COND_V(!m_Database->Save(path), g_SaveWarn, false, "save: could not write " << path);
    if (m_OnSaved)
        m_OnSaved();
    return true;
}

}  // namespace save
}  // namespace zarn
