#include "zarn/car/GameAccelerometer.h"

#include <algorithm>
#include <cmath>

#include "qx/IAccelerometer.h"
#include "qx/Platform.h"
#include "qx/SystemShutdown.h"
#include "qx/log/Guard.h"

namespace zarn {
namespace car {

namespace {

// "GameAccelerometer/warn", on: readings refused.
qx::log::LogBuffer g_AccelerometerWarn("GameAccelerometer/warn", &qx::log::warn, true, false);

constexpr float kDegreesPerRadian = 57.29577951308232f;

// Device types 1 to 4 are the first phones and music players, the game's
// weakest tier.
bool InternalIsWeakestDevice()
{
    const int32_t deviceType = qx::Platform::GetPlatform().GetDeviceType();
    return deviceType >= 1 && deviceType <= 4;
}

}  // namespace

GameAccelerometer* GameAccelerometer::GetGameAccelerometer()
{
    // The local static is made once even when two threads ask first at the
    // same time; the holder itself is never deleted, so late callers find
    // an empty holder rather than a dead one.
    static qx::SystemShutdownPointer<GameAccelerometer>* const holder =
        new qx::SystemShutdownPointer<GameAccelerometer>(new GameAccelerometer(InternalIsWeakestDevice() ? 0 : 3));
    return holder->Get();
}

GameAccelerometer::GameAccelerometer(int deviceTier) : m_DrivingAngleDegrees(kWeakReadingAngleDegrees)
{
    qx::IAccelerometer* device = qx::IAccelerometer::GetAccelerometer();
    if (!device)
        return;
    device->SetFrequency(deviceTier == 0 ? kWeakDeviceReadingsPerSecond : kReadingsPerSecond);
    // Steering wants the newest reading only, never a backlog.
    device->SetBufferSize(1);
}

GameAccelerometer::~GameAccelerometer() {}

void GameAccelerometer::Update()
{
    qx::IAccelerometer* device = qx::IAccelerometer::GetAccelerometer();
    if (!device)
        return;
    qx::AccelerationSample sample;
    if (device->GetSamples(1, &sample) != 1)
        return;
    const Vectormath::Aos::Vector3& a = sample.acceleration;
    const float x = a.getX();
    const float y = a.getY();
    const float z = a.getZ();
    QX_FAIL_NOT_FINITE(g_AccelerometerWarn, x, y, z);
    m_DrivingAngleDegrees = DrivingAngleDegrees(a);
}

float GameAccelerometer::DrivingAngleDegrees(const Vectormath::Aos::Vector3& acceleration)
{
    const float x = acceleration.getX();
    const float y = acceleration.getY();
    const float z = acceleration.getZ();
    const float length = std::sqrt(x * x + y * y + z * z);
    if (!(length > kMinimumReadingLength))
        return kWeakReadingAngleDegrees;
    // Kept inside acos's domain whatever the rounding of the length.
    const float cosine = std::clamp(x / length, -1.0f, 1.0f);
    return std::acos(cosine) * kDegreesPerRadian - 90.0f;
}

}  // namespace car
}  // namespace zarn
