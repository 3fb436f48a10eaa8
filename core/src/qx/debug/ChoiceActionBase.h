#pragma once
// A choice among named values. The menu lists m_Choices in order, one item
// per choice, each running the choice's function.

#include <boost/function.hpp>

#include "qx/OrvoSTL.h"
#include "qx/debug/IAction.h"

namespace qx {
namespace debug {

class ChoiceActionBase : public IAction {
public:
    struct Choice {
        String name;
        boost::function<void()> function;
    };

    orvostl::vector<Choice> m_Choices;
};

}  // namespace debug
}  // namespace qx
