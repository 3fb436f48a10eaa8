#pragma once
// A device accelerometer fed by the test: installed for its lifetime in
// place of whatever device was installed, it hands out the fed readings
// oldest first and records the rate and ring size it was asked for.

#include <cstdint>
#include <deque>

#include <boost/shared_ptr.hpp>

#include "qx/IAccelerometer.h"

namespace qx {
namespace testsupport {

class FakeAccelerometer : public IAccelerometer {
public:
    FakeAccelerometer() : m_Previous(GetAccelerometer()) { SetAccelerometer(this); }
    ~FakeAccelerometer() override { SetAccelerometer(m_Previous); }

    FakeAccelerometer(const FakeAccelerometer&) = delete;
    FakeAccelerometer& operator=(const FakeAccelerometer&) = delete;

    // One reading, in g.
    void Feed(float x, float y, float z)
    {
        AccelerationSample sample;
        sample.acceleration = Vectormath::Aos::Vector3(x, y, z);
        m_Samples.push_back(sample);
    }

    void SetOrientation(const boost::shared_ptr<Orientation>& orientation) override { m_Orientation = orientation; }
    boost::shared_ptr<Orientation> GetOrientation() const override { return m_Orientation; }
    void SetFrequency(float hz) override { m_Frequency = hz; }
    float GetFrequency() const override { return m_Frequency; }
    void SetBufferSize(int32_t size) override { bufferSize = size; }
    int32_t GetSamples(int32_t count, AccelerationSample* out) override
    {
        int32_t taken = 0;
        while (taken < count && !m_Samples.empty()) {
            out[taken++] = m_Samples.front();
            m_Samples.pop_front();
        }
        return taken;
    }

    int32_t bufferSize = 0;

private:
    IAccelerometer* m_Previous;
    boost::shared_ptr<Orientation> m_Orientation;
    float m_Frequency = 0.0f;
    std::deque<AccelerationSample> m_Samples;
};

}  // namespace testsupport
}  // namespace qx
