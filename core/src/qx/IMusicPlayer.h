#pragma once
// The device's own music player, the one that plays the user's music: the
// game reads its state to stay quiet while the user listens to something,
// and hands the audio back to it after a video or a music-volume preview.
//
// Thread: any; an implementation keeps its state under its own lock (the
// main thread sees the player change, the game thread asks).

namespace qx {

class IMusicPlayer {
public:
    // The device's playback states, in the device's numbering.
    enum PlaybackState {
        kStopped = 0,
        kPlaying = 1,
        kPaused = 2,
        kInterrupted = 3,
        kSeekingForward = 4,
        kSeekingBackward = 5,
    };

    virtual ~IMusicPlayer() {}

    virtual PlaybackState GetPlaybackState() const = 0;
    virtual void Play() = 0;
    virtual void Pause() = 0;

    // 1 when the player is stopped, paused or interrupted, 0 while it plays
    // or seeks: whether the game may play music of its own.
    int GetMusicPlayerState() const
    {
        const PlaybackState state = GetPlaybackState();
        return state == kPlaying || state == kSeekingForward || state == kSeekingBackward ? 0 : 1;
    }
};

// The device's player, which the platform layer provides (the Linux build's
// is a stand-in that only keeps the state, MusicPlayerLinux). Made on the
// first call and never destroyed, as a device's is not, so that the sound
// manager may still ask it from its own destructor during the ordered
// shutdown.
IMusicPlayer& GetDeviceMusicPlayer();

}  // namespace qx
