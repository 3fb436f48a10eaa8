#pragma once
// The game's one gateway to the audio layer (qx/audio, which the platform
// layer implements): it owns the audio system, loads and unloads event
// projects (".fev") and sample banks (".fsb") from the bundle's resource
// folder, hands out events by their "project/group/event" id, sets, mutes
// and fades category volumes, moves event parameters smoothly over frames,
// keeps the one piece of game music with a slot for the previous piece while
// it fades out, places the listener, and gives way to the device's music
// player (qx::GetDeviceMusicPlayer) and to full-screen videos.
//
// Music slots: m_Music holds the track started last, m_FadingMusic its
// predecessor while it fades. A track that plays frees itself when its
// event finishes and clears its slot from the finished callback, matched by
// the sound itself (two slots may hold the same id). A track whose event
// could not start never finishes: its slot owns it and deletes it when it
// lets it go, so nothing dangles and nothing leaks. Moving a track into the
// fading slot stops the one it displaces: at most two tracks sound at once.
//
// Threads: the game thread makes every call, except the video hooks
// (StartVideo, StopVideo, and KillMusic as the video view calls it), which
// arrive on the main thread while the game thread may be inside the
// manager. They are queued under m_VideoLock and run on the game thread at
// the start of the next OnUpdate. The audio layer mixes on a thread of its
// own and runs event callbacks inside its Update, on the game thread.
//
// Owner: the function-local holder of GetSoundManager, a shutdown item;
// the destructor releases the audio system, since the holder's shutdown
// (which runs first) destroys the manager before the manager's own
// shutdown hook could.

#include <cstdint>
#include <string>
#include <thread>

#include <boost/function.hpp>
#include <boost/shared_ptr.hpp>
#include <boost/unordered_map.hpp>
#include <boost/weak_ptr.hpp>

#include "qx/GameTimer.h"
#include "qx/OrvoSTL.h"
#include "qx/QXString.h"
#include "qx/SystemShutdown.h"
#include "qx/ThreadLock.h"
#include "qx/Timestep.h"
#include "qx/audio/AudioSystem.h"
#include "vectormath/Vector3.h"

namespace qx {
class IMusicPlayer;
}

namespace zarn {
namespace sound {

class Sound;

// A physics vector (x, y, z) in the audio layer's axes (x, z, y). Every
// position, velocity and orientation that reaches the audio layer from the
// game goes through it.
qx::audio::Vector3 BulletToFMOD(const Vectormath::Aos::Vector3& v);

// True for the results the sound code treats as "no harm done": success,
// and a handle that has gone stale or whose project is gone (the sound it
// named has simply stopped existing).
bool NoFMODError(qx::audio::Result result);

class SoundManager : private qx::SystemShutdownItem {
public:
    enum FadeSpeed : int {
        kFadeSpeedFastest = 0,  // 5 a second: a full fade in 0.2 s
        kFadeSpeedFast = 1,     // 2 a second: 0.5 s
        kFadeSpeedMedium = 2,   // 1 a second: 1 s
        kFadeSpeedSlow = 3,     // 0.5 a second: 2 s
        kFadeSpeedSlowest = 4,  // 0.1 a second: 10 s
        kFadeSpeedCount = 5,
    };
    // Volume per second, by FadeSpeed.
    static const float FadeSpeeds[kFadeSpeedCount];

    static constexpr int kChannels = 32;
    // An interpolated parameter reaches a new target in 0.2 s of frame time.
    static constexpr float kInterpolationRatePerSecond = 5.0f;
    // The previous music loses the whole volume range in one second.
    static constexpr float kMusicFadePerMillisecond = 0.001f;

    // How Init opens the audio layer. The defaults are the game's: the
    // device output, and mono on the slowest devices (tier 0).
    struct InitSettings {
        qx::audio::AudioOutputKind m_Output = qx::audio::AudioOutputKind::Device;
        // -1: the tier of the platform's device type.
        int m_Tier = -1;
    };

