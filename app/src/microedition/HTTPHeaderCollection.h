#pragma once
// The header lines of one request, in the order added, each one toolkit
// string "name: value".

#include <vector>

#include "microedition/SafeReferenceCountedPointer.h"
#include "microedition/String.h"

namespace midp {

class HTTPHeaderCollection {
public:
    void Add(const SafeReferenceCountedPointer<String>& name, const SafeReferenceCountedPointer<String>& value);
    int GetCount() const { return static_cast<int>(m_Lines.size()); }
    // The line at `index`; std::out_of_range outside 0 to GetCount() - 1.
    const SafeReferenceCountedPointer<String>& get(int index) const;

private:
    std::vector<SafeReferenceCountedPointer<String>> m_Lines;
};

}  // namespace midp
