#pragma once
// The order of held toolkit strings in maps (the XML attribute maps):
// the code units compared one by one, a string without text as the empty
// one. Equal texts are equivalent; distinct texts never are.

#include <map>

#include "microedition/SafeReferenceCountedPointer.h"
#include "microedition/String.h"

namespace midp {

struct StringRefLessThan {
    bool operator()(const SafeReferenceCountedPointer<String>& a, const SafeReferenceCountedPointer<String>& b) const
    {
        static const std::u16string kNone;
        const std::u16string& left = a ? a->GetText() : kNone;
        const std::u16string& right = b ? b->GetText() : kNone;
        return left < right;
    }
};

// Text to text, ordered by StringRefLessThan.
using StringMap = std::map<SafeReferenceCountedPointer<String>, SafeReferenceCountedPointer<String>, StringRefLessThan>;

}  // namespace midp
