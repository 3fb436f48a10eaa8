#pragma once
// Every text the game shows, looked up by string id in the loaded string
// tables. The manager knows nothing of languages: the locale code mounts a
// language's folder at "/published/data/stringdata", loads
// "/published/data/stringdata/zarn_sirenrun_iphone.bin", and on a language
// change mounts the other folder there and calls ReloadStringTables, which
// re-reads every table from its unchanged path.
//
// Threads: no locks. The start-up task loads the first table before any
// screen exists; afterwards every call comes from the game thread.

#include <boost/shared_ptr.hpp>

#include "qx/OrvoSTL.h"
#include "qx/QXString.h"
#include "qx/layout/text/StringTable.h"

namespace qx {

class TextManager {
public:
    // Made empty on the first call and deleted by the ordered system
    // shutdown (or at exit when it was never run); null after the shutdown,
    // never made again.
    static TextManager* GetInstance();

    // An empty manager. The game uses the one instance; tests make their own.
    TextManager();
    TextManager(const TextManager&) = delete;
    TextManager& operator=(const TextManager&) = delete;

    // Reads the file at the virtual path into a new table stored under the
    // path, replacing (and releasing) one stored there before. A missing file
    // still stores an empty table, so that a reload can find it later.
    void LoadStringTable(const String& path);
    // Re-reads every stored path into a new table; the set of paths stays.
    void ReloadStringTables();

    // A copy of the text of the first table (in the map's order) that holds
    // the id; "" when none does.
    String GetString(String id) const;
    // The id as UTF-8.
    String GetString(const char* id) const;

    // The number of stored paths.
    int GetTableCount() const { return static_cast<int>(m_Tables.size()); }

private:
    using Map = orvostl::hash_map<String, boost::shared_ptr<StringTable>, StringHash>;
    Map m_Tables;
};

}  // namespace qx
