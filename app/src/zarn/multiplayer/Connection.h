#pragma once
// The session the flow's helpers talk to: the one given (a test's scripted
// session), else the process's connection manager, held so that it lives
// as long as the helper.

#include <boost/shared_ptr.hpp>

namespace multiplayer {
class IConnectionManager;
}  // namespace multiplayer

namespace zarn {
namespace multiplayer {

boost::shared_ptr<::multiplayer::IConnectionManager> ConnectionOrSlot(
    const boost::shared_ptr<::multiplayer::IConnectionManager>& connection);

}  // namespace multiplayer
}  // namespace zarn
