#pragma once
// A node whose place in the tree gives the eye and whose projection is a
// matrix given directly (generic), a parallel or a perspective projection.

#include "microedition/m3g/Node.h"
#include "microedition/m3g/Transform.h"
#include "vectormath/Matrix4.h"

namespace m3g {

class Camera : public Node {
public:
    enum ProjectionType {
        GENERIC = 48,
        PARALLEL = 49,
        PERSPECTIVE = 50,
    };

    Camera();

    // A NaN or an infinity in any float argument below refuses the whole
    // call with a log line: the type and the parameters stay as they were.
    void SetGeneric(const Transform* projection);
    // The matrix's 16 floats in its own column order.
    void SetGeneric(const Vectormath::Aos::Matrix4& projection);
    // height of the view volume, aspect ratio, near and far distances.
    void SetParallel(float height, float aspectRatio, float nearClip, float farClip);
    // full vertical field of view in degrees, aspect ratio, near and far.
    void SetPerspective(float fovy, float aspectRatio, float nearClip, float farClip);
    // Change one parameter; the type stays, and a generic projection is not
    // touched.
    void SetFovy(float fovy);
    void SetAspectRatio(float aspectRatio);
    void SetNearClip(float nearClip);
    void SetFarClip(float farClip);
    float GetFovy() const { return m_Fovy; }
    float GetAspectRatio() const { return m_AspectRatio; }
    float GetNearClip() const { return m_Near; }
    float GetFarClip() const { return m_Far; }

    // The projection type; when out is not null, also the projection
    // matrix, rebuilt first for the parallel and perspective kinds.
    // Parameters that would divide by zero (equal near and far, a zero
    // aspect ratio or field of view) keep the last good matrix, with a log
    // line.
    int GetProjection(Transform* out) const;

    Object3D* NewInstance() const override { return new Camera(); }
    int GetM3GUniqueClassID() const override { return kClassCamera; }

private:
    void RebuildProjection() const;

    int32_t m_ProjectionType;
    float m_Fovy;
    float m_AspectRatio;
    float m_Near;
    float m_Far;
    mutable Transform m_Projection;
};

}  // namespace m3g
