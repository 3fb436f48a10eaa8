/*
 * Holds the process's one poster in a function-local static, built on first use, so other static
 * initialisers may already call it.
 */
#include "multiplayer/bluetooth/MainThreadPoster.h"

namespace multiplayer {
namespace bluetooth {

namespace {
MainThreadPoster& Poster()
{
    static MainThreadPoster poster;
    return poster;
}
}  // namespace

void SetMainThreadPoster(const MainThreadPoster& poster)
{
    Poster() = poster;
}

const MainThreadPoster& GetMainThreadPoster()
{
    return Poster();
}

}  // namespace bluetooth
}  // namespace multiplayer
