#pragma once
// Handle of a record of named fields: a structured object (an instance of a
// struct definition), an unstructured object (a bag of individually typed
// entries) or a struct stored inside another object (an embedded struct
// field or entry, an element of an array of structs). A plain value that
// owns nothing; it holds indices, so it stays right while the database grows.

#include <cstdint>

#include "qx/OrvoSTL.h"
#include "qx/QXString.h"
#include "qx/log/Guard.h"
#include "qx/serialization/Field.h"
#include "qx/serialization/FieldType.h"
#include "qx/serialization/ObjectBase.h"
#include "qx/serialization/SerializationLog.h"
#include "qx/serialization/Struct.h"

namespace qx {
namespace serialization {

class Database;

class Object : public internal::ObjectBase<Object, String> {
public:
    // The null object.
    Object() : m_Database(nullptr), m_ObjectIndex(-1), m_StructIndex(-1), m_Offset(0) {}
    Object(Database* database, int objectIndex, int structIndex, int offset)
        : m_Database(database), m_ObjectIndex(objectIndex), m_StructIndex(structIndex), m_Offset(offset)
    {
    }

    Database* GetDatabase() const { return m_Database; }
    int GetObjectIndex() const { return m_ObjectIndex; }
    // -1 for an unstructured object.
    int GetStructIndex() const { return m_StructIndex; }
    // 0 for an object of its own; for a struct stored inside another object,
    // the distance from the end of the container's data header to the body.
    int GetOffset() const { return m_Offset; }
    bool IsNull() const { return !m_Database || m_ObjectIndex == -1; }
    bool IsStructured() const { return m_StructIndex != -1; }

    Struct GetStruct() const { return Struct(m_Database, m_StructIndex); }
    // Names are looked up without being added to the strings.
    bool HasField(const String& name) const;
    // (None, 0) when there is no such field or entry.
    FieldType GetFieldType(const String& name) const;
    // Storage of the field or entry, or null. Right only until the database
    // next grows: use it at once.
    uint8_t* GetData(const String& name) const;
    // Storage to write a value of the type under the name (the name is added
    // to the strings). Structured: the struct's field of that name, whatever
    // the type. Unstructured: an entry of that type, added or retyped.
    uint8_t* GetDataForWrite(const String& name, const FieldType& type) const;
    // Removes an entry of an unstructured object; false, with a log line,
    // for a null or structured object, and false for a name it does not
    // hold (there is nothing to refuse).
    bool Unset(const String& name) const;
    // Struct fields, or live entries; 0 for a null object.
    int GetFieldCount() const;
    Field GetField(int k) const;

    // Stores the value converted to the field's kind (or to T's own kind for
    // a new or retyped entry); true when it was stored. Nothing changes when
    // the value cannot be stored, and a log line says why.
    template <class T>
    bool Set(const String& name, const T& value) const;

    // Copies every field of source (of any database) into this object.
    void Clone(const Object& source) const;
    void InternalCloneStructs(const Object& source) const;
    void InternalClone(const Object& source) const;

    // Storage and type of a field in one lookup; null when absent.
    uint8_t* InternalFind(const String& name, FieldType& type) const;
    int InternalFindByNameIndex(int nameIndex, FieldType& type, uint8_t*& storage) const;

    bool operator==(const Object& o) const
    {
        return m_Database == o.m_Database && m_ObjectIndex == o.m_ObjectIndex && m_StructIndex == o.m_StructIndex &&
               m_Offset == o.m_Offset;
    }
    bool operator!=(const Object& o) const { return !(*this == o); }

private:
    bool InternalSetBytes(const String& name, const FieldType& target, const uint8_t* bytes, int width) const;
    int InternalFieldWidth(const FieldType& type) const;
    void InternalAddName(const String& name) const;

    Database* m_Database;
    int m_ObjectIndex;
    int m_StructIndex;
    int m_Offset;
};

namespace internal {

template <>
struct ZeroValue<Object> {
    static Object Make(Database* db) { return Object(db, -1, -1, 0); }
};

template <>
struct SetKind<Object> {
    static bool Keeps(const FieldType& current, const Object& value)
    {
        return (current.m_Kind == FieldType::ObjectRef && current.m_TypeIndex == 0) ||
               (current.m_Kind == FieldType::EmbeddedStruct && current.m_TypeIndex == value.GetStructIndex());
    }
    static FieldType NewType(const Object&) { return FieldType(FieldType::ObjectRef, 0); }
};

}  // namespace internal

template <class T>
bool Object::Set(const String& name, const T& value) const
{
    QX_FAIL_COND_V(IsNull(), g_LogWarning, false, "a null object holds no " << name);
    // The name joins the strings before the value does, as a write of the
    // entry followed by its value would order them.
    InternalAddName(name);
    FieldType current;
    InternalFind(name, current);
    FieldType target = current;
    if (m_StructIndex == -1 && !internal::SetKind<T>::Keeps(current, value))
        target = internal::SetKind<T>::NewType(value);
    const int width = InternalFieldWidth(target);
    QX_FAIL_COND_V(target.m_Kind == FieldType::None, g_LogWarning, false,
                   "struct " << m_StructIndex << " has no field " << name);
    QX_FAIL_COND_V(width < 0, g_LogWarning, false, "field " << name << " has no width");
    // Converted into scratch space first: the entry is only made or retyped
    // once the value is known to fit, and a value read from this database
    // (an embedded struct body) cannot move under the copy.
    uint8_t small[16];
    orvostl::vector<uint8_t> large;
    uint8_t* scratch = small;
    if (width > static_cast<int>(sizeof small)) {
        large.resize(static_cast<size_t>(width));
        scratch = large.data();
    }
    const bool converted = internal::TypeConversion::Write(m_Database, scratch, target, value);
    QX_FAIL_COND_V(!converted, g_LogWarning, false,
                   "the value does not convert to field " << name << " of kind " << target.m_Kind);
    return InternalSetBytes(name, target, scratch, width);
}

}  // namespace serialization
}  // namespace qx
