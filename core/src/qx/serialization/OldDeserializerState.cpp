/*
 * Resolves field names and reads bytes within one record. GetRecord settles where a field lies,
 * preferring the relocation over the type, and the read methods then check the full width of a
 * read against the record's size before touching the stream. Both share one stream position, so a
 * read seeks first and does not rely on where the last one ended.
 */
#include "qx/serialization/OldDeserializerState.h"

#include "qx/serialization/OldSerializationLog.h"

namespace qx {
namespace serialization_old {

// m_Data is built on m_Stream, so m_Stream must stay declared before it in the class.
DeserializerState::DeserializerState(DeserializationEngine& engine, uint32_t index, const uint8_t* bytes,
                                     uint32_t offset, uint32_t size, uint32_t typeIndex,
                                     const SerializationTypeInformation* type, const StructRelocation* relocation)
    : m_Engine(&engine),
      m_Index(index),
      m_Offset(offset),
      m_Size(size),
      m_TypeIndex(typeIndex),
      m_Type(type),
      m_Relocation(relocation),
      m_Stream(bytes, size),
      m_Data(m_Stream),
      m_Priority(0),
      m_Object(nullptr),
      m_Done(false)
{
}

// A relocation's data base wins even when it is 0; the type's is not consulted then.
uint32_t DeserializerState::GetDataBase() const
{
    if (m_Relocation)
        return m_Relocation->GetDataBase();
    return m_Type ? m_Type->GetDataBase() : 0;
}

bool DeserializerState::GetRecord(const String& name, uint32_t fieldType, uint32_t primitiveType,
                                  FieldInformation& field)
{
    const StructRelocation::Field* relocated = m_Relocation ? m_Relocation->FindField(name) : nullptr;
    if (relocated) {
        // A field marked absent by the relocation stays hidden even if the type declares it.
        if (relocated->flags == StructRelocation::kFlagAbsent)
            return false;
        field = relocated->info;
    } else {
        const FieldInformation* declared = m_Type ? m_Type->FindField(name) : nullptr;
        if (!declared)
            return false;
        field = *declared;
    }
    // `field` is already overwritten at this point, so callers may use it only when the result is
    // true.
    if (fieldType != 0 && fieldType != field.fieldType)
        return false;
    if (primitiveType != 0 && primitiveType != field.primitiveType)
        return false;
    // Checks only the field's first byte, as the width is not known here. In a 10-byte record a
    // field at offset 8 passes, and a 4-byte ReadAt then refuses it.
    if (field.offset >= m_Size) {
        QX_LOG(g_LogWarning) << "serialization_old: field " << name << " of record " << m_Index << " at offset "
                             << field.offset << " lies outside the record's " << m_Size << " bytes\n";
        return false;
    }
    m_Data.SetPosition(static_cast<int>(field.offset), DataInputStream::SeekStart);
    return true;
}

bool DeserializerState::ReadAt(uint64_t offset, void* out, uint64_t count)
{
    // Comparing offset first keeps the subtraction from wrapping, and no sum is formed that could
    // overflow.
    if (offset > m_Size || count > m_Size - offset) {
        QX_LOG(g_LogWarning) << "serialization_old: read of " << count << " bytes at offset " << offset
                             << " lies outside record " << m_Index << " (" << m_Size << " bytes)\n";
        return false;
    }
    if (count == 0)
        return true;
    m_Data.SetPosition(static_cast<int>(offset), DataInputStream::SeekStart);
    return m_Data.Read(out, static_cast<int>(count)) == static_cast<int>(count);
}

bool DeserializerState::ReadU32At(uint64_t offset, uint32_t& value)
{
    if (offset > m_Size || 4 > m_Size - offset) {
        QX_LOG(g_LogWarning) << "serialization_old: 32-bit read at offset " << offset << " lies outside record "
                             << m_Index << " (" << m_Size << " bytes)\n";
        return false;
    }
    m_Data.SetPosition(static_cast<int>(offset), DataInputStream::SeekStart);
    return m_Data.ReadUInt32(value);
}

// Clearing m_Done makes a record that was already filled due again, now for the new object and
// priority.
void DeserializerState::SetPending(int priority, IDeserializable* object)
{
    m_Priority = priority;
    m_Object = object;
    m_Done = false;
}

}  // namespace serialization_old
}  // namespace qx
