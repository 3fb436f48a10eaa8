/*
 * Runs PELIO's ticker requests over a real MTXServiceLibrary while fake services answer. The
 * test's own thread plays the main thread and pumps a MainThreadQueue, while a spawned game thread
 * calls GetTickers, Update and DeliverAnswers. An answer can come from a fetch, from the list the
 * module holds or from the library's own cache, and counting the requests sent tells these apart.
 * The rig has to exist before the module starts and has to outlast it.
 */
#include "qx/pelio/MTXServiceLibrary.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "LibraryRig.h"
#include "platform/linux/qx/MainThreadQueue.h"
#include "qx/Platform.h"
#include "qx/VFS.h"
#include "qx/pelio/PELIO.h"
#include "support/Captured.h"

namespace {

using qx::pelio::PELIO;
using qx::pelio::TickerList;
using qx::pelio::testing::LibraryRig;

const char* const kTickersPath = "/main/m2u/api/core/getTickers";

// The module over the library itself, against the fake services, with
// this thread as the host's main thread and a game thread of the test's.
class MTXServiceLibraryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // PELIO is reached through static calls, so a module left running by an earlier test would
        // still be there when this one calls Init.
        PELIO::Shutdown();
        ASSERT_TRUE(m_Dir.MakeDirectory("documents"));
        // The file system is shared by the whole process as well; it is cleared first so that /var
        // leads to this test's own folder.
        qx::VFS::GetVFS()->Clear();
        qx::VFS::GetVFS()->Mount(qx::Platform::GetPlatform().GetFileSystem(), m_Dir.WidePath("documents"), L"/var",
                                 qx::VFS::ReadWrite);
        m_Rig.reset(new LibraryRig);
        m_Rig->AnswerRegistration();
    }
    void TearDown() override
    {
        // The module goes down while the rig still stands, because its library was built from the
        // rig's settings and talks to the rig's services.
        PELIO::Shutdown();
        m_Rig.reset();
        qx::VFS::GetVFS()->Clear();
    }
    void SetUpModule()
    {
        qx::pelio::ModuleSetup setup;
        setup.library = std::make_shared<qx::pelio::MTXServiceLibrary>(m_Rig->settings);
        // The module gets the address of a fixture member, so it must be shut down before the
        // fixture is destroyed; TearDown sees to that.
        setup.mainThread = &m_MainThread;
        setup.version = L"1.0.2";
        ASSERT_TRUE(PELIO::Init(100, setup));
    }
    // Runs the game thread's part while this thread runs the main thread's
    // work, until the game thread is done (at most 20 s).
    template <class Game>
    void RunGameThread(Game game)
    {
        std::atomic<bool> done{false};
        std::thread thread([&] {
            game();
            done.store(true);
        });
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!done.load() && std::chrono::steady_clock::now() < end) {
            if (m_MainThread.RunPending() == 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        // The thread uses `game` and `done` by reference, so it must have ended before this frame
        // goes, even when the 20 s ran out. The join also lets the test body read what the game
        // thread wrote without a lock.
        thread.join();
    }
    // The game thread's frames: update and delivery until `done` holds or
    // 15 s passed.
    template <class Done>
    static bool Frames(Done done)
    {
        // Shorter than the 20 s of RunGameThread, so a missing answer ends as a false result here
        // while the main thread's work is still being run.
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(15);
        while (std::chrono::steady_clock::now() < end) {
            PELIO::GetPELIO().Update();
            PELIO::GetPELIO().DeliverAnswers();
            if (done())
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return done();
    }

    qx::testsupport::TempDir m_Dir;
    std::unique_ptr<LibraryRig> m_Rig;
    qx::MainThreadQueue m_MainThread;
};

TEST_F(MTXServiceLibraryTest, TwoTickerRequestsSendOneAndBothCallbacksGetTheTickersOnTheGameThread)
{
    m_Rig->service.services.Answer(kTickersPath, 0,
                                   "\"tickers\":[{\"tickerId\":1,\"title\":\"t1\",\"message\":\"m1\",\"type\":\"news\"},"
                                   "{\"tickerId\":2,\"title\":\"t2\",\"message\":\"m2\",\"type\":\"news\"},"
                                   "{\"tickerId\":3,\"title\":\"t3\",\"message\":\"m3\",\"url\":\"https://"
                                   "example.invalid/3\",\"type\":\"news\"}]");
    SetUpModule();
    struct Answer {
        std::thread::id thread;
        TickerList tickers;
    };
    std::vector<Answer> answers;
    std::thread::id gameThread;
    RunGameThread([&] {
        gameThread = std::this_thread::get_id();
        const auto record = [&answers](const TickerList& tickers) {
            answers.push_back(Answer{std::this_thread::get_id(), tickers});
        };
        // The second request comes before any frame has run, so the first is still unanswered; it
        // has to share that fetch for the count of one below to hold.
        PELIO::GetPELIO().GetTickers(L"en", 1, 8, record);
        PELIO::GetPELIO().GetTickers(L"en", 1, 8, record);
        EXPECT_TRUE(Frames([&answers] { return answers.size() >= 2; }));
        // A third, after the answer, from the list held.
        PELIO::GetPELIO().GetTickers(L"en", 1, 8, record);
    });
    ASSERT_EQ(answers.size(), 3u);
    for (const Answer& answer : answers) {
        EXPECT_EQ(answer.thread, gameThread);
        ASSERT_EQ(answer.tickers.size(), 3u);
        EXPECT_EQ(answer.tickers[0].id, 1);
        EXPECT_EQ(answer.tickers[1].message, L"m2");
        EXPECT_EQ(answer.tickers[2].url, L"https://example.invalid/3");
        // The service sent "news", yet the game is given the fixed text for each ticker.
        for (const qx::pelio::Ticker& ticker : answer.tickers)
            EXPECT_EQ(ticker.type, L"Type?");
    }
    const std::vector<support::LoggedRequest> sent = m_Rig->RequestsTo(kTickersPath);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_NE(sent[0].target.find("type=1&maxTickers=8"), std::string::npos) << sent[0].target;
}

// The library's own cache answers inside the request: the callback was
// kept before the call and hears of it all the same, on the game thread,
// and nothing more is sent.
TEST_F(MTXServiceLibraryTest, AnAnswerFromTheLibrarysCacheStillCallsBack)
{
    m_Rig->service.services.Answer(kTickersPath, 0, "\"tickers\":[{\"tickerId\":4,\"message\":\"m\"}]");
    // Built by hand rather than in SetUpModule, because the tickers are fetched before
    // PELIO::Init.
    const std::shared_ptr<qx::pelio::MTXServiceLibrary> library =
        std::make_shared<qx::pelio::MTXServiceLibrary>(m_Rig->settings);
    // The library fetched these tickers before the module asked.
    qx::testsupport::CapturedStderr([this] {
        qx::pelio::MTX_GetTickers("en", 1, 8);
        EXPECT_TRUE(m_Rig->TickUntil([] { return qx::pelio::MTX_GetCachedTickers().size() == 1; }));
    });
    qx::pelio::ModuleSetup setup;
    setup.library = library;
    setup.mainThread = &m_MainThread;
    setup.version = L"1.0.2";
    ASSERT_TRUE(PELIO::Init(100, setup));
    std::vector<size_t> answers;
    std::thread::id calledOn;
    std::thread::id gameThread;
    RunGameThread([&] {
        gameThread = std::this_thread::get_id();
        PELIO::GetPELIO().GetTickers(L"en", 1, 8, [&](const TickerList& tickers) {
            answers.push_back(tickers.size());
            calledOn = std::this_thread::get_id();
        });
        // The library already has the tickers while GetTickers runs, so the answer must be put
        // aside until DeliverAnswers.
        EXPECT_TRUE(answers.empty()) << "called back inside the request";
        PELIO::GetPELIO().DeliverAnswers();
    });
    EXPECT_EQ(answers, std::vector<size_t>{1});
    EXPECT_EQ(calledOn, gameThread);
    // The one request is the fetch made before the module started, so the module's own request
    // sent none.
    EXPECT_EQ(m_Rig->RequestsTo(kTickersPath).size(), 1u);
}

}  // namespace
