#pragma once
// An item of the debug heads-up display. Items carry no text and draw
// nothing in this build; the frame counter, the timers and the allocation
// groups keep one each so a display can be added without touching them.

#include "qx/Timestep.h"

namespace qx {
namespace debug {

class DebugHUDItem {
public:
    virtual ~DebugHUDItem() {}
    virtual void UpdateText(const Timestep& /*step*/) {}
};

}  // namespace debug
}  // namespace qx
