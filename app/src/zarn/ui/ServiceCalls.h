#pragma once
// The screens' way of calling a service of theirs that may be left empty:
// an empty one does nothing and answers false.

#include <boost/function.hpp>

namespace zarn {
namespace ui {

inline bool AskService(const boost::function<bool()>& service)
{
    return service && service();
}

inline void RunService(const boost::function<void()>& service)
{
    if (service)
        service();
}

}  // namespace ui
}  // namespace zarn
