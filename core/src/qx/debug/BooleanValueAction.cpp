#include "qx/debug/BooleanValueAction.h"

#include "qx/serialization/Object.h"

namespace qx {
namespace debug {

const String BooleanValueAction::trueAnnotation(1, static_cast<wchar_t>(0x2714));
const String BooleanValueAction::falseAnnotation(1, static_cast<wchar_t>(0x2718));

String BooleanValueAction::GetAnnotation()
{
    return *m_Value ? trueAnnotation : falseAnnotation;
}

void BooleanValueAction::OnAction()
{
    *m_Value = !*m_Value;
}

// A stored value that reads as a bool (numbers convert, non-zero is true)
// replaces the variable; anything else leaves it as it was.
void BooleanValueAction::Deserialize(const serialization::Object& object, const String& key)
{
    if (object.IsNull())
        return;
    *m_Value = object.Get<bool>(key, *m_Value);
}

void BooleanValueAction::Serialize(serialization::Object& object, const String& key)
{
    object.Set(key, *m_Value);
}

}  // namespace debug
}  // namespace qx
