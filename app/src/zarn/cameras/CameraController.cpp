#include "zarn/cameras/CameraController.h"

#include <cmath>

#include "qx/Event.h"
#include "qx/Timestep.h"

namespace {

// The unit quaternion of a rotation matrix's upper 3x3, taken from the
// largest of the trace and the diagonal so the square root never sees a
// small or negative number.
Vectormath::Aos::Quat QuatFromRotation(const Vectormath::Aos::Matrix4& m)
{
    // m(row, column); the matrix is stored by column.
    auto e = [&m](int row, int column) { return m.getElem(column, row); };
    const float trace = e(0, 0) + e(1, 1) + e(2, 2);
    if (trace > 0.0f) {
        const float s = std::sqrt(trace + 1.0f) * 2.0f;
        return Vectormath::Aos::Quat((e(2, 1) - e(1, 2)) / s, (e(0, 2) - e(2, 0)) / s, (e(1, 0) - e(0, 1)) / s,
                                     0.25f * s);
    }
    if (e(0, 0) > e(1, 1) && e(0, 0) > e(2, 2)) {
        const float s = std::sqrt(1.0f + e(0, 0) - e(1, 1) - e(2, 2)) * 2.0f;
        return Vectormath::Aos::Quat(0.25f * s, (e(0, 1) + e(1, 0)) / s, (e(0, 2) + e(2, 0)) / s,
                                     (e(2, 1) - e(1, 2)) / s);
    }
    if (e(1, 1) > e(2, 2)) {
        const float s = std::sqrt(1.0f + e(1, 1) - e(0, 0) - e(2, 2)) * 2.0f;
        return Vectormath::Aos::Quat((e(0, 1) + e(1, 0)) / s, 0.25f * s, (e(1, 2) + e(2, 1)) / s,
                                     (e(0, 2) - e(2, 0)) / s);
    }
    const float s = std::sqrt(1.0f + e(2, 2) - e(0, 0) - e(1, 1)) * 2.0f;
    return Vectormath::Aos::Quat((e(0, 2) + e(2, 0)) / s, (e(1, 2) + e(2, 1)) / s, 0.25f * s,
                                 (e(1, 0) - e(0, 1)) / s);
}

}  // namespace

namespace zarn {
namespace cameras {

CameraController::CameraController()
    : position(0.0f, 0.0f, 0.0f), rotation(Vectormath::Aos::Quat::identity()), fovy(kDefaultFovyDegrees)
{
}

CameraController::~CameraController() = default;

void CameraController::Update(const qx::Timestep& step)
{
    OnUpdate(step);
}

void CameraController::SetTransform(const Vectormath::Aos::Matrix4& worldTransform)
{
    position = worldTransform.getTranslation();
    rotation = QuatFromRotation(worldTransform);
}

void CameraController::OnAdded(CameraControllerManager* /*manager*/)
{
}

bool CameraController::OnEvent(const qx::Event& /*event*/)
{
    return false;
}

void CameraController::OnUpdate(const qx::Timestep& /*step*/)
{
}

void CameraController::OnReset()
{
}

}  // namespace cameras
}  // namespace zarn