    struct PreloadedSound {
        qx::String m_Path;  // the bank's full path
        unsigned int m_StreamInstance = 0;
        qx::audio::SampleBank m_Sound;
    };

    struct FadeUpdater {
        qx::String m_CategoryName;
        float m_Rate = 0.0f;  // volume per second
        float m_TargetVolume = 0.0f;
        qx::audio::AudioCategory m_Category;
    };

    struct InterpolatedParameter {
        // Not owning: an entry whose sound has gone is dropped.
        boost::weak_ptr<Sound> m_Sound;
        qx::audio::AudioParameter m_Parameter;
        std::string m_Name;
        float m_Value = 0.0f;
        float m_Target = 0.0f;
        float m_Rate = 0.0f;  // change per second
    };

    // The single instance, made on the first call; null once the system has
    // shut down.
    static SoundManager* GetSoundManager();
    // Destroys the single instance now, so that the next GetSoundManager
    // makes a fresh one (a new session of the game, and tests).
    static void DestroySoundManager();

    ~SoundManager() override;

    // Nothing while the audio system exists.
    void Init();
    void Init(const InitSettings& settings);
    // After an interruption of the device's audio: only while the audio
    // system exists, where it changes nothing further.
    void Reinit();
    // Releases the audio system.
    void Shutdown() override;
    bool IsInitialised() const { return m_EventSystem != nullptr; }
    // For tests and debug screens: the audio system, or null.
    qx::audio::AudioSystem* GetEventSystem() const { return m_EventSystem; }

    // A new idle instance of the event "project/group/event", or an unset
    // handle (no audio system, an empty id, an id that does not resolve).
    qx::audio::AudioEvent GetEvent(const qx::String& id);

    // Once a frame with the frame's raw step.
    void OnUpdate(const qx::Timestep& step);
    // After each frame is drawn: moves the interpolated parameters, and
    // updates the audio system only when one moved (or when forced).
    void UpdateInterpolatedUserProperties(bool force);

    // Vectors already in the audio layer's axes (BulletToFMOD); forward and
    // up may be null.
    void Set3DListenerAttributes(const qx::audio::Vector3* position, const qx::audio::Vector3* velocity,
                                 const qx::audio::Vector3* forward, const qx::audio::Vector3* up);

    // Moves the named parameter of the sound's event toward target; a new
    // sound and name is set to the target at once.
    void InterpolateUserProperty(const boost::shared_ptr<Sound>& sound, const char* name, float target);
    // Forgets every interpolation of the sound.
    void StopInterpolateUserProperty(const boost::shared_ptr<Sound>& sound);

    // Categories are 8-bit paths ("sounds/in_game/tyres"); one that does not
    // exist is ignored.
    void SetCategoryVolume(const char* name, float volume);
    void SetCategoryMute(const char* name, bool mute);
    void StartCategoryFade(const qx::String& name, FadeSpeed speed, float target);
    // Octaves, on the category "master"; nothing before Init.
    void SetMasterPitch(float pitch);
    float GetMasterPitch() const;

    // Paths below the resource folder ("/published/sounds/ui/ui.fev").
    void LoadEvents(const qx::String& path);
    void UnloadEvents(const qx::String& path);
    // A bank already preloaded at the path is replaced, its old data
    // released; instances still playing it keep what they play.
    void LoadFSB(const qx::String& path, bool blocking, unsigned int streamInstance);
    void UnloadFSB(const qx::String& path);

    void StartMusic(const qx::String& id, bool force);
    void StopMusic();
    void KillMusic();
    // The finished callback of a music track named by id; the tracks the
    // manager starts report themselves by identity instead.
    void MusicEnded(const qx::String& id);
    bool IsMusicPlaying() const;

    // The device music player.
    void KillOrResumeMusicIfUserMusic();
    void StartVideo();
    void StopVideo();
    void PlayUserMusic();
    void ForceEnableMusic();
    // The player asked by the calls above; the platform's unless set (tests
    // set their own). Not owned; null puts the platform's back.
    void SetMusicPlayer(qx::IMusicPlayer* player);

