#pragma once
// The stages of the clock synchronisation (1058 to 1062): a target and a
// clock in milliseconds. They cross between the connection manager and the
// backend as well as reaching the game, so they copy. Text: the name, then
// ":target=" and ",clock=" with both values in unsigned decimal.

#include <cstdint>

#include <boost/make_shared.hpp>

#include "multiplayer/event/EventIds.h"
#include "multiplayer/event/EventNames.h"
#include "multiplayer/event/EventText.h"
#include "qx/BaseEvent.h"

namespace multiplayer {
namespace event {

template <int N, auto Name>
class SyncEvent : public qx::BaseEvent<N, Name> {
public:
    explicit SyncEvent(uint64_t target = 0, uint64_t clock = 0) : m_Target(target), m_Clock(clock) {}

    uint64_t GetTarget() const { return m_Target; }
    uint64_t GetClock() const { return m_Clock; }

    qx::String ToString() const override
    {
        qx::String text = qx::String(*Name) + L":target=";
        AppendUnsigned(text, m_Target);
        text += L",clock=";
        AppendUnsigned(text, m_Clock);
        return text;
    }
    boost::shared_ptr<qx::Event> Clone() const override { return boost::make_shared<SyncEvent>(*this); }

private:
    uint64_t m_Target;
    uint64_t m_Clock;
};

typedef SyncEvent<kSyncEnterEventId, &_SyncEnterEventName> SyncEnterEvent;
typedef SyncEvent<kSyncSuccessEventId, &_SyncSuccessEventName> SyncSuccessEvent;
typedef SyncEvent<kSyncLeaveEventId, &_SyncLeaveEventName> SyncLeaveEvent;
typedef SyncEvent<kSyncNowEventId, &_SyncNowEventName> SyncNowEvent;
typedef SyncEvent<kSyncFailedEventId, &_SyncFailedEventName> SyncFailedEvent;

}  // namespace event
}  // namespace multiplayer
