/*
 * Fills a database array with references to records, and turns a whole database into bytes held in
 * a string. Failure shows in the result alone: a null array or an empty string.
 */
#include "DatabaseBytes.h"

#include <cstdint>

#include "qx/MemoryBuffer.h"
#include "qx/MemoryBufferStream.h"
#include "qx/serialization/FieldType.h"
#include "qx/serialization/TypeConversion.h"

namespace samplecontent {

namespace sb = qx::serialization;

sb::Array WriteReferenceArray(sb::Database& db, const std::vector<sb::Object>& records)
{
    const sb::FieldType reference(sb::FieldType::ObjectRef, 0);
    const sb::Array elements = db.CreateArray(reference, static_cast<int>(records.size()));
    if (elements.IsNull())
        return elements;
    for (size_t i = 0; i < records.size(); ++i) {
        // Element storage moves when the database grows: written at once.
        uint8_t* slot = elements.GetDataForWrite(static_cast<int>(i), reference);
        // One refused element gives up the whole array, so the caller never receives a partly
        // filled one.
        if (!slot || !sb::internal::TypeConversion::Write(&db, slot, reference, records[i]))
            return sb::Array();
    }
    return elements;
}

std::string SaveDatabase(sb::Database& db)
{
    qx::MemoryBuffer buffer(static_cast<size_t>(0));
    qx::MemoryBufferStream out(buffer);
    if (!db.Save(out))
        return std::string();
    // The size is passed along because the image may hold zero bytes.
    return std::string(reinterpret_cast<const char*>(buffer.GetData()), buffer.GetSize());
}

}  // namespace samplecontent
