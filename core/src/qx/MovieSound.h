#pragma once
// What the game's sound does around a full-screen movie. The game installs
// its hooks once, when its sound manager is made, and removes them before
// the manager goes; the movie view calls them: NotifyMovieSetUp when a movie
// is set up (the game notes whether the device's music plays and stops its
// own music), NotifyMovieGone when the movie's view goes (the device's music
// comes back if it played; the game's stays off until the game starts it).
//
// Threads: any. The hooks run under this module's lock, so removal waits
// for a call in progress and a removed hook is never called; a hook must
// not install or remove hooks itself.

#include <boost/function.hpp>

namespace qx {

struct MovieSoundHooks {
    boost::function<void()> movieSetUp;
    boost::function<void()> movieGone;
};

void SetMovieSoundHooks(const MovieSoundHooks& hooks);
void ClearMovieSoundHooks();

// Nothing happens while no hooks are installed.
void NotifyMovieSetUp();
void NotifyMovieGone();

}  // namespace qx
