/*
 * Marks a menu entry as a branch: it is not actionable, and choosing it does nothing.
 */
#include "qx/debug/NodeAction.h"

namespace qx {
namespace debug {

String NodeAction::GetAnnotation()
{
    return StringFromCString("...");
}

void NodeAction::OnAction() {}

bool NodeAction::Actionable()
{
    return false;
}

}  // namespace debug
}  // namespace qx
