/*
 * Wraps one audio event and decides who ends its life. The constructor gets the event from the
 * sound manager; an owned sound then waits for Start, while a fire-and-forget one joins the
 * manager's list, starts, and arms a callback that deletes it on finish. The destructor serves
 * both kinds, undoing this in a fixed order. The remaining methods forward to the event and do
 * nothing without one.
 */
#include "zarn/sound/Sound.h"

#include "zarn/sound/SoundManager.h"

namespace zarn {
namespace sound {

namespace audio = qx::audio;

audio::Result FireAndForgetCallback(audio::AudioEvent /*event*/, audio::EventCallbackType type, void* userData)
{
    // The user data is the Sound that armed the callback; it is gone after the delete and must not
    // be touched.
    if (type == audio::EventCallbackType::Finished && userData)
        delete static_cast<Sound*>(userData);
    return audio::Result::Ok;
}

Sound::Sound(const qx::String& id, const Vectormath::Aos::Vector3& position, bool fireAndForget,
             const FinishedCallback& onFinished)
    : m_EventID(id), m_FireAndForget(fireAndForget), m_OnFinished(onFinished)
{
    SoundManager* manager = SoundManager::GetSoundManager();
    if (!manager)
        return;
    m_Event = manager->GetEvent(id);
    // Listed before the event is checked, so the manager also knows of a sound whose id gave no
    // event.
    if (m_FireAndForget) {
        m_Manager = manager;
        manager->InternalAddFireAndForget(this);
    }
    if (!m_Event.IsSet())
        return;
    if (m_FireAndForget && m_Event.Start() == audio::Result::Ok)
        InternalArmCallback();
    const audio::Vector3 where = BulletToFMOD(position);
    m_Event.Set3DAttributes(&where, nullptr, nullptr);
    // The event gets 1 / 1.1, about 0.909, which GetVolume scales back to 1.0.
    NoFMODError(m_Event.SetVolume(1.0f / kVolumeScale));
}

Sound::~Sound()
{
    if (m_Event.IsSet()) {
        // The callback is cleared before the stop, so a finish reported by the stop cannot delete
        // this object a second time.
        m_Event.SetCallback(nullptr, nullptr);
        m_Event.Stop(true);
        m_Event.Release();
    }
    // Off the manager's list before the callback, which may start the next
    // track through the same list.
    if (m_Manager)
        m_Manager->InternalRemoveFireAndForget(this);
    // Runs even when there was no event; an owned sound never calls its finished callback.
    if (m_FireAndForget && m_OnFinished)
        m_OnFinished(m_EventID);
}

void Sound::InternalArmCallback()
{
    m_FreesItself = m_Event.SetCallback(&FireAndForgetCallback, this) == audio::Result::Ok;
}

void Sound::Start()
{
    if (!m_Event.IsSet())
        return;
    // A fire-and-forget sound that failed to start or arm earlier gets its callback here, once;
    // m_FreesItself prevents arming again.
    if (m_Event.Start() == audio::Result::Ok && m_FireAndForget && !m_FreesItself)
        InternalArmCallback();
}

void Sound::Stop()
{
    if (m_Event.IsSet())
        m_Event.Stop(false);
}

bool Sound::IsPlaying() const
{
    unsigned int state = audio::kEventIdle;
    if (!m_Event.IsSet() || m_Event.GetState(&state) != audio::Result::Ok)
        return false;
    // The state is a set of flags, so the playing bit is tested rather than the whole value
    // compared.
    return (state & audio::kEventPlaying) != 0;
}

float Sound::GetVolume() const
{
    float volume = 0.0f;
    if (!m_Event.IsSet() || !NoFMODError(m_Event.GetVolume(&volume)))
        return 0.0f;
    return volume * kVolumeScale;
}

void Sound::SetVolume(float volume)
{
    if (m_Event.IsSet())
        NoFMODError(m_Event.SetVolume(volume / kVolumeScale));
}

void Sound::Set3DAttributes(const Vectormath::Aos::Vector3& position, const Vectormath::Aos::Vector3& velocity,
                            const Vectormath::Aos::Vector3& orientation)
{
    if (!m_Event.IsSet())
        return;
    const audio::Vector3 p = BulletToFMOD(position);
    const audio::Vector3 v = BulletToFMOD(velocity);
    const audio::Vector3 o = BulletToFMOD(orientation);
    m_Event.Set3DAttributes(&p, &v, &o);
}

void Sound::SetUserProperty(const char* name, float value)
{
    audio::AudioParameter parameter;
    // The parameter is looked up by name on each call, and a name the event lacks is passed over
    // silently.
    if (m_Event.IsSet() && m_Event.GetParameter(name, &parameter) == audio::Result::Ok)
        parameter.SetValue(value);
}

void Sound::KeyoffUserProperty(const char* name)
{
    audio::AudioParameter parameter;
    if (m_Event.IsSet() && m_Event.GetParameter(name, &parameter) == audio::Result::Ok)
        parameter.KeyOff();
}

}  // namespace sound
}  // namespace zarn
