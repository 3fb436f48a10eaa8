#pragma once
// The device music player of the Linux build. A desktop has no player the
// game could share the audio with, so this stand-in only keeps the state a
// device player would report: stopped until Play, paused by Pause, and
// whatever a host or a test sets with SetPlaybackState (the user pressing
// play on the device, a phone call interrupting it). It writes one line,
// the first time it is reached, saying that nothing real sits behind it.
//
// Thread: any; the state is under a lock.

#include "qx/IMusicPlayer.h"
#include "qx/ThreadLock.h"

namespace qx {

class MusicPlayerLinux : public IMusicPlayer {
public:
    MusicPlayerLinux();

    // The player the game uses (qx::GetDeviceMusicPlayer gives it); never
    // destroyed, as a device's is not.
    static MusicPlayerLinux& GetMusicPlayerLinux();

    PlaybackState GetPlaybackState() const override;
    void Play() override;
    void Pause() override;

    // What the device would report after the user (or the system) changed
    // the player; the application's music-player hook is not called.
    void SetPlaybackState(PlaybackState state);

private:
    mutable ThreadLock m_Lock;
    PlaybackState m_State = kStopped;
};

}  // namespace qx
