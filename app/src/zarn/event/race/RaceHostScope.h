#pragma once
// The host of the race being built on this thread. The scene deserializer
// makes the race component and its states without arguments, and the
// modes read their services in LoadData, while the race-type prefab is
// still being read, before the loader could hand the host over: so the
// loader opens a scope around that read, and the race component and every
// state made inside it take the scope's host at construction.
//
// Threads: the scope belongs to the thread that opened it (the loader's
// worker); another thread sees no host. Scopes nest, the inner one wins
// until it closes.

namespace zarn {
namespace event {

class IRaceHost;

class RaceHostScope {
public:
    explicit RaceHostScope(IRaceHost& host);
    ~RaceHostScope();

    RaceHostScope(const RaceHostScope&) = delete;
    RaceHostScope& operator=(const RaceHostScope&) = delete;

    // The innermost open scope's host on this thread; null outside one.
    static IRaceHost* GetHostBeingBuilt();

private:
    IRaceHost* m_Previous;
};

}  // namespace event
}  // namespace zarn
