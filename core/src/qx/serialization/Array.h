#pragma once
// Handle of an array object: a run of elements of one type. A plain value
// that owns nothing; it holds the array's index, so it stays right when the
// array grows and moves.

#include <cstdint>

#include "qx/serialization/FieldType.h"
#include "qx/serialization/ObjectBase.h"

namespace qx {
namespace serialization {

class Database;

class Array : public internal::ObjectBase<Array, int> {
public:
    // The null array.
    Array() : m_Database(nullptr), m_ObjectIndex(-1), m_ElementType(), m_Stride(0) {}
    // Reads the element type from the array's head; an index that is not an
    // array gives a null array bound to the database.
    Array(Database* database, int objectIndex);

    Database* GetDatabase() const { return m_Database; }
    int GetObjectIndex() const { return m_ObjectIndex; }
    int GetOffset() const { return 0; }
    bool IsNull() const { return !m_Database || m_ObjectIndex == -1; }
    int GetStride() const { return m_Stride; }
    const FieldType& GetElementType() const { return m_ElementType; }

    // 0 for a null array.
    int Size() const;
    // The element type, whatever the index.
    FieldType GetFieldType(int) const { return m_ElementType; }
    // Element i's storage, or null outside [0, Size()). Right only until the
    // database next grows.
    uint8_t* GetData(int i) const;
    // The same storage: the array does not grow (call Resize first).
    uint8_t* GetDataForWrite(int i, const FieldType&) const { return GetData(i); }
    // New elements take their kind's initial value; shrinking keeps the
    // block. False when the array cannot grow (the data area is full).
    bool Resize(int n) const;

    void InternalCloneStructs(const Array& source) const;
    void InternalClone(const Array& source) const;
    uint8_t* InternalFind(int i, FieldType& type) const
    {
        type = m_ElementType;
        return GetData(i);
    }

    bool operator==(const Array& o) const { return m_Database == o.m_Database && m_ObjectIndex == o.m_ObjectIndex; }
    bool operator!=(const Array& o) const { return !(*this == o); }

private:
    Database* m_Database;
    int m_ObjectIndex;
    FieldType m_ElementType;
    int m_Stride;
};

namespace internal {

template <>
struct ZeroValue<Array> {
    static Array Make(Database* db) { return Array(db, -1); }
};

template <>
struct SetKind<Array> {
    static bool Keeps(const FieldType& current, const Array&)
    {
        return current.m_Kind == FieldType::ObjectRef && current.m_TypeIndex == 0;
    }
    static FieldType NewType(const Array&) { return FieldType(FieldType::ObjectRef, 0); }
};

}  // namespace internal
}  // namespace serialization
}  // namespace qx
