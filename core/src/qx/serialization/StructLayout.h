#pragma once
// Describes a native record type (field names, kinds and native offsets) so
// that it can be bound once to a stored struct definition and then filled
// from every object of that struct without name lookups.
//
//   struct Frame { float x; int page; };
//   StructLayout layout;
//   layout.AddField(L"X", FieldType::Float, 0, offsetof(Frame, x));
//   layout.AddField(L"Page", FieldType::Int32, 0, offsetof(Frame, page));
// (A record holding qx::String members is not standard-layout: take member
// offsets from an instance instead of offsetof.)

#include "qx/OrvoSTL.h"
#include "qx/QXString.h"
#include "qx/serialization/EnumLayout.h"

namespace qx {
namespace serialization {

class StructLayout {
public:
    struct Field {
        String m_Name;
        // A kind naming the native member's type: numeric, StringRef (a
        // qx::String), SymbolRef (a qx::Symbol), Blob (raw bytes) or
        // EmbeddedStruct (a nested record described by the fields after it).
        int m_Kind;
        // Blob: byte count; EmbeddedStruct: how many following fields
        // describe the nested record; ObjectRef / ArrayRef: the type index a
        // stored field must carry; otherwise 0.
        int m_TypeIndex;
        int m_Offset;      // in the native record
        int m_EnumLayout;  // Enum / Enum2: index into the enum layouts
    };

    void AddField(const String& name, int kind, int typeIndex, int offset, int enumLayout = -1);
    // A nested record: an EmbeddedStruct field followed by the nested
    // layout's fields moved by offset; its enum layouts follow ours.
    void AddStruct(const String& name, const StructLayout& nested, int offset);
    // Returns the index to give AddField.
    int AddEnumLayout(const EnumLayout& layout);

    const orvostl::vector<Field>& GetFields() const { return m_Fields; }
    const orvostl::vector<EnumLayout>& GetEnumLayouts() const { return m_EnumLayouts; }

private:
    orvostl::vector<Field> m_Fields;
    orvostl::vector<EnumLayout> m_EnumLayouts;
};

}  // namespace serialization
}  // namespace qx
