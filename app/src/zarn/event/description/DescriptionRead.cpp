/*
 * Checks values as they are read from event records, so that callers get either a usable value or
 * a substitute, with a warning when stored content is rejected.
 */
#include "zarn/event/description/DescriptionRead.h"

#include <cmath>

#include "zarn/event/records/EventLog.h"

namespace zarn {
namespace event {
namespace description {

float ReadFiniteFloat(const qx::serialization::Object& record, const wchar_t* key, float fallback)
{
    // A missing key returns the fallback here, which passes the check below unreported as long as
    // the fallback itself is finite.
    const float value = record.Get<float>(key, fallback);
    if (std::isfinite(value))
        return value;
    QX_LOG(g_EventWarn) << "event description: " << qx::String(key) << " is not finite; using " << fallback << "\n";
    return fallback;
}

float ReadPositiveFloat(const qx::serialization::Object& record, const wchar_t* key, float fallback)
{
    // NaN and infinity are already replaced by this call, so only finite values reach the sign
    // test. With a fallback of 50, a stored -5 is logged and becomes 50.
    const float value = ReadFiniteFloat(record, key, fallback);
    if (value > 0.0f)
        return value;
    QX_LOG(g_EventWarn) << "event description: " << qx::String(key) << " of " << value << " is not positive; using "
                        << fallback << "\n";
    return fallback;
}

bool IsPlainCarPrefabName(const qx::String& name)
{
    // Two dots in a row are refused anywhere, so "car..b" fails even without a slash. An empty
    // name passes, which lets a missing key read as empty without a warning.
    return name.find(L"..") == qx::String::npos && name.find_first_of(L"/\\") == qx::String::npos &&
           name.find(L'\0') == qx::String::npos;
}

qx::String ReadCarPrefabName(const qx::serialization::Object& record, const wchar_t* key)
{
    const qx::String name = record.Get<qx::String>(key, qx::String());
    if (IsPlainCarPrefabName(name))
        return name;
    QX_LOG(g_EventWarn) << "event description: " << qx::String(key) << " \"" << name
                        << "\" is not a plain car name; no car is named\n";
    return qx::String();
}

}  // namespace description
}  // namespace event
}  // namespace zarn
