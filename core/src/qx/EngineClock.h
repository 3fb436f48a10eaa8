#pragma once
// The engine's clock and seed: what timers and random generators made
// without one of their own read, so that a run repeats whenever its host
// makes the clock and the seed repeat.
//
// The engine base sits below the platform layer and cannot ask it for the
// time, so the platform layer installs its clock here instead: each host
// installs the platform's clock (the headless host's virtual clock behind
// it) and the run's seed while it runs, and takes them off afterwards.
// Without a host the clock is the monotonic clock and the seed kDefaultSeed;
// the wall clock is never read.
//
// Threads: any thread may read the clock, the seed and the lockstep switch
// while another installs them; all are kept without a lock.

#include <cstdint>

namespace qx {

class EngineClock {
public:
    // A clock in milliseconds. A plain function rather than a bound one, so
    // that installing it and reading it need no lock.
    typedef int64_t (*Clock)();

    // The seed until a host sets one. With 0 a generator seeded by default
    // takes the clock's time alone.
    static constexpr int64_t kDefaultSeed = 0;

    // Milliseconds of the installed clock.
    static int64_t GetTime();
    // The installed clock; the monotonic clock when none is.
    static Clock GetClock();
    // Installs a clock; null puts the monotonic clock back.
    static void SetClock(Clock clock);

    static int64_t GetSeed();
    static void SetSeed(int64_t seed);

    // Whether background work that frames show is done in step with the
    // frames (TaskLockstep): set by a host whose clock is virtual, where a
    // frame held back for a loader costs no game time; off without a host
    // and in a real-time window, whose player would see the game stop.
    static bool IsLockstep();
    static void SetLockstep(bool on);

    // Milliseconds of the monotonic clock: never set back with the wall
    // clock, so game time cannot jump.
    static int64_t GetMonotonicMilliseconds();
};

}  // namespace qx
