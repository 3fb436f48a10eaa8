#include "microedition/JsonDocument.h"

#include <cwchar>

namespace midp {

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
        if (member.m_Name == name)
            return &member;
    }
    return nullptr;
}

const JsonNode* JsonNode::GetMember(const wchar_t* name) const
{
    if (m_Kind != JsonKind::Object || !name)
        return nullptr;
    const size_t length = std::wcslen(name);
    for (uint32_t i = 0; i < m_Count; ++i) {
        const JsonNode& member = m_Document->m_Nodes[m_Document->m_Children[m_First + i]];
        if (member.m_Name.size() == length && member.m_Name.compare(0, length, name, length) == 0)
            return &member;
    }
    return nullptr;
}

}  // namespace midp
