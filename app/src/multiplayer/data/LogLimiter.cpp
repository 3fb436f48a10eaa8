/*
 * Counts the lines written in a window that starts with the first call and restarts once its time
 * is up. Refused lines add to a separate count, which the next allowed line takes and clears. One
 * mutex guards both counts.
 */
#include "multiplayer/data/LogLimiter.h"

#include <chrono>

namespace multiplayer {
namespace data {

LogLimiter::LogLimiter(uint32_t lines, uint64_t windowMs) : m_Lines(lines), m_Window(windowMs) {}

bool LogLimiter::Allow(uint64_t now, uint64_t& suppressed)
{
    std::lock_guard<std::mutex> guard(m_Lock);
    suppressed = 0;
    // The test for a clock gone back must precede the subtraction, which is unsigned and would
    // wrap.
    if (!m_Started || now < m_WindowStart || now - m_WindowStart >= m_Window) {
        m_Started = true;
        m_WindowStart = now;
        m_Written = 0;
    }
    if (m_Written >= m_Lines) {
        ++m_Suppressed;
        return false;
    }
    ++m_Written;
    // The count outlives its window: with 5 lines allowed, 8 calls in one window leave 3 for the
    // next window's first line.
    suppressed = m_Suppressed;
    m_Suppressed = 0;
    return true;
}

uint64_t LogLimiter::GetSuppressed() const
{
    std::lock_guard<std::mutex> guard(m_Lock);
    return m_Suppressed;
}

std::string LogLimiter::Suppressed(uint64_t count)
{
    if (count == 0)
        return std::string();
    return " (" + std::to_string(count) + " more left out)";
}

uint64_t LogLimiter::SteadyNow()
{
    return static_cast<uint64_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
            .count());
}

}  // namespace data
}  // namespace multiplayer
