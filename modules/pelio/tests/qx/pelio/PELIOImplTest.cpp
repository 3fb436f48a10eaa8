#include "qx/pelio/PELIOImpl.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "FakeServiceLibrary.h"
#include "platform/linux/qx/MainThreadQueue.h"
#include "qx/Platform.h"
#include "qx/VFS.h"
#include "support/Captured.h"
#include "support/LogChannelSwitch.h"
#include "support/TempDir.h"

namespace {

using qx::pelio::BannerAnswer;
using qx::pelio::BannerList;
using qx::pelio::PELIO;
using qx::pelio::Ticker;
using qx::pelio::TickerList;
using qx::pelio::testing::FakeServiceLibrary;
namespace events = qx::pelio;

Ticker NewsLine(int32_t id, const wchar_t* message)
{
    Ticker ticker;
    ticker.id = id;
    ticker.message = message;
    return ticker;
}

// The module over a scripted library, with this thread as the host's main
// thread and the documents' "var" in a temporary folder.
class PELIOImplTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        PELIO::Shutdown();
        ASSERT_TRUE(m_Dir.MakeDirectory("documents"));
        qx::VFS::GetVFS()->Clear();
        qx::VFS::GetVFS()->Mount(qx::Platform::GetPlatform().GetFileSystem(), m_Dir.WidePath("documents"), L"/var",
                                 qx::VFS::ReadWrite);
        m_Setup.library = m_Library;
        m_Setup.mainThread = &m_MainThread;
        m_Setup.version = L"1.2.3";
        m_Setup.cleanUpWaitMilliseconds = 50;
        ASSERT_TRUE(PELIO::Init(100, m_Setup));
        m_Library->ClearCalls();
    }
    void TearDown() override
    {
        PELIO::Shutdown();
        qx::VFS::GetVFS()->Clear();
    }

    // A fresh module over a fresh library.
    void Restart()
    {
        PELIO::Shutdown();
        m_Library = std::make_shared<FakeServiceLibrary>();
        m_Setup.library = m_Library;
        ASSERT_TRUE(PELIO::Init(100, m_Setup));
        m_Library->ClearCalls();
        m_TickerAnswers.clear();
    }
    PELIO& Module() { return PELIO::GetPELIO(); }
    qx::pelio::TickersCallback RecordTickers()
    {
        return [this](const TickerList& list) {
            m_TickerAnswers.push_back(list.size());
            m_CalledOn = std::this_thread::get_id();
        };
    }
    qx::pelio::BannersCallback RecordBanners()
    {
        return [this](const BannerList& list) { m_BannerAnswers.push_back(list.empty() ? -1 : list[0].id); };
    }
    // The library's answer, raised on another thread as the main thread's
    // tick would.
    void AnswerFromAnotherThread(int32_t event, void* payload)
    {
        std::thread main([this, event, payload] { m_Library->Raise(event, 3, payload); });
        main.join();
    }

    qx::testsupport::TempDir m_Dir;
    qx::MainThreadQueue m_MainThread;
    std::shared_ptr<FakeServiceLibrary> m_Library = std::make_shared<FakeServiceLibrary>();
    qx::pelio::ModuleSetup m_Setup;
    std::vector<size_t> m_TickerAnswers;
    std::vector<int32_t> m_BannerAnswers;
    std::thread::id m_CalledOn;
};

TEST_F(PELIOImplTest, ATickersAnswerReachesTheCallbackOnTheDeliveringThreadOnlyAndFillsTheCache)
{
    Module().GetTickers(L"en", 1, 8, RecordTickers());
    EXPECT_EQ(m_Library->Calls("GetTickers"), std::vector<std::string>{"GetTickers en 1 8"});
    TickerList answer{NewsLine(1, L"a"), NewsLine(2, L"b"), NewsLine(3, L"c")};
    AnswerFromAnotherThread(events::MTX_EVENT_TICKERS_DONE, &answer);
    EXPECT_TRUE(m_TickerAnswers.empty()) << "called back before the game thread's delivery";
    Module().DeliverAnswers();
    EXPECT_EQ(m_TickerAnswers, std::vector<size_t>{3});
    EXPECT_EQ(m_CalledOn, std::this_thread::get_id());

    // The same language again is answered at once from the module's list,
    // without the library; another language, or no callback, asks it.
    Module().GetTickers(L"en", 1, 8, RecordTickers());
    EXPECT_EQ(m_TickerAnswers, (std::vector<size_t>{3, 3}));
    Module().GetTickers(L"en", 1, 8, qx::pelio::TickersCallback());
    Module().GetTickers(L"fr", 1, 8, RecordTickers());
    EXPECT_EQ(m_Library->Calls("GetTickers"),
              (std::vector<std::string>{"GetTickers en 1 8", "GetTickers en 1 8", "GetTickers fr 1 8"}));
}

