#pragma once
// One entry of the debug menu: in the tree the name is the full path, in a
// listing it is the last segment. The action is shared: whoever registered
// it may keep a reference too.

#include <boost/shared_ptr.hpp>

#include "qx/QXString.h"
#include "qx/debug/IAction.h"

namespace qx {
namespace debug {

struct NamedAction {
    String name;
    boost::shared_ptr<IAction> action;
};

}  // namespace debug
}  // namespace qx
