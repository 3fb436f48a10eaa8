/*
 * Checks a model that is carried along with the camera. On each update the effect asks its manager
 * for the current view and composite pose, then either shows the model at that pose or hides it.
 * It shows only when marked visible and when the view is not the chase view. Without a manager or
 * a model an update must do nothing.
 */
#include "zarn/cameras/CameraSpaceEffect.h"

#include <gtest/gtest.h>

#include <string>

#include <boost/make_shared.hpp>

#include "general/models/Model.h"
#include "microedition/m3g/Group.h"
#include "microedition/m3g/Transform.h"
#include "qx/Timestep.h"
#include "qx/componentsold/transforms/TransformComponent.h"
#include "vectormath/Vectormath.h"
#include "zarn/cameras/CameraControllerManager.h"

namespace zarn {
namespace cameras {
namespace {

using Vectormath::Aos::Quat;
using Vectormath::Aos::Vector3;

// The manager is declared before the effect and so is destroyed after it, which keeps the pointer
// given to SetManager valid for the whole life of the effect.
class CameraSpaceEffects : public ::testing::Test {
protected:
    void SetUp() override
    {
        model = boost::make_shared<Model>();
        effect = boost::make_shared<CameraSpaceEffect>(model);
        effect->SetManager(&manager);
        // The pose is away from the origin, so a model that was never moved cannot pass for one
        // that was placed.
        manager.GetCompositeTransform().SetLocalPosition(Vector3(1.0f, 2.0f, 3.0f));
        manager.GetCompositeTransform().SetLocalRotation(Quat::rotationY(0.3f));
    }

    // The translation of the model's root node.
    Vector3 ModelPosition() const
    {
        // Reads the node's own transform back from the scene graph, so the tests see what would be
        // drawn and not what the effect remembers.
        m3g::Transform transform;
        model->rootGroup->GetCompositeTransform(&transform);
        float x = 0.0f;
        float y = 0.0f;
        float z = 0.0f;
        transform.GetTranslate(&x, &y, &z);
        return Vector3(x, y, z);
    }

    CameraControllerManager manager;
    boost::shared_ptr<Model> model;
    boost::shared_ptr<CameraSpaceEffect> effect;
};

TEST_F(CameraSpaceEffects, NewEffectHasNoManagerAndIsHidden)
{
    CameraSpaceEffect fresh(model);
    EXPECT_EQ(nullptr, fresh.GetManager());
    EXPECT_FALSE(fresh.visible);
    // Made visible so that the missing manager is the only thing left to stop the update. The
    // model then stays as it was, neither hidden nor moved.
    fresh.visible = true;
    fresh.Update(33);  // no manager: nothing happens
    EXPECT_FALSE(model->IsHidden());
    EXPECT_NEAR(0.0f, Vectormath::Aos::length(ModelPosition()), 1e-6f);
}

// Here visible is what the test asks for and shown is what must come of it under the given view.
struct ViewCase {
    const char* name;
    CameraType type;
    bool visible;
    bool shown;
};

class CameraSpaceEffectByView : public CameraSpaceEffects, public ::testing::WithParamInterface<ViewCase> {};

TEST_P(CameraSpaceEffectByView, ShowsOnlyWhenVisibleAndNotUnderTheChaseView)
{
    // The view has to be chosen before the update, because the effect reads it there.
    manager.SwitchInGameCamera(GetParam().type);
    effect->visible = GetParam().visible;
    effect->Update(33);
    EXPECT_EQ(!GetParam().shown, model->IsHidden());
    // The position is checked only for a shown model; where a hidden one stands is left open.
    if (GetParam().shown) {
        EXPECT_NEAR(0.0f, Vectormath::Aos::length(ModelPosition() - Vector3(1.0f, 2.0f, 3.0f)), 1e-5f);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Views, CameraSpaceEffectByView,
    ::testing::Values(ViewCase{"BumperVisible", kCameraTypeBumper, true, true},
                      ViewCase{"BonnetVisible", kCameraTypeBonnet, true, true},
                      ViewCase{"ChaseVisibleStaysHidden", kCameraTypeChase, true, false},
                      ViewCase{"BonnetNotVisible", kCameraTypeBonnet, false, false}),
    [](const ::testing::TestParamInfo<ViewCase>& param) { return std::string(param.param.name); });

TEST_F(CameraSpaceEffects, WithoutAModelDoesNothing)
{
    // Has a manager and is visible, so the update gets as far as the missing model and must stop
    // there without dereferencing it.
    CameraSpaceEffect empty{boost::shared_ptr<Model>()};
    empty.SetManager(&manager);
    empty.visible = true;
    empty.Update(33);
    EXPECT_EQ(&manager, empty.GetManager());
}

}  // namespace
}  // namespace cameras
}  // namespace zarn
