#pragma once
// The clock synchronisation of the session has ended (event 1062); a
// failed one means the two race clocks can no longer be trusted.

#include "multiplayer/event/EventIds.h"
#include "qx/BaseEvent.h"

namespace multiplayer {
namespace event {

inline constexpr wchar_t _SyncEventName[] = L"SyncEvent";

class SyncEvent : public qx::BaseEvent<kSyncFailedEventId, &_SyncEventName> {
public:
    explicit SyncEvent(bool failed) : m_Failed(failed) {}

    bool IsFailed() const { return m_Failed; }

private:
    bool m_Failed;
};

}  // namespace event
}  // namespace multiplayer
