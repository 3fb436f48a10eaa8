#pragma once
// Reading the numbers of the event descriptions: a float that is stored but
// not finite (NaN, infinity) is bad content, reported and replaced by the
// fallback, as a missing or unconvertible value is without a report.

#include "qx/QXString.h"
#include "qx/serialization/Object.h"

namespace zarn {
namespace event {
namespace description {

float ReadFiniteFloat(const qx::serialization::Object& record, const wchar_t* key, float fallback);

}  // namespace description
}  // namespace event
}  // namespace zarn
