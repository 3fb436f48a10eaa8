#include "zarn/event/description/DescriptionRead.h"

#include <cmath>

#include "zarn/event/EventLog.h"

namespace zarn {
namespace event {
namespace description {

float ReadFiniteFloat(const qx::serialization::Object& record, const wchar_t* key, float fallback)
{
    const float value = record.Get<float>(key, fallback);
    if (std::isfinite(value))
        return value;
    QX_LOG(g_EventWarn) << "event description: " << qx::String(key) << " is not finite; using " << fallback << "\n";
    return fallback;
}

}  // namespace description
}  // namespace event
}  // namespace zarn
