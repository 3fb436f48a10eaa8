#pragma once
// A 3D camera carried by an actor: the actor's transform places it, the
// component holds its projection. Camera controllers make these in code
// and change the field of view and clip distances on the camera itself;
// scene files cannot name the type.

#include "microedition/ReferenceCountedPointer.h"
#include "qx/componentsold/Component.h"
#include "vectormath/Vectormath.h"

namespace m3g {
class Camera;
class Transform;
}  // namespace m3g

namespace qx {
namespace componentsold {
namespace cameras {

class CameraComponent : public Component {
public:
    // A perspective camera of 60 degrees, aspect ratio 1, clip planes at
    // 0.01 and 100 metres.
    CameraComponent();
    ~CameraComponent() override;

    // "Camera", with neither a create nor a deserialize function.
    static const ComponentType* Type();
    const ComponentType* GetType() const override;

    // Gives the actor a transform when it has none.
    void AddRequiredComponents(Actor* actor) override;

    const midp::ReferenceCountedPointer<::m3g::Camera>& GetCamera() const { return m_Camera; }
    // The camera's projection as it stands now: rebuilt on every call, so a
    // parameter changed on the camera shows on the next call.
    const Vectormath::Aos::Matrix4& GetProjectionTransform() const;

    static constexpr float kDefaultFieldOfViewDegrees = 60.0f;
    static constexpr float kDefaultAspectRatio = 1.0f;
    static constexpr float kDefaultNearClipMetres = 0.01f;
    static constexpr float kDefaultFarClipMetres = 100.0f;

private:
    // Declared before the projection so that it is released after it.
    midp::ReferenceCountedPointer<::m3g::Camera> m_Camera;
    midp::ReferenceCountedPointer<::m3g::Transform> m_Projection;
    // The projection transform's matrix in the vector-math form callers
    // take by reference; refreshed with it.
    mutable Vectormath::Aos::Matrix4 m_ProjectionMatrix;
};

}  // namespace cameras
}  // namespace componentsold
}  // namespace qx
