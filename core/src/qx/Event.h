#pragma once
// The root of every event the program sends: touches, layer notices,
// application life-cycle notices, widget clicks, game events. Receivers
// switch on the id; engine ids run 1 to 23 (EngineEvents.h), game ids start
// at 1001.

#include <cstdint>

#include <boost/shared_ptr.hpp>

#include "qx/QXString.h"

namespace qx {

class Event {
public:
    explicit Event(int32_t eventId) : m_EventId(eventId) {}
    virtual ~Event();

    // The dynamic class's name; events with a name text of their own say that
    // instead.
    virtual String ToString() const;

    // A copy for carrying the event to another thread, or an empty pointer
    // when this kind of event cannot be copied (only pointer events can).
    virtual boost::shared_ptr<Event> Clone() const;

    int32_t GetEventId() const { return m_EventId; }

protected:
    Event(const Event&) = default;
    Event& operator=(const Event&) = default;

private:
    int32_t m_EventId;
};

}  // namespace qx
