#pragma once
// Keeps a warning about what other machines send from flooding the log: at
// most a few lines of one kind in each window of time; the lines left out
// are counted, and the next line let through says how many there were.
//
//   static LogLimiter limiter;
//   uint64_t left;
//   if (limiter.Allow(now, left))
//       QX_LOG(channel) << "dropped a datagram" << LogLimiter::Suppressed(left) << "\n";
//
// Thread-safe: a limiter of a static reader may be reached from every
// backend at once.

#include <cstdint>
#include <mutex>
#include <string>

namespace multiplayer {
namespace data {

class LogLimiter {
public:
    static constexpr uint32_t kDefaultLines = 5;
    static constexpr uint64_t kDefaultWindow = 10000;  // ms

    explicit LogLimiter(uint32_t lines = kDefaultLines, uint64_t windowMs = kDefaultWindow);

    // True when a line may be written at now (milliseconds of any steady
    // clock); suppressed is then the count of lines left out since the last
    // one written, and starts again at 0. False counts this line as left
    // out. A clock that goes back starts a new window.
    bool Allow(uint64_t now, uint64_t& suppressed);
    uint64_t GetSuppressed() const;

    // " (N more left out)", or nothing for 0.
    static std::string Suppressed(uint64_t count);
    // Milliseconds of the process's steady clock, for the limiters that
    // have no clock of their own at hand.
    static uint64_t SteadyNow();

private:
    mutable std::mutex m_Lock;
    uint32_t m_Lines;
    uint64_t m_Window;
    uint64_t m_WindowStart = 0;
    uint32_t m_Written = 0;
    uint64_t m_Suppressed = 0;
    bool m_Started = false;
};

}  // namespace data
}  // namespace multiplayer
