/*
 * Builds a flat list of fields in which a nested record is a header entry followed by its own
 * fields, so a reader can walk it without recursion.
 */
#include "qx/serialization/StructLayout.h"

#include "qx/serialization/FieldType.h"

namespace qx {
namespace serialization {

void StructLayout::AddField(const String& name, int kind, int typeIndex, int offset, int enumLayout)
{
    m_Fields.push_back(Field{name, kind, typeIndex, offset, enumLayout});
}

void StructLayout::AddStruct(const String& name, const StructLayout& nested, int offset)
{
    // Taken before the nested enum layouts are appended: with 2 already present, nested index 0
    // becomes 2.
    const int enumBase = static_cast<int>(m_EnumLayouts.size());
    m_Fields.push_back(Field{name, FieldType::EmbeddedStruct, static_cast<int>(nested.m_Fields.size()), offset, -1});
    // Offsets become relative to the outer record: a nested offset of 4 in a record placed at 16
    // gives 20. Deeper headers keep their counts, which are relative.
    for (const Field& f : nested.m_Fields)
        m_Fields.push_back(Field{f.m_Name, f.m_Kind, f.m_TypeIndex, f.m_Offset + offset,
                                 f.m_EnumLayout >= 0 ? f.m_EnumLayout + enumBase : -1});
    m_EnumLayouts.insert(m_EnumLayouts.end(), nested.m_EnumLayouts.begin(), nested.m_EnumLayouts.end());
}

int StructLayout::AddEnumLayout(const EnumLayout& layout)
{
    m_EnumLayouts.push_back(layout);
    return static_cast<int>(m_EnumLayouts.size()) - 1;
}

}  // namespace serialization
}  // namespace qx
