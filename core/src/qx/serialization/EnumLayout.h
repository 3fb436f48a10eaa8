#pragma once
// Native values of an enumeration by name, for translating stored ordinals.

#include <utility>

#include "qx/OrvoSTL.h"
#include "qx/QXString.h"

namespace qx {
namespace serialization {

class EnumLayout {
public:
    void Add(const String& name, int value) { m_Values.push_back(std::make_pair(name, value)); }
    // The value of the first pair with the name, -1 when there is none.
    int GetValue(const String& name) const;
    int GetCount() const { return static_cast<int>(m_Values.size()); }

private:
    orvostl::vector<std::pair<String, int>> m_Values;
};

}  // namespace serialization
}  // namespace qx
