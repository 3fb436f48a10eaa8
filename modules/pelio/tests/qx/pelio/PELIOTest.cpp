#include "qx/pelio/PELIO.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "platform/linux/qx/URLOpener.h"
#include "qx/Platform.h"
#include "qx/VFS.h"
#include "qx/pelio/MTXLibrary.h"
#include "qx/pelio/ServiceLibrary.h"
#include "support/Captured.h"
#include "support/TempDir.h"

namespace {

using qx::pelio::PELIO;
using qx::pelio::UsageRecord;
using qx::pelio::UsageRecordList;

// The service library behind the module keeps its record in memory and its
// store in a folder of the test's, and reaches no server.
void ConfigureOfflineLibrary(const qx::testsupport::TempDir& dir)
{
    qx::pelio::LibrarySettings settings;
    settings.addressesGiven = true;
    settings.controller.documentPath = dir.Path();
    settings.reachable = [] { return false; };
    qx::pelio::MTX_Configure(settings);
}

// Every test starts and ends without a module set up, with the documents'
// "var" (where the module keeps the last version) in a temporary folder.
class PELIOTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        PELIO::Shutdown();
        ConfigureOfflineLibrary(m_Dir);
        ASSERT_TRUE(m_Dir.MakeDirectory("documents"));
        qx::VFS::GetVFS()->Clear();
        qx::VFS::GetVFS()->Mount(qx::Platform::GetPlatform().GetFileSystem(), m_Dir.WidePath("documents"), L"/var",
                                 qx::VFS::ReadWrite);
    }
    void TearDown() override
    {
        PELIO::Shutdown();
        qx::VFS::GetVFS()->Clear();
    }
    qx::testsupport::TempDir m_Dir;
};

TEST_F(PELIOTest, TheDefaultBeforeInitIgnoresRecords)
{
    PELIO& module = PELIO::GetPELIO();
    EXPECT_FALSE(module.IsSetUp());
    module.LogOrvoServer(30025, 15, L"Racer RoadRace", 15, L"T1 roadrace_01");
    module.LogOrvoServer(30038, 15, L"Wi-Fi");
    EXPECT_TRUE(module.GetUsageRecords().empty());
    EXPECT_EQ(&module, &PELIO::GetPELIO());
}

// What every caller gets while the service is absent: before Init and after
// an Init refused for want of space.
TEST_F(PELIOTest, TheAbsentServiceAnswersItsHarmlessDefaults)
{
    for (const bool refusedInit : {false, true}) {
        SCOPED_TRACE(refusedInit ? "after a refused Init" : "before Init");
        if (refusedInit) {
            qx::testsupport::CapturedStderr([] { EXPECT_FALSE(PELIO::Init(1)); });
        }
        PELIO& module = PELIO::GetPELIO();
        EXPECT_FALSE(module.IsSetUp());
        EXPECT_TRUE(module.GetLoggingDisabled());
        EXPECT_FALSE(module.GetMessage(L"en"));
        EXPECT_FALSE(module.ConnectedToNetwork());
        EXPECT_EQ(module.EventError("MTX_EVENT_GET_BANNERS", nullptr), 0);
        qx::testsupport::CapturedStderr([&] { EXPECT_FALSE(module.ShowMoreGames(L"en", [] {})); });
        module.LogOrvoServer(30024);
        EXPECT_TRUE(module.GetUsageRecords().empty());

        // A callback is answered at once, inside the call, with an empty
        // list; an empty one is ignored. CancelRequest changes nothing.
        for (const bool cancelFirst : {false, true}) {
            if (cancelFirst)
                module.CancelRequest();
            std::vector<size_t> tickers;
            std::vector<size_t> banners;
            module.GetTickers(L"en", 1, 8, [&](const qx::pelio::TickerList& list) { tickers.push_back(list.size()); });
            module.GetBanners(L"en", 1, [&](const qx::pelio::BannerList& list) { banners.push_back(list.size()); });
            EXPECT_EQ(tickers, std::vector<size_t>{0});
            EXPECT_EQ(banners, std::vector<size_t>{0});
            module.GetTickers(L"en", 1, 8, qx::pelio::TickersCallback());
            module.GetBanners(L"en", 1, qx::pelio::BannersCallback());
            module.DeliverAnswers();
            EXPECT_EQ(tickers.size(), 1u);
            EXPECT_EQ(banners.size(), 1u);
        }
        EXPECT_EQ(&module, &PELIO::GetPELIO());
    }
}

