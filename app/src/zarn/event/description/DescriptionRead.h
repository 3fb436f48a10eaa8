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

// A positive float: a stored value of zero or less (or not finite) is
// reported and replaced by the fallback, for the healths a car is given,
// which a zero would wreck at once and the health share would divide by.
float ReadPositiveFloat(const qx::serialization::Object& record, const wchar_t* key, float fallback);

// A car's prefab name, which the modes append to "/published/cars/". A
// name holding "..", "/", "\\" or NUL could reach outside that folder or
// cut the path short: it is reported and read as empty, the name of no car.
bool IsPlainCarPrefabName(const qx::String& name);
qx::String ReadCarPrefabName(const qx::serialization::Object& record, const wchar_t* key);

}  // namespace description
}  // namespace event
}  // namespace zarn
