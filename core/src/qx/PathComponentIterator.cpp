/*
 * Cuts a copied path at each "/" with one forward-moving index.
 */
#include "qx/PathComponentIterator.h"

namespace qx {

PathComponentIterator::PathComponentIterator(const String& path)
    : m_Path(path), m_Index(!path.empty() && path[0] == L'/' ? 1 : 0)
{
}

bool PathComponentIterator::HasNext() const
{
    return m_Index < m_Path.size();
}

String PathComponentIterator::Next()
{
    if (m_Index >= m_Path.size())
        return String();
    String::size_type end = m_Path.find(L'/', m_Index);
    if (end == String::npos)
        end = m_Path.size();
    String component = m_Path.substr(m_Index, end - m_Index);
    // After the last component this is size + 1, so the end tests compare by order, not equality.
    m_Index = end + 1;
    return component;
}

}  // namespace qx
