#pragma once
// A timed callback whose clock runs in fixed physics steps instead of frame
// updates, so that it keeps pace with the simulation (slowed time included).
// It may finish inside a fixed step; its state notices on the next frame.
//
// Game thread only. Scene data as "TimedCallbackComponent".

#include "zarn/event/state/TimedCallbackComponent.h"

namespace zarn {
namespace event {
namespace state {

class FixedUpdateTimedCallbackComponent : public TimedCallbackComponent {
public:
    FixedUpdateTimedCallbackComponent();
    ~FixedUpdateTimedCallbackComponent() override;

    // "FixedUpdateTimedCallbackComponent", parent "TimedCallbackComponent".
    static const qx::componentsold::ComponentType* Type();
    const qx::componentsold::ComponentType* GetType() const override;
    static qx::componentsold::component_ptr<qx::componentsold::Component> Create();

    void OnFrameUpdate(const qx::Timestep&) override {}
    void OnFixedUpdate(const qx::Timestep& step) override { InternalAdvance(step); }
};

}  // namespace state
}  // namespace event
}  // namespace zarn
