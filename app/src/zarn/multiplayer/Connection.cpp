/*
 * Picks the connection manager to use: the caller's if it is not null, otherwise the shared one,
 * returned as an owning pointer.
 */
#include "zarn/multiplayer/Connection.h"

#include "multiplayer/ConnectionManager.h"

namespace zarn {
namespace multiplayer {

boost::shared_ptr<::multiplayer::IConnectionManager> ConnectionOrSlot(
    const boost::shared_ptr<::multiplayer::IConnectionManager>& connection)
{
    if (connection)
        return connection;
    return ::multiplayer::ConnectionManager::GetSharedConnectionManager();
}

}  // namespace multiplayer
}  // namespace zarn
