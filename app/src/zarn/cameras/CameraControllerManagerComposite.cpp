#include "zarn/cameras/CameraControllerManager.h"

// The once-a-frame blend of the weighted controllers into the scene camera,
// and the culling frustum of the result.

#include <cmath>
#include <cstddef>

#include "microedition/m3g/Camera.h"
#include "qx/Timestep.h"
#include "qx/componentsold/cameras/CameraComponent.h"
#include "qx/componentsold/transforms/TransformComponent.h"
#include "qx/log/Guard.h"
#include "qx/math/math.h"
#include "zarn/cameras/CameraController.h"
#include "zarn/cameras/CameraControllerState.h"
#include "zarn/cameras/CameraSpaceEffect.h"
#include "zarn/cameras/HorizonTilt.h"
#include "zarn/gamedata/Options.h"

namespace {

qx::log::LogBuffer g_Warn("Cameras/CompositeCamera/warn", &qx::log::warn, true, false);

using Vectormath::Aos::Matrix4;
using Vectormath::Aos::Quat;
using Vectormath::Aos::Vector3;
using Vectormath::Aos::Vector4;

// Adds q with weight w to sum, turned to the same hemisphere as the sum so
// far: q and -q are one rotation and must not cancel.
void AddRotation(Quat& sum, const Quat& q, float w)
{
    const Quat aligned = Vectormath::Aos::dot(sum, q) < 0.0f ? -q : q;
    sum = sum + aligned * w;
}

general::math::CullingPlane MakePlane(const Vector4& row)
{
    general::math::CullingPlane plane;
    Vector3 normal(row.getX(), row.getY(), row.getZ());
    float distance = row.getW();
    const float length = Vectormath::Aos::length(normal);
    // A degenerate projection leaves a plane unnormalised rather than NaN.
    if (length > 0.0f) {
        normal = normal * (1.0f / length);
        distance /= length;
    }
    plane.normal = normal;
    plane.distance = distance;
    return plane;
}

}  // namespace

