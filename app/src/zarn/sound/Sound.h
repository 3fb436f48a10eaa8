#pragma once
// One instance of a sound event, made from its "project/group/event" id
// through the sound manager.
//
// Owned: held by a shared pointer and alive as long as its owner holds it
// (car sounds, engine sounds, the sound components); its destructor stops
// the event at once and releases it.
//
// Fire-and-forget: started at construction, owned by nobody, it frees
// itself when its event finishes (inside the sound manager's update) and
// then calls its finished callback with its id. One whose event could not
// start would never finish: the manager frees it at its next update instead
// (the callback runs then), unless a music slot of the manager owns it.
// Nobody keeps a plain pointer to a fire-and-forget sound past its finish
// except through the finished callback.
//
//     new Sound(SoundLoader::GetUISoundBack(), origin, true);   // a click
//     boost::shared_ptr<Sound> engine(new Sound(id, origin, false));
//
// A sound whose id does not resolve has no event: every operation does
// nothing, IsPlaying is false and GetVolume 0.
//
// Volume: what the sound reports is its event's volume times 1.1, and a new
// sound reads 1.0, so a sound can be raised by a tenth above its start
// where the layer's own limit is 1.
//
// Thread: the game thread, like the sound manager.

#include <boost/function.hpp>

#include "qx/QXString.h"
#include "qx/audio/AudioEvent.h"
#include "vectormath/Vector3.h"

namespace zarn {
namespace sound {

class SoundManager;

// The layer's callback of every fire-and-forget sound: a finished event
// destroys its sound. Always answers Ok.
qx::audio::Result FireAndForgetCallback(qx::audio::AudioEvent event, qx::audio::EventCallbackType type,
                                        void* userData);

class Sound {
public:
    typedef boost::function<void(const qx::String&)> FinishedCallback;

    static constexpr float kVolumeScale = 1.1f;

    Sound(const qx::String& id, const Vectormath::Aos::Vector3& position, bool fireAndForget,
          const FinishedCallback& onFinished = FinishedCallback());
    ~Sound();

    Sound(const Sound&) = delete;
    Sound& operator=(const Sound&) = delete;

    const qx::audio::AudioEvent& GetEvent() const { return m_Event; }
    bool HasEvent() const { return m_Event.IsSet(); }
    const qx::String& GetEventID() const { return m_EventID; }
    bool IsFireAndForget() const { return m_FireAndForget; }
    // A fire-and-forget sound whose event started: it will free itself.
    bool WillFreeItself() const { return m_FreesItself; }

    void Start();
    // Lets the event play its fade-out.
    void Stop();
    bool IsPlaying() const;
    float GetVolume() const;
    void SetVolume(float volume);
    // Physics vectors, converted with BulletToFMOD.
    void Set3DAttributes(const Vectormath::Aos::Vector3& position, const Vectormath::Aos::Vector3& velocity,
                         const Vectormath::Aos::Vector3& orientation);
    void SetUserProperty(const char* name, float value);
    void KeyoffUserProperty(const char* name);

private:
    friend class SoundManager;

    void InternalArmCallback();

    qx::audio::AudioEvent m_Event;
    qx::String m_EventID;
    bool m_FireAndForget = false;
    FinishedCallback m_OnFinished;
    bool m_FreesItself = false;
    // The manager that lists this fire-and-forget sound, or null.
    SoundManager* m_Manager = nullptr;
};

}  // namespace sound
}  // namespace zarn
