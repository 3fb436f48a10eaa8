/*
 * Searches the pairs in order, so a stored value of -1 looks like a miss.
 */
#include "qx/serialization/EnumLayout.h"

namespace qx {
namespace serialization {

int EnumLayout::GetValue(const String& name) const
{
    for (const auto& pair : m_Values) {
        if (pair.first == name)
            return pair.second;
    }
    return -1;
}

}  // namespace serialization
}  // namespace qx
