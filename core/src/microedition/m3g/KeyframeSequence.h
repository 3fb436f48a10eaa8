#pragma once
// Timed keyframes of one to four values and their interpolation.

#include <cstdint>

#include "microedition/array.h"
#include "microedition/m3g/Object3D.h"

namespace m3g {

class KeyframeSequence : public Object3D {
public:
    enum Interpolation {
        LINEAR = 176,
        SLERP = 177,
        SPLINE = 178,
        SQUAD = 179,
        STEP = 180,
    };
    enum RepeatMode {
        CONSTANT = 192,
        LOOP = 193,
    };

    // The sampler keeps two keyframes of at most this many values.
    static constexpr int kMaxSampledComponents = 4;
    // The most values one sequence may hold (keyframes times components).
    static constexpr int64_t kMaxValues = 1 << 24;

    KeyframeSequence();
    KeyframeSequence(int keyframes, int components, int interpolation);
    ~KeyframeSequence() override;

    // Replaces the times and the value storage (16-bit values with scale and
    // bias when the 16-bit flag is set). Refused, with a log line, for
    // negative or oversized counts.
    bool SetKeyframeSize(int keyframes, int components);
    // Refused, with a log line, for an index outside the keyframes and for
    // values with a NaN or an infinity (the keyframe stays as it was).
    bool SetKeyframe(int index, int time, const float* values);
    bool SetKeyframe(int index, int time, const midp::array<float>& values);
    bool SetScaleBiasedKeyframe(int index, int time, const midp::array<unsigned short>& values);
    // One scale and one bias per component; refused with a log line, the
    // old ones kept, when any of them is NaN or an infinity.
    void SetScaleAndBias(const float* scale, const float* bias);
    // Set by the model loader before SetKeyframeSize; refused once storage
    // exists, whose element type it would change.
    bool SetShortStorage(bool shortStorage);
    bool IsShortStorage() const { return m_ShortStorage; }

    void SetInterpolation(int interpolation) { m_Interpolation = interpolation; }
    void SetRepeatMode(int repeatMode) { m_RepeatMode = repeatMode; }
    void SetDuration(int duration) { m_Duration = duration; }
    // Both indices must lie within the keyframes; last below first is a
    // range that wraps, which the sampler does not search.
    bool SetValidRange(int first, int last);

    int GetKeyframeCount() const { return m_KeyframeCount; }
    int GetComponentCount() const { return m_ComponentCount; }
    int GetInterpolationType() const { return m_Interpolation; }
    int GetRepeatMode() const { return m_RepeatMode; }
    int GetDuration() const { return m_Duration; }
    int GetValidRangeFirst() const { return m_ValidFirst; }
    int GetValidRangeLast() const { return m_ValidLast; }
    int GetKeyframeTime(int index) const;
    // Component i of keyframe index, with scale and bias applied.
    float GetKeyframeValue(int index, int component) const;

    // Writes the component count of values at sequence time t (ms). Writes
    // nothing for an empty sequence, for more than four components and for
    // the squad interpolation.
    void Sample(float t, int unused, float* out);
    float Sample(float t, int unused);
    void Sample(float t, int unused, midp::array<float>& out);

    Object3D* NewInstance() const override { return new KeyframeSequence(); }
    int GetM3GUniqueClassID() const override { return kClassKeyframeSequence; }

private:
    void FreeStorage();
    void RefreshTimes();
    void ReadKeyframe(int index, float* out) const;
    // Time from keyframe index to the keyframe that follows it.
    int SegmentLength(int index) const;
    void SampleSpline(float s, float* out) const;

    int32_t m_KeyframeCount;
    int32_t m_ComponentCount;
    int32_t m_Interpolation;
    int32_t m_Duration;
    int32_t m_RepeatMode;
    int32_t m_ValidFirst;
    int32_t m_ValidLast;
    int32_t* m_Times;
    int32_t m_Current;
    int32_t m_Next;
    int32_t m_FirstTime;
    int32_t m_LastTime;
    bool m_ShortStorage;
    float* m_ScaleBias;
    void* m_Values;
};

}  // namespace m3g
