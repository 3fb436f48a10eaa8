#include "qx/debug/IAction.h"

namespace qx {
namespace debug {

void IAction::Deserialize(const serialization::Object& /*object*/, const String& /*key*/) {}

void IAction::Serialize(serialization::Object& /*object*/, const String& /*key*/) {}

bool IAction::Actionable()
{
    return true;
}

}  // namespace debug
}  // namespace qx
