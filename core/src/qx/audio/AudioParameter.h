#pragma once
// One named parameter of one event instance, as the project file declares
// it (platform/linux/audio/ProjectFile.h): a value within [minimum,
// maximum] that the event's layer curves read. A parameter with a velocity
// moves by itself while its instance plays; one with a sustain point holds
// there until KeyOff.
//
// Thread and owner: a handle into the instance, valid while the instance
// is (AudioHandle.h); used on the thread of its audio system.

#include "qx/audio/AudioHandle.h"
#include "qx/audio/AudioResult.h"

namespace qx {
namespace audio {

class AudioParameter {
public:
    AudioParameter() = default;

    bool IsSet() const { return m_Instance.IsSet(); }

    // A value outside the range is clamped to it; NaN and infinities are
    // refused (InvalidParam).
    Result SetValue(float value);
    Result GetValue(float* value) const;
    Result GetRange(float* minimum, float* maximum) const;
    // Lets an advancing parameter move on past its sustain point. Keying off
    // a parameter without one only records that it was keyed off.
    Result KeyOff();

private:
    friend class AudioEvent;
    AudioParameter(const AudioHandle& instance, int index) : m_Instance(instance), m_Index(index) {}

    AudioHandle m_Instance;
    int m_Index = -1;
};

}  // namespace audio
}  // namespace qx
