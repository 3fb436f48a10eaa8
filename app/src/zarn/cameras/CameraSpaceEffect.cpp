/*
 * Shows or hides a model each update and, while it is shown, places its root group at the camera
 * manager's composite pose.
 */
#include "zarn/cameras/CameraSpaceEffect.h"

#include "general/models/Model.h"
#include "microedition/m3g/Group.h"
#include "qx/componentsold/transforms/TransformComponent.h"
#include "zarn/cameras/CameraControllerManager.h"

namespace zarn {
namespace cameras {

CameraSpaceEffect::CameraSpaceEffect(const boost::shared_ptr<Model>& effectModel)
    : visible(false), manager(nullptr), model(effectModel)
{
}

void CameraSpaceEffect::Update(const qx::Timestep& /*step*/)
{
    if (!manager || !model || !model->rootGroup)
        return;
    if (!visible || manager->GetInGameCameraType() == kCameraTypeChase) {
        model->SetHidden(true);
        return;
    }
    model->SetHidden(false);
    // The manager sets the composite transform before it updates its effects, so the model gets
    // this frame's pose.
    model->rootGroup->SetTransformTo(manager->GetCompositeTransform().GetWorldTransform());
}

}  // namespace cameras
}  // namespace zarn
