/*
 * Turns a field name into a value, an array or further deserializers. A lookup goes through the
 * record's state, which resolves the name to a field and bounds-checks the bytes; the code here
 * decodes them or falls back to a default. Arrays take a second step: the field holds an offset
 * and a count, and the elements lie at that offset from the record's data base. Deserializers made
 * for nested records share the same engine pointer.
 */
#include "qx/serialization/OldDeserializer.h"

#include "qx/StreamUtils.h"
#include "qx/serialization/OldDeserializationEngine.h"
#include "qx/serialization/OldDeserializerState.h"
#include "qx/serialization/OldSerializationLog.h"

namespace qx {
namespace serialization_old {

namespace {

// Size of one entry in an array of records, which stores 32-bit record indices and not the records
// themselves.
constexpr uint32_t kRecordIndexBytes = 4;

}  // namespace

Deserializer::Deserializer(boost::shared_ptr<DeserializationEngine> engine, DeserializerState* state)
    : m_Engine(std::move(engine)), m_State(state)
{
}

const SerializationTypeInformation* Deserializer::GetType() const
{
    return m_State ? m_State->GetType() : nullptr;
}

// The order of the && chain matters: a null state stops it first, and field.offset is set only
// once GetRecord has succeeded. On false the contents of `out` must not be used.
bool Deserializer::InternalFindScalar(const String& name, uint32_t primitiveType, uint32_t bytes, void* out) const
{
    FieldInformation field;
    return m_State && m_State->GetRecord(name, kFieldPrimitive, primitiveType, field) &&
           m_State->ReadAt(field.offset, out, bytes);
}

int32_t Deserializer::GetInt(const String& name, int32_t defaultValue) const
{
    uint8_t b[4];
    return InternalFindScalar(name, kPrimitiveInt, 4, b) ? stream::LoadI32LE(b) : defaultValue;
}

uint32_t Deserializer::GetUnsignedInt(const String& name) const
{
    uint8_t b[4];
    return InternalFindScalar(name, kPrimitiveUnsignedInt, 4, b) ? stream::LoadU32LE(b) : 0;
}

uint16_t Deserializer::GetUnsignedShort(const String& name) const
{
    uint8_t b[2];
    return InternalFindScalar(name, kPrimitiveUnsignedShort, 2, b) ? stream::LoadU16LE(b) : 0;
}

bool Deserializer::GetBoolean(const String& name, bool defaultValue) const
{
    uint8_t b = 0;
    // Any nonzero byte counts as true, so a stored 2 reads the same as a stored 1.
    return InternalFindScalar(name, kPrimitiveBoolean, 1, &b) ? b != 0 : defaultValue;
}

float Deserializer::GetFloat(const String& name, float defaultValue) const
{
    uint8_t b[4];
    return InternalFindScalar(name, kPrimitiveFloat, 4, b) ? stream::LoadF32LE(b) : defaultValue;
}

String Deserializer::GetString(const String& name) const
{
    uint8_t b[4];
    if (!InternalFindScalar(name, kPrimitiveString, 4, b))
        return String();
    const uint32_t index = stream::LoadU32LE(b);
    String text;
    // A bad index is logged but not fatal: the engine leaves `text` empty, so the caller gets the
    // same result as for an absent field.
    if (!m_State->GetEngine().GetString(index, text))
        QX_LOG(g_LogWarning) << "serialization_old: field " << name << " names string " << index
                             << ", which the table does not hold\n";
    return text;
}

// hasField stays false on every failure path, which is how a caller tells an absent array from one
// that is present with a count of zero. In the latter case data is null even when `load` is set.
Deserializer::DeserializedArrayData Deserializer::GetArrayData(bool load, const String& name, uint32_t fieldType,
                                                               uint32_t primitiveType) const
{
    DeserializedArrayData array;
    FieldInformation field;
    if (!m_State || !m_State->GetRecord(name, fieldType, primitiveType, field))
        return array;
    uint32_t offset = 0;
    uint32_t count = 0;
    if (!m_State->ReadU32At(field.offset, offset) || !m_State->ReadU32At(uint64_t(field.offset) + 4, count))
        return array;
    // For a raw array the primitive-type value is itself the element size: 12 means 12-byte
    // elements there, but 8-byte elements in a primitive array.
    const uint32_t elementSize =
        field.fieldType == kFieldRawArray ? field.primitiveType : GetPrimitiveTypeSize(field.primitiveType);
    // Computed in 64 bits so that neither the sum nor the product can wrap. With data base 16,
    // offset 8 and three 4-byte elements, start is 24 and bytes is 12, so the record must hold at
    // least 36 bytes.
    const uint64_t start = uint64_t(m_State->GetDataBase()) + offset;
    const uint64_t bytes = uint64_t(count) * elementSize;
    if (start > m_State->GetSize() || bytes > m_State->GetSize() - start) {
        QX_LOG(g_LogWarning) << "serialization_old: array " << name << " (" << count << " x " << elementSize
                             << " bytes at " << start << ") reaches outside record " << m_State->GetIndex() << " ("
                             << m_State->GetSize() << " bytes)\n";
        return array;
    }
    if (load && bytes > 0) {
        array.data.reset(new uint8_t[bytes]);
        if (!m_State->ReadAt(start, array.data.get(), bytes))
            return DeserializedArrayData();
    }
    array.hasField = true;
    array.field = field;
    array.count = count;
    array.elementSize = elementSize;
    array.offset = offset;
    return array;
}

// The array must come from this same record, because its offset is added to this record's data
// base again. A null destination is accepted only when n is 0.
bool Deserializer::ReadArrayData(const DeserializedArrayData& array, void* destination, uint32_t n) const
{
    if (!m_State || !array.hasField || array.count < n || (!destination && n > 0))
        return false;
    const uint64_t start = uint64_t(m_State->GetDataBase()) + array.offset;
    return m_State->ReadAt(start, destination, uint64_t(n) * array.elementSize);
}

orvostl::vector<Deserializer> Deserializer::GetStructArray(const String& name) const
{
    orvostl::vector<Deserializer> elements;
    FieldInformation field;
    if (!m_State || !m_State->GetRecord(name, kFieldStructArray, 0, field))
        return elements;
    uint32_t offset = 0;
    uint32_t count = 0;
    if (!m_State->ReadU32At(field.offset, offset) || !m_State->ReadU32At(uint64_t(field.offset) + 4, count))
        return elements;
    const uint64_t start = uint64_t(m_State->GetDataBase()) + offset;
    // Checking before the reserve below keeps a corrupt count from causing a huge allocation,
    // since count can then be no more than a quarter of the record's size.
    if (start > m_State->GetSize() || uint64_t(count) * kRecordIndexBytes > m_State->GetSize() - start) {
        QX_LOG(g_LogWarning) << "serialization_old: record array " << name << " (" << count << " entries at "
                             << start << ") reaches outside record " << m_State->GetIndex() << "\n";
        return elements;
    }
    // Taken from the state because m_Engine may be empty while the engine's destructor flushes.
    const DeserializationEngine& engine = m_State->GetEngine();
    elements.reserve(count);
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t index = 0;
        if (!m_State->ReadU32At(start + uint64_t(i) * kRecordIndexBytes, index))
            break;
        // An index that names no record still adds an element, so positions in the result match
        // positions in the file.
        elements.push_back(Deserializer(m_Engine, engine.GetRecord(index)));
    }
    return elements;
}

orvostl::vector<Deserializer> Deserializer::GetStructArrayWithType(const String& name, const String& typeName) const
{
    orvostl::vector<Deserializer> kept;
    for (const Deserializer& element : GetStructArray(name)) {
        const SerializationTypeInformation* type = element.GetType();
        // Elements without a record or without a type have a null type and are dropped, so
        // positions here need not match those of GetStructArray.
        if (type && type->GetTypeName() == typeName)
            kept.push_back(element);
    }
    return kept;
}

}  // namespace serialization_old
}  // namespace qx
