#pragma once
// How the second link reaches the next turn of the main thread: work a
// receive thread posts (received messages) and work that must not run
// inside the call that asks for it (freeing a session from inside its own
// callback). The host installs its main-thread queue's Post at start-up;
// the tests and the peer program install their own queue's.
//
// Install before any session starts and leave it for the process's life;
// read from any thread after that.

#include <boost/function.hpp>

namespace multiplayer {
namespace bluetooth {

// Queues the work for the main thread without waiting; false when it
// cannot (no queue, or the queue closed), the work then not run.
using MainThreadPoster = boost::function<bool(const boost::function<void()>& work)>;

void SetMainThreadPoster(const MainThreadPoster& poster);
// The installed poster; empty when none was.
const MainThreadPoster& GetMainThreadPoster();

}  // namespace bluetooth
}  // namespace multiplayer
