#include "qx/debug/BooleanAction.h"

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

}  // namespace debug
}  // namespace qx
