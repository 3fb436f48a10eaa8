/*
 * Runs the stored function when chosen; the empty annotation makes listings print the name alone.
 */
#include "qx/debug/FunctionAction.h"

namespace qx {
namespace debug {

String FunctionAction::GetAnnotation()
{
    return String();
}

void FunctionAction::OnAction()
{
    m_Function();
}

}  // namespace debug
}  // namespace qx
