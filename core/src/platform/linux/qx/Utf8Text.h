#pragma once
// UTF-8 text as the platform's strings hold it (what a keyboard, an input
// method or a script types): checking that bytes are text, and cutting and
// stepping through it only at character boundaries, so that a limit or a
// deletion never leaves half a character behind.

#include <cstddef>
#include <string>
#include <vector>

namespace qx {
namespace utf8 {

// True for well-formed UTF-8: no stray or missing continuation bytes, no
// overlong forms, surrogates or values above U+10FFFF.
bool IsValid(const std::string& text);

// The length of the longest start of valid text that fits in maxBytes and
// ends on a character boundary.
size_t FitLength(const std::string& text, size_t maxBytes);

// Where the character that ends at `end` (the byte after it) begins; 0 for
// an end of 0.
size_t PreviousCharacterStart(const std::string& text, size_t end);

// Each character of valid text as its own bytes.
std::vector<std::string> SplitCharacters(const std::string& text);

// The text without control characters (below U+0020, and U+007F): a
// one-line field takes no line breaks or tabs.
std::string WithoutControlCharacters(const std::string& text);

}  // namespace utf8
}  // namespace qx
