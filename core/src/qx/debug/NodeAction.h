#pragma once
// The action of a branch entry: the menu opens it instead of acting on it.

#include "qx/debug/IAction.h"

namespace qx {
namespace debug {

class NodeAction : public IAction {
public:
    // "..."
    String GetAnnotation() override;
    void OnAction() override;
    bool Actionable() override;
};

}  // namespace debug
}  // namespace qx