TEST_F(PELIOTest, RecordsCarryTheFixedTypeAndABannerCopyHoldsItsImage)
{
    EXPECT_EQ(qx::pelio::Ticker().type, L"Type?");
    qx::pelio::Banner banner;
    EXPECT_EQ(banner.type, L"Type?");
    EXPECT_EQ(banner.width, 0);
    EXPECT_EQ(banner.height, 0);
    banner.image.reset(new m3g::Image2D(m3g::Image2D::RGBA, 4, 4));
    const m3g::Image2D* image = banner.image.get();
    EXPECT_EQ(image->GetReferenceCount(), 1);
    {
        const qx::pelio::BannerList list{banner, banner};
        EXPECT_EQ(image->GetReferenceCount(), 3);
    }
    EXPECT_EQ(image->GetReferenceCount(), 1);
}

TEST_F(PELIOTest, TheOneArgumentRecordIsTheTwoPairFormWithEmptyPairs)
{
    ASSERT_TRUE(PELIO::Init(100));
    PELIO::GetPELIO().LogOrvoServer(30024);
    const UsageRecordList records = PELIO::GetPELIO().GetUsageRecords();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0], UsageRecord(30024, 0, L"", 0, L""));
}

TEST_F(PELIOTest, InitNeedsTwoMegabytesFree)
{
    struct Case {
        const char* name;
        uint32_t freeSpaceMiB;
        bool setUp;
    };
    const Case cases[] = {
        {"nothing free", 0, false},
        {"one MiB", 1, false},
        {"exactly two", 2, true},
        {"plenty", 4096, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PELIO::Shutdown();
        bool result = false;
        const std::string log = qx::testsupport::CapturedStderr([&] { result = PELIO::Init(c.freeSpaceMiB); });
        EXPECT_EQ(result, c.setUp);
        EXPECT_EQ(PELIO::GetPELIO().IsSetUp(), c.setUp);
        // A device too full for the service goes without it silently.
        EXPECT_EQ(log, "");
    }
}

TEST_F(PELIOTest, TheSetUpModuleKeepsRecordsInOrderWithOnePairAsTwo)
{
    ASSERT_TRUE(PELIO::Init(100));
    PELIO& module = PELIO::GetPELIO();
    module.LogOrvoServer(30038, 15, L"Bluetooth");
    module.LogOrvoServer(30031, 7, L"1.50", 15, L"T2 roadrace_03");
    const UsageRecordList records = module.GetUsageRecords();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0], UsageRecord(30038, 15, L"Bluetooth", 0, L""));
    EXPECT_EQ(records[1], UsageRecord(30031, 7, L"1.50", 15, L"T2 roadrace_03"));
}

TEST_F(PELIOTest, LoggingIsOnWhenSetUpAndRecordsNothingWhileSwitchedOff)
{
    // The default answers disabled, whatever it is told.
    PELIO::GetPELIO().SetLoggingDisabled(false);
    EXPECT_TRUE(PELIO::GetPELIO().GetLoggingDisabled());

    ASSERT_TRUE(PELIO::Init(100));
    PELIO& module = PELIO::GetPELIO();
    EXPECT_FALSE(module.GetLoggingDisabled());
    module.LogOrvoServer(30024, 0, L"");
    module.SetLoggingDisabled(true);
    EXPECT_TRUE(module.GetLoggingDisabled());
    module.LogOrvoServer(30025, 15, L"off");
    module.SetLoggingDisabled(false);
    module.LogOrvoServer(30026, 15, L"on again");
    // The record made before the switch went off is kept.
    const UsageRecordList records = module.GetUsageRecords();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0], UsageRecord(30024, 0, L"", 0, L""));
    EXPECT_EQ(records[1], UsageRecord(30026, 15, L"on again", 0, L""));
    // A module set up again starts with logging on.
    PELIO::Shutdown();
    ASSERT_TRUE(PELIO::Init(100));
    EXPECT_FALSE(PELIO::GetPELIO().GetLoggingDisabled());
}

