/*
 * Sets the platform accelerometer's rate and a one-sample buffer, then copies its reading on each
 * Update; with no device, the acceleration stays zero.
 */
#include "qx/Accelerometer.h"

#include "qx/IAccelerometer.h"

namespace qx {

Accelerometer::Accelerometer(int deviceType) : m_Acceleration(0.0f, 0.0f, 0.0f)
{
    IAccelerometer* device = IAccelerometer::GetAccelerometer();
    if (!device)
        return;
    device->SetFrequency(deviceType >= 1 && deviceType <= 4 ? 30.0f : 60.0f);
    device->SetBufferSize(1);
}

void Accelerometer::Update()
{
    IAccelerometer* device = IAccelerometer::GetAccelerometer();
    if (!device)
        return;
    AccelerationSample sample;
    // Without a new sample the previous reading is kept.
    if (device->GetSamples(1, &sample) == 1)
        m_Acceleration = sample.acceleration;
}

}  // namespace qx
