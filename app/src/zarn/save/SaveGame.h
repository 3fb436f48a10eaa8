#pragma once
// The player's save: one typed database at "/var/zarn_save.sb" that holds
// the options (fields of the root object), the career progression, the
// achievements and the online services' records. Everyone reads and writes
// the database in memory through here; only Save writes the file.
//
// The file is the player's only copy of the progress, so it is kept with
// care:
// - every write goes through the file system's crash-safe write (the old
//   file stays until the new one is complete on disk), and files are
//   private to the user (0600);
// - before a save replaces a file that reads as a save, that file is kept
//   beside it as "<path>.bak";
// - a file that does not read as a save (bad magic, bad checksum) is
//   renamed "<path>.bad" for inspection and the ".bak" is loaded in its
//   place, with a warning;
// - a write that fails is logged and reported; the options are told their
//   values are saved only after a write that succeeded, so the next save
//   tries again;
// - the account record never carries a credential into the file.
//
// Threads: made by the start-up task on its worker; afterwards used on the
// game thread (and by the main thread while the game thread is parked).
// Not locked: one thread at a time.

#include <boost/function.hpp>
#include <boost/shared_ptr.hpp>

#include "qx/OrvoSTL.h"
#include "qx/QXString.h"

namespace qx {
namespace serialization {
class Database;
}  // namespace serialization
}  // namespace qx

namespace zarn {
namespace save {

class IServiceRecords;

// What the save game calls in the subsystems whose records it holds. Any
// hook may be left empty.
struct SaveGameContext {
    // Options::OnSaved: every option is clean; only after a write that
    // succeeded.
    boost::function<void()> m_OnSaved;
    // Options::AreAnyValuesUnsaved.
    boost::function<bool()> m_AreOptionsUnsaved;
    // Options::ResetToDefault.
    boost::function<void()> m_ResetOptions;
    // ProgressionManager::ResetProgression.
    boost::function<void()> m_ResetProgression;
    // Achievements::Erase, and Achievements::Initialize after the services
    // have erased theirs.
    boost::function<void()> m_EraseAchievements;
    boost::function<void()> m_InitializeAchievements;
};

class SaveGame {
public:
    // The one save path every caller passes.
    static const wchar_t* const s_FilepathBin;
    // Beside the save: the last good file, and the last one that did not
    // read.
    static const wchar_t* const kBackupSuffix;
    static const wchar_t* const kDamagedSuffix;

    // Loads s_FilepathBin.
    SaveGame();
    // Loads the path (or its backup); an empty database when neither reads.
    explicit SaveGame(const qx::String& path);
    virtual ~SaveGame();

    SaveGame(const SaveGame&) = delete;
    SaveGame& operator=(const SaveGame&) = delete;

    qx::serialization::Database* GetDatabase() const { return m_Database.get(); }
    const boost::shared_ptr<qx::serialization::Database>& GetDatabasePointer() const { return m_Database; }
    const qx::String& GetFilePath() const { return m_Path; }
    // True when the last load found a save (the file or its backup).
    bool WasLoaded() const { return m_Loaded; }
    // True when that save was the backup.
    bool WasBackupLoaded() const { return m_BackupLoaded; }

    void SetContext(const SaveGameContext& context) { m_Context = context; }
    const SaveGameContext& GetContext() const { return m_Context; }
    // Only the options' hook; kept for callers that set nothing else.
    void SetOnSaved(const boost::function<void()>& onSaved) { m_Context.m_OnSaved = onSaved; }
    // Not owned; must outlive the save game. Takes the record over from the
    // database at once (so it may be added after construction); later loads
    // and every save call it again. A null or repeated record is ignored.
    void AddServiceRecords(IServiceRecords* records);

    // Reads the file at the path (or, when it is missing or does not read,
    // its backup) into a fresh database that replaces the current one, and
    // hands it to the service records. False, with the current database
    // kept, when neither reads.
    bool Load(const qx::String& path);
    // Writes the database to the path. False when saving is disabled, and
    // (with a log line) when the backup or the file cannot be written; then
    // the options are not told and the in-memory database is unchanged.
    bool Save(const qx::String& path);
    // Saves only while an option has unsaved changes; false otherwise.
    bool SaveIfOptionsChanged(const qx::String& path);
    // Wipes the progress and/or the options, then saves to the loaded path
    // (also with both false); the result of that save.
    bool Reset(bool progress, bool options);

    // Set on a device with too little free space; never cleared during the
    // run. While set no save writes anything, not even the service records
    // or the options' saved marks.
    void SetSavingDisabled(bool disabled) { m_SavingDisabled = disabled; }
    bool IsSavingDisabled() const { return m_SavingDisabled; }

private:
    bool InternalLoadFile(const qx::String& path);
    bool InternalBackUp(const qx::String& path);
    void InternalScrubCredentials();
    void InternalLoadRecords();

    qx::String m_Path;
    boost::shared_ptr<qx::serialization::Database> m_Database;
    SaveGameContext m_Context;
    orvostl::vector<IServiceRecords*> m_Records;
    bool m_Loaded = false;
    bool m_BackupLoaded = false;
    bool m_SavingDisabled = false;
};

}  // namespace save
}  // namespace zarn
