#include "zarn/layers/InputListenerList.h"

#include <algorithm>

namespace zarn {
namespace layers {

void RemoveInputEventListener(std::vector<qx::IEventListener*>& listeners, qx::IEventListener* listener, int posting)
{
    if (!listener)
        return;
    if (posting > 0)
        std::replace(listeners.begin(), listeners.end(), listener, static_cast<qx::IEventListener*>(nullptr));
    else
        listeners.erase(std::remove(listeners.begin(), listeners.end(), listener), listeners.end());
}

}  // namespace layers
}  // namespace zarn
