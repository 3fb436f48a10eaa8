/*
 * Looks up the definition behind an enum handle on each call. A handle without a database, or
 * whose index has no definition, is invalid, and GetValues answers it with a null array.
 */
#include "qx/serialization/Enum.h"

#include <cstring>

#include "qx/serialization/Database.h"

namespace qx {
namespace serialization {

bool Enum::IsValid() const
{
    return m_Database && m_Database->GetEnumDefinition(m_EnumIndex) != nullptr;
}

Array Enum::GetValues() const
{
    const binary::EnumDefinition* def = m_Database ? m_Database->GetEnumDefinition(m_EnumIndex) : nullptr;
    if (!def)
        return Array(m_Database, -1);
    int32_t values;
    std::memcpy(&values, &def->m_Values, sizeof values);
    return m_Database->GetArray(values);
}

}  // namespace serialization
}  // namespace qx