namespace zarn {
namespace cameras {

int CameraControllerManager::InternalUpdateWeights(const qx::Timestep& step, float& totalWeight)
{
    int activeCount = 0;
    totalWeight = 0.0f;
    size_t i = 0;
    while (i < m_States.size()) {
        CameraControllerState& state = *m_States[i];
        state.UpdateWeight(step);
        const float w = state.GetWeight();
        // A state without a controller (the in-game state before its first
        // view) has nothing to blend and adds no weight.
        if (state.controller)
            totalWeight += w;
        if (w > kWeightEpsilon) {
            ++activeCount;
            ++i;
            continue;
        }
        if (state.IsWeightFadeFinished() && m_States[i] != m_InGameState) {
            m_States.erase(m_States.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        ++i;
    }
    return activeCount;
}

bool CameraControllerManager::InternalBlend(float totalWeight, int activeCount, Vector3& position, Quat& rotation,
                                            float& fovy)
{
    // With no weight left (no states, or all at 0) there is nothing to
    // divide by: the caller keeps the last pose.
    if (!(totalWeight > 0.0f) || !std::isfinite(totalWeight))
        return false;
    position = Vector3(0.0f, 0.0f, 0.0f);
    rotation = Quat(0.0f, 0.0f, 0.0f, 0.0f);
    fovy = 0.0f;
    for (const StatePtr& state : m_States) {
        if (!state->controller)
            continue;
        const float w = state->GetWeight() / totalWeight;
        const CameraController& controller = *state->controller;
        position = position + controller.position * w;
        AddRotation(rotation, controller.rotation, w);
        fovy += w * controller.fovy;
    }
    if (m_PolarBlend)
        m_PolarBlend = activeCount > 1;
    if (m_PolarBlend) {
        rotation = Quat(0.0f, 0.0f, 0.0f, 0.0f);
        float angle = 0.0f;
        float radius = 0.0f;
        float runningWeight = 0.0f;
        for (const StatePtr& state : m_States) {
            const float w = state->GetWeight();
            if (!state->controller || !(w > kWeightEpsilon))
                continue;
            runningWeight += w;
            angle = qx::math::calculateAngleInterpolationRadians(angle, state->polarAngle, w / runningWeight);
            radius += (w / totalWeight) * state->polarRadius;
            AddRotation(rotation, state->polarRotation, w / totalWeight);
        }
        position.setX(radius * std::cos(angle) + m_PolarCentre.getX());
        position.setZ(radius * std::sin(angle) + m_PolarCentre.getZ());
    }
    rotation = Vectormath::Aos::normalize(rotation);
    // A controller that has gone wrong must not carry the camera (and the
    // culling) into NaN: the caller keeps the last pose.
    const float x = position.getX(), y = position.getY(), z = position.getZ();
    const float rotationNorm = Vectormath::Aos::norm(rotation);
    QX_FAIL_NOT_FINITE_V(g_Warn, false, x, y, z, rotationNorm, fovy);
    // A blend of nothing but zero rotations has no direction.
    return rotationNorm > 0.0f;
}

void CameraControllerManager::UpdateCompositeCamera(const qx::Timestep& step)
{
    InternalApplyClipDistances();

    float totalWeight = 0.0f;
    const int activeCount = InternalUpdateWeights(step, totalWeight);
    if (m_Blending && activeCount == 1)
        UpdateCarVisibility();

    Vector3 position;
    Quat rotation;
    float fovy = 0.0f;
    if (InternalBlend(totalWeight, activeCount, position, rotation, fovy)) {
        m_LastPosition = position;
        m_LastRotation = rotation;
        m_LastFovy = fovy;
    } else {
        position = m_LastPosition;
        rotation = m_LastRotation;
        fovy = m_LastFovy;
    }
    m_CompositeTransform->SetLocalPosition(position);
    m_CompositeTransform->SetLocalRotation(rotation);

    // Shake and roll move the scene camera only; camera-space effects sit at
    // the composite pose.
    if (m_Shake.IsActive())
        position = position + Vectormath::Aos::rotate(rotation, m_Shake.GetOffset());
    if (m_Options && m_Options->m_HorizonTilt.GetValue() && m_HorizonTilt->GetWeight() > 0.0f) {
        const float angle = GetTiltRadians();
        rotation = rotation * Quat(0.0f, 0.0f, std::sin(angle * 0.5f), std::cos(angle * 0.5f));
        rotation = Vectormath::Aos::normalize(rotation);
    }

    // Without a camera there is nothing to write or to cull by.
    if (m_CameraComponent && m_CameraComponent->GetCamera()) {
        m_CameraComponent->GetCamera()->SetFovy(fovy);
        if (m_CameraTransform) {
            m_CameraTransform->SetLocalPosition(position);
            m_CameraTransform->SetLocalRotation(rotation);
            const Matrix4 view = Vectormath::Aos::inverse(m_CameraTransform->GetWorldTransform());
            InternalUpdateFrustum(m_CameraComponent->GetProjectionTransform() * view);
        }
    }

    for (const boost::shared_ptr<CameraSpaceEffect>& effect : m_CameraSpaceEffects)
        effect->Update(step);
}

void CameraControllerManager::InternalUpdateFrustum(const Matrix4& viewProjection)
{
    const Vector4 row0 = viewProjection.getRow(0);
    const Vector4 row1 = viewProjection.getRow(1);
    const Vector4 row2 = viewProjection.getRow(2);
    const Vector4 row3 = viewProjection.getRow(3);
    using Frustum = general::math::CullingFrustum;
    m_Frustum.planes[Frustum::kNear] = MakePlane(row3 + row2);
    m_Frustum.planes[Frustum::kFar] = MakePlane(row3 - row2);
    m_Frustum.planes[Frustum::kLeft] = MakePlane(row3 + row0);
    m_Frustum.planes[Frustum::kRight] = MakePlane(row3 - row0);
    m_Frustum.planes[Frustum::kTop] = MakePlane(row3 - row1);
    m_Frustum.planes[Frustum::kBottom] = MakePlane(row3 + row1);
}

}  // namespace cameras
}  // namespace zarn
