/*
 * Matches a native record layout to a stored struct by field name, then copies objects with the
 * offset pairs found. The constructor runs BindFields, which recurses into embedded structs and
 * flattens them into m_Fields. Deserialize walks that list for each object, checks each value
 * against the object's size and chooses the copy by stored kind. A binding holds for one database
 * and one struct index, and is not renewed when the struct's fields change later.
 */
#include "qx/serialization/BoundStructLayout.h"

#include <algorithm>
#include <cstring>

#include "qx/serialization/Database.h"

namespace qx {
namespace serialization {

BoundStructLayout::BoundStructLayout(const StructLayout& layout, const Struct& boundStruct)
    : m_Database(boundStruct.GetDatabase()), m_StructIndex(boundStruct.GetIndex())
{
    if (m_Database && boundStruct.IsValid())
        BindFields(layout.GetFields(), 0, layout.GetFields().size(), m_StructIndex, 0);
}

void BoundStructLayout::BindFields(const orvostl::vector<StructLayout::Field>& fields, size_t begin, size_t end,
                                   int structIndex, int base)
{
    const binary::StructDefinition* s = m_Database->GetStructDefinition(structIndex);
    for (size_t i = begin; i < end; ++i) {
        const StructLayout::Field& lf = fields[i];
        const int nameIndex = m_Database->GetStringIfExists(lf.m_Name);
        const binary::FieldDefinition* found =
            (s && nameIndex >= 0) ? m_Database->GetFieldDefinitionByName(*s, nameIndex) : nullptr;

        if (lf.m_Kind == FieldType::EmbeddedStruct) {
            // For an embedded struct, the layout's type index counts the entries behind it that
            // belong to it: at i = 2 with a count of 3, entries 3 to 5 are nested and nestedEnd is
            // 6.
            const size_t nestedEnd = std::min(end, i + 1 + static_cast<size_t>(std::max(0, lf.m_TypeIndex)));
            // Adding the offsets makes the nested ones relative to the outermost body: an inner
            // struct at 12 with a field at 4 gives 16.
            if (found && found->m_Kind == FieldType::EmbeddedStruct)
                BindFields(fields, i + 1, nestedEnd, found->m_TypeIndex, base + found->m_Offset);
            // Nested entries are stepped over whether bound or not, since their names belong to
            // the inner struct; the loop's increment then lands on nestedEnd.
            i = nestedEnd - 1;
            continue;
        }
        if (!found)
            continue;
        const int d = found->m_Kind;
        const int e = found->m_TypeIndex;
        bool binds;
        // Numeric kinds bind to one another because Deserialize converts them. Blobs and
        // references must agree in type index as well, which for a blob is its width, so the later
        // memcpy fits the native member.
        if (FieldType::IsNumeric(d))
            binds = FieldType::IsNumeric(lf.m_Kind);
        else if (d == FieldType::Blob || d == FieldType::ObjectRef || d == FieldType::ArrayRef)
            binds = lf.m_Kind == d && lf.m_TypeIndex == e;
        else
            binds = lf.m_Kind == d && (d == FieldType::StringRef || d == FieldType::SymbolRef);
        if (binds)
            m_Fields.push_back(BoundField{FieldType(lf.m_Kind, lf.m_TypeIndex), FieldType(d, e), lf.m_Offset,
                                          base + found->m_Offset});
    }
}

bool BoundStructLayout::Deserialize(const Object& object, void* record) const
{
    if (object.GetStructIndex() != m_StructIndex)
        return false;
    if (m_Fields.empty())
        return true;
    Database* db = object.GetDatabase();
    if (db != m_Database || object.IsNull() || object.GetOffset() < 0)
        return false;
    uint8_t* data = db->GetObjectData(object.GetObjectIndex());
    const int size = db->GetObjectDataSize(object.GetObjectIndex());
    if (!data)
        return false;
    // Stored offsets count from the struct body, so the head and the object's own offset are
    // added: 2 + 4 + 6 = 12 for a field at 6 of a struct at 4 in a structured object.
    const int64_t base = Database::GetObjectDefinitionSize(db->GetObjectKind(object.GetObjectIndex())) +
                         static_cast<int64_t>(object.GetOffset());
    uint8_t* native = static_cast<uint8_t*>(record);
    bool ok = true;
    for (const BoundField& f : m_Fields) {
        const int width = db->GetFieldSize(f.m_StoredType);
        const int64_t at = base + f.m_StoredOffset;
        // The file's offsets are outside input: a value that leaves the
        // object is not read.
        if (width < 0 || at < 0 || at + width > size) {
            ok = false;
            continue;
        }
        const uint8_t* stored = data + at;
        switch (f.m_StoredType.m_Kind) {
        case FieldType::Blob:
            std::memcpy(native + f.m_NativeOffset, stored, static_cast<size_t>(width));
            break;
        case FieldType::StringRef:
            // The read stands before "&& ok" so that it still runs after an earlier field has
            // failed.
            ok = internal::TypeConversion::Read(db, object.GetObjectIndex(), 0, stored, f.m_StoredType,
                                                *reinterpret_cast<String*>(native + f.m_NativeOffset)) &&
                 ok;
            break;
        case FieldType::SymbolRef:
            ok = internal::TypeConversion::Read(db, object.GetObjectIndex(), 0, stored, f.m_StoredType,
                                                *reinterpret_cast<Symbol*>(native + f.m_NativeOffset)) &&
                 ok;
            break;
        default:
            ok = internal::TypeConversion::ConvertNumeric(native + f.m_NativeOffset, f.m_NativeType, stored,
                                                          f.m_StoredType) &&
                 ok;
            break;
        }
    }
    return ok;
}

}  // namespace serialization
}  // namespace qx
