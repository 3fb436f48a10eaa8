#pragma once
// The game's sound start-up, once, on the game thread: the sound manager
// starts, gives way to the device player if it plays the user's music, the
// interface and composed-music projects load, and the categories take the
// user's volumes ("music" at 0.7 of its option, "sounds/ui" at 0.5 always).

namespace zarn {
namespace sound {

struct StartupVolumes {
    float m_Sound = 1.0f;
    float m_Music = 1.0f;
    float m_Master = 1.0f;
};

// Volumes of the options, 0 to 1.
void StartSound(const StartupVolumes& volumes);

}  // namespace sound
}  // namespace zarn
