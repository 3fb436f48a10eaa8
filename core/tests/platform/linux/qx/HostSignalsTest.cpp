// SIGTERM and SIGINT while a host runs: a flag the loop reads, raised here
// in the process itself; the handlers found before are back afterwards.

#include "platform/linux/qx/HostSignals.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>

namespace {

volatile std::sig_atomic_t g_Seen = 0;

extern "C" void NoteSignal(int signal)
{
    g_Seen = signal;
}

TEST(HostSignalsTest, ASignalIsOnlyNotedWhileTheHostRunsAndTheHandlerFoundIsPutBack)
{
    for (int signal : {SIGTERM, SIGINT}) {
        struct sigaction mine;
        std::memset(&mine, 0, sizeof mine);
        mine.sa_handler = &NoteSignal;
        sigemptyset(&mine.sa_mask);
        struct sigaction before;
        ASSERT_EQ(0, sigaction(signal, &mine, &before));
        g_Seen = 0;
        {
            qx::HostSignals signals;
            EXPECT_FALSE(qx::HostSignals::IsRequested());
            ASSERT_EQ(0, std::raise(signal));
            EXPECT_TRUE(qx::HostSignals::IsRequested()) << "signal " << signal;
            EXPECT_EQ(signal, qx::HostSignals::GetSignal());
            EXPECT_EQ(0, g_Seen) << "the handler found before ran during the host's run";
        }
        // The earlier handler again, and a new host starts without a request.
        ASSERT_EQ(0, std::raise(signal));
        EXPECT_EQ(signal, g_Seen);
        {
            qx::HostSignals signals;
            EXPECT_FALSE(qx::HostSignals::IsRequested());
        }
        ASSERT_EQ(0, sigaction(signal, &before, nullptr));
    }
}

// The program's own object, made first in main, and a host's inside it: a
// request that came before the host's object was made still stands in it,
// and the host's object leaves the program's handler in place.
TEST(HostSignalsTest, AnObjectMadeInsideAnotherKeepsItsRequestAndItsHandler)
{
    struct sigaction before;
    ASSERT_EQ(0, sigaction(SIGTERM, nullptr, &before));
    {
        qx::HostSignals program;
        {
            qx::HostSignals host;
            EXPECT_FALSE(qx::HostSignals::IsRequested());
        }
        // Still the program's handler: the default would end this process.
        ASSERT_EQ(0, std::raise(SIGTERM));
        EXPECT_TRUE(qx::HostSignals::IsRequested());
        {
            qx::HostSignals host;
            EXPECT_TRUE(qx::HostSignals::IsRequested()) << "a host begun after the signal missed it";
            EXPECT_EQ(SIGTERM, qx::HostSignals::GetSignal());
        }
        EXPECT_TRUE(qx::HostSignals::IsRequested());
    }
    struct sigaction after;
    ASSERT_EQ(0, sigaction(SIGTERM, nullptr, &after));
    EXPECT_EQ(before.sa_handler, after.sa_handler);
}

// The handler serves one signal: a second one meets the system's default,
// so a shutdown that does not end can still be ended.
TEST(HostSignalsTest, ASecondSignalMeetsTheSystemsDefault)
{
    struct sigaction ignore;
    std::memset(&ignore, 0, sizeof ignore);
    ignore.sa_handler = SIG_IGN;
    struct sigaction before;
    ASSERT_EQ(0, sigaction(SIGTERM, &ignore, &before));
    {
        qx::HostSignals signals;
        ASSERT_EQ(0, std::raise(SIGTERM));
        struct sigaction now;
        ASSERT_EQ(0, sigaction(SIGTERM, nullptr, &now));
        EXPECT_EQ(SIG_DFL, now.sa_handler);
    }
    ASSERT_EQ(0, sigaction(SIGTERM, &before, nullptr));
}

}  // namespace
