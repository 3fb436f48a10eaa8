// Playback: advancing instances on the clock, finished callbacks, and the
// voices handed to the output.
#include <algorithm>
#include <cmath>

#include "platform/linux/audio/AudioLog.h"
#include "platform/linux/audio/AudioSystemImpl.h"
#include "qx/audio/AudioSystem.h"
#include "qx/log/Guard.h"

namespace qx {
namespace audio {

namespace {

float Length(const Vector3& v)
{
    return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
}

Vector3 Cross(const Vector3& a, const Vector3& b)
{
    return Vector3{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

// A gain from 0 to 1. Linear with a minimum of 10 and a maximum of 110 gives 1 - 25/100 = 0.75 at
// distance 35; inverse with a minimum of 1 gives 0.25 at distance 4. The two early returns also
// cover a linear event whose minimum equals its maximum: no distance is left that reaches the
// division by zero.
float DistanceGain(const EventDefinition& e, float distance)
{
    if (distance <= e.m_MinDistance)
        return 1.0f;
    if (e.m_Rolloff == Rolloff::Linear) {
        if (distance >= e.m_MaxDistance)
            return 0.0f;
        return 1.0f - (distance - e.m_MinDistance) / (e.m_MaxDistance - e.m_MinDistance);
    }
    // Inverse: held at its value at the far distance beyond it.
    return e.m_MinDistance / std::min(distance, e.m_MaxDistance);
}

// The sustain holds only a step that starts at it or on its near side and would pass it. With
// velocity 2, sustain 5 and value 4.5, half a second reaches 5.5 and is pulled back to 5; later
// steps start at 5 and stay. A value already beyond the sustain runs on to the range's end.
void AdvanceParameter(const ParameterDefinition& definition, ParameterState& state, double seconds)
{
    if (definition.m_Velocity == 0.0f)
        return;
    const float before = state.m_Value;
    float after = static_cast<float>(before + definition.m_Velocity * seconds);
    if (definition.m_HasSustain && !state.m_KeyedOff) {
        const float s = definition.m_Sustain;
        if (definition.m_Velocity > 0.0f && before <= s && after > s)
            after = s;
        else if (definition.m_Velocity < 0.0f && before >= s && after < s)
            after = s;
    }
    state.m_Value = std::min(std::max(after, definition.m_Minimum), definition.m_Maximum);
}

}  // namespace

// Walks from the category up its parents until a negative index, so a negative category gives the
// neutral 1 and 0. Gains multiply and pitches, in octaves, add: volumes 0.5 and 0.8 make 0.4, and
// one muted ancestor silences everything below it.
void AudioSystemImpl::ComputeCategoryRoad(int category, float* gain, float* pitch) const
{
    *gain = 1.0f;
    *pitch = 0.0f;
    for (int i = category; i >= 0; i = m_Categories[i].m_Parent) {
        const CategoryNode& node = m_Categories[i];
        *gain *= node.m_Mute ? 0.0f : node.m_Volume;
        *pitch += node.m_Pitch;
    }
}

// Shared by Advance, which needs the category pitch, and SubmitVoices, which needs gain and pan.
// The total gain is filled in only for a playing instance.
InstanceMix AudioSystemImpl::ComputeMix(const InstanceSlot& instance) const
{
    InstanceMix mix;
    ComputeCategoryRoad(instance.m_Category, &mix.m_CategoryGain, &mix.m_CategoryPitch);
    const EventDefinition& e = *instance.m_Definition;
    if (e.m_Is3D) {
        const Vector3 offset{instance.m_Position.x - m_Listener.m_Position.x, instance.m_Position.y - m_Listener.m_Position.y,
                             instance.m_Position.z - m_Listener.m_Position.z};
        const float distance = Length(offset);
        mix.m_DistanceGain = DistanceGain(e, distance);
        // The operand order follows the handedness so that the result points to the listener's
        // right: forward -Z with up +Y, right-handed, and forward +Z with up +Y, left-handed, both
        // give +X.
        const Vector3 right = m_Settings.m_RightHanded ? Cross(m_Listener.m_Forward, m_Listener.m_Up)
                                                       : Cross(m_Listener.m_Up, m_Listener.m_Forward);
        const float rightLength = Length(right);
        // A sound on the listener, or a listener without a facing, is centred.
        if (distance > 1e-6f && rightLength > 1e-6f) {
            // The cosine of the angle between the sound and the right axis: 1 at the right, 0
            // ahead or behind, -1 at the left. An offset of (3, 0, 4) with right along +X gives
            // 3/5 = 0.6. The clamp takes off rounding beyond 1.
            const float pan = (offset.x * right.x + offset.y * right.y + offset.z * right.z) / (distance * rightLength);
            mix.m_Pan = std::min(1.0f, std::max(-1.0f, pan));
        }
    }
    if (instance.m_Playing)
        mix.m_Gain = e.m_Volume * instance.m_Volume * mix.m_CategoryGain * mix.m_DistanceGain * instance.m_FadeGain;
    return mix;
}

// The product of the layer's volume curves at the current parameter values; 1 without curves.
float AudioSystemImpl::ComputeLayerVolume(const InstanceSlot& instance, int layer) const
{
    float volume = 1.0f;
    for (const ParameterCurve& curve : instance.m_Definition->m_Layers[layer].m_Curves) {
        if (!curve.m_Pitch)
            volume *= curve.Evaluate(instance.m_Parameters[curve.m_Parameter].m_Value);
    }
    return volume;
}

// The sum, in octaves, of the layer's pitch curves; 0 without curves.
float AudioSystemImpl::ComputeLayerPitch(const InstanceSlot& instance, int layer) const
{
    float pitch = 0.0f;
    for (const ParameterCurve& curve : instance.m_Definition->m_Layers[layer].m_Curves) {
        if (curve.m_Pitch)
            pitch += curve.Evaluate(instance.m_Parameters[curve.m_Parameter].m_Value);
    }
    return pitch;
}

void AudioSystemImpl::Advance(int64_t nowMs)
{
    for (InstanceSlot& instance : m_Instances) {
        if (!instance.m_Live || !instance.m_Playing)
            continue;
        const EventDefinition& e = *instance.m_Definition;
        // Counted from the later of the last update and the instance's own start, so a sound begun
        // between updates is not moved too far: last update 1000, start 1010 and now 1016 give
        // 0.006 s. A start still ahead, or a clock that went back, gives 0.
        const double seconds = std::max<int64_t>(0, nowMs - std::max(m_LastUpdateMs, instance.m_PlayFromMs)) * 0.001;
        // Before the layers, whose pitch curves read these values.
        for (std::size_t p = 0; p < instance.m_Parameters.size(); ++p)
            AdvanceParameter(e.m_Parameters[p], instance.m_Parameters[p], seconds);

        const InstanceMix mix = ComputeMix(instance);
        bool allEnded = true;
        for (std::size_t l = 0; l < instance.m_Layers.size(); ++l) {
            LayerState& layer = instance.m_Layers[l];
            const SampleClip& clip = *layer.m_Clip;
            const float octaves = e.m_Pitch + instance.m_Pitch + mix.m_CategoryPitch + ComputeLayerPitch(instance, static_cast<int>(l));
            // Positions are in clip frames, and each octave doubles the speed: 44100 Hz, one
            // octave up, for 0.01 s moves 882 frames.
            layer.m_Position += seconds * clip.m_SampleRate * std::exp2(octaves);
            if (e.m_Loop) {
                if (layer.m_Position >= clip.m_LoopEnd) {
                    const double span = clip.m_LoopEnd - clip.m_LoopStart;
                    // Keeps the overshoot, even over several loops: with a loop from 100 to 500,
                    // position 950 becomes 100 + 50 = 150. The loop's end must lie above its
                    // start.
                    layer.m_Position = clip.m_LoopStart + std::fmod(layer.m_Position - clip.m_LoopStart, span);
                }
            } else if (layer.m_Position >= clip.m_Frames) {
                // Held at the end while longer layers play on; a one-shot event finishes when its
                // last layer has ended.
                layer.m_Position = clip.m_Frames;
                layer.m_Ended = true;
            }
            allEnded = allEnded && layer.m_Ended;
        }
        instance.m_SecondsPlayed += seconds;

        if (instance.m_Stopping) {
            // From the whole milliseconds since the Stop, not by steps, so a
            // fade ends on the frame its time is up however the frames fall.
            const double fadeMs = std::max<int64_t>(0, nowMs - instance.m_FadeFromMs);
            const double gain = 1.0 - fadeMs / (e.m_FadeOutSeconds * 1000.0);
            instance.m_FadeGain = static_cast<float>(std::max(0.0, gain));
            if (gain <= 1e-9) {
                FinishInstance(instance);
                // Without this the test below could finish the same instance a second time.
                continue;
            }
        }
        if (!e.m_Loop && allEnded)
            FinishInstance(instance);
    }
    // Time only moves forward here. After a clock reading that went back, the old mark stays, so
    // the same stretch is not counted twice.
    if (nowMs > m_LastUpdateMs) {
        m_Seconds += (nowMs - m_LastUpdateMs) * 0.001;
        m_LastUpdateMs = nowMs;
    }
}

// A pass of its own, since a callback that makes instances would break the iteration in Advance.
void AudioSystemImpl::DeliverCallbacks()
{
    // By index, and every slot looked at afresh: a callback may release its
    // own instance or any other, make new ones (the array may move) or
    // release the whole system.
    for (std::size_t i = 0; i < m_Instances.size(); ++i) {
        InstanceSlot& instance = m_Instances[i];
        if (!instance.m_Live || !instance.m_FinishPending)
            continue;
        // Cleared before the call, so each finish is reported at most once, whatever the callback
        // answers or throws.
        instance.m_FinishPending = false;
        // Copied out, and the slot is not read after the call, because the reference may then be
        // dangling.
        const EventCallback callback = instance.m_Callback;
        void* userData = instance.m_UserData;
        if (!callback)
            continue;
        const AudioEvent event(m_Self, static_cast<uint32_t>(i), instance.m_Generation);
        const Result result = callback(event, EventCallbackType::Finished, userData);
        if (result != Result::Ok)
            QX_LOG(g_AudioWarn) << "Update: finished callback of an instance answered " << GetResultName(result) << "\n";
        if (!m_Initialised)
            return;
    }
}

void AudioSystemImpl::SubmitVoices()
{
    MixVoiceList voices{AudioAllocator<MixVoice>(m_Hooks)};
    const double outputRate = m_Output->GetSampleRate();
    for (std::size_t i = 0; i < m_Instances.size(); ++i) {
        InstanceSlot& instance = m_Instances[i];
        instance.m_Virtual = false;
        if (!instance.m_Live || !instance.m_Playing)
            continue;
        const EventDefinition& e = *instance.m_Definition;
        const InstanceMix mix = ComputeMix(instance);
        for (std::size_t l = 0; l < instance.m_Layers.size(); ++l) {
            const LayerState& layer = instance.m_Layers[l];
            const float gain = mix.m_Gain * ComputeLayerVolume(instance, static_cast<int>(l));
            // Written as a negated comparison so that a NaN gain is dropped too. Silent layers
            // take no place among the limited voices.
            if (layer.m_Ended || !(gain > 0.0f))
                continue;
            MixVoice voice;
            // Layer in the low 8 bits, slot in the next 16, generation above: generation 3, slot
            // 5, layer 2 give 0x03000502. The slot is taken back out of the key below, so slots
            // must stay under 65536 and layers under 256.
            voice.m_Key = (static_cast<uint64_t>(instance.m_Generation) << 24) | (static_cast<uint64_t>(i) << 8) | l;
            voice.m_Clip = layer.m_Clip;
            voice.m_Position = layer.m_Position;
            const float octaves = e.m_Pitch + instance.m_Pitch + mix.m_CategoryPitch + ComputeLayerPitch(instance, static_cast<int>(l));
            // Clip frames per output frame: a 22050 Hz clip at 0 octaves on a 44100 Hz output
            // steps by 0.5. The octaves must be summed as in Advance, or the sound heard would
            // drift from the instance's position.
            voice.m_Step = layer.m_Clip->m_SampleRate * std::exp2(octaves) / outputRate;
            // Only the far side is turned down: pan 0.6 gives left 0.4 and right 1, pan 0 leaves
            // both full.
            voice.m_GainLeft = gain * std::min(1.0f, 1.0f - mix.m_Pan);
            voice.m_GainRight = gain * std::min(1.0f, 1.0f + mix.m_Pan);
            voice.m_Loop = e.m_Loop;
            voices.push_back(voice);
        }
    }
    if (static_cast<int>(voices.size()) > m_MaxVoices) {
        // The loudest are mixed; an instance left without any plays on
        // silently, marked virtual.
        std::stable_sort(voices.begin(), voices.end(), [](const MixVoice& a, const MixVoice& b) {
            return std::max(a.m_GainLeft, a.m_GainRight) > std::max(b.m_GainLeft, b.m_GainRight);
        });
        // The order of the two loops matters. An instance with one layer dropped and another kept
        // is marked by the first and cleared by the second, so only those without any kept voice
        // remain virtual.
        for (std::size_t v = static_cast<std::size_t>(m_MaxVoices); v < voices.size(); ++v)
            m_Instances[(voices[v].m_Key >> 8) & 0xFFFF].m_Virtual = true;
        for (std::size_t v = 0; v < static_cast<std::size_t>(m_MaxVoices); ++v)
            m_Instances[(voices[v].m_Key >> 8) & 0xFFFF].m_Virtual = false;
        voices.resize(static_cast<std::size_t>(m_MaxVoices), MixVoice());
    }
    m_Output->Submit(std::move(voices));
}

Result AudioSystem::Update()
{
    // Held for the whole call: a callback may release this system, after
    // which only the state, kept alive here, may be touched.
    std::shared_ptr<AudioSystemImpl> impl = m_Impl;
    QX_FAIL_COND_V(!impl->m_Initialised, g_AudioWarn, Result::NotInitialised);
    QX_FAIL_COND_V(impl->m_Updating, g_AudioWarn, Result::InvalidParam, "called from inside a finished callback");
    // Clears the flag on every way out, exceptions included. It is declared after impl and so
    // destroyed before it, while the state is still alive.
    struct Updating {
        AudioSystemImpl& m_Impl;
        explicit Updating(AudioSystemImpl& impl) : m_Impl(impl) { m_Impl.m_Updating = true; }
        ~Updating() { m_Impl.m_Updating = false; }
    } updating(*impl);
    try {
        // Clock, callbacks, then voices: what a callback starts, stops or changes is already in
        // the voices of this same update.
        impl->Advance(impl->ReadClock());
        impl->DeliverCallbacks();
        if (impl->m_Initialised)
            impl->SubmitVoices();
    } catch (const std::bad_alloc&) {
        QX_LOG(g_AudioWarn) << "Update: out of memory\n";
        return Result::OutOfMemory;
    }
    return Result::Ok;
}

}  // namespace audio
}  // namespace qx
