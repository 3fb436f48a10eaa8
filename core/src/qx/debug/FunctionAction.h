#pragma once
// A command: choosing the item calls the function.

#include <boost/function.hpp>

#include "qx/debug/IAction.h"

namespace qx {
namespace debug {

class FunctionAction : public IAction {
public:
    explicit FunctionAction(const boost::function<void()>& function) : m_Function(function) {}

    String GetAnnotation() override;
    void OnAction() override;

    boost::function<void()> m_Function;
};

}  // namespace debug
}  // namespace qx
