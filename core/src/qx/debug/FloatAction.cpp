#include "qx/debug/FloatAction.h"

#include "qx/serialization/Object.h"

#include <cstdio>

namespace qx {
namespace debug {

String FloatAction::GetAnnotation()
{
    // Wide enough for the largest float with two decimals.
    char text[64];
    std::snprintf(text, sizeof text, "%0.2f", static_cast<double>(m_Getter()));
    return StringFromCString(text);
}

void FloatAction::OnAction() {}

void FloatAction::Deserialize(const serialization::Object& object, const String& key)
{
    if (object.IsNull())
        return;
    m_Setter(object.Get<float>(key, m_Getter()));
}

void FloatAction::Serialize(serialization::Object& object, const String& key)
{
    object.Set(key, m_Getter());
}

}  // namespace debug
}  // namespace qx