TEST_F(PELIOTest, InitTwiceKeepsTheModuleAndShutdownReturnsToTheDefault)
{
    ASSERT_TRUE(PELIO::Init(100));
    PELIO* first = &PELIO::GetPELIO();
    first->LogOrvoServer(30040, 15, L"Wi-Fi");
    EXPECT_TRUE(PELIO::Init(100));
    EXPECT_EQ(&PELIO::GetPELIO(), first);
    EXPECT_EQ(PELIO::GetPELIO().GetUsageRecords().size(), 1u);

    PELIO::Shutdown();
    EXPECT_FALSE(PELIO::GetPELIO().IsSetUp());
    PELIO::GetPELIO().LogOrvoServer(30040, 15, L"Wi-Fi");
    EXPECT_TRUE(PELIO::GetPELIO().GetUsageRecords().empty());

    // A module set up again starts with an empty store.
    ASSERT_TRUE(PELIO::Init(100));
    EXPECT_TRUE(PELIO::GetPELIO().GetUsageRecords().empty());
}

TEST_F(PELIOTest, TheMoreGamesPageNeverOpensOfflineAndNeverCallsBack)
{
    for (const bool setUp : {false, true}) {
        SCOPED_TRACE(setUp ? "set up" : "the default");
        if (setUp) {
            ASSERT_TRUE(PELIO::Init(100));
        }
        int exits = 0;
        const std::string log = qx::testsupport::CapturedStderr(
            [&] { EXPECT_FALSE(PELIO::GetPELIO().ShowMoreGames(L"fr", [&exits] { ++exits; })); });
        EXPECT_NE(log.find("no more-games page"), std::string::npos) << log;
        EXPECT_EQ(exits, 0);
    }
}

// The records go to the service library's cache; a full cache is handed to
// its tracking store by the main thread's next tick.
TEST_F(PELIOTest, RecordsGoToTheLibrarysCacheAndAFullCacheToItsStore)
{
    ASSERT_TRUE(PELIO::Init(100));
    PELIO& module = PELIO::GetPELIO();
    // The version check's event of the set-up holds the cache's first
    // place.
    for (int i = 0; i < 99; ++i)
        module.LogOrvoServer(30024 + i % 2, 15, L"x");
    EXPECT_EQ(module.GetUsageRecords().size(), 99u);
    module.LogOrvoServer(30026, 15, L"Cop Crackdown", 15, L"T1 crackdown_02");
    const UsageRecordList records = module.GetUsageRecords();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0], UsageRecord(30026, 15, L"Cop Crackdown", 15, L"T1 crackdown_02"));
    qx::pelio::OrvoMTX_Controller* controller = qx::pelio::MTX_GetController();
    ASSERT_NE(controller, nullptr);
    EXPECT_EQ(controller->GetStore().GetCount(), 0);
    qx::pelio::MTX_RunTick();
    EXPECT_EQ(controller->GetStore().GetCount(), 100);
}

}  // namespace

namespace {

using qx::pelio::Banner;
using qx::pelio::BannerList;
using qx::pelio::PromotionServer;
using qx::pelio::Ticker;
using qx::pelio::TickerList;

// A server that takes every request and remembers it; the test answers.
class RecordingServer : public PromotionServer {
public:
    bool RequestTickers(const qx::String& localeCode, int32_t type, int32_t maxCount) override
    {
        tickerRequests.push_back(qx::StringToStdString(localeCode) + " " + std::to_string(type) + " " +
                                 std::to_string(maxCount));
        return accept;
    }
    bool RequestBanners(const qx::String& localeCode, int32_t type) override
    {
        bannerRequests.push_back(qx::StringToStdString(localeCode) + " " + std::to_string(type));
        return accept;
    }
    bool accept = true;
    std::vector<std::string> tickerRequests;
    std::vector<std::string> bannerRequests;
};

Ticker MakeTicker(int32_t id, const wchar_t* message)
{
    Ticker t;
    t.id = id;
    t.message = message;
    return t;
}

// On the set-up module: the default has no server and answers at once.
class PELIOPromotionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        PELIO::Shutdown();
        ConfigureOfflineLibrary(m_Dir);
        ASSERT_TRUE(PELIO::Init(100));
    }
    void TearDown() override { PELIO::Shutdown(); }
    qx::testsupport::TempDir m_Dir;
    std::vector<size_t> answers;
    qx::pelio::TickersCallback Record()
    {
        return [this](const TickerList& list) { answers.push_back(list.size()); };
    }
};

