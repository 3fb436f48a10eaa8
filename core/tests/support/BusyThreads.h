#pragma once
// Threads that keep the processor busy for as long as the object lives, so
// that a test can run its code on a loaded machine: every other thread of
// the process then gets its turn later and less often than alone.
//
//     qx::testsupport::BusyThreads busy(8);
//     RunTheGame();  // beside eight spinning threads

#include <atomic>
#include <thread>
#include <vector>

namespace qx {
namespace testsupport {

class BusyThreads {
public:
    explicit BusyThreads(int count)
    {
        for (int i = 0; i < count; ++i)
            m_Threads.emplace_back([this] {
                // A value the compiler must keep computing.
                unsigned spin = 0;
                while (!m_Stop.load(std::memory_order_relaxed))
                    spin = spin * 1664525u + 1013904223u;
                m_Sink.fetch_add(spin, std::memory_order_relaxed);
            });
    }
    ~BusyThreads()
    {
        m_Stop = true;
        for (std::thread& thread : m_Threads)
            thread.join();
    }

    BusyThreads(const BusyThreads&) = delete;
    BusyThreads& operator=(const BusyThreads&) = delete;

private:
    std::atomic<bool> m_Stop{false};
    std::atomic<unsigned> m_Sink{0};
    std::vector<std::thread> m_Threads;
};

}  // namespace testsupport
}  // namespace qx
