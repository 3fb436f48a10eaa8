#pragma once
// One player setting kept in the save data: its field name in the save
// database's root object, its debug-menu name and whether it changed since
// the last save. The value is never cached here: every read and write goes
// to the save database that the source names at that moment, so loading,
// resetting or replacing the save data is seen at once.
//
// Thread and owner: options are members of zarn::gamedata::Options and are
// used on the thread that owns the save database (the game thread, the
// start-up thread while the options are built); the database has no lock.

#include <boost/function.hpp>

#include "qx/QXString.h"
#include "qx/serialization/Object.h"

namespace qx {
namespace serialization {
class Database;
}
}  // namespace qx

namespace zarn {
namespace gamedata {

// The save database the options work on, or null while none is loaded.
typedef boost::function<qx::serialization::Database*()> SaveDataSource;

class Option {
public:
    // Copies both names; the source must outlive the option.
    Option(const qx::String& key, const qx::String& debugName, const SaveDataSource& source);

    // Virtual only because the build refuses a polymorphic class without
    // one; options are members of Options and nothing deletes them alone.
    virtual ~Option() {}

    virtual void ResetToDefault() = 0;
    // The item's path is basePath and the debug name joined with "/".
    virtual void AddToDebugMenu(const qx::String& basePath) const = 0;

    qx::String m_Key;
    qx::String m_DebugName;
    // Set by every write, cleared when the save game reports a save.
    bool m_Unsaved;

protected:
    // The save root, null (a null handle) without loaded save data.
    qx::serialization::Object InternalGetRoot() const;
    // Stores value under m_Key with the database's field set rule and marks
    // the option unsaved; a value the save data cannot take is logged and
    // leaves the option as it was.
    template <class T>
    void InternalWrite(const T& value);

private:
    const SaveDataSource* m_Source;
};

}  // namespace gamedata
}  // namespace zarn
