#pragma once
// Records kept as objects referenced from an array under the save root
// ("Events", "Cars"), each named by an id field, in the order they were
// first asked for.

#include "qx/QXString.h"
#include "qx/serialization/Database.h"

namespace zarn {
namespace gamedata {

// The first record of the root's array whose idKey field is id; null when
// there is none (a missing id field reads as empty).
qx::serialization::Object FindSaveRecord(qx::serialization::Database& database, const qx::String& arrayKey,
                                         const qx::String& idKey, const qx::String& id);

// Appends the record to the root's array, making the array when absent and
// replacing a field of another kind under that key. False when the
// database cannot grow.
bool AppendSaveRecord(qx::serialization::Database& database, const qx::String& arrayKey,
                      const qx::serialization::Object& record);

}  // namespace gamedata
}  // namespace zarn
