#include "zarn/car/control/GameAccelerometer.h"

#include <algorithm>
#include <cmath>

#include "qx/IAccelerometer.h"
#include "qx/Platform.h"
#include "qx/SystemShutdown.h"
#include "qx/log/Guard.h"
#include "zarn/common/DeviceTier.h"

namespace zarn {
namespace car {

namespace {

constexpr float kDegreesPerRadian = 57.29577951308232f;

// The length of the reading, or 0 when it is too weak to carry a direction.
float InternalUsableLength(const Vectormath::Aos::Vector3& a)
{
    const float x = a.getX();
    const float y = a.getY();
    const float z = a.getZ();
    const float length = std::sqrt(x * x + y * y + z * z);
    return length > GameAccelerometer::kMinimumReadingLength && std::isfinite(length) ? length : 0.0f;
}

// Kept inside acos's domain whatever the rounding of the length.
float InternalAcosDegrees(float cosine)
{
    return std::acos(std::clamp(cosine, -1.0f, 1.0f)) * kDegreesPerRadian;
}

}  // namespace

GameAccelerometer* GameAccelerometer::GetGameAccelerometer()
{
    // The local static is made once even when two threads ask first at the
    // same time; the holder itself is never deleted, so late callers find
    // an empty holder rather than a dead one.
    static qx::SystemShutdownPointer<GameAccelerometer>* const holder =
        new qx::SystemShutdownPointer<GameAccelerometer>(new GameAccelerometer(
            zarn::GetTierForDeviceType(qx::Platform::GetPlatform().GetDeviceType())));
    return holder->Get();
}

GameAccelerometer::GameAccelerometer(int deviceTier)
    : qx::Accelerometer(qx::Platform::GetPlatform().GetDeviceType()),
      m_HistoryIndex(0),
      m_RollHistory{kWeakReadingAngleDegrees},
      m_DrivingAngleDegrees(kWeakReadingAngleDegrees),
      m_Log("Accelerometer", &qx::log::warn, true, false),
      m_LastGoodReading(0.0f)
{
    Initialize(deviceTier);
}

GameAccelerometer::~GameAccelerometer() {}

void GameAccelerometer::Initialize(int deviceTier)
{
    qx::IAccelerometer* device = qx::IAccelerometer::GetAccelerometer();
    if (!device)
        return;
    device->SetFrequency(deviceTier == 0 ? kWeakDeviceReadingsPerSecond : kReadingsPerSecond);
    // Steering wants the newest reading only, never a backlog.
    device->SetBufferSize(1);
}

void GameAccelerometer::Update()
{
    qx::Accelerometer::Update();
    const Vectormath::Aos::Vector3& a = GetAcceleration();
    const float x = a.getX();
    const float y = a.getY();
    const float z = a.getZ();
    QX_FAIL_NOT_FINITE(m_Log, x, y, z);
    m_LastGoodReading = a;
    m_RollHistory[m_HistoryIndex] = GetRoll();
    m_DrivingAngleDegrees = m_RollHistory[m_HistoryIndex];
}

float GameAccelerometer::RollDegrees(const Vectormath::Aos::Vector3& acceleration)
{
    const float length = InternalUsableLength(acceleration);
    if (length == 0.0f)
        return kWeakReadingAngleDegrees;
    return InternalAcosDegrees(acceleration.getX() / length) - 90.0f;
}

float GameAccelerometer::PitchDegrees(const Vectormath::Aos::Vector3& acceleration)
{
    const float length = InternalUsableLength(acceleration);
    if (length == 0.0f)
        return 0.0f;
    return InternalAcosDegrees(-acceleration.getZ() / length);
}

}  // namespace car
}  // namespace zarn
