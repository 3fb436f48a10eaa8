#pragma once
// The controller's own repeating timer: there are no timers on the host's
// main loop, so a thread of ours wakes every 1/6 s and posts one tick to
// the main thread. A tick still waiting there is not posted again, so a
// main thread that falls behind never finds a pile of ticks.
//
// The tick runs on the main thread; a tick that finds the controller
// stopping (state 5) stops the timer. Stop and the destructor end the
// thread within one period; a tick already posted then does nothing.
//
//     ControllerTimer timer(controller, [&queue](const boost::function<void()>& work) {
//         return queue.Post(work);
//     });
//     timer.StartMTXTimer();

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>

#include <boost/function.hpp>

#include "qx/IThread.h"

namespace qx {
namespace pelio {

class OrvoMTX_Controller;

class ControllerTimer : private IThread {
public:
    // Hands work to the main thread without waiting; false when it could
    // not.
    typedef boost::function<bool(const boost::function<void()>&)> PostFunction;

    ControllerTimer(OrvoMTX_Controller& controller, const PostFunction& post);
    ~ControllerTimer() override;

    // Starts the thread unless it runs ("Starting MTX Timer").
    bool StartMTXTimer();
    // Stops it ("Stopping MTX Timer") and clears the controller's
    // bProcessStarted; main thread.
    void StopMTXTimer();
    bool IsValid() const { return m_Running.load() && !m_Shared->stopAsked.load(); }

private:
    // What posted ticks hold: they run only while the timer lives.
    struct Shared {
        std::atomic<bool> tickQueued{false};
        std::atomic<bool> alive{true};
        std::atomic<bool> stopAsked{false};
    };

    void Run() override;
    void InternalStopThread();

    OrvoMTX_Controller& m_Controller;
    PostFunction m_Post;
    std::shared_ptr<Shared> m_Shared;
    std::atomic<bool> m_Running{false};
    std::mutex m_WaitLock;
    std::condition_variable m_Wake;
    bool m_Stop = false;
};

}  // namespace pelio
}  // namespace qx
