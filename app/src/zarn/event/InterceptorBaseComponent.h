#pragma once
// The base of the chase modes: a race with a police car and the car it
// chases. What the chase shares with the police helicopter lives here: the
// cop the helicopter accompanies and whether it may leave its patrol. Both
// answer "no" until a chase mode fills them in.
//
// Threads and owner as for every race component: made by the scene
// deserializer, initialised on the loader's worker task, then read on the
// game thread only; the race-type actor owns it.

#include <boost/shared_ptr.hpp>

#include "zarn/event/RaceComponent.h"

namespace zarn {
namespace car {
class RaycastDriver;
}
namespace event {

class InterceptorBaseComponent : public RaceComponent {
public:
    InterceptorBaseComponent();
    ~InterceptorBaseComponent() override;

    // "InterceptorBaseComponent", parent "RaceComponent", no create
    // function: only the chase modes make components.
    static const qx::componentsold::ComponentType* Type();
    const qx::componentsold::ComponentType* GetType() const override;

    // The police driver of the chase; empty until a mode has one.
    virtual boost::shared_ptr<car::RaycastDriver> GetCop() const;
    // True once the helicopter may leave the cop and go after the target.
    virtual bool ChopperShouldLeavePatrol() const;
};

}  // namespace event
}  // namespace zarn
