#pragma once
// Full throttle, straight ahead, no brakes: the inputs a car keeps while a
// cutscene moves it. Made by its driver on first use.

#include <boost/enable_shared_from_this.hpp>

#include "zarn/car/control/Controller.h"

namespace zarn {
namespace car {

class CutsceneCarController : public Controller, public boost::enable_shared_from_this<CutsceneCarController> {
public:
    CutsceneCarController() {}
    ~CutsceneCarController() override;

    void Reset() override;

protected:
    void OnUpdate(const qx::Timestep&) override {}
    void OnSetVehicle() override;
    void OnSetTrackComponent() override {}

private:
    void InternalDriveStraight();
};

}  // namespace car
}  // namespace zarn
