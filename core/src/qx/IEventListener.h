#pragma once

namespace qx {

class Event;

class IEventListener {
public:
    virtual ~IEventListener() {}
    // True when the receiver consumed the event: the sender then stops
    // offering it to further receivers.
    virtual bool OnEvent(const Event& event) = 0;
};

}  // namespace qx
