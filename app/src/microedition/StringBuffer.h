#pragma once
// A growable UTF-16 text that makes toolkit strings. It keeps the base's
// identity Equals and address HashCode. One thread at a time.

#include <string>

#include "microedition/Object.h"
#include "microedition/SafeReferenceCountedPointer.h"
#include "microedition/String.h"

namespace midp {

class StringBuffer : public Object {
public:
    StringBuffer() = default;

    // A string without text appends nothing.
    void Append(const SafeReferenceCountedPointer<String>& text);
    // Held for the call: a new string nobody holds yet is consumed.
    void Append(String* text);
    // Read as ASCII (a null pointer or a byte above 0x7F appends nothing).
    void Append(const char* ascii);

    int Length() const { return static_cast<int>(m_Text.size()); }
    // A new string with a copy of the text; the empty text (never none)
    // for an empty buffer.
    SafeReferenceCountedPointer<String> ToString() const;

private:
    std::u16string m_Text;
};

}  // namespace midp
