#pragma once
// A driver went over a check line (1113): the line, the driver and the
// direction of the crossing (TrackCarDirection::CarDirection: 1 along the
// track, 2 against it). The check-line manager hands it to its listeners and
// to the driver's own events component.

#include <cstdint>

#include <boost/shared_ptr.hpp>

#include "qx/BaseEvent.h"
#include "qx/componentsold/ComponentPtr.h"

namespace zarn {
namespace car {
class Driver;
}

namespace track {

class CheckLineComponent;

inline constexpr wchar_t _CrossedCheckLineEventName[] = L"CrossedCheckLineEvent";

class CrossedCheckLineEvent : public qx::BaseEvent<1113, &_CrossedCheckLineEventName> {
public:
    qx::componentsold::component_ptr<CheckLineComponent> line;
    boost::shared_ptr<car::Driver> driver;
    int32_t direction = 1;
};

}  // namespace track
}  // namespace zarn
