/*
 * Reads a parsed tree whose nodes refer to one another by index. A container's entries are a run
 * of m_Count indices in m_Children that starts at m_First, and each index leads to a node in
 * m_Nodes. With m_First 5 and m_Count 3, position 1 is the node whose index stands in
 * m_Children[6].
 */
#include "microedition/JsonDocument.h"

#include <cwchar>

namespace midp {

const qx::String& JsonNode::GetName() const
{
    // A node without a document has no name table, so a static empty string backs the returned
    // reference.
    static const qx::String kNone;
    return m_Document ? m_Document->m_Names[m_NameIndex] : kNone;
}

const qx::String& JsonNode::GetText() const
{
    if (!m_Document)
        return m_Text;
    switch (m_Kind) {
    case JsonKind::Boolean:
        return m_Boolean ? m_Document->m_True : m_Document->m_False;
    case JsonKind::Null:
        return m_Document->m_Null;
    default:
        return m_Text;
    }
}

const JsonNode* JsonNode::GetElement(uint32_t position) const
{
    if (position >= m_Count || !m_Document)
        return nullptr;
    return &m_Document->m_Nodes[m_Document->m_Children[m_First + position]];
}

const JsonNode* JsonNode::GetMember(const qx::String& name) const
{
    if (m_Kind != JsonKind::Object)
        return nullptr;
    for (uint32_t i = 0; i < m_Count; ++i) {
        const JsonNode& member = m_Document->m_Nodes[m_Document->m_Children[m_First + i]];
        if (m_Document->m_Names[member.m_NameIndex] == name)
            return &member;
    }
    return nullptr;
}

const JsonNode* JsonNode::GetMember(const wchar_t* name) const
{
    if (m_Kind != JsonKind::Object || !name)
        return nullptr;
    // wcslen stops at the first NUL, so a member name that contains one can be found only through
    // the qx::String overload.
    const size_t length = std::wcslen(name);
    for (uint32_t i = 0; i < m_Count; ++i) {
        const JsonNode& member = m_Document->m_Nodes[m_Document->m_Children[m_First + i]];
        const qx::String& memberName = m_Document->m_Names[member.m_NameIndex];
        if (memberName.size() == length && memberName.compare(0, length, name, length) == 0)
            return &member;
    }
    return nullptr;
}

}  // namespace midp
