/*
 * Stores projection parameters and turns them into a matrix only when GetProjection is asked for
 * one. The generic setters are the exception and write the matrix itself. Because the matrix is a
 * mutable cache, the const GetProjection can rebuild it, and a failed rebuild leaves the earlier
 * contents to be copied out.
 */
#include "microedition/m3g/Camera.h"

#include <cmath>

#include "qx/log/Guard.h"

namespace m3g {

namespace {

// Half of one degree in radians: turns a full field of view in degrees
// into the half angle the tangent takes.
constexpr float kHalfDegreeRadians = 0.008726646f;

}  // namespace

Camera::Camera() : m_ProjectionType(GENERIC), m_Fovy(0.0f), m_AspectRatio(0.0f), m_Near(0.0f), m_Far(0.0f) {}

void Camera::SetGeneric(const Transform* projection)
{
    m_ProjectionType = GENERIC;
    m_Projection.Set(projection);
}

void Camera::SetGeneric(const Vectormath::Aos::Matrix4& projection)
{
    QX_FAIL_COND(!qx::IsFinite(projection.data(), 16), qx::log::warn);
    m_ProjectionType = GENERIC;
    m_Projection.SetMatrix(projection);
}

void Camera::SetParallel(float height, float aspectRatio, float nearClip, float farClip)
{
    QX_FAIL_NOT_FINITE(qx::log::warn, height, aspectRatio, nearClip, farClip);
    m_ProjectionType = PARALLEL;
    // A parallel camera keeps its view height in m_Fovy, so GetFovy and SetFovy then work on a
    // height, not an angle.
    m_Fovy = height;
    m_AspectRatio = aspectRatio;
    m_Near = nearClip;
    m_Far = farClip;
}

void Camera::SetPerspective(float fovy, float aspectRatio, float nearClip, float farClip)
{
    QX_FAIL_NOT_FINITE(qx::log::warn, fovy, aspectRatio, nearClip, farClip);
    m_ProjectionType = PERSPECTIVE;
    m_Fovy = fovy;
    m_AspectRatio = aspectRatio;
    m_Near = nearClip;
    m_Far = farClip;
}

void Camera::SetFovy(float fovy)
{
    QX_FAIL_NOT_FINITE(qx::log::warn, fovy);
    m_Fovy = fovy;
}

void Camera::SetAspectRatio(float aspectRatio)
{
    QX_FAIL_NOT_FINITE(qx::log::warn, aspectRatio);
    m_AspectRatio = aspectRatio;
}

void Camera::SetNearClip(float nearClip)
{
    QX_FAIL_NOT_FINITE(qx::log::warn, nearClip);
    m_Near = nearClip;
}

void Camera::SetFarClip(float farClip)
{
    QX_FAIL_NOT_FINITE(qx::log::warn, farClip);
    m_Far = farClip;
}

void Camera::RebuildProjection() const
{
    const float f = m_Fovy;
    const float a = m_AspectRatio;
    const float n = m_Near;
    const float d = m_Far;
    // Row by row, for column vectors.
    float rows[16] = {};
    if (m_ProjectionType == PARALLEL) {
        // Height 2 and aspect 1.5 give scales 2 / 3 and 1. With near 1 and far 3 the depth terms
        // are -1 and -2, so z = -1 maps to -1 and z = -3 to 1.
        rows[0] = 2.0f / (f * a);
        rows[5] = 2.0f / f;
        rows[10] = -2.0f / (d - n);
        rows[11] = -(d + n) / (d - n);
        rows[15] = 1.0f;
    } else if (m_ProjectionType == PERSPECTIVE) {
        // 90 degrees gives h = 1, so with aspect 2 the scales are 0.5 and 1. Near 1 and far 3 give
        // depth terms -2 and -3: z = -3 yields 3, and dividing by w = 3 gives 1.
        const float h = std::tan(f * kHalfDegreeRadians);
        rows[0] = 1.0f / (h * a);
        rows[5] = 1.0f / h;
        rows[10] = -(n + d) / (d - n);
        rows[11] = -2.0f * d * n / (d - n);
        rows[14] = -1.0f;
    } else {
        return;
    }
    // Testing the results catches every zero divisor at once, and it must come before Set so that
    // no infinity from the divisions reaches the cached matrix.
    if (!qx::IsFinite(rows, 16)) {
        QX_LOG(qx::log::warn) << "Camera: degenerate projection (fovy " << f << ", aspect " << a << ", near "
                              << n << ", far " << d << ") keeps the previous matrix\n";
        return;
    }
    m_Projection.Set(rows);
}

int Camera::GetProjection(Transform* out) const
{
    if (out) {
        RebuildProjection();
        out->Set(&m_Projection);
    }
    return m_ProjectionType;
}

}  // namespace m3g
