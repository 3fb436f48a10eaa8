#pragma once
// Where a rule's default services find the race's host (IRaceHost) when
// they are called: the race component's and its states' own, which the
// event loader hands over. Empty, or answering null, outside a race; the
// services then answer nothing.

#include <boost/function.hpp>

namespace zarn {
namespace event {

class IRaceHost;

typedef boost::function<IRaceHost*()> RaceHostSource;

}  // namespace event
}  // namespace zarn
