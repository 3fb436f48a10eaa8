#include "qx/debug/BooleanValueAction.h"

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

}  // namespace debug
}  // namespace qx
