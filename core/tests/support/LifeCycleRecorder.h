#pragma once
// A platform delegate that writes down every life-cycle hook it receives,
// in order, with the thread each came on. It is the receiving end in tests
// of what calls the hooks (the buffered delegate, the hosts' application
// delegate) and the base of stand-in applications, which add behaviour to
// the hooks they care about after calling the recorder's own.
//
//     qx::testsupport::LifeCycleRecorder target;
//     qx::BufferedPlatformDelegate delegate(target);
//     delegate.OnCreate();
//     EXPECT_EQ(target.GetCalls(), (std::vector<std::string>{"Create"}));
//
// Any thread may call the hooks and read the record: the host's main
// thread and a game thread both do.

#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "qx/IPlatformDelegate.h"

namespace qx {
namespace testsupport {

class LifeCycleRecorder : public IPlatformDelegate {
public:
    // How a hook is written down; each test keeps the words it reads best.
    enum class Names {
        kHook,    // without "On": "Create", "DestroyThreadUnsafe"
        kMember,  // as declared: "OnCreate", "OnDestroyThreadUnsafe"
        kWords,   // in lower-case words: "create", "destroy thread unsafe"
    };
    // Given each hook's name once it is written down, on the hook's thread
    // and outside the recorder's lock, so it may call hooks in turn.
    typedef std::function<void(const std::string& name)> CallObserver;

    explicit LifeCycleRecorder(Names names = Names::kHook) : m_Names(names) {}

    void OnCreate() override;
    void OnDestroy() override;
    void OnDestroyThreadUnsafe() override;
    void OnActivate() override;
    void OnActivateThreadUnsafe() override;
    void OnDeactivate() override;
    void OnDeactivateThreadUnsafe() override;
    void OnSuspend() override;
    void OnSuspendThreadUnsafe() override;
    void OnResume() override;
    void OnResumeThreadUnsafe() override;
    void OnMemoryWarning() override;
    void OnOrientationChange() override;
    void OnMusicPlayerStateChange() override;

    std::vector<std::string> GetCalls() const;
    // One per call, in the same order.
    std::vector<std::thread::id> GetThreads() const;
    void Clear();
    // Empty to observe nothing more.
    void SetCallObserver(const CallObserver& observer);

private:
    enum Hook {
        kCreate,
        kDestroy,
        kDestroyThreadUnsafe,
        kActivate,
        kActivateThreadUnsafe,
        kDeactivate,
        kDeactivateThreadUnsafe,
        kSuspend,
        kSuspendThreadUnsafe,
        kResume,
        kResumeThreadUnsafe,
        kMemoryWarning,
        kOrientationChange,
        kMusicPlayerStateChange,
    };

    void InternalRecord(Hook hook);

    const Names m_Names;
    mutable std::mutex m_Lock;
    std::vector<std::string> m_Calls;
    std::vector<std::thread::id> m_Threads;
    CallObserver m_Observer;
};

}  // namespace testsupport
}  // namespace qx
