#pragma once
// The query parameters of one request: (key, value) pairs in the order
// added, written as key=value joined by "&", both sides percent-encoded
// (String::UrlEncode). Keys are neither sorted nor merged: a key given
// twice goes out twice.

#include <utility>
#include <vector>

#include "microedition/SafeReferenceCountedPointer.h"
#include "microedition/String.h"
#include "microedition/StringBuffer.h"

namespace midp {

class HTTPQueryBuilder {
public:
    HTTPQueryBuilder();

    void AddValue(const SafeReferenceCountedPointer<String>& key, const SafeReferenceCountedPointer<String>& value);
    void AddValue(const SafeReferenceCountedPointer<String>& key, int value);        // "%i"
    void AddValue(const SafeReferenceCountedPointer<String>& key, long long value);  // "%lld"
    // Writes the encoded parameters.
    void AppendTo(StringBuffer& buffer) const;
    // The encoded parameters as a new string (empty text for none).
    SafeReferenceCountedPointer<String> ToString() const;
    int GetCount() const { return static_cast<int>(m_Pairs.size()); }

private:
    SafeReferenceCountedPointer<String> m_Equals;
    SafeReferenceCountedPointer<String> m_And;
    std::vector<std::pair<SafeReferenceCountedPointer<String>, SafeReferenceCountedPointer<String>>> m_Pairs;
};

}  // namespace midp
