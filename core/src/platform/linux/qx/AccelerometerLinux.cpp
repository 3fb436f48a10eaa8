/*
 * Queues acceleration readings in a ring and hands them out oldest first, turned to the current
 * orientation. SetFrequency opens or closes the intake, OnAcceleration stamps each reading with
 * the milliseconds since the previous one, and GetSamples removes what it delivers. One lock
 * guards all of this state, so source and reader may be on different threads. The ring starts with
 * no capacity, so SetBufferSize must come before any reading can be kept.
 */
#include "platform/linux/qx/AccelerometerLinux.h"

#include <cmath>
#include <limits>

#include "qx/Orientation.h"
#include "qx/log/LogBuffer.h"

namespace qx {

AccelerometerLinux& AccelerometerLinux::GetAccelerometerLinux()
{
    static AccelerometerLinux singleton;
    return singleton;
}

AccelerometerLinux::AccelerometerLinux() : m_Buffer(0) {}

void AccelerometerLinux::SetOrientation(const boost::shared_ptr<Orientation>& orientation)
{
    ThreadLockGuard guard(m_Lock);
    m_Orientation = orientation;
}

boost::shared_ptr<Orientation> AccelerometerLinux::GetOrientation() const
{
    ThreadLockGuard guard(m_Lock);
    return m_Orientation;
}

void AccelerometerLinux::SetFrequency(float hz)
{
    ThreadLockGuard guard(m_Lock);
    // Zero is the ordinary way to stop; negative, infinite and NaN values stop readings too, but
    // with a warning.
    if (hz == 0.0f || !std::isfinite(hz) || hz < 0.0f) {
        if (hz != 0.0f)
            QX_LOG(qx::log::warn) << "Accelerometer: refusing frequency " << hz << ", readings stopped\n";
        m_Delivering = false;
        return;
    }
    // Kept as seconds between readings: 50 Hz gives 0.02.
    m_UpdateInterval = 1.0 / static_cast<double>(hz);
    m_Delivering = true;
}

float AccelerometerLinux::GetFrequency() const
{
    ThreadLockGuard guard(m_Lock);
    if (!m_Delivering || m_UpdateInterval <= 0.0)
        return 0.0f;
    return static_cast<float>(1.0 / m_UpdateInterval);
}

double AccelerometerLinux::GetUpdateIntervalSeconds() const
{
    ThreadLockGuard guard(m_Lock);
    return m_Delivering ? m_UpdateInterval : 0.0;
}

void AccelerometerLinux::SetBufferSize(int32_t size)
{
    // Refused before the cast to size_t, which would turn a negative size into a huge one.
    if (size < 0 || size > kMaxBufferSize) {
        QX_LOG(qx::log::warn) << "Accelerometer: refusing ring size " << size << "\n";
        return;
    }
    ThreadLockGuard guard(m_Lock);
    if (static_cast<size_t>(size) == m_Buffer.capacity())
        return;
    // Keep the oldest samples that fit, in their order.
    boost::circular_buffer<AccelerationSample> resized(static_cast<size_t>(size));
    // Shrinking a ring of five samples to three drops the two newest, the opposite of what a push
    // into a full ring does.
    for (size_t i = 0; i < m_Buffer.size() && resized.size() < resized.capacity(); ++i)
        resized.push_back(m_Buffer[i]);
    m_Buffer.swap(resized);
}

void AccelerometerLinux::OnAcceleration(double timestampSeconds, double x, double y, double z)
{
    ThreadLockGuard guard(m_Lock);
    if (!m_Delivering)
        return;
    // From 10.0 s to 10.0205 s gives 20 ms, the fraction cut off. A clock that steps back gives 0,
    // and large gaps are clamped because an out-of-range cast is undefined. The first reading
    // counts from time 0.
    const double ms = (timestampSeconds - m_LastTime) * 1000.0;
    int32_t time = 0;
    if (ms >= static_cast<double>(std::numeric_limits<int32_t>::max()))
        time = std::numeric_limits<int32_t>::max();
    else if (ms > 0.0)
        time = static_cast<int32_t>(ms);
    AccelerationSample sample;
    sample.time = time;
    sample.acceleration = Vectormath::Aos::Vector3(static_cast<float>(x), static_cast<float>(y), static_cast<float>(z));
    if (m_Buffer.capacity() > 0)
        m_Buffer.push_back(sample);  // a full ring drops its oldest sample
    // Updated even without a ring, but not while stopped, so the first reading after a restart
    // spans the pause.
    m_LastTime = timestampSeconds;
}

int32_t AccelerometerLinux::GetSamples(int32_t count, AccelerationSample* out)
{
    ThreadLockGuard guard(m_Lock);
    // Read once, so the whole batch gets the same turn, whatever the orientation was when a sample
    // arrived.
    const int32_t angle = m_Orientation ? m_Orientation->GetAngle() : 0;
    int32_t delivered = 0;
    // A zero or negative count delivers nothing; otherwise `out` must have room for count samples.
    while (delivered < count && !m_Buffer.empty()) {
        const AccelerationSample s = m_Buffer.front();
        m_Buffer.pop_front();
        const float x = s.acceleration.getX(), y = s.acceleration.getY(), z = s.acceleration.getZ();
        AccelerationSample& o = out[delivered++];
        o.time = s.time;
        switch (angle) {
        // At 90, (1, 2, 3) becomes (-2, 1, 3); z is never changed. Angles not listed here leave
        // the sample as it is.
        case 90: o.acceleration = Vectormath::Aos::Vector3(-y, x, z); break;
        case 180: o.acceleration = Vectormath::Aos::Vector3(-x, -y, z); break;
        case -90: o.acceleration = Vectormath::Aos::Vector3(y, -x, z); break;
        default: o.acceleration = s.acceleration; break;
        }
    }
    return delivered;
}

}  // namespace qx