// The library this build links fails every request at once; the failure
// reaches the callback with the game thread's next delivery.
TEST_F(PELIOPromotionTest, WithoutAServerEveryRequestIsAnsweredEmptyOnTheNextDeliveryAndTheCallbackDropped)
{
    // Over a library that fails every request at once.
    PELIO::Shutdown();
    qx::pelio::ModuleSetup setup;
    setup.library = std::make_shared<qx::pelio::OfflineServiceLibrary>();
    ASSERT_TRUE(PELIO::Init(100, setup));
    PELIO& module = PELIO::GetPELIO();
    module.GetTickers(L"en", 1, 8, Record());
    size_t banners = 99;
    module.GetBanners(L"en", 1, [&banners](const BannerList& list) { banners = list.size(); });
    EXPECT_TRUE(answers.empty());
    EXPECT_EQ(banners, 99u);
    module.DeliverAnswers();
    EXPECT_EQ(answers, std::vector<size_t>{0});
    EXPECT_EQ(banners, 0u);
    // Nothing is left waiting for a late answer.
    module.ReceiveTickers(L"en", true, {MakeTicker(1, L"late")});
    module.DeliverAnswers();
    EXPECT_EQ(answers, std::vector<size_t>{0});
}

TEST_F(PELIOPromotionTest, AServersAnswerFromAnotherThreadIsDeliveredOnTheGameThreadAndHeld)
{
    PELIO& module = PELIO::GetPELIO();
    RecordingServer server;
    module.SetServer(&server);
    std::thread::id calledOn;
    TickerList got;
    module.GetTickers(L"fr", 1, 8, [&](const TickerList& list) {
        calledOn = std::this_thread::get_id();
        got = list;
    });
    EXPECT_EQ(server.tickerRequests, std::vector<std::string>{"fr 1 8"});
    std::thread answer([&module] { module.ReceiveTickers(L"fr", true, {MakeTicker(7, L"a"), MakeTicker(8, L"b")}); });
    answer.join();
    EXPECT_TRUE(got.empty()) << "delivered before DeliverAnswers";
    module.DeliverAnswers();
    EXPECT_EQ(calledOn, std::this_thread::get_id());
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[1].id, 8);
    EXPECT_EQ(qx::StringToStdString(got[0].message), "a");

    // The held list answers the same language at once; another asks again.
    module.GetTickers(L"fr", 1, 8, Record());
    EXPECT_EQ(answers, std::vector<size_t>{2});
    EXPECT_EQ(server.tickerRequests.size(), 1u);
    module.GetTickers(L"de", 1, 8, Record());
    EXPECT_EQ(server.tickerRequests.size(), 2u);
    EXPECT_EQ(answers.size(), 1u);

    // A failure answers with the list held, which stays; the failed
    // language's next request goes to the server again.
    module.ReceiveTickers(L"de", false, {MakeTicker(9, L"ignored")});
    module.DeliverAnswers();
    EXPECT_EQ(answers, (std::vector<size_t>{2, 2}));
    module.GetTickers(L"de", 1, 8, Record());
    EXPECT_EQ(server.tickerRequests.size(), 3u);
}

TEST_F(PELIOPromotionTest, CancelRequestLeavesARequestInFlightAsItWas)
{
    PELIO& module = PELIO::GetPELIO();
    RecordingServer server;
    module.SetServer(&server);
    module.GetTickers(L"en", 1, 8, Record());
    module.CancelRequest();
    module.ReceiveTickers(L"en", true, {MakeTicker(1, L"x")});
    module.DeliverAnswers();
    EXPECT_EQ(answers, std::vector<size_t>{1});
}

