#pragma once
// Mending text that should be UTF-8 and may not be: every maximal run of
// bytes that cannot begin or continue a well-formed sequence (a stray
// continuation byte, a lead byte without its continuations, an overlong
// form, a surrogate, a code point past U+10FFFF) becomes one U+FFFD, as the
// Unicode standard recommends; well-formed text comes back as it is. Any
// thread; no state.

#include <cstddef>
#include <string>

namespace qx {

// The bytes with each ill-formed run replaced by U+FFFD (EF BF BD);
// `replaced`, when given, receives the number of replacements.
std::string RepairUTF8(const char* bytes, size_t size, size_t* replaced = nullptr);
std::string RepairUTF8(const std::string& bytes, size_t* replaced = nullptr);

}  // namespace qx
