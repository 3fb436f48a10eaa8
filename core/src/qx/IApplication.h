#pragma once
// The application as the platform layer sees it: the one object that owns
// the receiver of the platform's life-cycle callbacks.

namespace qx {

class IPlatformDelegate;

class IApplication {
public:
    virtual ~IApplication() {}
    virtual IPlatformDelegate* GetPlatformDelegate() = 0;

    // The game's application singleton, made on the first call from any
    // thread. Defined by the game, not by the engine.
    static IApplication* GetApplication();
};

}  // namespace qx
