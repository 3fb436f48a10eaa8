/*
 * Creates the single sound manager, starts and releases its audio system, and advances parameters
 * and fades frame by frame. GetSoundManager makes the instance under a lock, and Init must succeed
 * before events or categories can be reached; until then those calls do nothing or return unset
 * handles. OnUpdate drives the frame: queued video actions, parameters, the audio system's own
 * update with its callbacks, then cleanup, music restart and fades. Teardown runs in the opposite
 * spirit, freeing sounds while the audio system still exists and releasing that system last.
 */
#include "zarn/sound/SoundManager.h"

#include <algorithm>

#include <boost/bind/bind.hpp>

#include "qx/MovieSound.h"
#include "qx/Platform.h"
#include "qx/debug/DebugMenu.h"
#include "qx/log/Guard.h"
#include "zarn/sound/Sound.h"
#include "zarn/sound/SoundLog.h"

namespace zarn {
namespace sound {

namespace audio = qx::audio;

namespace {

const wchar_t* const kDumpBanksItem = L"Core/Sound/Dump Banks";
const wchar_t* const kMasterPitchItem = L"Core/Sound/Master Pitch";
const wchar_t* const kSoundMenu = L"Core/Sound";
constexpr float kMinMasterPitch = -1.0f;  // octaves
constexpr float kMaxMasterPitch = 1.0f;

// Tier 0, the slowest devices, mixes mono (device types 1 to 4).
bool IsSlowestDeviceType(int deviceType)
{
    return deviceType >= 1 && deviceType <= 4;
}

// The holder's hook runs before the manager's own at system shutdown; a
// caller after it finds no manager instead of making a new one that
// nobody would shut down.
class SoundManagerHolder : public qx::SystemShutdownSharedPointer<SoundManager> {
public:
    explicit SoundManagerHolder(const boost::shared_ptr<SoundManager>& manager)
        : qx::SystemShutdownSharedPointer<SoundManager>(manager)
    {
    }
    // The flag is set before the base class lets the manager go, so a sound callback that asks for
    // the manager during the teardown gets null and not an object being destroyed.
    void Shutdown() override
    {
        m_ShutDown = true;
        qx::SystemShutdownSharedPointer<SoundManager>::Shutdown();
    }
    bool IsShutDown() const { return m_ShutDown; }

private:
    bool m_ShutDown = false;
};

struct SoundManagerSingleton {
    qx::ThreadLock m_Lock;
    SoundManagerHolder* m_Holder = nullptr;
};

SoundManagerSingleton& GetSingleton()
{
    // Never destroyed: late callers from static destructors still lock it.
    static SoundManagerSingleton* singleton = new SoundManagerSingleton;
    return *singleton;
}

}  // namespace

// Indexed directly by FadeSpeed, so the order must follow the enum.
const float SoundManager::FadeSpeeds[kFadeSpeedCount] = {5.0f, 2.0f, 1.0f, 0.5f, 0.1f};

// Swaps y and z: (1, 2, 3) becomes (1, 3, 2). Vectors that are already converted must not pass
// through again, as a second swap undoes the first.
audio::Vector3 BulletToFMOD(const Vectormath::Aos::Vector3& v)
{
    audio::Vector3 out;
    out.x = v.getX();
    out.y = v.getZ();
    out.z = v.getY();
    return out;
}

bool NoFMODError(audio::Result result)
{
    return result == audio::Result::Ok || result == audio::Result::InvalidHandle ||
           result == audio::Result::ProjectReleased;
}

// The lock is held from the check to the creation, so two threads cannot each make a manager. The
// returned pointer does not keep the manager alive; callers fetch it again rather than store it
// across a shutdown or DestroySoundManager.
SoundManager* SoundManager::GetSoundManager()
{
    SoundManagerSingleton& singleton = GetSingleton();
    qx::ThreadLockGuard guard(singleton.m_Lock);
    // Tested before the empty-holder case below: after shutdown the holder is empty too, and would
    // otherwise be replaced by a new manager.
    if (singleton.m_Holder && singleton.m_Holder->IsShutDown())
        return nullptr;
    if (!singleton.m_Holder || !singleton.m_Holder->Get()) {
        boost::shared_ptr<SoundManager> manager(new SoundManager);
        if (singleton.m_Holder)
            delete singleton.m_Holder;
        // Registered after the manager, so it shuts down first.
        singleton.m_Holder = new SoundManagerHolder(manager);
    }
    return singleton.m_Holder->Get().get();
}

void SoundManager::DestroySoundManager()
{
    SoundManagerSingleton& singleton = GetSingleton();
    SoundManagerHolder* holder = nullptr;
    {
        // The holder is detached under the lock, so of two simultaneous callers just one gets it
        // and the other deletes null. With no holder left, the next GetSoundManager starts afresh,
        // even after a system shutdown.
        qx::ThreadLockGuard guard(singleton.m_Lock);
        holder = singleton.m_Holder;
        singleton.m_Holder = nullptr;
    }
    // Outside the lock: the manager's destructor frees sounds, whose
    // callbacks may ask for the manager.
    delete holder;
}

SoundManager::SoundManager() {}

SoundManager::~SoundManager()
{
    // The movie hooks and both debug items hold a plain pointer to this manager, so they have to
    // be gone before it is.
    if (m_MovieHooksInstalled)
        qx::ClearMovieSoundHooks();
    InternalReleaseEverything();
    if (m_DebugItemsAdded)
        qx::debug::DebugMenu::Remove(kSoundMenu);
}

// The destructor runs the same release again later; by then the lists are empty and the pointers
// null, so the second pass finds nothing to free.
void SoundManager::Shutdown()
{
    InternalReleaseEverything();
}

void SoundManager::InternalReleaseEverything()
{
    // Sounds first, while their events can still be released: after the
    // audio system goes no finished callback will ever come to free them.
    m_RestartMusic = false;
    // Music is disabled before the tracks are let go, so that one finishing on the way out is not
    // taken for a track to start again.
    m_MusicEnabled = false;
    InternalReleaseMusic(m_Music, true);
    InternalReleaseMusic(m_FadingMusic, true);
    // Ends because a sound takes itself off the list when it is destroyed. The last entry is read
    // anew each round, since a deletion changes the list.
    while (!m_FireAndForget.empty()) {
        Sound* sound = m_FireAndForget.back();
        // Nobody waits for the finish of a sound at shutdown.
        sound->m_OnFinished.clear();
        delete sound;
    }
    m_InterpolatedParameters.clear();
    m_Faders.clear();
    m_PreloadedSounds.clear();
    m_EventProjects.clear();
    {
        // The main thread can still be adding video actions at this point, so the queue is emptied
        // under its lock.
        qx::ThreadLockGuard guard(m_VideoLock);
        m_VideoQueue.clear();
    }
    if (m_EventSystem) {
        m_EventSystem->Release();
        m_EventSystem = nullptr;
    }
    // An unset handle makes the master pitch calls skip their work instead of using a category of
    // the released system.
    m_MasterCategory = audio::AudioCategory();
}

void SoundManager::Init()
{
    Init(InitSettings());
}

// m_EventSystem is set only after the system has started, so a failed attempt leaves the manager
// uninitialised and Init may be called again. A call after a success returns at once and ignores
// its settings.
void SoundManager::Init(const InitSettings& settings)
{
    if (m_EventSystem)
        return;
    audio::AudioSystem* system = nullptr;
    audio::Result result = audio::AudioSystem::Create(&system);
    QX_FAIL_COND(result != audio::Result::Ok || !system, g_SoundWarn,
                 "the audio system cannot be made: " << audio::GetResultName(result));
    // A tier given in the settings wins over the device. Otherwise device type 3 gives tier 0 and
    // mono, and type 5 gives tier 1 and leaves the speaker mode alone.
    const int tier = settings.m_Tier >= 0 ? settings.m_Tier
                                          : (IsSlowestDeviceType(qx::Platform::GetPlatform().GetDeviceType()) ? 0 : 1);
    if (tier == 0)
        system->SetSpeakerMode(audio::SpeakerMode::Mono);
    audio::AudioInitSettings init;
    init.m_Output = settings.m_Output;
    init.m_RightHanded = true;
    result = system->Init(kChannels, init);
    if (result != audio::Result::Ok) {
        QX_LOG(g_SoundWarn) << "Init: the audio system does not start: " << audio::GetResultName(result) << "\n";
        system->Release();
        return;
    }
    m_EventSystem = system;
    // Whichever thread calls Init is recorded as the game thread, so Init has to be called from
    // that thread.
    m_GameThread = std::this_thread::get_id();
    m_Timer.Tick();

    audio::AudioFormat format;
    system->GetFormat(&format);
    QX_LOG(g_SoundInfo) << "Samplerate: " << format.m_SampleRate << ", Format: " << format.m_Bits
                        << ", NO: " << format.m_Channels << ", MI: " << format.m_MaxVoices << ", RS: 0\n";

    system->GetCategory("master", &m_MasterCategory);

    qx::debug::DebugMenu::Add(kDumpBanksItem, boost::function<void()>(boost::bind(&SoundManager::DumpBanks, this)));
    qx::debug::DebugMenu::Add(kMasterPitchItem, boost::function<float()>(boost::bind(&SoundManager::GetMasterPitch, this)),
                              boost::function<void(float)>(boost::bind(&SoundManager::SetMasterPitch, this,
                                                                       boost::placeholders::_1)),
                              kMinMasterPitch, kMaxMasterPitch);
    m_DebugItemsAdded = true;

    // Movies tell the manager from the main thread; the calls queue up for
    // the next update on the game thread.
    qx::MovieSoundHooks hooks;
    hooks.movieSetUp = [this] {
        StartVideo();
        KillMusic();
    };
    hooks.movieGone = [this] { StopVideo(); };
    qx::SetMovieSoundHooks(hooks);
    m_MovieHooksInstalled = true;
}

void SoundManager::Reinit()
{
    // The device's audio session needs no restoring on this platform; Init
    // then finds the system in place.
    if (m_EventSystem)
        Init();
}

// When the lookup fails a fresh unset handle is returned, so nothing the failed call may have
// written reaches the caller.
audio::AudioEvent SoundManager::GetEvent(const qx::String& id)
{
    audio::AudioEvent event;
    if (!m_EventSystem || id.empty())
        return event;
    if (m_EventSystem->GetEvent(qx::StringToStdString(id).c_str(), &event) != audio::Result::Ok)
        return audio::AudioEvent();
    return event;
}

// The order matters. Parameters move before the audio update, so it already sees their new values.
// That update runs the finished callbacks, so unstarted sounds are freed and music is restarted
// only after it. Parameters advance by the manager's own timer, but fades by the step passed in.
void SoundManager::OnUpdate(const qx::Timestep& step)
{
    InternalRunQueuedVideoActions();
    m_Timer.Tick();
    InternalStepParameters(m_Timer.GetTimestepSeconds());
    if (m_EventSystem)
        m_EventSystem->Update();
    InternalFreeUnstartedSounds();
    InternalRestartMusicIfWanted();
    if (m_EventSystem)
        InternalStepFaders(step.GetMilliseconds());
}

void SoundManager::UpdateInterpolatedUserProperties(bool force)
{
    // OnUpdate ticks the same timer, so each of the two calls advances the parameters only by the
    // time since the other, and no stretch of time counts twice.
    m_Timer.Tick();
    const bool moved = InternalStepParameters(m_Timer.GetTimestepSeconds());
    if (m_EventSystem && (moved || force)) {
        m_EventSystem->Update();
        // The audio update just above can report a finished track as well, so the restart is
        // checked here too.
        InternalRestartMusicIfWanted();
    }
}

// Erasing an entry moves the next one into its index, so i advances only when the entry stays.
// Entries that have reached their target are kept: their value is the starting point of the next
// interpolation.
bool SoundManager::InternalStepParameters(float seconds)
{
    bool moved = false;
    for (size_t i = 0; i < m_InterpolatedParameters.size();) {
        InterpolatedParameter& p = m_InterpolatedParameters[i];
        // A sound that went without its owner stopping the interpolation
        // leaves nothing to move.
        if (p.m_Sound.expired()) {
            m_InterpolatedParameters.erase(m_InterpolatedParameters.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        if (p.m_Value != p.m_Target) {
            p.m_Value += seconds * p.m_Rate;
            // The sign of the rate tells the direction of travel, and a step that overshoots is
            // cut back to the target, so the equality test above ends the movement.
            if ((p.m_Rate > 0.0f && p.m_Value > p.m_Target) || (p.m_Rate < 0.0f && p.m_Value < p.m_Target))
                p.m_Value = p.m_Target;
            p.m_Parameter.SetValue(p.m_Value);
            moved = true;
        }
        ++i;
    }
    return moved;
}

void SoundManager::Set3DListenerAttributes(const audio::Vector3* position, const audio::Vector3* velocity,
                                           const audio::Vector3* forward, const audio::Vector3* up)
{
    if (m_EventSystem)
        m_EventSystem->Set3DListenerAttributes(0, position, velocity, forward, up);
}

void SoundManager::InterpolateUserProperty(const boost::shared_ptr<Sound>& sound, const char* name, float target)
{
    QX_FAIL_COND(!sound || !name, g_SoundWarn, "no sound or no parameter name");
    QX_FAIL_NOT_FINITE(g_SoundWarn, target);
    for (InterpolatedParameter& p : m_InterpolatedParameters) {
        // An expired entry locks to null and cannot match, because sound was checked to be
        // non-null.
        if (p.m_Sound.lock() == sound && p.m_Name == name) {
            p.m_Target = target;
            // The rate covers the remaining distance in 0.2 s: from 0.2 to 0.7 it is 0.5 * 5 = 2.5
            // a second, or 0.04 in a 16 ms frame. A new target given on the way starts from the
            // current value, so there is no jump.
            p.m_Rate = (target - p.m_Value) * kInterpolationRatePerSecond;
            return;
        }
    }
    InterpolatedParameter entry;
    if (!sound->HasEvent() || sound->GetEvent().GetParameter(name, &entry.m_Parameter) != audio::Result::Ok)
        return;
    entry.m_Sound = sound;
    entry.m_Name = name;
    // A first call has no earlier value to move from, so value and target start equal with no
    // rate, and the parameter is set here directly.
    entry.m_Value = target;
    entry.m_Target = target;
    entry.m_Rate = 0.0f;
    entry.m_Parameter.SetValue(target);
    m_InterpolatedParameters.push_back(entry);
}

void SoundManager::StopInterpolateUserProperty(const boost::shared_ptr<Sound>& sound)
{
    m_InterpolatedParameters.erase(std::remove_if(m_InterpolatedParameters.begin(), m_InterpolatedParameters.end(),
                                                  [&sound](const InterpolatedParameter& p) {
                                                      // Entries of other sounds that have already gone are
                                                      // cleared out in the same pass.
                                                      return p.m_Sound.expired() || p.m_Sound.lock() == sound;
                                                  }),
                                   m_InterpolatedParameters.end());
}

void SoundManager::SetCategoryVolume(const char* name, float volume)
{
    QX_FAIL_NOT_FINITE(g_SoundWarn, volume);
    audio::AudioCategory category;
    if (m_EventSystem && name && m_EventSystem->GetCategory(name, &category) == audio::Result::Ok)
        category.SetVolume(volume);
}

void SoundManager::SetCategoryMute(const char* name, bool mute)
{
    audio::AudioCategory category;
    if (m_EventSystem && name && m_EventSystem->GetCategory(name, &category) == audio::Result::Ok)
        category.SetMute(mute);
}

void SoundManager::StartCategoryFade(const qx::String& name, FadeSpeed speed, float target)
{
    // The speed indexes FadeSpeeds below, so a value cast from outside the enum has to be refused
    // first.
    QX_FAIL_COND(speed < 0 || speed >= kFadeSpeedCount, g_SoundWarn,
                 "fade speed " << static_cast<int>(speed) << " for " << name);
    QX_FAIL_NOT_FINITE(g_SoundWarn, target);
    const float rate = FadeSpeeds[speed];
    // A category has at most one fade. A second request redirects the running one, which goes on
    // from the volume reached so far; two entries would pull against each other.
    for (FadeUpdater& fade : m_Faders) {
        if (fade.m_CategoryName == name) {
            fade.m_Rate = rate;
            fade.m_TargetVolume = target;
            return;
        }
    }
    FadeUpdater fade;
    if (!m_EventSystem ||
        m_EventSystem->GetCategory(qx::StringToStdString(name).c_str(), &fade.m_Category) != audio::Result::Ok)
        return;
    fade.m_CategoryName = name;
    fade.m_Rate = rate;
    fade.m_TargetVolume = target;
    m_Faders.push_back(fade);
}

// The volume is read back from the category at each step, so a SetCategoryVolume during a fade
// moves its starting point but does not end it. At 2 a second, a 16 ms step changes the volume by
// 0.032.
void SoundManager::InternalStepFaders(int32_t milliseconds)
{
    for (size_t i = 0; i < m_Faders.size();) {
        FadeUpdater& fade = m_Faders[i];
        float volume = 0.0f;
        if (fade.m_Category.GetVolume(&volume) != audio::Result::Ok) {
            m_Faders.erase(m_Faders.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        const float change = fade.m_Rate * 0.001f * static_cast<float>(milliseconds);
        const bool down = fade.m_TargetVolume < volume;
        volume = down ? volume - change : volume + change;
        // Landing exactly on the target does not count as past. The next step that has a length
        // then counts as upward, oversteps, is set to the target and ends the fade.
        const bool past = down ? volume < fade.m_TargetVolume : volume > fade.m_TargetVolume;
        if (!past) {
            fade.m_Category.SetVolume(volume);
            ++i;
            continue;
        }
        fade.m_Category.SetVolume(fade.m_TargetVolume);
        m_Faders.erase(m_Faders.begin() + static_cast<std::ptrdiff_t>(i));
    }
    // The outgoing music track fades on the same milliseconds, whether or not any category fade is
    // running.
    InternalStepFadingMusic(milliseconds);
}

void SoundManager::SetMasterPitch(float pitch)
{
    QX_FAIL_NOT_FINITE(g_SoundWarn, pitch);
    if (m_MasterCategory.IsSet())
        m_MasterCategory.SetPitch(pitch);
}

// Zero octaves, meaning no shift, is also the answer when the category is unset or cannot be read.
float SoundManager::GetMasterPitch() const
{
    float pitch = 0.0f;
    if (m_MasterCategory.IsSet() && m_MasterCategory.GetPitch(&pitch) == audio::Result::Ok)
        return pitch;
    return 0.0f;
}

void SoundManager::InternalAddFireAndForget(Sound* sound)
{
    m_FireAndForget.push_back(sound);
}

// The pointer is only compared, so a sound can pass itself from its destructor, and one that is
// not listed changes nothing.
void SoundManager::InternalRemoveFireAndForget(Sound* sound)
{
    m_FireAndForget.erase(std::remove(m_FireAndForget.begin(), m_FireAndForget.end(), sound), m_FireAndForget.end());
}

void SoundManager::InternalFreeUnstartedSounds()
{
    // Collected first: freeing one runs its callback, which may make more.
    orvostl::vector<Sound*> unstarted;
    // The two music slots are left out because a slot owns its unstarted track; freeing it here
    // would leave the slot pointing at a deleted sound.
    for (Sound* sound : m_FireAndForget) {
        if (!sound->WillFreeItself() && sound != m_Music && sound != m_FadingMusic)
            unstarted.push_back(sound);
    }
    for (Sound* sound : unstarted) {
        // Still listed, and still not started: a callback before may have
        // freed it, and a new sound may have taken its place.
        if (std::find(m_FireAndForget.begin(), m_FireAndForget.end(), sound) != m_FireAndForget.end() &&
            !sound->WillFreeItself() && sound != m_Music && sound != m_FadingMusic)
            delete sound;
    }
}

}  // namespace sound
}  // namespace zarn
