#include "qx/scene2d/NodeEvent.h"

namespace qx::scene2d {

// The two announcements of a child-list edit, compiled once here so that
// a mistake in the template shows in this library rather than in whichever
// widget first sends one.
template class NodeEvent<kNodeAddEventId, &_NodeAddEventName>;
template class NodeEvent<kNodeRemoveEventId, &_NodeRemoveEventName>;

}  // namespace qx::scene2d
