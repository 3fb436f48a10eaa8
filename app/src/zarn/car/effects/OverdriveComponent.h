#pragma once
// A racer's overdrive: an effect model around the car, a light flare at
// each of the first two brake lights and, on the local player's car, a
// model drawn at the camera. The race's driver loader makes one for every
// racer car on a new child actor of the car; the overdrive gadget calls
// EnableOverdrive when the boost starts and DisableOverdrive when it ends.
// Clips run "ACTIVATE" -> "ACTIVE" (forced to loop, whatever the clip's
// own setting) and "DEACTIVATE", whose "EndDeactivate" hides the model.
//
//   model 0  "/published/models/cars/fx_overdrive.m3g"               follows the car
//   model 1  "/published/models/cars/fx_overdrive_lights.m3g"        follows brake light 0
//   model 2  "/published/models/cars/fx_overdrive_lights.m3g"        follows brake light 1
//   model 3  "/published/models/cars/fx_overdrive_bonnet_bumper.m3g" at the camera (player only)
//
// A car with fewer than two brake lights gets no light flare in a slot
// without one (a log line names it).
//
// Game thread only.

#include <boost/shared_ptr.hpp>

#include "general/animation/AnimPlayer3D.h"
#include "general/components/UpdateComponent.h"

class Model;

namespace qx {
namespace componentsold {
class Actor;
namespace transforms {
class TransformComponent;
}
}  // namespace componentsold
}  // namespace qx

namespace zarn {
namespace cameras {
class CameraSpaceEffect;
}

namespace car {

class OverdriveComponent : public general::components::UpdateComponent, public AnimPlayer3D::TriggerListener {
public:
    static const wchar_t* const kCarModelFile;          // "/published/models/cars/fx_overdrive.m3g"
    static const wchar_t* const kLightModelFile;        // "/published/models/cars/fx_overdrive_lights.m3g"
    static const wchar_t* const kCameraSpaceModelFile;  // "/published/models/cars/fx_overdrive_bonnet_bumper.m3g"
    // The brake lights' type name: the lights are found by it.
    static const wchar_t* const kBrakelightTypeName;  // "BrakelightComponent"
    static constexpr int kModelCount = 4;
    static constexpr int kCameraSpaceModel = 3;

    OverdriveComponent(qx::componentsold::Actor* carActor, bool isPlayer);
    ~OverdriveComponent() override;

    // "OverdriveComponent"; it only names the component: Create makes
    // nothing and Deserialize reads nothing.
    static const qx::componentsold::ComponentType* Type();
    const qx::componentsold::ComponentType* GetType() const override;
    static qx::componentsold::component_ptr<qx::componentsold::Component> Create();
    static void Deserialize(const qx::componentsold::component_ptr<qx::componentsold::Component>& component,
                            const qx::serialization::Object& record,
                            qx::componentsold::SceneDeserializer& deserializer);

    // Starts "ACTIVATE" on every model and shows it; the camera-space
    // effect becomes visible.
    void EnableOverdrive();
    // Starts "DEACTIVATE" on every model at once; the models hide at its
    // end, the camera-space effect at once.
    void DisableOverdrive();
    // Joins shown models to the race world, places models 0 to 2 at their
    // anchors and advances every shown model.
    void Update(const qx::Timestep& step) override;
    void OnAnimTrigger(const qx::String& name, AnimPlayer3D* player) override;

    // Empty where there is none (a light flare without a brake light, the
    // camera-space model without the player flag).
    const boost::shared_ptr<Model>& GetModel(int index) const;
    const boost::shared_ptr<cameras::CameraSpaceEffect>& GetCameraSpaceEffect() const
    {
        return m_CameraSpaceEffect;
    }

private:
    static constexpr int kAnchorCount = 3;

    boost::shared_ptr<Model> m_Models[kModelCount];
    boost::shared_ptr<cameras::CameraSpaceEffect> m_CameraSpaceEffect;
    qx::componentsold::component_ptr<qx::componentsold::transforms::TransformComponent> m_Anchors[kAnchorCount];
    bool m_CameraSpaceRegistered = false;
};

}  // namespace car
}  // namespace zarn
