#include "qx/MovieSound.h"

#include <mutex>

namespace qx {

namespace {

std::mutex& HooksLock()
{
    static std::mutex s_Lock;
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
    std::lock_guard<std::mutex> guard(HooksLock());
    Hooks() = hooks;
}

void ClearMovieSoundHooks()
{
    std::lock_guard<std::mutex> guard(HooksLock());
    Hooks() = MovieSoundHooks();
}

void NotifyMovieSetUp()
{
    std::lock_guard<std::mutex> guard(HooksLock());
    if (Hooks().movieSetUp)
        Hooks().movieSetUp();
}

void NotifyMovieGone()
{
    std::lock_guard<std::mutex> guard(HooksLock());
    if (Hooks().movieGone)
        Hooks().movieGone();
}

}  // namespace qx
