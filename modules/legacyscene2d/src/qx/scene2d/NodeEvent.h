#pragma once
// Announcements a group sends to its own OnEvent when its child list
// changes: 17 (a node became a child), 18 (a node stopped being one). The
// event holds the node alive while it is handled.

#include <boost/shared_ptr.hpp>

#include "qx/BaseEvent.h"
#include "qx/EngineEvents.h"

namespace qx::scene2d {

class Node;

inline constexpr wchar_t _NodeAddEventName[] = L"NodeAddEvent";
inline constexpr wchar_t _NodeRemoveEventName[] = L"NodeRemoveEvent";

template <int N, auto Name>
class NodeEvent : public BaseEvent<N, Name> {
public:
    explicit NodeEvent(const boost::shared_ptr<Node>& node) : m_Node(node) {}

    const boost::shared_ptr<Node>& GetNode() const { return m_Node; }

private:
    boost::shared_ptr<Node> m_Node;
};

using NodeAddEvent = NodeEvent<kNodeAddEventId, &_NodeAddEventName>;
using NodeRemoveEvent = NodeEvent<kNodeRemoveEventId, &_NodeRemoveEventName>;

}  // namespace qx::scene2d
