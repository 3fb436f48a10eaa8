#pragma once
// The listener lists of the driving input layers. A listener may leave
// while the layer is posting to the list (a listener that goes away as it
// hears an event): its place is then emptied rather than erased, so that
// the walk's indices stay valid, and the layer compacts the list once the
// post is over.
//
// Game thread only, as the layers.

#include <vector>

namespace qx {
class IEventListener;
}  // namespace qx

namespace zarn {
namespace layers {

// posting: how many posts are walking the list now. A null listener is
// ignored.
void RemoveInputEventListener(std::vector<qx::IEventListener*>& listeners, qx::IEventListener* listener, int posting);

}  // namespace layers
}  // namespace zarn
