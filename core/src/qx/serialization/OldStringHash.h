#pragma once
// Hash of engine wide strings for the older format's name maps (the
// standard library hashes only strings with its own allocator).

#include <cstddef>
#include <functional>
#include <string_view>

#include "qx/QXString.h"

namespace qx {
namespace serialization_old {

struct StringHash {
    size_t operator()(const String& s) const { return std::hash<std::wstring_view>()(std::wstring_view(s.data(), s.size())); }
};

}  // namespace serialization_old
}  // namespace qx