// Asked again before the answer, the same language joins the request
// waiting: one request goes out and every callback hears the answer once.
// A request the library never ended is not joined for ever.
TEST_F(PELIOImplTest, RequestsWhileOneWaitsJoinItAndAllCallbacksHearTheAnswer)
{
    uint64_t now = 5000;
    qx::Platform::GetPlatform().SetTimeSource([&now] { return now; });
    Module().GetTickers(L"en", 1, 8, RecordTickers());
    Module().GetTickers(L"en", 1, 8, RecordTickers());
    Module().GetTickers(L"en", 1, 8, qx::pelio::TickersCallback());
    EXPECT_EQ(m_Library->Calls("GetTickers").size(), 1u);
    TickerList answer{NewsLine(1, L"a"), NewsLine(2, L"b"), NewsLine(3, L"c")};
    AnswerFromAnotherThread(events::MTX_EVENT_TICKERS_DONE, &answer);
    Module().DeliverAnswers();
    EXPECT_EQ(m_TickerAnswers, (std::vector<size_t>{3, 3}));
    Module().DeliverAnswers();
    EXPECT_EQ(m_TickerAnswers.size(), 2u);

    // Another language replaces the waiting request.
    Module().GetBanners(L"en", 1, RecordBanners());
    Module().GetBanners(L"fr", 1, RecordBanners());
    EXPECT_EQ(m_Library->Calls("GetBanner").size(), 2u);
    // Unanswered for a minute, a request goes out again.
    now += 59999;
    Module().GetBanners(L"fr", 1, RecordBanners());
    EXPECT_EQ(m_Library->Calls("GetBanner").size(), 2u);
    now += 1;
    Module().GetBanners(L"fr", 1, RecordBanners());
    EXPECT_EQ(m_Library->Calls("GetBanner").size(), 3u);
    BannerAnswer banner;
    banner.id = 9;
    m_Library->Raise(events::MTX_EVENT_BANNER_DONE, 3, &banner);
    qx::testsupport::CapturedStderr([this] { Module().DeliverAnswers(); });
    EXPECT_EQ(m_BannerAnswers, std::vector<int32_t>{9});
    qx::Platform::GetPlatform().SetTimeSource(boost::function<uint64_t()>());
}

// The library may answer from its own cache during the request: the
// callback was kept before the call, so it still hears of it.
TEST_F(PELIOImplTest, AnAnswerArrivingDuringTheRequestStillCallsBack)
{
    m_Library->answerTickersAtOnce = true;
    m_Library->cachedTickers = {NewsLine(5, L"cached"), NewsLine(6, L"cached too")};
    Module().GetTickers(L"de", 1, 8, RecordTickers());
    EXPECT_TRUE(m_TickerAnswers.empty()) << "called back inside the request";
    Module().DeliverAnswers();
    EXPECT_EQ(m_TickerAnswers, std::vector<size_t>{2});
}

