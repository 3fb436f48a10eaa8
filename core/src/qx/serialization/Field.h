#pragma once
// Handle of one field: a struct's k-th field, or the k-th live entry of an
// unstructured object. A null field has neither.

#include "qx/QXString.h"
#include "qx/serialization/BinaryRecords.h"
#include "qx/serialization/FieldType.h"

namespace qx {
namespace serialization {

class Database;

class Field {
public:
    // A null field (of the database, when one is given).
    explicit Field(Database* database = nullptr)
        : m_Database(database), m_StructIndex(-1), m_ObjectIndex(-1), m_Position(-1)
    {
    }
    // The k-th field of a struct.
    Field(Database* database, int structIndex, int k)
        : m_Database(database), m_StructIndex(structIndex), m_ObjectIndex(-1), m_Position(k)
    {
    }
    // The k-th live entry of an unstructured object. The object is held by
    // index, so the handle stays right when the object moves.
    static Field Entry(Database* database, int objectIndex, int k)
    {
        Field f(database);
        f.m_ObjectIndex = objectIndex;
        f.m_Position = k;
        return f;
    }

    bool IsNull() const;
    // A copy of the definition; false when there is none.
    bool GetFieldDefinition(binary::FieldDefinition& definition) const;
    // Empty for a null field.
    String GetName() const;
    // (None, 0) for a null field.
    FieldType GetType() const;

private:
    Database* m_Database;
    int m_StructIndex;
    int m_ObjectIndex;
    int m_Position;
};

}  // namespace serialization
}  // namespace qx
