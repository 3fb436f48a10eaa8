#pragma once
// An enum layout bound to a stored enumeration: the native value of every
// stored ordinal, found by the stored value names.

#include "qx/OrvoSTL.h"
#include "qx/serialization/Enum.h"
#include "qx/serialization/EnumLayout.h"

namespace qx {
namespace serialization {

class BoundEnumLayout {
public:
    BoundEnumLayout(const EnumLayout& layout, const Enum& storedEnum);

    // Native value of a stored ordinal; -1 for a name the layout lacks or an
    // ordinal the stored enum does not have.
    int GetValue(int ordinal) const;
    int GetCount() const { return static_cast<int>(m_Values.size()); }
    // True when every stored ordinal maps to itself and the layout has as
    // many names as the stored enum: no translation is needed.
    bool IsIdentity() const { return m_Identity; }

private:
    orvostl::vector<int> m_Values;
    bool m_Identity;
};

}  // namespace serialization
}  // namespace qx
