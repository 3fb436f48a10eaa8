#pragma once
// The root of every camera the game blends: race views, cinematic and
// cutscene cameras, menu, free-look and showroom cameras. A controller works
// out a world pose and a vertical field of view each frame; the camera
// manager weighs it against the others and writes the blend into the scene
// camera. Subclasses override the On hooks and write the three public
// fields; owners that drive a pose directly (cinematics) write them too.
//
// Held by boost::shared_ptr; the manager's states and the code that made the
// controller share it. Game thread only, like the manager.

#include "vectormath/Vectormath.h"

namespace qx {
class Event;
class Timestep;
}  // namespace qx

namespace zarn {
namespace cameras {

class CameraControllerManager;

class CameraController {
public:
    static constexpr float kDefaultFovyDegrees = 45.0f;

    // At the world origin, looking down -z with +y up, 45 degrees.
    CameraController();
    virtual ~CameraController();

    CameraController(const CameraController&) = delete;
    CameraController& operator=(const CameraController&) = delete;

    // Called by the manager once per frame for every controller it updates.
    void Update(const qx::Timestep& step);

    // Position from the matrix's translation, rotation from its upper 3x3,
    // for controllers that build a look-at frame.
    void SetTransform(const Vectormath::Aos::Matrix4& worldTransform);

    // A manager has made a blend state for this controller (again each time
    // it makes a new one).
    virtual void OnAdded(CameraControllerManager* manager);
    // Answers whether the event was consumed; the base consumes nothing.
    virtual bool OnEvent(const qx::Event& event);
    virtual void OnUpdate(const qx::Timestep& step);
    virtual void OnReset();

    // World space; the camera looks along its local -z with +y up.
    Vectormath::Aos::Vector3 position;
    Vectormath::Aos::Quat rotation;
    // Vertical field of view in degrees.
    float fovy;
};

}  // namespace cameras
}  // namespace zarn