    // "Core/Sound/Dump Banks": the projects and banks to "SoundManager/trace".
    void DumpBanks();

    // What the manager holds, for tests and debug screens.
    const qx::String& GetMusicID() const { return m_MusicID; }
    bool IsMusicEnabled() const { return m_MusicEnabled; }
    const Sound* GetMusic() const { return m_Music; }
    const Sound* GetFadingMusic() const { return m_FadingMusic; }
    const orvostl::vector<FadeUpdater>& GetFaders() const { return m_Faders; }
    const orvostl::vector<InterpolatedParameter>& GetInterpolatedParameters() const
    {
        return m_InterpolatedParameters;
    }
    const orvostl::list<PreloadedSound>& GetPreloadedSounds() const { return m_PreloadedSounds; }
    bool HasEventProject(const qx::String& path) const { return m_EventProjects.count(path) != 0; }
    int GetFireAndForgetCount() const { return static_cast<int>(m_FireAndForget.size()); }

private:
    friend class Sound;

    enum VideoAction { kVideoStarted, kVideoStopped, kVideoKillMusic };
    struct QueuedVideoAction {
        VideoAction m_Action;
        bool m_UserMusicPlaying;
    };

    SoundManager();

    // Sound's hooks: every fire-and-forget sound is listed from construction
    // to destruction, so that one whose event never started can be freed at
    // the next update and none outlives the audio system.
    void InternalAddFireAndForget(Sound* sound);
    void InternalRemoveFireAndForget(Sound* sound);
    void InternalFreeUnstartedSounds();

    void InternalMusicFinished(Sound* sound);
    // Lets a slot's track go: a playing track is stopped and frees itself
    // (immediately: it makes room for another), one that never started is
    // deleted here.
    void InternalReleaseMusic(Sound*& slot, bool immediate);
    void InternalMoveMusicToFadingSlot();
    void InternalRestartMusicIfWanted();
    void InternalStepFaders(int32_t milliseconds);
    void InternalStepFadingMusic(int32_t milliseconds);
    // True when a value moved.
    bool InternalStepParameters(float seconds);
    void InternalRunQueuedVideoActions();
    bool InternalIsGameThread() const;
    void InternalKillMusic();
    void InternalReleaseEverything();
    qx::IMusicPlayer& InternalMusicPlayer() const;
    std::string InternalFullPath(const qx::String& path) const;

    qx::GameTimer m_Timer;
    qx::audio::AudioSystem* m_EventSystem = nullptr;
    qx::audio::AudioCategory m_MasterCategory;
    orvostl::list<PreloadedSound> m_PreloadedSounds;
    boost::unordered_map<qx::String, qx::audio::AudioProject, qx::StringHash> m_EventProjects;
    orvostl::vector<FadeUpdater> m_Faders;
    bool m_MusicEnabled = true;
    bool m_ResumeUserMusicAfterVideo = false;
    qx::String m_MusicID;
    Sound* m_Music = nullptr;
    Sound* m_FadingMusic = nullptr;
    orvostl::vector<InterpolatedParameter> m_InterpolatedParameters;

    // A track that finished by itself while music was enabled, restarted
    // after the audio system's update that reported it.
    bool m_RestartMusic = false;
    bool m_DebugItemsAdded = false;
    // Init installed the movie hooks (qx/MovieSound.h); the destructor
    // removes them.
    bool m_MovieHooksInstalled = false;
    orvostl::vector<Sound*> m_FireAndForget;
    qx::IMusicPlayer* m_MusicPlayer = nullptr;
    std::thread::id m_GameThread;
    mutable qx::ThreadLock m_VideoLock;
    orvostl::vector<QueuedVideoAction> m_VideoQueue;
};

}  // namespace sound
}  // namespace zarn
