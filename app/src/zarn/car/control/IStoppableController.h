#pragma once
// A controller that can be told to stop its car for good: the AI
// controllers, whose wrecked car must no longer be driven. What stopping
// means belongs to the controller.

namespace zarn {
namespace car {

class IStoppableController {
public:
    virtual ~IStoppableController() = default;

    virtual void SetStop(bool stop) = 0;
};

}  // namespace car
}  // namespace zarn
