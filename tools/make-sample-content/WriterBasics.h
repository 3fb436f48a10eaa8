#pragma once
// Small values and steps the sample content's writers share.

#include <string>

namespace samplecontent {

constexpr double kPi = 3.14159265358979323846;

// An ASCII text as a wide one, character for character.
inline std::wstring Wide(const std::string& text)
{
    return std::wstring(text.begin(), text.end());
}

}  // namespace samplecontent