TEST_F(PELIOPromotionTest, AClearedCallbackGetsNoAnswer)
{
    PELIO& module = PELIO::GetPELIO();
    RecordingServer server;
    module.SetServer(&server);
    module.GetTickers(L"en", 1, 8, Record());
    size_t banners = 99;
    module.GetBanners(L"en", 1, [&banners](const BannerList& list) { banners = list.size(); });
    module.ClearTickersCallback();
    module.ClearBannersCallback();
    Banner banner;
    banner.id = 3;
    module.ReceiveTickers(L"en", true, {MakeTicker(1, L"x")});
    module.ReceiveBanners(L"en", true, {banner});
    module.DeliverAnswers();
    EXPECT_TRUE(answers.empty());
    EXPECT_EQ(banners, 99u);
    // The answer is still held for the next request.
    module.GetBanners(L"en", 1, [&banners](const BannerList& list) { banners = list.size(); });
    EXPECT_EQ(banners, 1u);
    EXPECT_EQ(server.bannerRequests, std::vector<std::string>{"en 1"});
}

// Opening is the machine's choice (open_urls), and then only for web
// addresses; what is let through reaches the opener whole.
class PELIOOpenURLTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        PELIO::SetLinkOpener([this](const std::string& address) {
            opened.push_back(address);
            return true;
        });
    }
    void TearDown() override
    {
        PELIO::SetLinkOpener(PELIO::LinkOpener());
        qx::URLOpener::SetEnabled(false);
        qx::URLOpener::SetProgram("");
    }
    std::vector<std::string> opened;
};

TEST_F(PELIOOpenURLTest, OnlyWebAddressesAreOpenedAndOnlyWhenOpeningIsOn)
{
    const struct {
        const wchar_t* link;
        bool enabled;
        bool opened;
    } cases[] = {
        {L"https://example.invalid/news", false, false},
        {L"https://example.invalid/news", true, true},
        {L"http://example.invalid/", true, true},
        {L"HTTPS://EXAMPLE.INVALID/", true, true},
        {L"file:///etc/passwd", true, false},
        {L"javascript:alert(1)", true, false},
        {L"", true, false},
        {L"https://exa mple.invalid/", true, false},
        {L"https://", true, false},
    };
    for (const auto& e : cases) {
        SCOPED_TRACE(qx::StringToStdString(e.link) + (e.enabled ? " (on)" : " (off)"));
        qx::URLOpener::SetEnabled(e.enabled);
        opened.clear();
        std::string log = qx::testsupport::CapturedStderr([&] { PELIO::OpenURL(e.link); });
        if (e.opened) {
            EXPECT_EQ(opened, std::vector<std::string>{qx::StringToStdString(e.link)});
        } else {
            EXPECT_TRUE(opened.empty());
            EXPECT_NE(log.find("PELIO: not opening"), std::string::npos) << log;
        }
    }
}

// The desktop's opener itself: a stand-in program that writes down the
// arguments it was started with. A refused address starts nothing at all.
TEST_F(PELIOOpenURLTest, TheOpenerIsStartedWithTheAddressAsItsOneArgument)
{
    PELIO::SetLinkOpener(PELIO::LinkOpener());
    qx::testsupport::TempDir dir;
    ASSERT_TRUE(dir.IsValid());
    ASSERT_TRUE(dir.WriteFile("opener", "#!/bin/sh\n"
                                        "printf '%s\\n' \"$#\" \"$@\" >> \"$0.part\" && mv \"$0.part\" \"$0.out\"\n"));
    ASSERT_EQ(chmod(dir.Path("opener").c_str(), 0755), 0);
    qx::URLOpener::SetProgram(dir.Path("opener"));

    // Off (the machine's default), and refused addresses while on.
    qx::testsupport::CapturedStderr([] { PELIO::OpenURL(L"https://example.invalid/off"); });
    qx::URLOpener::SetEnabled(true);
    qx::testsupport::CapturedStderr([] {
        PELIO::OpenURL(L"file:///etc/passwd");
        PELIO::OpenURL(L"javascript:alert(1)");
    });
    // Then one that opens: the only start the opener sees.
    const std::string address = "https://example.invalid/a?b=1&c=$(id);d='x'";
    qx::testsupport::CapturedStderr([&] { PELIO::OpenURL(qx::StringFromStdString(address)); });
    for (int i = 0; i < 20000 && !dir.Exists("opener.out"); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_EQ(dir.ReadFile("opener.out"), "1\n" + address + "\n");
}

}  // namespace
