/*
 * Checks that the Linux music player keeps a playback state, changed by Play, Pause and
 * SetPlaybackState, and that GetMusicPlayerState reduces it to 1 or 0.
 */
#include "platform/linux/qx/MusicPlayerLinux.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

using qx::IMusicPlayer;
using qx::MusicPlayerLinux;

TEST(MusicPlayerLinuxTest, KeepsTheStateADevicePlayerWouldReport)
{
    MusicPlayerLinux player;
    EXPECT_EQ(IMusicPlayer::kStopped, player.GetPlaybackState());
    player.Play();
    EXPECT_EQ(IMusicPlayer::kPlaying, player.GetPlaybackState());
    player.Pause();
    EXPECT_EQ(IMusicPlayer::kPaused, player.GetPlaybackState());
    // The user's hand on the device, seen from the main thread.
    std::thread([&player] { player.SetPlaybackState(IMusicPlayer::kSeekingBackward); }).join();
    // Read after the join, so the other thread's write is complete and visible here.
    EXPECT_EQ(IMusicPlayer::kSeekingBackward, player.GetPlaybackState());
    // Both calls return the same shared instance; the local player above is a separate object.
    EXPECT_EQ(&MusicPlayerLinux::GetMusicPlayerLinux(), &MusicPlayerLinux::GetMusicPlayerLinux());
}

// The engine's door to the device's player opens on this build's stand-in,
// the one its state is set on.
TEST(MusicPlayerLinuxTest, IsTheDeviceMusicPlayerTheEngineGives)
{
    // Compared through the interface type, so both addresses name the same base part of the
    // object.
    EXPECT_EQ(static_cast<IMusicPlayer*>(&MusicPlayerLinux::GetMusicPlayerLinux()), &qx::GetDeviceMusicPlayer());
}

// Paused and interrupted leave the music to the game, giving 1; seeking in either direction counts
// as playing, giving 0.
TEST(MusicPlayerLinuxTest, TheGameMayPlayMusicOnlyWhileThePlayerNeitherPlaysNorSeeks)
{
    const struct {
        IMusicPlayer::PlaybackState state;
        int musicPlayerState;
    } cases[] = {
        {IMusicPlayer::kStopped, 1},        {IMusicPlayer::kPlaying, 0},         {IMusicPlayer::kPaused, 1},
        {IMusicPlayer::kInterrupted, 1},    {IMusicPlayer::kSeekingForward, 0}, {IMusicPlayer::kSeekingBackward, 0},
    };
    // One player goes through all the states, so each answer must depend on the latest state
    // alone.
    MusicPlayerLinux player;
    for (const auto& c : cases) {
        player.SetPlaybackState(c.state);
        EXPECT_EQ(c.musicPlayerState, player.GetMusicPlayerState()) << "state " << c.state;
    }
}

}  // namespace
