#include "qx/debug/BooleanAction.h"

#include "qx/serialization/Object.h"

namespace qx {
namespace debug {

const String BooleanAction::trueAnnotation(1, static_cast<wchar_t>(0x2714));
const String BooleanAction::falseAnnotation(1, static_cast<wchar_t>(0x2718));

String BooleanAction::GetAnnotation()
{
    return m_Getter() ? trueAnnotation : falseAnnotation;
}

void BooleanAction::OnAction()
{
    m_Setter(!m_Getter());
}

// The setter is called even when nothing was stored, with what the getter
// gave.
void BooleanAction::Deserialize(const serialization::Object& object, const String& key)
{
    if (object.IsNull())
        return;
    m_Setter(object.Get<bool>(key, m_Getter()));
}

void BooleanAction::Serialize(serialization::Object& object, const String& key)
{
    object.Set(key, m_Getter());
}

}  // namespace debug
}  // namespace qx
