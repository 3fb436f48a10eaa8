#include "qx/debug/FloatAction.h"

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

}  // namespace debug
}  // namespace qx
