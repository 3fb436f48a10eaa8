#pragma once
// The receiver of the platform's life-cycle callbacks. The plain operations
// are the callbacks as the platform reports them; each ThreadUnsafe twin is
// what runs at once on the platform's main thread, beside the game thread,
// and is the only place that may touch the frame lock and state monitor.

namespace qx {

class IPlatformDelegate {
public:
    virtual ~IPlatformDelegate() {}
    virtual void OnCreate() = 0;
    virtual void OnDestroy() = 0;
    virtual void OnDestroyThreadUnsafe() = 0;
    virtual void OnActivate() = 0;
    virtual void OnActivateThreadUnsafe() = 0;
    virtual void OnDeactivate() = 0;
    virtual void OnDeactivateThreadUnsafe() = 0;
    virtual void OnSuspend() = 0;
    virtual void OnSuspendThreadUnsafe() = 0;
    virtual void OnResume() = 0;
    virtual void OnResumeThreadUnsafe() = 0;
    virtual void OnMemoryWarning() = 0;
    virtual void OnOrientationChange() = 0;
    virtual void OnMusicPlayerStateChange() = 0;
};

}  // namespace qx
