#pragma once
// A 3D model drawn fixed in front of the camera (the car's nitro and
// overdrive screen effects): while its owner marks it visible it sits
// exactly at the camera manager's blended pose, before shake and roll; it
// is hidden otherwise and always under the chase view, whose own effects
// stand in for it.
//
// Held by shared pointers by its owner and by the camera manager, which
// sets the back-reference when the effect is added and updates it in every
// composite update. Game thread only.

#include <boost/shared_ptr.hpp>

class Model;

namespace qx {
class Timestep;
}

namespace zarn {
namespace cameras {

class CameraControllerManager;

class CameraSpaceEffect {
public:
    // Holds the model; no manager, not visible.
    explicit CameraSpaceEffect(const boost::shared_ptr<Model>& effectModel);

    // Called by the manager the effect is added to.
    void SetManager(CameraControllerManager* owner) { manager = owner; }
    CameraControllerManager* GetManager() const { return manager; }
    const boost::shared_ptr<Model>& GetModel() const { return model; }

    // Nothing without a manager or a model.
    void Update(const qx::Timestep& step);

    // Set by the owner while the effect should show.
    bool visible;

private:
    CameraControllerManager* manager;
    boost::shared_ptr<Model> model;
};

}  // namespace cameras
}  // namespace zarn
