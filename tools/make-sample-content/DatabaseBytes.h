#pragma once
// The two steps every database the sample content writes shares: an array
// of references to records, and the saved image of the whole database.

#include <cstdint>
#include <string>
#include <vector>

#include "qx/MemoryBuffer.h"
#include "qx/MemoryBufferStream.h"
#include "qx/serialization/Array.h"
#include "qx/serialization/Database.h"
#include "qx/serialization/FieldType.h"
#include "qx/serialization/Object.h"
#include "qx/serialization/TypeConversion.h"

namespace samplecontent {

// A null array when the database refuses it or one of its elements.
inline qx::serialization::Array MakeReferenceArray(qx::serialization::Database& db,
                                                   const std::vector<qx::serialization::Object>& records)
{
    namespace sb = qx::serialization;
    const sb::FieldType reference(sb::FieldType::ObjectRef, 0);
    const sb::Array elements = db.CreateArray(reference, static_cast<int>(records.size()));
    if (elements.IsNull())
        return elements;
    for (size_t i = 0; i < records.size(); ++i) {
        // Element storage moves when the database grows: written at once.
        uint8_t* slot = elements.GetDataForWrite(static_cast<int>(i), reference);
        if (!slot || !sb::internal::TypeConversion::Write(&db, slot, reference, records[i]))
            return sb::Array();
    }
    return elements;
}

// Empty when the database cannot be saved.
inline std::string SaveDatabase(qx::serialization::Database& db)
{
    qx::MemoryBuffer buffer(static_cast<size_t>(0));
    qx::MemoryBufferStream out(buffer);
    if (!db.Save(out))
        return std::string();
    return std::string(reinterpret_cast<const char*>(buffer.GetData()), buffer.GetSize());
}

}  // namespace samplecontent
