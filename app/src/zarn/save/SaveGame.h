#pragma once
// The player's save: one typed database at "/var/zarn_save.sb" that holds
// the progress keys, the options (fields of the root object) and the
// achievements. Everyone reads and writes the database through here on each
// access; only Save writes the file.
//
// A save that is missing starts empty; one that does not read as a database
// is logged and replaced by an empty one in memory (the file stays as it is
// until the next save), so a damaged file never stops the game.
//
// Threads: made by the start-up task on its worker; afterwards used on the
// game thread (and by the main thread while the game thread is parked).

#include <boost/function.hpp>
#include <boost/shared_ptr.hpp>

#include "qx/QXString.h"

namespace qx {
namespace serialization {
class Database;
}  // namespace serialization
}  // namespace qx

namespace zarn {
namespace save {

class SaveGame {
public:
    static const wchar_t* const kDefaultPath;

    // Loads kDefaultPath.
    SaveGame();
    explicit SaveGame(const qx::String& path);
    ~SaveGame();

    SaveGame(const SaveGame&) = delete;
    SaveGame& operator=(const SaveGame&) = delete;

    qx::serialization::Database* GetDatabase() const { return m_Database.get(); }
    const boost::shared_ptr<qx::serialization::Database>& GetDatabasePointer() const { return m_Database; }
    const qx::String& GetFilePath() const { return m_Path; }
    // True when the file was there and read as a database.
    bool WasLoaded() const { return m_Loaded; }

    // Writes the database to the path (crash-safe: the old file stays until
    // the new one is complete), then tells the saved hook. False when saving
    // is disabled, and (with a log line) when the write fails; then the hook
    // is not told.
    bool Save(const qx::String& path);
    // Told after every successful save (the options mark themselves saved).
    void SetOnSaved(const boost::function<void()>& onSaved) { m_OnSaved = onSaved; }
    void SetSavingDisabled(bool disabled) { m_SavingDisabled = disabled; }
    bool IsSavingDisabled() const { return m_SavingDisabled; }

private:
    void InternalLoad();

    qx::String m_Path;
    boost::shared_ptr<qx::serialization::Database> m_Database;
    boost::function<void()> m_OnSaved;
    bool m_Loaded = false;
    bool m_SavingDisabled = false;
};

}  // namespace save
}  // namespace zarn
