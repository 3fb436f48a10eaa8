#pragma once
// The bridge between toolkit strings and the engine's wide strings (one
// code point a character): code points above U+FFFF become surrogate pairs
// and pairs become one code point again.

#include "microedition/SafeReferenceCountedPointer.h"
#include "microedition/String.h"
#include "qx/QXString.h"

namespace midp {

class CppObjCInterop {
public:
    // The wide text of a toolkit string; empty for null or no text.
    static qx::String StringFromMIDP(const SafeReferenceCountedPointer<String>& text);
    // A held toolkit string of the wide text (never null).
    static SafeReferenceCountedPointer<String> StringToMIDP(const qx::String& text);
};

}  // namespace midp
