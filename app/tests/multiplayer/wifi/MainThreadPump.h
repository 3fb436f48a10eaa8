#pragma once
// The main thread of a test: a qx::MainThreadQueue on the test's own
// thread, its poster for the Wi-Fi carriers, and a bounded pump that runs
// posted work until a condition holds or a wall-clock limit passes.

#include <chrono>
#include <functional>

#include "multiplayer/wifi/UdpPort.h"
#include "platform/linux/qx/MainThreadQueue.h"

namespace wifitest {

class MainThreadPump {
public:
    multiplayer::wifi::MainThreadPoster Poster()
    {
        return [this](const boost::function<void()>& work) { return m_Queue.Post(work); };
    }

    // Runs posted work (and `each` between slices) until `done` holds;
    // false when `milliseconds` passed first.
    bool Until(const std::function<bool()>& done, int milliseconds = 3000,
               const std::function<void()>& each = std::function<void()>())
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
        while (!done()) {
            if (std::chrono::steady_clock::now() >= end)
                return false;
            m_Queue.RunNextFor(10);
            m_Queue.RunPending();
            if (each)
                each();
        }
        return true;
    }

    // Runs what arrives for the given time.
    void For(int milliseconds, const std::function<void()>& each = std::function<void()>())
    {
        Until([] { return false; }, milliseconds, each);
    }

    qx::MainThreadQueue& Queue() { return m_Queue; }

private:
    qx::MainThreadQueue m_Queue;
};

}  // namespace wifitest
