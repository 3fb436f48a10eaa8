#pragma once
// Posted by the check-line manager when a driver's distance along the main
// path went over a check line: the line, the driver and which way it went
// (TrackCarDirection: 1 along the track, 2 against it). Built on the stack
// and handed to each listener by reference.

#include <cstdint>

#include <boost/shared_ptr.hpp>

#include "qx/BaseEvent.h"
#include "qx/componentsold/ComponentPtr.h"
#include "zarn/track/EventIds.h"
#include "zarn/track/TrackCarDirection.h"

namespace zarn {
namespace car {
class Driver;
}

namespace track {

class CheckLineComponent;

inline constexpr wchar_t _CrossedCheckLineEventName[] = L"_CrossedCheckLineEvent";

class CrossedCheckLineEvent : public qx::BaseEvent<kCrossedCheckLineEventId, &_CrossedCheckLineEventName> {
public:
    CrossedCheckLineEvent() : direction(1) {}
    CrossedCheckLineEvent(const qx::componentsold::component_ptr<CheckLineComponent>& line,
                          const boost::shared_ptr<car::Driver>& who, int32_t way)
        : checkLine(line), driver(who), direction(way)
    {
    }

    qx::componentsold::component_ptr<CheckLineComponent> checkLine;
    boost::shared_ptr<car::Driver> driver;
    // A TrackCarDirection::CarDirection value.
    int32_t direction;
};

}  // namespace track
}  // namespace zarn
