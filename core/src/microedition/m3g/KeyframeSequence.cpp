/*
 * Keeps keyframes as an array of times beside one flat block of values, stored either as floats or
 * as 16-bit numbers with a scale and bias per component, and evaluates them at a given time.
 * Sizing allocates that storage, so the storage kind has to be chosen before it, and keyframes,
 * scale and bias, and the valid range set after it. Sampling picks a pair of keyframes into
 * m_Current and m_Next, turns the time into a fraction of the segment between them and blends the
 * two. Because the pair and the cached end times are members, sampling writes to the object, and
 * concurrent calls on one sequence need outside locking.
 */
#include "microedition/m3g/KeyframeSequence.h"

#include <cmath>
#include <cstring>
#include <limits>

#include "qx/log/Guard.h"

namespace m3g {

namespace {

// Sequence times are whole milliseconds: truncate toward zero, saturating
// instead of overflowing for times beyond the 32-bit range.
int32_t TruncateTime(float t)
{
    // The largest int32_t has no exact float; 2147483648 is the first float past it. Casting a
    // float outside the integer range is undefined, so both ends are caught before the cast.
    if (t >= 2147483648.0f) {
        return std::numeric_limits<int32_t>::max();
    }
    if (t <= -2147483648.0f) {
        return std::numeric_limits<int32_t>::min();
    }
    return static_cast<int32_t>(t);
}

}  // namespace

KeyframeSequence::KeyframeSequence()
    : m_KeyframeCount(0), m_ComponentCount(0), m_Interpolation(0), m_Duration(0), m_RepeatMode(0),
      m_ValidFirst(0), m_ValidLast(0), m_Times(nullptr), m_Current(0), m_Next(0), m_FirstTime(0),
      m_LastTime(0), m_ShortStorage(false), m_ScaleBias(nullptr), m_Values(nullptr)
{
}

KeyframeSequence::KeyframeSequence(int keyframes, int components, int interpolation) : KeyframeSequence()
{
    m_Interpolation = interpolation;
    m_RepeatMode = CONSTANT;
    // A refused size leaves a sequence without keyframes or storage. The range has to be set here
    // because sizing alone keeps the initial range of 0 to 0, which would play just the first
    // keyframe.
    if (SetKeyframeSize(keyframes, components) && keyframes > 0) {
        SetValidRange(0, keyframes - 1);
    }
}

KeyframeSequence::~KeyframeSequence()
{
    FreeStorage();
}

void KeyframeSequence::FreeStorage()
{
    delete[] m_Times;
    delete[] m_ScaleBias;
    // An array must be deleted as the element type it was allocated with, so m_ShortStorage may
    // not change while m_Values exists.
    if (m_ShortStorage) {
        delete[] static_cast<uint16_t*>(m_Values);
    } else {
        delete[] static_cast<float*>(m_Values);
    }
    // Cleared so that a second call, or the storage kind test on m_Values, does not see freed
    // memory.
    m_Times = nullptr;
    m_ScaleBias = nullptr;
    m_Values = nullptr;
}

bool KeyframeSequence::SetKeyframeSize(int keyframes, int components)
{
    // The product is taken in 64 bits: 65536 keyframes of 65536 components would overflow 32 bits
    // and could slip under the limit.
    if (keyframes < 0 || components < 0 ||
        static_cast<int64_t>(keyframes) * components > kMaxValues) {
        QX_LOG(qx::log::warn) << "KeyframeSequence: refused size of " << keyframes << " keyframes of "
                              << components << " components\n";
        return false;
    }
    // Reached once the size is accepted, so a refused call keeps the old keyframes while an
    // accepted one discards them.
    FreeStorage();
    const size_t valueCount = static_cast<size_t>(keyframes) * static_cast<size_t>(components);
    m_KeyframeCount = keyframes;
    m_ComponentCount = components;
    // Zeroed rather than left undefined, so that a keyframe never set reads
    // as 0 instead of garbage.
    m_Times = new int32_t[static_cast<size_t>(keyframes)]();
    if (m_ShortStorage) {
        // Scales fill the first half of m_ScaleBias and biases the second. A scale of 1 and a bias
        // of 0 make values read back as their raw numbers until SetScaleAndBias is called.
        m_Values = new uint16_t[valueCount]();
        m_ScaleBias = new float[2 * static_cast<size_t>(components)]();
        for (int i = 0; i < components; ++i) {
            m_ScaleBias[i] = 1.0f;
        }
    } else {
        m_Values = new float[valueCount]();
    }
    // The previous range and keyframe pair may lie outside the new size.
    if (m_ValidFirst >= keyframes || m_ValidLast >= keyframes) {
        // A range of 2 to 9 cut down to 4 keyframes becomes 0 to 3. A range that still fits is
        // kept as it is, so growing a sequence does not widen it.
        m_ValidFirst = 0;
        m_ValidLast = keyframes > 0 ? keyframes - 1 : 0;
    }
    m_Current = 0;
    m_Next = 0;
    RefreshTimes();
    return true;
}

bool KeyframeSequence::SetShortStorage(bool shortStorage)
{
    // Even a size of zero allocates a non-null block, so any accepted sizing fixes the kind.
    // Asking again for the present kind still succeeds.
    if (m_Values && shortStorage != m_ShortStorage) {
        QX_LOG(qx::log::warn) << "KeyframeSequence: storage kind set after sizing\n";
        return false;
    }
    m_ShortStorage = shortStorage;
    return true;
}

bool KeyframeSequence::SetKeyframe(int index, int time, const float* values)
{
    // Float values are refused for 16-bit storage, whose block has a different element type and is
    // half as large.
    if (index < 0 || index >= m_KeyframeCount || !values || m_ShortStorage) {
        QX_LOG(qx::log::warn) << "KeyframeSequence: refused keyframe " << index << " of "
                              << m_KeyframeCount << "\n";
        return false;
    }
    QX_FAIL_COND_V(!qx::IsFinite(values, m_ComponentCount), qx::log::warn, false, "keyframe " << index);
    // The order of times is not checked here, yet the search in Sample relies on them ascending
    // through the valid range.
    m_Times[index] = time;
    // A sequence of no components has no value storage to copy into.
    if (m_ComponentCount > 0) {
        float* dst = static_cast<float*>(m_Values) + static_cast<size_t>(index) * m_ComponentCount;
        std::memcpy(dst, values, sizeof(float) * static_cast<size_t>(m_ComponentCount));
    }
    return true;
}

bool KeyframeSequence::SetKeyframe(int index, int time, const midp::array<float>& values)
{
    // Guards the copy, which reads one value per component from a bare pointer. Extra values in a
    // longer array are ignored.
    if (values.length() < m_ComponentCount) {
        QX_LOG(qx::log::warn) << "KeyframeSequence: keyframe " << index << " has " << values.length()
                              << " of " << m_ComponentCount << " values\n";
        return false;
    }
    return SetKeyframe(index, time, values.data());
}

bool KeyframeSequence::SetScaleBiasedKeyframe(int index, int time, const midp::array<unsigned short>& values)
{
    if (index < 0 || index >= m_KeyframeCount || !m_ShortStorage || values.length() < m_ComponentCount) {
        QX_LOG(qx::log::warn) << "KeyframeSequence: refused 16-bit keyframe " << index << " of "
                              << m_KeyframeCount << "\n";
        return false;
    }
    m_Times[index] = time;
    // An empty array has no data pointer, and no components no storage.
    if (m_ComponentCount > 0) {
        uint16_t* dst = static_cast<uint16_t*>(m_Values) + static_cast<size_t>(index) * m_ComponentCount;
        std::memcpy(dst, values.data(), sizeof(uint16_t) * static_cast<size_t>(m_ComponentCount));
    }
    return true;
}

void KeyframeSequence::SetScaleAndBias(const float* scale, const float* bias)
{
    // m_ScaleBias exists only after sizing with 16-bit storage, so a call before SetKeyframeSize
    // is refused too, and a later resize resets what was set here.
    if (!m_ScaleBias || !scale || !bias) {
        QX_LOG(qx::log::warn) << "KeyframeSequence: scale and bias need 16-bit storage\n";
        return;
    }
    QX_FAIL_COND(!qx::IsFinite(scale, m_ComponentCount) || !qx::IsFinite(bias, m_ComponentCount), qx::log::warn);
    for (int i = 0; i < m_ComponentCount; ++i) {
        m_ScaleBias[i] = scale[i];
        m_ScaleBias[m_ComponentCount + i] = bias[i];
    }
}

bool KeyframeSequence::SetValidRange(int first, int last)
{
    if (first < 0 || last < 0 || first >= m_KeyframeCount || last >= m_KeyframeCount) {
        QX_LOG(qx::log::warn) << "KeyframeSequence: refused valid range " << first << " to " << last
                              << " of " << m_KeyframeCount << " keyframes\n";
        return false;
    }
    m_ValidFirst = first;
    m_ValidLast = last;
    RefreshTimes();
    return true;
}

int KeyframeSequence::GetKeyframeTime(int index) const
{
    return index >= 0 && index < m_KeyframeCount ? m_Times[index] : 0;
}

float KeyframeSequence::GetKeyframeValue(int index, int component) const
{
    if (index < 0 || index >= m_KeyframeCount || component < 0 || component >= m_ComponentCount) {
        return 0.0f;
    }
    const size_t at = static_cast<size_t>(index) * m_ComponentCount + component;
    if (m_ShortStorage) {
        const float raw = static_cast<float>(static_cast<const uint16_t*>(m_Values)[at]);
        // With scale 0.5 and bias -10, a raw value of 100 reads as -10 + 100 * 0.5 = 40.
        return m_ScaleBias[m_ComponentCount + component] + raw * m_ScaleBias[component];
    }
    return static_cast<const float*>(m_Values)[at];
}

void KeyframeSequence::RefreshTimes()
{
    // Without keyframes the valid range is still 0 to 0, but there is no time to read at that
    // index.
    if (m_KeyframeCount < 1) {
        m_FirstTime = 0;
        m_LastTime = 0;
        return;
    }
    m_FirstTime = m_Times[m_ValidFirst];
    m_LastTime = m_Times[m_ValidLast];
}

void KeyframeSequence::ReadKeyframe(int index, float* out) const
{
    for (int i = 0; i < m_ComponentCount; ++i) {
        out[i] = GetKeyframeValue(index, i);
    }
}

int KeyframeSequence::SegmentLength(int index) const
{
    if (index == m_ValidLast) {
        if (m_RepeatMode != LOOP) {
            return 0;
        }
        // In a loop the last keyframe runs on to the first one of the next period: with times 100
        // and 400 and a duration of 1000 it lasts 100 + 1000 - 400 = 700.
        return m_ValidFirst == m_ValidLast ? m_Duration : m_Times[m_ValidFirst] + m_Duration - m_Times[index];
    }
    if (index + 1 >= m_KeyframeCount) {
        return 0;
    }
    return m_Times[index + 1] - m_Times[index];
}

void KeyframeSequence::Sample(float t, int, float* out)
{
    // The local buffers below hold kMaxSampledComponents values, so more components would overrun
    // them. A NaN time cannot be converted to an integer.
    if (!out || m_KeyframeCount < 1 || m_ComponentCount < 1 || m_ComponentCount > kMaxSampledComponents ||
        std::isnan(t)) {
        return;
    }
    int32_t ti = TruncateTime(t);

    if (m_RepeatMode == CONSTANT) {
        if (ti < m_Times[m_ValidFirst]) {
            ReadKeyframe(m_ValidFirst, out);
            return;
        }
        // Holding the last keyframe from its own time onwards means that the search below finds a
        // keyframe with a successor inside the range.
        if (ti >= m_Times[m_ValidLast]) {
            ReadKeyframe(m_ValidLast, out);
            return;
        }
    } else if (m_RepeatMode == LOOP) {
        if (m_Duration > 0 && ti >= m_Duration) {
            // Takes off whole periods but keeps the fraction of a millisecond: with a duration of
            // 1000, 2350.5 becomes 350.5. Negative times are not wrapped.
            t -= static_cast<float>(m_Duration * (ti / m_Duration));
            ti = TruncateTime(t);
        }
    }

    // SetKeyframe changes times without updating the cached first and last ones, so they are read
    // again before each search.
    RefreshTimes();

    if (m_ValidLast >= m_ValidFirst) {
        // This starting pair stands for the stretch across the loop's seam, used when the time
        // lies outside the first to last keyframe.
        int32_t current = m_ValidLast;
        int32_t next = m_ValidFirst;
        if (m_FirstTime <= ti && ti < m_LastTime) {
            int32_t lo = m_ValidFirst;
            int32_t hi = m_ValidLast;
            // Halving keeps the time of lo at or below ti and that of hi above it, until at most
            // six candidates remain.
            while (hi - lo > 5) {
                const int32_t mid = (lo + hi) / 2;
                if (m_Times[mid] <= ti) {
                    lo = mid;
                } else {
                    hi = mid;
                }
            }
            current = lo;
            // Scanning downwards picks the latest keyframe not after ti, and the highest index
            // among equal times. With times 0, 100, 200, 300 and ti 150 it stops at index 1, so
            // the pair is 1 and 2.
            for (int32_t i = hi; i >= lo; --i) {
                if (m_Times[i] <= ti) {
                    current = i;
                    break;
                }
            }
            if (current != m_ValidLast) {
                next = current + 1;
            } else {
                next = m_RepeatMode == LOOP ? m_ValidFirst : current;
            }
        }
        m_Current = current;
        m_Next = next;
    }

    float a[kMaxSampledComponents] = {0.0f, 0.0f, 0.0f, 0.0f};
    ReadKeyframe(m_Current, a);
    // A step holds the current keyframe until the next one's time, so neither the next values nor
    // the fraction is needed.
    if (m_Interpolation == STEP) {
        std::memcpy(out, a, sizeof(float) * static_cast<size_t>(m_ComponentCount));
        return;
    }
    float b[kMaxSampledComponents] = {0.0f, 0.0f, 0.0f, 0.0f};
    ReadKeyframe(m_Next, b);

    float dt = t - static_cast<float>(m_Times[m_Current]);
    if (dt < 0.0f) {
        // Before the first keyframe of a loop, the current one belongs to the previous period.
        // With times 100 and 400, duration 1000 and t 50, dt is -350 + 1000 = 650 of a segment of
        // 700, so s is about 0.93.
        dt = m_RepeatMode == LOOP ? dt + static_cast<float>(m_Duration) : 0.0f;
    }
    const float length = static_cast<float>(SegmentLength(m_Current));
    // A segment of no length (or of negative length, from times out of
    // order) jumps straight to its end instead of dividing by it.
    const float s = (length > 0.0f && dt < length) ? dt / length : 1.0f;

    switch (m_Interpolation) {
    case LINEAR:
        for (int i = 0; i < m_ComponentCount; ++i) {
            out[i] = s * b[i] + (1.0f - s) * a[i];
        }
        break;
    case SLERP: {
        // A blend along the shorter arc, not normalised. Components beyond
        // the sequence's own count read as 0 and are not written, so a
        // sequence of fewer than four values never overruns its output.
        const float dot = a[0] * b[0] + a[1] * b[1] + a[2] * b[2] + a[3] * b[3];
        // A quaternion and its negative are the same rotation, so flipping the second one's weight
        // when the dot product is negative avoids the long way round.
        const float sb = dot < 0.0f ? -s : s;
        for (int i = 0; i < m_ComponentCount; ++i) {
            out[i] = (1.0f - s) * a[i] + sb * b[i];
        }
        break;
    }
    case SPLINE:
        SampleSpline(s, out);
        break;
    default:
        break;
    }
}

// Relies on m_Current and m_Next as Sample has just set them; s is the fraction of the way from
// one to the other.
void KeyframeSequence::SampleSpline(float s, float* out) const
{
    // Hermite curve through the current and next keyframes whose tangents
    // come from the neighbours on either side, scaled by the segment lengths
    // so that unevenly spaced keyframes keep a steady speed. Without a
    // neighbour (the ends of a constant sequence) the tangent is zero.
    const bool loop = m_RepeatMode == LOOP;
    const float segment = static_cast<float>(SegmentLength(m_Current));

    float p1[kMaxSampledComponents] = {0.0f, 0.0f, 0.0f, 0.0f};
    float p2[kMaxSampledComponents] = {0.0f, 0.0f, 0.0f, 0.0f};
    ReadKeyframe(m_Current, p1);
    ReadKeyframe(m_Next, p2);

    float t1[kMaxSampledComponents] = {0.0f, 0.0f, 0.0f, 0.0f};
    float t2[kMaxSampledComponents] = {0.0f, 0.0f, 0.0f, 0.0f};

    int previous = -1;
    if (m_Current != m_ValidFirst && m_Current > 0) {
        previous = m_Current - 1;
    } else if (loop) {
        // Before the first keyframe of a loop comes the last one, and SegmentLength gives the time
        // across the seam for it.
        previous = m_ValidLast;
    }
    if (previous >= 0 && m_Next != m_Current) {
        const float before = static_cast<float>(SegmentLength(previous));
        float p0[kMaxSampledComponents] = {0.0f, 0.0f, 0.0f, 0.0f};
        ReadKeyframe(previous, p0);
        const float total = before + segment;
        // Evenly spaced keyframes give 0.5, half the difference between the neighbours. A segment
        // of 100 after one of 300 gives 0.25, a smaller tangent for the shorter segment.
        const float factor = total > 0.0f ? segment / total : 0.0f;
        for (int i = 0; i < m_ComponentCount; ++i) {
            t1[i] = (p2[i] - p0[i]) * factor;
        }
    }

    int after = -1;
    if (m_Next != m_ValidLast && m_Next + 1 < m_KeyframeCount) {
        after = m_Next + 1;
    } else if (loop) {
        after = m_ValidFirst;
    }
    if (after >= 0 && m_Next != m_Current) {
        const float beyond = static_cast<float>(SegmentLength(m_Next));
        float p3[kMaxSampledComponents] = {0.0f, 0.0f, 0.0f, 0.0f};
        ReadKeyframe(after, p3);
        const float total = segment + beyond;
        // The same weighting at the far end, with the current segment again on top because both
        // tangents are expressed in its units.
        const float factor = total > 0.0f ? segment / total : 0.0f;
        for (int i = 0; i < m_ComponentCount; ++i) {
            t2[i] = (p3[i] - p1[i]) * factor;
        }
    }

    const float s2 = s * s;
    const float s3 = s2 * s;
    // At s = 0 only h00 is 1 and at s = 1 only h01 is, the rest being 0, so the curve passes
    // exactly through both keyframes. Halfway the weights are 0.5, 0.125, 0.5 and -0.125.
    const float h00 = 2.0f * s3 - 3.0f * s2 + 1.0f;
    const float h10 = s3 - 2.0f * s2 + s;
    const float h01 = -2.0f * s3 + 3.0f * s2;
    const float h11 = s3 - s2;
    for (int i = 0; i < m_ComponentCount; ++i) {
        out[i] = h00 * p1[i] + h10 * t1[i] + h01 * p2[i] + h11 * t2[i];
    }
}

float KeyframeSequence::Sample(float t, int unused)
{
    // Room for the most components the sampler writes, not just the one returned. Zeroed so that a
    // call which writes nothing returns 0.
    float out[kMaxSampledComponents] = {0.0f, 0.0f, 0.0f, 0.0f};
    Sample(t, unused, out);
    return out[0];
}

void KeyframeSequence::Sample(float t, int unused, midp::array<float>& out)
{
    if (out.length() < m_ComponentCount) {
        QX_LOG(qx::log::warn) << "KeyframeSequence: sample buffer of " << out.length() << " for "
                              << m_ComponentCount << " components\n";
        return;
    }
    Sample(t, unused, out.data());
}

}  // namespace m3g
