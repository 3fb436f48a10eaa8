#pragma once
// A StructLayout bound by name to one struct definition of one database:
// the name lookups happen once here, and Deserialize then copies each
// object's values into a native record with precomputed offsets.
// Layout fields the struct lacks, or cannot convert, are left out: the
// native record keeps what those members held.

#include "qx/OrvoSTL.h"
#include "qx/serialization/FieldType.h"
#include "qx/serialization/StructLayout.h"

namespace qx {
namespace serialization {

class Database;
class Object;
class Struct;

class BoundStructLayout {
public:
    struct BoundField {
        FieldType m_NativeType;
        FieldType m_StoredType;
        int m_NativeOffset;
        int m_StoredOffset;  // in the struct body, nested offsets added
    };

    // An invalid struct binds nothing.
    BoundStructLayout(const StructLayout& layout, const Struct& boundStruct);

    // Copies the object's bound fields into the native record; false for an
    // object of another struct (nothing copied) or when a field could not
    // be copied (the others still are).
    bool Deserialize(const Object& object, void* record) const;

    const orvostl::vector<BoundField>& GetBoundFields() const { return m_Fields; }
    int GetStructIndex() const { return m_StructIndex; }

private:
    void BindFields(const orvostl::vector<StructLayout::Field>& fields, size_t begin, size_t end, int structIndex,
                    int base);

    orvostl::vector<BoundField> m_Fields;
    Database* m_Database;
    int m_StructIndex;
};

}  // namespace serialization
}  // namespace qx
