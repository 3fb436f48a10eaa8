/*
 * Compares the projection matrix a camera component derives from its m3g camera with one worked
 * out separately from field of view, aspect and clip distances. The tests read the default
 * projection first, then change the underlying camera through GetCamera and read the matrix again,
 * which must follow the change. The rest attach the component to actors with and without a
 * transform and look at its registered type. Each test builds its own components, so the order of
 * the tests does not matter.
 */
#include "qx/componentsold/cameras/CameraComponent.h"

#include <cmath>

#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

#include "microedition/m3g/Camera.h"
#include "qx/componentsold/Actor.h"
#include "qx/componentsold/transforms/TransformComponent.h"
#include "support/VectormathNear.h"

namespace {

using qx::componentsold::Actor;
using qx::componentsold::Component;
using qx::componentsold::ComponentType;
using qx::componentsold::component_ptr;
using qx::componentsold::cameras::CameraComponent;
using qx::componentsold::transforms::TransformComponent;
using Vectormath::Aos::Matrix4;

constexpr float kTolerance = 1e-5f;

// The perspective matrix for column vectors, row by row, written out from
// its definition: f = cot(fovy / 2); (f / aspect, f, (n + d) / (n - d),
// 2 n d / (n - d), -1 into w).
struct Perspective {
    float fovyDegrees, aspect, nearClip, farClip;

    Matrix4 Expected() const
    {
        // Half the field of view goes from degrees to radians before the tangent is taken. At 90
        // degrees tan(45) is 1, so f is 1; at 60 degrees tan(30) is 0.57735, so f is 1.7320508.
        const double f = 1.0 / std::tan(fovyDegrees * 0.5 * 3.14159265358979323846 / 180.0);
        Matrix4 m;  // all zero
        m.setElem(0, 0, static_cast<float>(f / aspect));
        m.setElem(1, 1, static_cast<float>(f));
        // The cast makes the subtraction run in double. With near 1 and far 100 this gives 101 /
        // -99 = -1.020202, and the element set next is 200 / -99 = -2.020202.
        m.setElem(2, 2, static_cast<float>((nearClip + farClip) / (nearClip - static_cast<double>(farClip))));
        m.setElem(3, 2, static_cast<float>(2.0 * nearClip * farClip / (nearClip - static_cast<double>(farClip))));
        // Vectormath takes the column first and then the row, so this is column 2, row 3: it puts
        // -z into w.
        m.setElem(2, 3, -1.0f);
        return m;
    }
};


TEST(CameraComponentTest, NewCameraProjectsSixtyDegreesAspectOneFromHundredthToHundredMetres)
{
    CameraComponent camera;
    const Matrix4& projection = camera.GetProjectionTransform();

    // By hand: cot(30 degrees) = 1.7320508; (0.01 + 100) / (0.01 - 100) =
    // -1.0002; 2 x 0.01 x 100 / (0.01 - 100) = -0.020002.
    EXPECT_NEAR(1.7320508f, projection.getElem(0, 0), kTolerance);
    EXPECT_NEAR(1.7320508f, projection.getElem(1, 1), kTolerance);
    EXPECT_NEAR(-1.00020002f, projection.getElem(2, 2), kTolerance);
    EXPECT_NEAR(-0.020002f, projection.getElem(3, 2), kTolerance);
    EXPECT_FLOAT_EQ(-1.0f, projection.getElem(2, 3));
    qx::testsupport::ExpectNear(projection, Perspective{60.0f, 1.0f, 0.01f, 100.0f}.Expected(), kTolerance);
    EXPECT_EQ(::m3g::Camera::PERSPECTIVE, camera.GetCamera()->GetProjection(nullptr));
}

TEST(CameraComponentTest, ChangedCameraParametersShowOnTheNextCall)
{
    // Each case changes one parameter, so the other three expected values must stay at the
    // defaults 60, 1, 0.01 and 100.
    const struct {
        const char* change;
        void (*apply)(::m3g::Camera&);
        Perspective expected;
    } cases[] = {
        {"field of view 90", [](::m3g::Camera& c) { c.SetFovy(90.0f); }, {90.0f, 1.0f, 0.01f, 100.0f}},
        {"near clip 1", [](::m3g::Camera& c) { c.SetNearClip(1.0f); }, {60.0f, 1.0f, 1.0f, 100.0f}},
        {"far clip 1000", [](::m3g::Camera& c) { c.SetFarClip(1000.0f); }, {60.0f, 1.0f, 0.01f, 1000.0f}},
        {"aspect 4:3", [](::m3g::Camera& c) { c.SetAspectRatio(4.0f / 3.0f); }, {60.0f, 4.0f / 3.0f, 0.01f, 100.0f}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.change);
        CameraComponent camera;
        // Held as a copy: if the second call refilled the same matrix, a reference would show the
        // new values twice and the comparison below would find no difference.
        const Matrix4 before = camera.GetProjectionTransform();
        c.apply(*camera.GetCamera());
        const Matrix4& after = camera.GetProjectionTransform();
        qx::testsupport::ExpectNear(after, c.expected.Expected(), kTolerance);
        // The change must be visible, not just coincidentally equal.
        bool differs = false;
        // One element beyond the tolerance is enough. The far clip case rests on element (2, 2)
        // alone, which moves from -1.0002 to -1.00002.
        for (int i = 0; i < 16; ++i)
            differs = differs || std::fabs(before.data()[i] - after.data()[i]) > kTolerance;
        EXPECT_TRUE(differs);
    }
}

TEST(CameraComponentTest, AddingToAnActorGivesItATransformOnlyWhenItHasNone)
{
    const boost::shared_ptr<Actor> bare = boost::make_shared<Actor>(L"eye");
    bare->AddComponent(component_ptr<Component>(new CameraComponent()));
    ASSERT_NE(nullptr, bare->GetTransformComponent());
    // The two components are the camera and the transform that came with it.
    EXPECT_EQ(2u, bare->GetComponents().size());

    const boost::shared_ptr<Actor> placed = boost::make_shared<Actor>(L"eye");
    // The raw pointer is kept so that the check below can tell this very transform from a
    // replacement.
    TransformComponent* transform = new TransformComponent();
    placed->AddComponent(component_ptr<Component>(transform));
    placed->AddComponent(component_ptr<Component>(new CameraComponent()));
    EXPECT_EQ(transform, placed->GetTransformComponent());
    EXPECT_EQ(2u, placed->GetComponents().size());
}

TEST(CameraComponentTest, TypeIsCameraAndCannotBeMadeFromData)
{
    const ComponentType* type = CameraComponent::Type();
    EXPECT_EQ(qx::String(L"Camera"), type->GetName());
    EXPECT_EQ(Component::Type(), type->GetParent());
    EXPECT_FALSE(type->Create());
    CameraComponent camera;
    EXPECT_EQ(type, camera.GetType());
}

}  // namespace
