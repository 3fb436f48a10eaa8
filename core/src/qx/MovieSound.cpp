/*
 * Holds one program-wide pair of callbacks; installing, clearing and calling them all take the
 * same lock, and both statics are built on first use.
 */
#include "qx/MovieSound.h"

#include "qx/ThreadLock.h"

namespace qx {

namespace {

ThreadLock& HooksLock()
{
    static ThreadLock s_Lock;
    return s_Lock;
}

MovieSoundHooks& Hooks()
{
    static MovieSoundHooks s_Hooks;
    return s_Hooks;
}

}  // namespace

void SetMovieSoundHooks(const MovieSoundHooks& hooks)
{
    ThreadLockGuard guard(HooksLock());
    Hooks() = hooks;
}

void ClearMovieSoundHooks()
{
    ThreadLockGuard guard(HooksLock());
    Hooks() = MovieSoundHooks();
}

void NotifyMovieSetUp()
{
    ThreadLockGuard guard(HooksLock());
    // Calling an empty boost::function throws, so an unset hook is skipped.
    if (Hooks().movieSetUp)
        Hooks().movieSetUp();
}

void NotifyMovieGone()
{
    ThreadLockGuard guard(HooksLock());
    if (Hooks().movieGone)
        Hooks().movieGone();
}

}  // namespace qx
