#pragma once
// The texts of one string-table file, by string id. The file is an ".sb"
// database (whatever its ".bin" name says):
//     root."stringdata"."stringpairs"[i]."stringid" / ."string"
// read in array order; a later pair with the same id replaces the earlier
// text. An element without a readable "stringid" is kept under the empty id.
//
// The table does not remember its file: the text manager re-reads a path
// into a new table on a language change. A table is filled once, by the
// thread that builds it, and read without locks afterwards.

#include "qx/OrvoSTL.h"
#include "qx/QXString.h"

namespace qx {

namespace serialization {
class Database;
}

class StringTable {
public:
    // An empty table filled from the file at the virtual path.
    explicit StringTable(const String& path);

    // Adds the pairs of the file at the virtual path. A missing or
    // unreadable file adds nothing and is logged on "StringTable/warn".
    void AddDatabase(const String& path);
    // Adds the pairs of a loaded database; a database that did not load, or
    // whose root holds no "stringdata" object, adds nothing.
    void AddDatabase(serialization::Database& database);

    // True, with the text copied into out, when the id is present; out is
    // left as it was otherwise.
    bool GetStringIfExists(const String& id, String& out) const;

    // The number of distinct ids held.
    int GetSize() const { return static_cast<int>(m_Strings.size()); }

private:
    // False when the database holds no "stringdata" with "stringpairs".
    bool InternalAddPairs(serialization::Database& database);

    using Map = orvostl::hash_map<String, String, StringHash>;
    Map m_Strings;
};

}  // namespace qx
