#pragma once
// The application as the platform layer sees it: the one object that owns
// the receiver of the platform's life-cycle callbacks.

namespace qx {

class IPlatformDelegate;

class IApplication {
public:
    virtual ~IApplication() {}
    virtual IPlatformDelegate* GetPlatformDelegate() = 0;
    // Hosts without a player (headless runs): while on, the game drives the
    // local player's car itself as a player would. False when the game has
    // no such driving. Any thread; takes effect from the next frame.
    virtual bool SetAutodrive(bool /*on*/) { return false; }

    // The game's application singleton, made on the first call from any
    // thread. Defined by the game, not by the engine.
    static IApplication* GetApplication();
};

}  // namespace qx
