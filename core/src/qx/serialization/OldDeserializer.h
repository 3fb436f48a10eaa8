#pragma once
// Reads one record of an older-format file by field name: scalars with
// defaults, strings, arrays of primitive values and arrays of further
// records. A deserializer is a light value (copies share the engine and the
// record) and keeps the engine alive. Absent fields, fields of another type
// and fields whose bytes would lie outside the record are not errors: the
// read gives its default, an empty string, a zero count or an empty vector.
// A deserializer without a record behaves as a record without fields.

#include <cstdint>
#include <memory>

#include <boost/shared_ptr.hpp>

#include "qx/OrvoSTL.h"
#include "qx/QXString.h"
#include "qx/serialization/OldFieldType.h"
#include "qx/serialization/OldSerializationTypeInformation.h"

namespace qx {
namespace serialization_old {

class DeserializationEngine;
class DeserializerState;

class Deserializer {
public:
    struct DeserializedArrayData {
        bool hasField = false;
        FieldInformation field = {0, 0, 0};
        uint32_t count = 0;
        uint32_t elementSize = 0;
        uint32_t offset = 0;  // from the record's data base
        // The elements when loaded; owned by the caller.
        std::unique_ptr<uint8_t[]> data;
    };

    Deserializer() : m_State(nullptr) {}
    // `engine` keeps the engine alive; it may be empty only while the
    // engine itself is running (its destructor's flush).
    Deserializer(boost::shared_ptr<DeserializationEngine> engine, DeserializerState* state);

    bool HasRecord() const { return m_State != nullptr; }
    DeserializerState* GetState() const { return m_State; }
    // The record's type, or null.
    const SerializationTypeInformation* GetType() const;

    int32_t GetInt(const String& name, int32_t defaultValue) const;
    uint32_t GetUnsignedInt(const String& name) const;
    uint16_t GetUnsignedShort(const String& name) const;
    bool GetBoolean(const String& name) const { return GetBoolean(name, false); }
    bool GetBoolean(const String& name, bool defaultValue) const;
    float GetFloat(const String& name) const { return GetFloat(name, 0.0f); }
    float GetFloat(const String& name, float defaultValue) const;
    String GetString(const String& name) const;

    // Locates an array field (field type 3, 4 or 102, primitive type 0 for
    // any) and, when `load` is set, copies its elements out. An array whose
    // elements would reach outside the record reads as absent.
    DeserializedArrayData GetArrayData(bool load, const String& name, uint32_t fieldType,
                                       uint32_t primitiveType) const;
    // Copies the first n elements of the array to `destination`; nothing
    // (false) when the array holds fewer than n.
    bool ReadArrayData(const DeserializedArrayData& array, void* destination, uint32_t n) const;

    // One deserializer per element of an array of records, in order; an
    // element whose index names no record gives a deserializer without one.
    orvostl::vector<Deserializer> GetStructArray(const String& name) const;
    // The same, keeping only elements whose record's type name is typeName.
    orvostl::vector<Deserializer> GetStructArrayWithType(const String& name, const String& typeName) const;

private:
    bool InternalFindScalar(const String& name, uint32_t primitiveType, uint32_t bytes, void* out) const;

    boost::shared_ptr<DeserializationEngine> m_Engine;
    DeserializerState* m_State;
};

}  // namespace serialization_old
}  // namespace qx
