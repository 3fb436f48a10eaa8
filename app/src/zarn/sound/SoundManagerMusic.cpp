// The sound manager's music: the two slots, the device music player and the
// video hooks.

#include <boost/bind/bind.hpp>

#include "qx/IMusicPlayer.h"
#include "zarn/sound/Sound.h"
#include "zarn/sound/SoundLog.h"
#include "zarn/sound/SoundManager.h"

namespace zarn {
namespace sound {

namespace audio = qx::audio;

void SoundManager::StartMusic(const qx::String& id, bool force)
{
    if (!force && id == m_MusicID)
        return;
    if (m_MusicEnabled && !m_ResumeUserMusicAfterVideo) {
        if (m_Music)
            InternalMoveMusicToFadingSlot();
        Sound* music = new Sound(id, Vectormath::Aos::Vector3(0.0f, 0.0f, 0.0f), true);
        // Bound to the sound itself: two slots may hold the same id.
        music->m_OnFinished = boost::bind(&SoundManager::InternalMusicFinished, this, music);
        m_Music = music;
    }
    m_MusicID = id;
}

void SoundManager::StopMusic()
{
    m_MusicEnabled = false;
    if (m_Music)
        InternalMoveMusicToFadingSlot();
    m_MusicID.clear();
}

void SoundManager::KillMusic()
{
    if (!InternalIsGameThread()) {
        qx::ThreadLockGuard guard(m_VideoLock);
        m_VideoQueue.push_back(QueuedVideoAction{kVideoKillMusic, false});
        return;
    }
    InternalKillMusic();
}

void SoundManager::InternalKillMusic()
{
    m_MusicEnabled = false;
    m_RestartMusic = false;
    InternalReleaseMusic(m_Music, false);
    InternalReleaseMusic(m_FadingMusic, false);
}

void SoundManager::MusicEnded(const qx::String& id)
{
    if (m_FadingMusic && m_FadingMusic->GetEventID() == id) {
        InternalReleaseMusic(m_FadingMusic, true);
        return;
    }
    if (m_Music && m_Music->GetEventID() == id) {
        InternalReleaseMusic(m_Music, true);
        if (m_MusicEnabled)
            StartMusic(id, true);
    }
}

bool SoundManager::IsMusicPlaying() const
{
    return m_Music && m_Music->IsPlaying();
}

void SoundManager::InternalMusicFinished(Sound* sound)
{
    if (sound == m_FadingMusic) {
        m_FadingMusic = nullptr;
        return;
    }
    if (sound == m_Music) {
        m_Music = nullptr;
        // Restarted after the audio system's update that reported the
        // finish, not from inside it.
        if (m_MusicEnabled)
            m_RestartMusic = true;
    }
}

void SoundManager::InternalRestartMusicIfWanted()
{
    if (!m_RestartMusic)
        return;
    m_RestartMusic = false;
    if (m_MusicEnabled && !m_Music)
        StartMusic(m_MusicID, true);
}

void SoundManager::InternalMoveMusicToFadingSlot()
{
    InternalReleaseMusic(m_FadingMusic, true);
    m_FadingMusic = m_Music;
    m_Music = nullptr;
}

void SoundManager::InternalReleaseMusic(Sound*& slot, bool immediate)
{
    Sound* sound = slot;
    slot = nullptr;
    if (!sound)
        return;
    if (sound->WillFreeItself()) {
        // Its finished callback comes in a later update and finds no slot.
        if (sound->HasEvent())
            sound->m_Event.Stop(immediate);
        return;
    }
    // Never started, so it never finishes: the slot was its owner.
    sound->m_OnFinished.clear();
    delete sound;
}

void SoundManager::InternalStepFadingMusic(int32_t milliseconds)
{
    if (!m_FadingMusic)
        return;
    if (!m_FadingMusic->WillFreeItself()) {
        InternalReleaseMusic(m_FadingMusic, true);
        return;
    }
    // Read back through the event, the volume carries a rounding error of a
    // few parts in ten million per frame; a track that close to silence is
    // silent.
    constexpr float kSilentVolume = 1e-4f;
    const float volume = m_FadingMusic->GetVolume() - kMusicFadePerMillisecond * static_cast<float>(milliseconds);
    if (volume < kSilentVolume) {
        m_FadingMusic->SetVolume(0.0f);
        // Repeated every frame until the finished callback clears the slot.
        m_FadingMusic->Stop();
        return;
    }
    m_FadingMusic->SetVolume(volume);
}

void SoundManager::KillOrResumeMusicIfUserMusic()
{
    if (!m_EventSystem)
        return;
    if (InternalMusicPlayer().GetMusicPlayerState() == 1) {
        if (m_MusicEnabled)
            return;
        m_MusicEnabled = true;
        StartMusic(m_MusicID, true);
        return;
    }
    InternalKillMusic();
}

void SoundManager::StartVideo()
{
    // The player is asked now, when the video starts: by the time the game
    // thread runs the hook the video may have paused it.
    const bool userMusic = InternalMusicPlayer().GetPlaybackState() == qx::IMusicPlayer::kPlaying;
    qx::ThreadLockGuard guard(m_VideoLock);
    m_VideoQueue.push_back(QueuedVideoAction{kVideoStarted, userMusic});
}

void SoundManager::StopVideo()
{
    qx::ThreadLockGuard guard(m_VideoLock);
    m_VideoQueue.push_back(QueuedVideoAction{kVideoStopped, false});
}

void SoundManager::InternalRunQueuedVideoActions()
{
    orvostl::vector<QueuedVideoAction> actions;
    {
        qx::ThreadLockGuard guard(m_VideoLock);
        actions.swap(m_VideoQueue);
    }
    for (const QueuedVideoAction& action : actions) {
        switch (action.m_Action) {
        case kVideoStarted:
            m_ResumeUserMusicAfterVideo = action.m_UserMusicPlaying;
            break;
        case kVideoStopped:
            if (m_ResumeUserMusicAfterVideo) {
                InternalKillMusic();
                InternalMusicPlayer().Play();
                m_ResumeUserMusicAfterVideo = false;
            }
            break;
        case kVideoKillMusic:
            InternalKillMusic();
            break;
        }
    }
}

bool SoundManager::InternalIsGameThread() const
{
    // Before Init no thread has claimed the manager yet.
    return m_GameThread == std::thread::id() || m_GameThread == std::this_thread::get_id();
}

void SoundManager::PlayUserMusic()
{
    InternalKillMusic();
    InternalMusicPlayer().Play();
    m_MusicEnabled = false;
}

void SoundManager::ForceEnableMusic()
{
    if (m_MusicEnabled)
        return;
    InternalMusicPlayer().Pause();
    m_MusicEnabled = true;
    StartMusic(m_MusicID, true);
}

void SoundManager::SetMusicPlayer(qx::IMusicPlayer* player)
{
    m_MusicPlayer = player;
}

qx::IMusicPlayer& SoundManager::InternalMusicPlayer() const
{
    if (m_MusicPlayer)
        return *m_MusicPlayer;
    return qx::GetDeviceMusicPlayer();
}

}  // namespace sound
}  // namespace zarn