TEST_F(PELIOImplTest, FailuresAnswerWithTheLastListAndKeepTheCache)
{
    struct Case {
        const char* name;
        bool succeedFirst;
        // The language of the failing request.
        const wchar_t* failing;
        size_t failureAnswer;
        // A later request in the failing language reaches the library.
        bool asksAgain;
    };
    const Case cases[] = {
        {"failure before any answer", false, L"en", 0, true},
        {"failure of another language after a success", true, L"fr", 2, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Restart();
        if (c.succeedFirst) {
            Module().GetTickers(L"en", 1, 8, RecordTickers());
            TickerList answer{NewsLine(1, L"a"), NewsLine(2, L"b")};
            m_Library->Raise(events::MTX_EVENT_TICKERS_DONE, 3, &answer);
            Module().DeliverAnswers();
        }
        m_TickerAnswers.clear();
        Module().GetTickers(c.failing, 1, 8, RecordTickers());
        m_Library->RaiseText(events::MTX_EVENT_TICKERS_ERROR, 3, "-1111");
        Module().DeliverAnswers();
        EXPECT_EQ(m_TickerAnswers, std::vector<size_t>{c.failureAnswer});
        EXPECT_EQ(m_Library->Calls("ReadErrorCode"), std::vector<std::string>{"ReadErrorCode -1111"});
        m_Library->ClearCalls();
        Module().GetTickers(c.failing, 1, 8, RecordTickers());
        EXPECT_EQ(m_Library->Calls("GetTickers").size(), c.asksAgain ? 1u : 0u);
        if (c.succeedFirst) {
            // The list that did arrive still answers its language at once.
            Module().GetTickers(L"en", 1, 8, RecordTickers());
            EXPECT_EQ(m_TickerAnswers.back(), 2u);
        }
    }
}

TEST_F(PELIOImplTest, ABannersFailureAnswersWithTheEarlierBanner)
{
    Module().GetBanners(L"en", 1, RecordBanners());
    EXPECT_EQ(m_Library->Calls("GetBanner"), std::vector<std::string>{"GetBanner en 1"});
    BannerAnswer banner;
    banner.id = 44;
    banner.title = L"New cars";
    m_Library->Raise(events::MTX_EVENT_BANNER_DONE, 3, &banner);
    Module().DeliverAnswers();
    Module().GetBanners(L"it", 1, RecordBanners());
    m_Library->Raise(events::MTX_EVENT_BANNER_ERROR, 3, nullptr);
    Module().DeliverAnswers();
    EXPECT_EQ(m_BannerAnswers, (std::vector<int32_t>{44, 44}));
}

TEST_F(PELIOImplTest, AnEmptyAnswerCountsAsCachedAndAClearedCallbackHearsNothing)
{
    Module().GetTickers(L"en", 1, 8, RecordTickers());
    Module().ClearTickersCallback();
    TickerList empty;
    m_Library->Raise(events::MTX_EVENT_TICKERS_DONE, 3, &empty);
    Module().DeliverAnswers();
    EXPECT_TRUE(m_TickerAnswers.empty());
    Module().GetTickers(L"en", 1, 8, RecordTickers());
    EXPECT_EQ(m_TickerAnswers, std::vector<size_t>{0});
    EXPECT_EQ(m_Library->Calls("GetTickers").size(), 1u);
}

// Server errors go to the request waiting for an answer, a missing payload
// reading as -2222; with nothing waiting they are dropped.
TEST_F(PELIOImplTest, ServerErrorsReachThePendingRequestOnly)
{
    m_Library->Raise(events::MTX_EVENT_SERVER_ERROR, 0, nullptr);
    Module().DeliverAnswers();
    EXPECT_TRUE(m_Library->Calls("ReadErrorCode").empty());

    Module().GetBanners(L"en", 1, RecordBanners());
    m_Library->Raise(events::MTX_EVENT_SERVER_ERROR, 0, nullptr);
    Module().DeliverAnswers();
    EXPECT_EQ(m_BannerAnswers, std::vector<int32_t>{-1});
    EXPECT_EQ(m_Library->Calls("ReadErrorCode"), std::vector<std::string>{"ReadErrorCode -2222"});

    // The error was the request's end: a second one finds nothing waiting.
    m_Library->RaiseText(events::MTX_EVENT_SERVER_ERROR, 0, "-5");
    Module().DeliverAnswers();
    EXPECT_EQ(m_BannerAnswers.size(), 1u);

    Module().GetTickers(L"en", 1, 8, RecordTickers());
    m_Library->RaiseText(events::MTX_EVENT_UNKNOWN_ERROR, 0, "-7");
    Module().DeliverAnswers();
    EXPECT_EQ(m_TickerAnswers, std::vector<size_t>{0});
}

// With tickers and banners both waiting, an error goes to the request
// whose id it carries; one without a known id to the last request made.
TEST_F(PELIOImplTest, WithBothWaitingAnErrorReachesTheRequestItNames)
{
    Module().GetBanners(L"en", 1, RecordBanners());   // the library's id 8
    Module().GetTickers(L"en", 1, 8, RecordTickers());  // the library's id 7
    m_Library->RaiseText(events::MTX_EVENT_SERVER_ERROR, 8, "-5");
    Module().DeliverAnswers();
    EXPECT_EQ(m_BannerAnswers, std::vector<int32_t>{-1});
    EXPECT_TRUE(m_TickerAnswers.empty());
    // The tickers alone wait now: the watchdog's error (id 0) is theirs.
    m_Library->Raise(events::MTX_EVENT_SERVER_ERROR, 0, nullptr);
    Module().DeliverAnswers();
    EXPECT_EQ(m_TickerAnswers, std::vector<size_t>{0});

    Module().GetBanners(L"de", 1, RecordBanners());
    Module().GetTickers(L"de", 1, 8, RecordTickers());
    m_Library->Raise(events::MTX_EVENT_SERVER_ERROR, 0, nullptr);
    Module().DeliverAnswers();
    EXPECT_EQ(m_TickerAnswers.size(), 2u);
    EXPECT_EQ(m_BannerAnswers.size(), 1u);
}

// Offline, or with no server configured, nothing but the library's
// watchdog would end a request: it fails at once, with the list held.
TEST_F(PELIOImplTest, AServiceOutOfReachFailsRequestsAtOnce)
{
    m_Library->reachable = false;
    Module().GetTickers(L"en", 1, 8, RecordTickers());
    Module().GetBanners(L"en", 1, RecordBanners());
    EXPECT_TRUE(m_Library->Calls("Get").empty());
    Module().DeliverAnswers();
    EXPECT_EQ(m_TickerAnswers, std::vector<size_t>{0});
    EXPECT_EQ(m_BannerAnswers, std::vector<int32_t>{-1});
    // Back in reach, the next request goes out.
    m_Library->reachable = true;
    Module().GetTickers(L"en", 1, 8, RecordTickers());
    EXPECT_EQ(m_Library->Calls("GetTickers").size(), 1u);
}

TEST_F(PELIOImplTest, EventsOutsideTheDispatchTableChangeNothing)
{
    Module().GetTickers(L"en", 1, 8, RecordTickers());
    TickerList answer{NewsLine(1, L"a")};
    for (const int32_t event : {1, 2, 4, 27, 28, 38, 39, 53, 54, 55, 99})
        m_Library->Raise(event, 3, &answer);
    Module().DeliverAnswers();
    EXPECT_TRUE(m_TickerAnswers.empty());
    EXPECT_TRUE(m_Library->Calls("ReadErrorCode").empty());
}

TEST_F(PELIOImplTest, ErrorCodesAreReadFromThePayload)
{
    const struct {
        const char* text;
        int32_t code;
    } cases[] = {
        {"-2222", -2222}, {"-1111", -1111}, {"12", 12}, {"  -5x", -5}, {"abc", 0}, {"", 0}, {"99999999999", INT32_MAX},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        std::string text = c.text;
        EXPECT_EQ(Module().EventError("Event_GetTickersError", &text), c.code);
    }
    EXPECT_EQ(Module().EventError("Event_GetTickersError", nullptr), -1);
}

TEST_F(PELIOImplTest, ThePushTokenGoesToTheLibraryOncePerRun)
{
    Module().RegisterDeviceToken(nullptr, L"en");
    std::string none;
    Module().RegisterDeviceToken(&none, L"en");
    EXPECT_TRUE(m_Library->Calls("RegisterDeviceToken").empty());
    std::string token = "0a1b2c";
    for (int frame = 0; frame < 5; ++frame)
        Module().RegisterDeviceToken(&token, L"en");
    EXPECT_EQ(m_Library->Calls("RegisterDeviceToken"), std::vector<std::string>{"RegisterDeviceToken 0a1b2c en"});
}

TEST_F(PELIOImplTest, LoggingSwitchedOffUploadsFirstAndRecordsGoToTheLibraryWithEmptyPairs)
{
    Module().SetLoggingDisabled(true);
    EXPECT_EQ(m_Library->Calls(), (std::vector<std::string>{"PostEventsData", "SetLoggingDisable true"}));
    EXPECT_TRUE(Module().GetLoggingDisabled());
    m_Library->ClearCalls();
    Module().SetLoggingDisabled(false);
    EXPECT_EQ(m_Library->Calls(), std::vector<std::string>{"SetLoggingDisable false"});
    EXPECT_FALSE(Module().GetLoggingDisabled());

    m_Library->ClearCalls();
    qx::testsupport::LogChannelSwitch trace(L"PELIO/trace");
    const std::string log = qx::testsupport::CapturedStderr([this] {
        Module().LogOrvoServer(30024);
        Module().LogOrvoServer(30038, 15, L"Wi-Fi");
    });
    EXPECT_EQ(m_Library->Calls(), (std::vector<std::string>{"LogOrvoServer 30024 0 '' 0 ''",
                                                            "LogOrvoServer 30038 15 'Wi-Fi' 0 ''"}));
    EXPECT_NE(log.find("iPelio_logOrvoServer [41] type: 30024, k1: 0, v1: '', k2: 0, v2: ''\n"), std::string::npos)
        << log;
    EXPECT_NE(log.find("iPelio_logOrvoServer [41] type: 30038, k1: 15, v1: 'Wi-Fi', k2: 0, v2: ''\n"),
              std::string::npos)
        << log;
}

TEST_F(PELIOImplTest, TheLifeCycleAndTheTimerSwitchesReachTheLibrary)
{
    Module().Pause();
    Module().Resume();
    Module().EnterBackground();
    Module().EnterForeground();
    Module().PauseLogging();
    Module().ResumeLogging();
    Module().CancelRequest();
    EXPECT_EQ(m_Library->Calls(), (std::vector<std::string>{"Pause", "Resume", "EnterBackground", "EnterForeground",
                                                            "StopTimer", "StartTimer"}));
    EXPECT_TRUE(Module().ConnectedToNetwork());
}

// Neither waits for the main thread: its work runs when the main thread
// comes to it.
TEST_F(PELIOImplTest, MessagesAndTheMoreGamesPageAreHandedToTheMainThreadWithoutWaiting)
{
    std::thread game([this] {
        EXPECT_TRUE(Module().GetMessage(L"fr"));
        EXPECT_TRUE(m_Library->Calls("GetMessage").empty());
    });
    game.join();
    EXPECT_EQ(m_MainThread.RunPending(), 1);
    EXPECT_EQ(m_Library->Calls("GetMessage"), std::vector<std::string>{"GetMessage fr 4 show main"});

    // The page is looked at on the caller's thread: it does not open.
    int exits = 0;
    qx::testsupport::CapturedStderr([&] { EXPECT_FALSE(Module().ShowMoreGames(L"de", [&exits] { ++exits; })); });
    EXPECT_EQ(m_MainThread.RunPending(), 0);
    m_Library->canShowMoreGames = true;
    std::thread game2([&] { EXPECT_TRUE(Module().ShowMoreGames(L"de", [&exits] { ++exits; })); });
    game2.join();
    EXPECT_EQ(m_MainThread.RunPending(), 1);
    EXPECT_EQ(m_Library->Calls("ShowMoreGames"), std::vector<std::string>{"ShowMoreGames de '' main"});

    // The page's close reaches the exit callback once, on the game thread.
    m_Library->Raise(events::MTX_EVENT_MORE_GAMES_EXIT, 0, nullptr);
    m_Library->Raise(events::MTX_EVENT_MORE_GAMES_EXIT, 0, nullptr);
    EXPECT_EQ(exits, 0);
    Module().DeliverAnswers();
    EXPECT_EQ(exits, 1);
}

// The game thread asks for a message and the more-games page while it
// holds the frame, and the main thread, deactivating, waits for the frame:
// neither call may wait for the main thread in turn.
TEST_F(PELIOImplTest, CallsMadeWhileHoldingTheFrameNeverWaitForTheMainThread)
{
    m_Library->canShowMoreGames = true;
    // The frame: held by the game thread, waited for by the main thread.
    std::mutex lock;
    std::condition_variable changed;
    bool frameHeld = true;
    bool mainWaits = false;
    std::thread game([&] {
        {
            std::unique_lock<std::mutex> wait(lock);
            changed.wait_for(wait, std::chrono::seconds(10), [&] { return mainWaits; });
        }
        EXPECT_TRUE(Module().GetMessage(L"en"));
        EXPECT_TRUE(Module().ShowMoreGames(L"en", [] {}));
        std::lock_guard<std::mutex> guard(lock);
        frameHeld = false;
        changed.notify_all();
    });
    {
        std::unique_lock<std::mutex> wait(lock);
        mainWaits = true;
        changed.notify_all();
        EXPECT_TRUE(changed.wait_for(wait, std::chrono::seconds(10), [&] { return !frameHeld; }))
            << "the game thread waited for the main thread";
    }
    game.join();
    EXPECT_EQ(m_MainThread.RunPending(), 2);
}

TEST_F(PELIOImplTest, CleanUpRecordsItsEventUploadsAndWaitsForTheMainThreadAtMostItsTime)
{
    // On the main thread it runs at once.
    Module().CleanUp();
    EXPECT_EQ(m_Library->Calls(),
              (std::vector<std::string>{"LogOrvoServer 20000 0 '' 0 ''", "PostEventsData", "CleanUp main"}));
    // From another thread with the main thread busy elsewhere it gives up
    // after its time and cleans up on its own thread; the main thread's
    // turn, late, does nothing.
    m_Library->ClearCalls();
    std::thread game([this] { qx::testsupport::CapturedStderr([this] { Module().CleanUp(); }); });
    game.join();
    EXPECT_EQ(m_Library->Calls("CleanUp"), std::vector<std::string>{"CleanUp other"});
    EXPECT_EQ(m_MainThread.RunPending(), 1);
    EXPECT_EQ(m_Library->Calls("CleanUp"), std::vector<std::string>{"CleanUp other"});
    // With the main thread running, it is waited for.
    m_Setup.cleanUpWaitMilliseconds = 20000;
    Restart();
    std::atomic<bool> finished{false};
    std::thread game2([&] {
        Module().CleanUp();
        finished.store(true);
    });
    for (int i = 0; i < 100000 && !finished.load(); ++i) {
        if (m_MainThread.RunPending() == 0)
            std::this_thread::yield();
    }
    game2.join();
    EXPECT_EQ(m_Library->Calls("CleanUp"), std::vector<std::string>{"CleanUp main"});
}

TEST_F(PELIOImplTest, TicksStartWithTheLibrarysRequestAndNeverPileUp)
{
    // Undriven until the library asks for its timer.
    Module().Update();
    EXPECT_EQ(m_MainThread.RunPending(), 0);
    Module().GetBanners(L"en", 1, RecordBanners());  // the library's first request asks
    EXPECT_EQ(m_MainThread.RunPending(), 1);
    EXPECT_EQ(m_Library->ticks.load(), 1);

    // However many frames go by while the main thread is busy, one tick
    // waits; after it ran, the next frame posts the next.
    std::thread loader([this] {
        for (int i = 0; i < 20; ++i)
            Module().Update();
    });
    for (int i = 0; i < 20; ++i)
        Module().Update();
    loader.join();
    EXPECT_EQ(m_MainThread.RunPending(), 1);
    EXPECT_EQ(m_Library->ticks.load(), 2);
    Module().Update();
    EXPECT_EQ(m_MainThread.RunPending(), 1);
    EXPECT_EQ(m_Library->ticks.load(), 3);
}

// Between ResumeLogging and PauseLogging the controller's own timer adds
// a tick every sixth of a second, driven or not.
TEST_F(PELIOImplTest, TheOwnTimerTicksBetweenResumeAndPauseLogging)
{
    const qx::pelio::MainThreadDriver& driver = static_cast<qx::pelio::PELIOImpl&>(Module()).GetDriver();
    EXPECT_FALSE(driver.IsOwnTimerRunning());
    Module().ResumeLogging();
    EXPECT_TRUE(driver.IsOwnTimerRunning());
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (m_Library->ticks.load() < 2 && std::chrono::steady_clock::now() < end) {
        m_MainThread.RunPending();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_GE(m_Library->ticks.load(), 2);
    Module().PauseLogging();
    EXPECT_FALSE(driver.IsOwnTimerRunning());
    EXPECT_EQ(m_Library->Calls("St"), (std::vector<std::string>{"StartTimer", "StopTimer"}));
    m_MainThread.RunPending();
    const int ticks = m_Library->ticks.load();
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    EXPECT_EQ(m_MainThread.RunPending(), 0);
    EXPECT_EQ(m_Library->ticks.load(), ticks);
    // A shutdown with the timer running stops it too.
    Module().ResumeLogging();
    PELIO::Shutdown();
    std::this_thread::sleep_for(std::chrono::milliseconds(250));
    m_MainThread.RunPending();
    EXPECT_EQ(m_Library->ticks.load(), ticks);
}

TEST_F(PELIOImplTest, AfterShutdownNothingQueuedIsDeliveredOrRun)
{
    Module().GetTickers(L"en", 1, 8, RecordTickers());
    EXPECT_EQ(m_MainThread.RunPending(), 1);  // the first tick
    TickerList answer{NewsLine(1, L"a")};
    m_Library->Raise(events::MTX_EVENT_TICKERS_DONE, 3, &answer);
    Module().Update();
    Module().GetMessage(L"en");
    PELIO::Shutdown();
    const int ticks = m_Library->ticks.load();
    m_MainThread.RunPending();
    PELIO::GetPELIO().DeliverAnswers();
    EXPECT_TRUE(m_TickerAnswers.empty());
    EXPECT_EQ(m_Library->ticks.load(), ticks);
    EXPECT_TRUE(m_Library->Calls("GetMessage").empty());
    // The library's events after the end reach the default, which ignores
    // them.
    m_Library->Raise(events::MTX_EVENT_TICKERS_DONE, 3, &answer);
    PELIO::GetPELIO().DeliverAnswers();
    EXPECT_TRUE(m_TickerAnswers.empty());
}

TEST_F(PELIOImplTest, WithoutAMainThreadNothingIsDrivenAndTheMainThreadCallsAnswerFalse)
{
    PELIO::Shutdown();
    m_Setup.mainThread = nullptr;  // and no host installed a view stack
    ASSERT_TRUE(PELIO::Init(100, m_Setup));
    m_Library->ClearCalls();
    Module().GetTickers(L"en", 1, 8, RecordTickers());
    Module().Update();
    EXPECT_FALSE(Module().GetMessage(L"en"));
    m_Library->canShowMoreGames = true;
    EXPECT_FALSE(Module().ShowMoreGames(L"en", [] {}));
    EXPECT_EQ(m_MainThread.RunPending(), 0);
    EXPECT_EQ(m_Library->ticks.load(), 0);
}

// The game thread, the loader's worker and the main thread use the module
// at once: the start-up worker sets it up while the others already call it,
// the main thread ticks the library (whose ticks answer), and the game
// thread shuts it down while the main thread goes on.
TEST_F(PELIOImplTest, GameLoaderAndMainThreadsTogetherAreClean)
{
    PELIO::Shutdown();
    m_Library = std::make_shared<FakeServiceLibrary>();
    m_Library->tickAnswers = true;
    m_Setup.library = m_Library;
    std::atomic<bool> loaderDone{false};
    std::atomic<bool> gameDone{false};
    std::atomic<int> answers{0};
    std::thread startup([this] { PELIO::Init(100, m_Setup); });
    std::thread loader([&] {
        for (int i = 0; i < 300; ++i) {
            PELIO::GetPELIO().Update();
            PELIO::GetPELIO().LogOrvoServer(30025, 15, L"loader");
            std::this_thread::yield();
        }
        loaderDone.store(true);
    });
    std::thread game([&] {
        // The game thread's frames begin with the module set up (the
        // loader's worker already calls it while it is being set up).
        for (int i = 0; i < 20000 && !PELIO::GetPELIO().IsSetUp(); ++i)
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        for (int i = 0; i < 300 || (m_Library->ticks.load() == 0 && i < 20000); ++i) {
            PELIO& module = PELIO::GetPELIO();
            module.GetTickers(L"en", 1, 8, qx::pelio::TickersCallback());
            module.GetBanners(L"en", 1, [&answers](const BannerList&) { answers.fetch_add(1); });
            module.Update();
            module.LogOrvoServer(30024, 15, L"game");
            module.Pause();
            module.Resume();
            module.DeliverAnswers();
            std::this_thread::yield();
        }
        // The loader stops before the module goes, as the application's
        // workers do.
        for (int i = 0; i < 20000 && !loaderDone.load(); ++i)
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        PELIO::Shutdown();
        gameDone.store(true);
    });
    for (int i = 0; i < 200000 && !gameDone.load(); ++i) {
        if (m_MainThread.RunPending() == 0)
            std::this_thread::yield();
    }
    startup.join();
    loader.join();
    game.join();
    EXPECT_TRUE(gameDone.load());
    EXPECT_GT(m_Library->ticks.load(), 0);
    m_MainThread.RunPending();
    EXPECT_FALSE(PELIO::GetPELIO().IsSetUp());
}

}  // namespace
