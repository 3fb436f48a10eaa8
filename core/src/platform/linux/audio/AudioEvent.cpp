/*
 * Carries out the calls made on one event instance and on its parameters. Each call checks its
 * arguments, has ResolveInstance turn the handle into the instance's slot, and then reads or
 * changes that slot. Start and Stop mix no sound themselves: they set flags, gains and clock
 * stamps in the slot. An AudioParameter is an instance handle plus an index found by GetParameter,
 * and it resolves that handle again on every call.
 */
#include "qx/audio/AudioEvent.h"

#include <algorithm>

#include "platform/linux/audio/AudioLog.h"
#include "platform/linux/audio/AudioSystemImpl.h"
#include "qx/log/Guard.h"

namespace qx {
namespace audio {

namespace {

}  // namespace

// On success resolved holds the system as well as the slot; keep it for as long as the slot is
// used, since that reference keeps the system alive. The caller passes its own name for the log
// line, where "stale" means the handle was set once but no longer finds an instance.
bool ResolveInstance(const AudioHandle& handle, const char* call, ResolvedInstance* resolved)
{
    resolved->m_System = handle.LockSystem();
    resolved->m_Slot = resolved->m_System ? resolved->m_System->FindInstance(handle) : nullptr;
    if (!resolved->m_Slot) {
        QX_LOG(g_AudioWarn) << call << ": refused, " << (handle.IsSet() ? "stale" : "null") << " event handle\n";
        return false;
    }
    return true;
}

Result AudioEvent::Start()
{
    ResolvedInstance r;
    if (!ResolveInstance(*this, __func__, &r))
        return Result::InvalidHandle;
    InstanceSlot& instance = *r.m_Slot;
    // Checked before anything changes, so a refused Start leaves the slot's playback state as it
    // was.
    if (instance.m_ProjectReleased)
        return Result::ProjectReleased;
    const EventDefinition& e = *instance.m_Definition;
    // There is no test for an instance already playing: a second Start rewinds every layer and
    // plays from the top.
    for (LayerState& layer : instance.m_Layers) {
        layer.m_Position = 0.0;
        layer.m_Ended = false;
    }
    // A parameter that moves by itself starts its run over; the others keep
    // what the game set.
    for (std::size_t p = 0; p < instance.m_Parameters.size(); ++p) {
        // The instance's parameters and the definition's share one index, so entry p of both lists
        // is the same parameter.
        if (e.m_Parameters[p].m_Velocity != 0.0f) {
            instance.m_Parameters[p].m_Value = e.m_Parameters[p].m_Minimum;
            instance.m_Parameters[p].m_KeyedOff = false;
        }
    }
    instance.m_Playing = true;
    // Clearing this and restoring the full gain also cancels a fade that an earlier Stop began.
    // The volume and pitch set by the game are kept.
    instance.m_Stopping = false;
    instance.m_FadeGain = 1.0f;
    instance.m_SecondsPlayed = 0.0;
    instance.m_PlayFromMs = r.m_System->ReadClock();
    return Result::Ok;
}

// Stopping an instance that is not playing succeeds and does nothing. With a fade-out time of 2
// seconds, Stop(false) only marks the fade's start and m_Playing stays true; Stop(true) finishes
// the instance at once, even in the middle of a fade.
Result AudioEvent::Stop(bool immediate)
{
    ResolvedInstance r;
    if (!ResolveInstance(*this, __func__, &r))
        return Result::InvalidHandle;
    InstanceSlot& instance = *r.m_Slot;
    if (!instance.m_Playing)
        return Result::Ok;
    if (immediate || instance.m_Definition->m_FadeOutSeconds <= 0.0f) {
        r.m_System->FinishInstance(instance);
        return Result::Ok;
    }
    // A second Stop during the fade lets it run on.
    if (!instance.m_Stopping) {
        instance.m_Stopping = true;
        // Stamped once per fade; stamping it again on a repeated Stop would start the fade's time
        // over.
        instance.m_FadeFromMs = r.m_System->ReadClock();
    }
    return Result::Ok;
}

Result AudioEvent::GetState(unsigned int* state) const
{
    // The result is set to idle before the handle is resolved, so a caller that ignores the error
    // of a stale handle reads an idle event. The flags combine: an event fading out reports
    // playing and stopping together.
    QX_FAIL_COND_V(!state, g_AudioWarn, Result::InvalidParam);
    *state = kEventIdle;
    ResolvedInstance r;
    if (!ResolveInstance(*this, __func__, &r))
        return Result::InvalidHandle;
    const InstanceSlot& instance = *r.m_Slot;
    *state = (instance.m_Playing ? kEventPlaying : 0u) | (instance.m_Stopping ? kEventStopping : 0u) |
             (instance.m_Virtual ? kEventVirtual : 0u);
    return Result::Ok;
}

Result AudioEvent::SetVolume(float volume)
{
    QX_FAIL_NOT_FINITE_V(g_AudioWarn, Result::InvalidParam, volume);
    ResolvedInstance r;
    if (!ResolveInstance(*this, __func__, &r))
        return Result::InvalidHandle;
    r.m_Slot->m_Volume = std::min(1.0f, std::max(0.0f, volume));
    return Result::Ok;
}

Result AudioEvent::GetVolume(float* volume) const
{
    QX_FAIL_COND_V(!volume, g_AudioWarn, Result::InvalidParam);
    *volume = 0.0f;
    ResolvedInstance r;
    if (!ResolveInstance(*this, __func__, &r))
        return Result::InvalidHandle;
    *volume = r.m_Slot->m_Volume;
    return Result::Ok;
}

Result AudioEvent::SetPitch(float octaves)
{
    QX_FAIL_NOT_FINITE_V(g_AudioWarn, Result::InvalidParam, octaves);
    ResolvedInstance r;
    if (!ResolveInstance(*this, __func__, &r))
        return Result::InvalidHandle;
    r.m_Slot->m_Pitch = std::min(kMaxPitchOctaves, std::max(-kMaxPitchOctaves, octaves));
    return Result::Ok;
}

Result AudioEvent::Set3DAttributes(const Vector3* position, const Vector3* velocity, const Vector3* orientation)
{
    // All three vectors are checked before any is stored, so a bad velocity cannot leave a new
    // position behind.
    QX_FAIL_COND_V(!IsFiniteVector(position) || !IsFiniteVector(velocity) || !IsFiniteVector(orientation), g_AudioWarn,
                   Result::InvalidParam, "a vector is not finite");
    ResolvedInstance r;
    if (!ResolveInstance(*this, __func__, &r))
        return Result::InvalidHandle;
    InstanceSlot& instance = *r.m_Slot;
    // A null vector leaves that attribute at its last value.
    if (position)
        instance.m_Position = *position;
    if (velocity)
        instance.m_Velocity = *velocity;
    if (orientation)
        instance.m_Orientation = *orientation;
    return Result::Ok;
}

Result AudioEvent::GetParameter(const char* name, AudioParameter* parameter) const
{
    QX_FAIL_COND_V(!name || !parameter, g_AudioWarn, Result::InvalidParam);
    *parameter = AudioParameter();
    ResolvedInstance r;
    if (!ResolveInstance(*this, __func__, &r))
        return Result::InvalidHandle;
    // A miss is an answer, not a fault: callers ask for parameters an event
    // may not have, every frame.
    const int index = r.m_Slot->m_Definition->FindParameter(name);
    // The parameter was reset above, so after a miss the caller does not keep one from an earlier
    // lookup.
    if (index < 0)
        return Result::NotFound;
    *parameter = AudioParameter(*this, index);
    return Result::Ok;
}

Result AudioEvent::SetCallback(EventCallback callback, void* userData)
{
    ResolvedInstance r;
    if (!ResolveInstance(*this, __func__, &r))
        return Result::InvalidHandle;
    r.m_Slot->m_Callback = callback;
    // User data is dropped along with the callback, so no pointer to the game's object stays
    // behind once the callback is removed.
    r.m_Slot->m_UserData = callback ? userData : nullptr;
    // Without a callback nothing is owed any more.
    if (!callback)
        r.m_Slot->m_FinishPending = false;
    return Result::Ok;
}

Result AudioEvent::Release()
{
    ResolvedInstance r;
    if (!ResolveInstance(*this, __func__, &r))
        return Result::InvalidHandle;
    r.m_System->FreeInstance(*r.m_Slot);
    return Result::Ok;
}

// The string belongs to the slot and is not copied for the caller, so copy it if it must outlive
// the instance.
Result AudioEvent::GetPath(const char** path) const
{
    QX_FAIL_COND_V(!path, g_AudioWarn, Result::InvalidParam);
    *path = nullptr;
    ResolvedInstance r;
    if (!ResolveInstance(*this, __func__, &r))
        return Result::InvalidHandle;
    *path = r.m_Slot->m_Path.c_str();
    return Result::Ok;
}

Result AudioParameter::SetValue(float value)
{
    QX_FAIL_NOT_FINITE_V(g_AudioWarn, Result::InvalidParam, value);
    ResolvedInstance r;
    if (!ResolveInstance(m_Instance, __func__, &r))
        return Result::InvalidHandle;
    const ParameterDefinition& d = r.m_Slot->m_Definition->m_Parameters[m_Index];
    // The range comes from the definition, the value from the instance: in a range of 0 to 10, 12
    // is stored as 10 and -3 as 0.
    r.m_Slot->m_Parameters[m_Index].m_Value = std::min(d.m_Maximum, std::max(d.m_Minimum, value));
    return Result::Ok;
}

Result AudioParameter::GetValue(float* value) const
{
    QX_FAIL_COND_V(!value, g_AudioWarn, Result::InvalidParam);
    *value = 0.0f;
    ResolvedInstance r;
    if (!ResolveInstance(m_Instance, __func__, &r))
        return Result::InvalidHandle;
    *value = r.m_Slot->m_Parameters[m_Index].m_Value;
    return Result::Ok;
}

// Both pointers are required, and neither is written when the call fails.
Result AudioParameter::GetRange(float* minimum, float* maximum) const
{
    QX_FAIL_COND_V(!minimum || !maximum, g_AudioWarn, Result::InvalidParam);
    ResolvedInstance r;
    if (!ResolveInstance(m_Instance, __func__, &r))
        return Result::InvalidHandle;
    const ParameterDefinition& d = r.m_Slot->m_Definition->m_Parameters[m_Index];
    *minimum = d.m_Minimum;
    *maximum = d.m_Maximum;
    return Result::Ok;
}

Result AudioParameter::KeyOff()
{
    ResolvedInstance r;
    if (!ResolveInstance(m_Instance, __func__, &r))
        return Result::InvalidHandle;
    // Only the flag is set here; the value stays. Start clears it again for parameters that have a
    // velocity.
    r.m_Slot->m_Parameters[m_Index].m_KeyedOff = true;
    return Result::Ok;
}

}  // namespace audio
}  // namespace qx
