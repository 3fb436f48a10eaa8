/*
 * Looks up and appends records in the reference arrays under the save root. Both operations fetch
 * the array through FindRecords, so a field of another kind counts as absent: a search finds
 * nothing in it, and an append puts a new array in its place.
 */
#include "zarn/gamedata/SaveRecords.h"

#include "qx/serialization/Array.h"
#include "qx/serialization/TypeConversion.h"

namespace zarn {
namespace gamedata {

namespace sb = qx::serialization;

namespace {

const sb::FieldType kRecordRefs(sb::FieldType::ObjectRef, 0);

// Null when the field is absent or holds something else than references.
sb::Array FindRecords(sb::Database& database, const qx::String& arrayKey)
{
    const sb::Array records = database.GetRoot().Get<sb::Array>(arrayKey);
    if (records.IsNull() || records.GetElementType().m_Kind != kRecordRefs.m_Kind)
        return sb::Array();
    return records;
}

}  // namespace

sb::Object FindSaveRecord(sb::Database& database, const qx::String& arrayKey, const qx::String& idKey,
                          const qx::String& id)
{
    const sb::Array records = FindRecords(database, arrayKey);
    const int count = records.Size();
    for (int i = 0; i < count; ++i) {
        const sb::Object record = records.Get<sb::Object>(i);
        if (!record.IsNull() && record.Get<qx::String>(idKey, qx::String()) == id)
            return record;
    }
    return sb::Object();
}

// Does not look for a record with the same id. FindSaveRecord returns the first match, so callers
// should search before they append.
bool AppendSaveRecord(sb::Database& database, const qx::String& arrayKey, const sb::Object& record)
{
    sb::Array records = FindRecords(database, arrayKey);
    if (records.IsNull()) {
        records = database.CreateArray(kRecordRefs, 0);
        if (records.IsNull() || !database.GetRoot().Set(arrayKey, records))
            return false;
    }
    const int count = records.Size();
    // With 2 records the array grows to 3 and the new reference goes to index 2. If the write then
    // fails, the added element remains.
    if (!records.Resize(count + 1))
        return false;
    return sb::internal::TypeConversion::Write(&database, records.GetDataForWrite(count, kRecordRefs), kRecordRefs,
                                               record);
}

}  // namespace gamedata
}  // namespace zarn
