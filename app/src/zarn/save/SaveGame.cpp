#include "zarn/save/SaveGame.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "qx/FileInfo.h"
#include "qx/VFS.h"
#include "qx/log/Guard.h"
#include "qx/log/LogBuffer.h"
#include "qx/serialization/Database.h"
#include "qx/serialization/Object.h"
#include "zarn/save/IServiceRecords.h"

namespace zarn {
namespace save {

namespace {

using qx::serialization::Database;

// "SaveGame/warn", on: a save that could not be read or written, a damaged
// file set aside, a backup loaded in its place.
qx::log::LogBuffer g_SaveWarn("SaveGame/warn", &qx::log::warn, true, false);

// The account record and the fields of it that would be credentials. The
// login token lives in the platform's credential storage; the record keeps
// the field, written empty, so that older saves still read.
const wchar_t* const kAccountRecord = L"CorvidPersistentData";
const wchar_t* const kCredentialFields[] = {L"PCLoginToken", L"Password"};

enum class FileState { Missing, Damaged, Good };

using Bytes = std::vector<uint8_t>;

// Reads the file at the path whole; a good file is parsed into `loaded`.
FileState ReadSaveFile(const qx::String& path, Bytes& bytes, boost::shared_ptr<Database>* loaded)
{
    bytes.clear();
    qx::VFS* vfs = qx::VFS::GetVFS();
    qx::FileInfo info;
    if (!vfs || !vfs->GetFileInfo(path, info) || info.isDirectory)
        return FileState::Missing;
    qx::InputStreamPtr stream = vfs->OpenInputStream(path);
    if (!stream) {
        QX_LOG(g_SaveWarn) << "save: " << path << " is there but cannot be opened\n";
        return FileState::Damaged;
    }
    stream->Read(bytes);
    boost::shared_ptr<Database> database(new Database);
    if (!database->LoadFromMemory(bytes.data(), bytes.size()))
        return FileState::Damaged;
    if (loaded)
        *loaded = database;
    return FileState::Good;
}

bool WriteWhole(const qx::String& path, const Bytes& bytes)
{
    return qx::VFS::GetVFS()->WriteFileAtomically(path, bytes.data(), static_cast<int>(bytes.size()));
}

// The damaged file is set aside for whoever wants to see what went wrong;
// the game goes on whether or not it can be moved (the next save then
// replaces it).
void SetDamagedAside(const qx::String& path)
{
    const qx::String damaged = path + SaveGame::kDamagedSuffix;
    if (qx::VFS::GetVFS()->RenameFile(path, damaged))
        QX_LOG(g_SaveWarn) << "save: " << path << " does not read as a save; renamed " << damaged << "\n";
    else
        QX_LOG(g_SaveWarn) << "save: " << path << " does not read as a save and cannot be renamed " << damaged
                           << "\n";
}

}  // namespace

const wchar_t* const SaveGame::s_FilepathBin = L"/var/zarn_save.sb";
const wchar_t* const SaveGame::kBackupSuffix = L".bak";
const wchar_t* const SaveGame::kDamagedSuffix = L".bad";

SaveGame::SaveGame() : SaveGame(qx::String(s_FilepathBin)) {}

SaveGame::SaveGame(const qx::String& path) : m_Path(path)
{
    if (Load(m_Path))
        return;
    m_Database.reset(new Database);
    InternalLoadRecords();
}

SaveGame::~SaveGame() {}

void SaveGame::AddServiceRecords(IServiceRecords* records)
{
    if (!records || std::find(m_Records.begin(), m_Records.end(), records) != m_Records.end())
        return;
    m_Records.push_back(records);
    if (m_Database)
        records->LoadRecords(m_Database);
}

void SaveGame::InternalLoadRecords()
{
    for (IServiceRecords* records : m_Records)
        records->LoadRecords(m_Database);
}

bool SaveGame::Load(const qx::String& path)
{
    Bytes bytes;
    boost::shared_ptr<Database> loaded;
    const FileState state = ReadSaveFile(path, bytes, &loaded);
    bool fromBackup = false;
    if (state != FileState::Good) {
        if (state == FileState::Damaged)
            SetDamagedAside(path);
        const qx::String backup = path + kBackupSuffix;
        const FileState backupState = ReadSaveFile(backup, bytes, &loaded);
        if (backupState == FileState::Good) {
            fromBackup = true;
            QX_LOG(g_SaveWarn) << "save: " << path << (state == FileState::Missing ? " is missing" : " is damaged")
                               << "; loaded its backup " << backup << "\n";
        } else {
            if (backupState == FileState::Damaged)
                QX_LOG(g_SaveWarn) << "save: the backup " << backup << " does not read as a save either\n";
            if (state == FileState::Damaged || backupState == FileState::Damaged)
                QX_LOG(g_SaveWarn) << "save: no readable save at " << path << "; the progress starts afresh\n";
            return false;
        }
    }

    // The loaded image is released: every later write goes to objects of a
    // database of our own, never into the file's bytes.
    boost::shared_ptr<Database> fresh(new Database);
    fresh->GetRoot().Clone(loaded->GetRoot());
    m_Database = fresh;
    m_Loaded = true;
    m_BackupLoaded = fromBackup;
    InternalLoadRecords();
    return true;
}

void SaveGame::InternalScrubCredentials()
{
    const qx::serialization::Object account =
        m_Database->GetRoot().Get<qx::serialization::Object>(qx::String(kAccountRecord));
    if (account.IsNull())
        return;
    for (const wchar_t* field : kCredentialFields) {
        const qx::String name(field);
        if (!account.HasField(name) || account.Get<qx::String>(name).empty())
            continue;
        QX_LOG(g_SaveWarn) << "save: the account record held a " << name << "; it is not written\n";
        account.Set(name, qx::String());
    }
}

bool SaveGame::InternalBackUp(const qx::String& path)
{
    Bytes bytes;
    const FileState state = ReadSaveFile(path, bytes, nullptr);
    if (state == FileState::Missing)
        return true;
    // A damaged file is no backup: the one that was good stays.
    if (state == FileState::Damaged) {
        SetDamagedAside(path);
        return true;
    }
    const qx::String backup = path + kBackupSuffix;
    QX_FAIL_COND_V(!WriteWhole(backup, bytes), g_SaveWarn, false,
                   "save: cannot keep " << path << " as " << backup << "; nothing was written");
    return true;
}

bool SaveGame::Save(const qx::String& path)
{
    // Not a fault: whoever disabled saving wants nothing written.
    if (m_SavingDisabled)
        return false;
    for (IServiceRecords* records : m_Records)
        records->SaveRecords(m_Database);
    InternalScrubCredentials();
    m_Database->Compact();
    // The database keeps every string and byte it ever held (a credential
    // cleared above still sits in its string table), so what is written is
    // a copy of the root alone: only what the records hold now.
    Database written;
    written.GetRoot().Clone(m_Database->GetRoot());
    if (!InternalBackUp(path))
        return false;
    QX_FAIL_COND_V(!written.Save(path), g_SaveWarn, false, "save: could not write " << path);
    if (m_Context.m_OnSaved)
        m_Context.m_OnSaved();
    return true;
}

bool SaveGame::SaveIfOptionsChanged(const qx::String& path)
{
    if (!m_Context.m_AreOptionsUnsaved || !m_Context.m_AreOptionsUnsaved())
        return false;
    return Save(path);
}

bool SaveGame::Reset(bool progress, bool options)
{
    if (progress) {
        if (m_Context.m_ResetProgression)
            m_Context.m_ResetProgression();
        if (m_Context.m_EraseAchievements)
            m_Context.m_EraseAchievements();
        for (IServiceRecords* records : m_Records)
            records->EraseRecords();
        if (m_Context.m_InitializeAchievements)
            m_Context.m_InitializeAchievements();
    }
    if (options && m_Context.m_ResetOptions)
        m_Context.m_ResetOptions();
    return Save(m_Path);
}

}  // namespace save
}  // namespace zarn
