#pragma once
// One record of an older-format file: its slice of the engine's blob, its
// type and relocation, and the read position that every deserializer of
// the record shares. Every read first moves the position to what it reads,
// so interleaved reads through several deserializers do not disturb each
// other. Made and owned by the engine.

#include <cstdint>

#include "qx/DataInputStream.h"
#include "qx/MemoryInputStream.h"
#include "qx/QXString.h"
#include "qx/serialization/OldDeserializable.h"
#include "qx/serialization/OldFieldType.h"
#include "qx/serialization/OldSerializationTypeInformation.h"
#include "qx/serialization/OldStructRelocation.h"

namespace qx {
namespace serialization_old {

class DeserializationEngine;

class DeserializerState {
public:
    // `bytes` points at the record's first byte inside the engine's blob
    // (size bytes, checked by the engine); type and relocation may be null.
    DeserializerState(DeserializationEngine& engine, uint32_t index, const uint8_t* bytes, uint32_t offset,
                      uint32_t size, uint32_t typeIndex, const SerializationTypeInformation* type,
                      const StructRelocation* relocation);

    DeserializerState(const DeserializerState&) = delete;
    DeserializerState& operator=(const DeserializerState&) = delete;

    // Finds the field (through the relocation first, then the type) and
    // moves the position to it. False when the field is absent, of another
    // field type or primitive type (a zero argument accepts any), or when
    // its offset lies outside the record.
    bool GetRecord(const String& name, uint32_t fieldType, uint32_t primitiveType, FieldInformation& field);

    // Moves to `offset` from the start of the record and reads `count`
    // bytes. False, reading nothing, when they do not all lie inside the
    // record.
    bool ReadAt(uint64_t offset, void* out, uint64_t count);
    // The same for one little-endian 32-bit value.
    bool ReadU32At(uint64_t offset, uint32_t& value);

    // The relocation's data base when there is a relocation, else the
    // type's, else 0.
    uint32_t GetDataBase() const;

    DeserializationEngine& GetEngine() const { return *m_Engine; }
    uint32_t GetIndex() const { return m_Index; }
    uint32_t GetOffset() const { return m_Offset; }
    uint32_t GetSize() const { return m_Size; }
    uint32_t GetTypeIndex() const { return m_TypeIndex; }
    const SerializationTypeInformation* GetType() const { return m_Type; }
    const StructRelocation* GetRelocation() const { return m_Relocation; }

    // Bookkeeping of the engine's Flush.
    int GetPriority() const { return m_Priority; }
    IDeserializable* GetObject() const { return m_Object; }
    bool IsDone() const { return m_Done; }
    void SetPending(int priority, IDeserializable* object);
    void SetDone() { m_Done = true; }

private:
    DeserializationEngine* m_Engine;
    uint32_t m_Index;
    uint32_t m_Offset;
    uint32_t m_Size;
    uint32_t m_TypeIndex;
    const SerializationTypeInformation* m_Type;
    const StructRelocation* m_Relocation;
    MemoryInputStream m_Stream;
    DataInputStream m_Data;
    int m_Priority;
    IDeserializable* m_Object;
    bool m_Done;
};

}  // namespace serialization_old
}  // namespace qx
