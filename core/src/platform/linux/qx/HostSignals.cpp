#include "platform/linux/qx/HostSignals.h"

#include <atomic>
#include <cstring>

#include "qx/log/LogBuffer.h"

namespace qx {

namespace {

// Lock-free, so that the handler's store is safe in a signal handler.
std::atomic<int> s_Signal{0};
static_assert(std::atomic<int>::is_always_lock_free, "the signal flag must be lock-free");

extern "C" void OnEndSignal(int signal)
{
    s_Signal.store(signal);
}

// Objects alive; only the outermost handles the signals.
int s_Depth = 0;

}  // namespace

HostSignals::HostSignals()
{
    if (s_Depth++ > 0)
        return;
    s_Signal.store(0);
    struct sigaction action;
    std::memset(&action, 0, sizeof action);
    action.sa_handler = &OnEndSignal;
    sigemptyset(&action.sa_mask);
    // Once only: the next one ends the process as it would without us.
    action.sa_flags = SA_RESETHAND | SA_RESTART;
    const bool term = sigaction(SIGTERM, &action, &m_PreviousTerm) == 0;
    const bool interrupt = sigaction(SIGINT, &action, &m_PreviousInt) == 0;
    m_Installed = term && interrupt;
    if (!m_Installed) {
        QX_LOG(log::warn) << "HostSignals: cannot handle SIGTERM and SIGINT; they end the process at once\n";
        if (term)
            sigaction(SIGTERM, &m_PreviousTerm, nullptr);
        if (interrupt)
            sigaction(SIGINT, &m_PreviousInt, nullptr);
    }
}

HostSignals::~HostSignals()
{
    --s_Depth;
    if (!m_Installed)
        return;
    sigaction(SIGTERM, &m_PreviousTerm, nullptr);
    sigaction(SIGINT, &m_PreviousInt, nullptr);
}

bool HostSignals::IsRequested()
{
    return s_Signal.load() != 0;
}

int HostSignals::GetSignal()
{
    return s_Signal.load();
}

}  // namespace qx
