/*
 * Looks up each stored value name in the native layout once, at construction, so that translating
 * an ordinal is a bounds-checked read: stored names whose native values are 1 and 0 give the table
 * {1, 0}.
 */
#include "qx/serialization/BoundEnumLayout.h"

#include "qx/serialization/Database.h"

namespace qx {
namespace serialization {

BoundEnumLayout::BoundEnumLayout(const EnumLayout& layout, const Enum& storedEnum) : m_Identity(true)
{
    const Array names = storedEnum.GetValues();
    const int n = names.Size();
    m_Values.reserve(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        const int value = layout.GetValue(names.Get<String>(i));
        m_Values.push_back(value);
        if (value != i)
            m_Identity = false;
    }
    // A layout with extra names is no identity, even when each stored ordinal maps to itself.
    if (layout.GetCount() != n)
        m_Identity = false;
}

int BoundEnumLayout::GetValue(int ordinal) const
{
    if (ordinal < 0 || ordinal >= static_cast<int>(m_Values.size()))
        return -1;
    return m_Values[static_cast<size_t>(ordinal)];
}

}  // namespace serialization
}  // namespace qx
