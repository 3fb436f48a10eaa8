#pragma once
// A race car as a cutscene moves it: the cutscene player holds its cars
// weakly, so the cutscene component keeps one of these for each car it hands
// over, and each holds its driver weakly in turn (a car that leaves the race
// during the cutscene is then left alone).
//
// Game thread only.

#include <boost/shared_ptr.hpp>
#include <boost/weak_ptr.hpp>

#include "zarn/rendering/CutsceneCar.h"

namespace zarn {
namespace car {
class RaycastDriver;
}  // namespace car

namespace event {
namespace state {

class CutsceneDriverCar : public rendering::CutsceneCar {
public:
    explicit CutsceneDriverCar(const boost::shared_ptr<car::RaycastDriver>& driver);
    ~CutsceneDriverCar() override;

    // Off clears the driver's automatic flip reset and remembers it; on
    // gives back what it was.
    void SetAutoOrientationReset(bool enabled) override;
    Vectormath::Aos::Vector3 GetCarPosition() const override;
    void SetCarTransform(const Vectormath::Aos::Matrix4& transform) override;
    void SetCarVelocity(const Vectormath::Aos::Vector3& velocity) override;
    // 0 for a car without a raycast car component.
    float GetChassisRestHeight() const override;
    bool GetTrackFrame(Vectormath::Aos::Vector3& tangent, Vectormath::Aos::Vector3& normal) const override;
    bool GetLaunchTransform(Vectormath::Aos::Matrix4& world) const override;
    void SetBodyVelocities(const Vectormath::Aos::Vector3& linear, const Vectormath::Aos::Vector3& angular) override;

    boost::shared_ptr<car::RaycastDriver> GetDriver() const { return m_Driver.lock(); }

private:
    boost::weak_ptr<car::RaycastDriver> m_Driver;
    bool m_ResetWasAllowed;
    bool m_ResetHeld;
};

}  // namespace state
}  // namespace event
}  // namespace zarn
