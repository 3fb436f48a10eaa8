/*
 * Keeps a playback state under a lock and reports it back; Play and Pause only set it through
 * SetPlaybackState, and no sound is touched. GetDeviceMusicPlayer hands out the one shared
 * instance.
 */
#include "platform/linux/qx/MusicPlayerLinux.h"

#include "qx/log/LogBuffer.h"

namespace qx {

namespace {

log::LogBuffer g_Info("MusicPlayerLinux/info", &log::info, true, false);

}  // namespace

MusicPlayerLinux::MusicPlayerLinux() {}

MusicPlayerLinux& MusicPlayerLinux::GetMusicPlayerLinux()
{
    // Never deleted: the sound manager may ask it from its own destructor
    // during the ordered shutdown.
    static MusicPlayerLinux* player = [] {
        // Runs once, on the first call, even when several threads arrive together: the language
        // guards the initialisation of a local static.
        QX_LOG(g_Info) << "MusicPlayerLinux: no device music player in this build; a stand-in keeps its state\n";
        return new MusicPlayerLinux;
    }();
    return *player;
}

IMusicPlayer& GetDeviceMusicPlayer()
{
    return MusicPlayerLinux::GetMusicPlayerLinux();
}

IMusicPlayer::PlaybackState MusicPlayerLinux::GetPlaybackState() const
{
    ThreadLockGuard guard(m_Lock);
    return m_State;
}

void MusicPlayerLinux::Play()
{
    SetPlaybackState(kPlaying);
}

void MusicPlayerLinux::Pause()
{
    SetPlaybackState(kPaused);
}

void MusicPlayerLinux::SetPlaybackState(PlaybackState state)
{
    ThreadLockGuard guard(m_Lock);
    m_State = state;
}

}  // namespace qx
