/*
 * Checks banners, tickers, message alerts and the conversion ping, some on the record classes
 * alone and some through a library started in a LibraryRig. The record tests take JSON text to a
 * record or a record to its archive and back. The message tests queue a ServerMessage or let the
 * server answer with one, call MTX_GetMessage, and then compare the alert shown, the cached
 * analytics events and the links opened. Settings of a rig are made before Start, and the
 * controller is reached after it.
 */
#include "qx/pelio/OrvoMTX_Records.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "LibraryRig.h"
#include "qx/pelio/MTXLibrary.h"
#include "support/Captured.h"

namespace {

using qx::pelio::CachedEvent;
using qx::pelio::JsonValue;
using qx::pelio::MTX_GetController;
using qx::pelio::OrvoMTX_Banner;
using qx::pelio::OrvoMTX_ConversionTracking;
using qx::pelio::OrvoMTX_Message;
using qx::pelio::OrvoMTX_Ticker;
using qx::pelio::ServerMessage;
using qx::pelio::testing::LibraryRig;
using qx::pelio::testing::Parameter;
using support::LoggedRequest;

namespace pelio = qx::pelio;

// The analytics events of messages in the cache: "type:value".
std::vector<std::string> MessageEvents()
{
    std::vector<std::string> events;
    for (const CachedEvent& event : pelio::MTX_GetCachedEvents()) {
        const std::string type = event.fields.at("eventType");
        // Only the first four characters are compared, so 30019, 30020 and 30021 all pass and
        // other cached events are left out. The cache's order is kept, and the tests compare it.
        if (type.compare(0, 4, "3001") == 0 || type.compare(0, 4, "3002") == 0)
            events.push_back(type + ":" + event.fields.at("eventKeyType01") + ":" + event.fields.at("eventValue01"));
    }
    return events;
}

// A text that does not parse is recorded as a failure, but the test goes on with whatever value
// then holds.
JsonValue Parsed(const std::string& text)
{
    JsonValue value;
    EXPECT_TRUE(JsonValue::Parse(text, value, "a test"));
    return value;
}

TEST(OrvoMTXRecordsTest, BannersAndTickersComeBackFromTheirArchivesWhole)
{
    OrvoMTX_Banner banner;
    banner.m_iBannerId = -42;
    banner.m_Title = "Sale \xC3\xA9t\xC3\xA9";
    banner.m_URL = "orvo12://shop";
    // The length has to be given, because the ninth of these 10 bytes is zero and would end a
    // plain C string. Zero and non-text bytes also make sure the archive can carry any picture
    // through JSON.
    banner.m_ImgData = std::string("\x89PNG\r\n\x1a\n\0\xff", 10);
    banner.m_Type = "promo";
    const JsonValue archived = banner.Archive();
    EXPECT_EQ(archived.GetString("m_iBannerId"), "-42");
    // The id is archived as text, "-42", and not as a JSON number.
    EXPECT_EQ(archived.Find("m_iBannerId")->GetKind(), JsonValue::Kind::String);
    OrvoMTX_Banner back;
    ASSERT_TRUE(OrvoMTX_Banner::Unarchive(Parsed(archived.Write()), back));
    EXPECT_EQ(back, banner);

    OrvoMTX_Ticker ticker;
    ticker.m_iTickerId = 7;
    ticker.m_Title = "t";
    ticker.m_URL = "https://example.invalid/";
    ticker.m_Message = "news";
    ticker.m_Type = "n";
    const JsonValue tickerArchive = ticker.Archive();
    std::vector<std::string> keys;
    for (const auto& member : tickerArchive.GetMembers())
        keys.push_back(member.first);
    // Pins the exact key names in the order the archive lists them. The ticker's id is stored as
    // tickerId, while the banner's is stored as m_iBannerId.
    EXPECT_EQ(keys, (std::vector<std::string>{"message", "tickerId", "title", "type", "url"}));
    EXPECT_EQ(tickerArchive.GetString("tickerId"), "7");
    OrvoMTX_Ticker tickerBack;
    ASSERT_TRUE(OrvoMTX_Ticker::Unarchive(Parsed(tickerArchive.Write()), tickerBack));
    EXPECT_EQ(tickerBack, ticker);
}

// Each text breaks one rule: an id that is no number, an id one above the int32 maximum of
// 2147483647, a url or an image that is not text, and an array in place of an object.
TEST(OrvoMTXRecordsTest, BadRecordsAreRefusedWithALogLine)
{
    const char* const banners[] = {
        "{\"bannerId\":\"x\"}", "{\"bannerId\":2147483648}", "{\"bannerId\":1,\"url\":[]}",
        "{\"bannerId\":1,\"image\":5}", "[]",
    };
    for (const char* text : banners) {
        SCOPED_TRACE(text);
        OrvoMTX_Banner banner;
        const std::string log =
            qx::testsupport::CapturedStderr([&] { EXPECT_FALSE(OrvoMTX_Banner::FromAnswer(Parsed(text), banner)); });
        EXPECT_NE(log, "");
    }
    // Every type is right here; the record is refused for the 9000 characters of its title.
    const std::string longTitle = "{\"tickerId\":1,\"title\":\"" + std::string(9000, 'a') + "\"}";
    OrvoMTX_Ticker ticker;
    // The capture only keeps the expected log line out of the test's output; its text is not
    // checked.
    qx::testsupport::CapturedStderr([&] { EXPECT_FALSE(OrvoMTX_Ticker::FromAnswer(Parsed(longTitle), ticker)); });
    // A good banner's picture is decoded from Base64.
    OrvoMTX_Banner banner;
    ASSERT_TRUE(OrvoMTX_Banner::FromAnswer(Parsed("{\"bannerId\":3,\"image\":\"AAEC/w==\"}"), banner));
    // AAEC/w== decodes to the bytes 00 01 02 FF. The length 4 is needed because the first of them
    // is zero.
    EXPECT_EQ(banner.m_ImgData, std::string("\x00\x01\x02\xff", 4));
}

// The link decides how many buttons there are: without one a single cancel button, with one the
// refusal first and the acceptance second. The language code is matched whole, so fr-CA gets the
// English text and not the French.
TEST(OrvoMTXRecordsTest, MessageButtonsFollowTheLanguageAndTheLink)
{
    struct Case {
        const char* language;
        bool link;
        std::vector<std::string> buttons;
    };
    const Case cases[] = {
        {"en", false, {"Cancel"}},
        {"en", true, {"No, Thanks", "YES"}},
        {"fr", false, {"ANNULER"}},
        {"fr", true, {"Non, merci", "Oui"}},
        {"de", true, {"Nein, danke", "Ja"}},
        {"es", false, {"CANCELAR"}},
        {"it", true, {"No, grazie", "S\xC3\xAC"}},
        {"fr-CA", false, {"Cancel"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.language) + (c.link ? " with a link" : ""));
        LibraryRig rig;
        rig.reachable = false;
        rig.Start();
        ServerMessage waiting;
        waiting.messageId = 12;
        waiting.title = "News";
        waiting.message = "Text";
        waiting.url = c.link ? "https://example.invalid/a" : "";
        MTX_GetController()->GetUserInfo().addMessage(waiting);
        pelio::MTX_GetMessage(c.language, 1, true);
        ASSERT_TRUE(rig.alerts.IsVisible());
        EXPECT_EQ(rig.alerts.title, "News");
        EXPECT_EQ(rig.alerts.message, "Text");
        EXPECT_EQ(rig.alerts.buttons, c.buttons);
        // Showing the message records 30019 with its id, 12, as the value. Nothing else may be
        // there before a button is pressed.
        EXPECT_EQ(MessageEvents(), std::vector<std::string>{"30019:18:12"});
    }
}

// Button 1 records 30021 and follows the link; button 0 records 30020, whether it stands alone or
// beside a link button. A web link goes to the rig's list of opened addresses, while the
// application's own link raises MTX_EVENT_OPEN_APP_URL and opens nothing.
TEST(OrvoMTXRecordsTest, PressingAButtonRecordsItOpensTheLinkAndFinishesTheMessage)
{
    struct Case {
        const char* name;
        const char* url;
        int press;
        std::vector<std::string> events;
        std::vector<std::string> opened;
        int32_t appEvents;
    };
    const Case cases[] = {
        {"link button, web link", "https://example.invalid/a", 1, {"30019:18:5", "30021:18:5"}, {"https://example.invalid/a"}, 0},
        {"link button, own link", "orvo12://shop", 1, {"30019:18:5", "30021:18:5"}, {}, 1},
        {"first button", "https://example.invalid/a", 0, {"30019:18:5", "30020:18:5"}, {}, 0},
        {"only button", "", 0, {"30019:18:5", "30020:18:5"}, {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LibraryRig rig;
        rig.reachable = false;
        rig.Start();
        pelio::OrvoMTX_UserInfo& info = MTX_GetController()->GetUserInfo();
        info.m_iAppSellId = 12;
        ServerMessage waiting;
        waiting.messageId = 5;
        waiting.title = "T";
        waiting.url = c.url;
        info.addMessage(waiting);
        pelio::MTX_GetMessage("en", 1, true);
        ASSERT_TRUE(rig.alerts.Press(c.press));
        EXPECT_EQ(MessageEvents(), c.events);
        EXPECT_EQ(rig.opened, c.opened);
        EXPECT_EQ(static_cast<int32_t>(rig.CountHeard(pelio::MTX_EVENT_OPEN_APP_URL)), c.appEvents);
        // Finished and not kept: gone, and never queued again.
        EXPECT_TRUE(info.m_Messages.empty());
        info.addMessage(waiting);
        EXPECT_TRUE(info.m_Messages.empty());
    }
}

// Closing the alert for a pause must not count as pressing its first button. That would record
// 30020 and finish the message, and MTX_Resume would have nothing left to show.
TEST(OrvoMTXRecordsTest, AMessageClosedByAPauseIsShownAgainOnResume)
{
    LibraryRig rig;
    rig.reachable = false;
    rig.Start();
    ServerMessage waiting;
    waiting.messageId = 9;
    waiting.title = "Later";
    waiting.url = "https://example.invalid/";
    MTX_GetController()->GetUserInfo().addMessage(waiting);
    pelio::MTX_GetMessage("en", 1, true);
    ASSERT_EQ(rig.alerts.shownCount, 1);
    pelio::MTX_Pause();
    EXPECT_FALSE(rig.alerts.IsVisible());
    EXPECT_TRUE(MTX_GetController()->bAppMinimized);
    // No press was recorded and the message still waits.
    EXPECT_EQ(MessageEvents(), std::vector<std::string>{"30019:18:9"});
    EXPECT_EQ(MTX_GetController()->GetUserInfo().m_Messages.size(), 1u);
    pelio::MTX_Resume();
    EXPECT_FALSE(MTX_GetController()->bAppMinimized);
    EXPECT_EQ(rig.alerts.shownCount, 2);
    EXPECT_TRUE(rig.alerts.IsVisible());
    EXPECT_EQ(rig.alerts.title, "Later");
}

TEST(OrvoMTXRecordsTest, AMessageAnswerInFrenchWithoutALinkHasOneButton)
{
    LibraryRig rig;
    rig.AnswerRegistration();
    // The answer has no url field, which is what leads to the single button.
    rig.service.services.Answer("/main/m2u/api/core/getMessage", 0,
                                "\"messageId\":77,\"title\":\"Bonjour\",\"message\":\"Salut\"");
    rig.Start();
    pelio::MTX_GetMessage("fr", 2, true);
    // Registration and the message request both go over the server, so the alert appears only
    // after some ticks.
    ASSERT_TRUE(rig.TickUntil([&] { return rig.alerts.IsVisible(); }));
    EXPECT_EQ(rig.alerts.buttons, std::vector<std::string>{"ANNULER"});
    EXPECT_EQ(rig.alerts.title, "Bonjour");
    const std::vector<LoggedRequest> asked = rig.RequestsTo("/main/m2u/api/core/getMessage");
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(Parameter(asked[0], "language"), "fr");
    EXPECT_EQ(Parameter(asked[0], "uid"), "9001");
    // Not shown at once: the host hears the message instead.
    rig.alerts.Press(0);
    pelio::MTX_GetMessage("fr", 2, false);
    rig.TickUntil([&] { return rig.CountHeard(pelio::MTX_EVENT_MESSAGE_DONE) == 1; });
    // The count covers the whole test, so it also shows that the first message, shown at once, did
    // not raise this event. The second answer repeats id 77, which was already finished, and the
    // host still hears it.
    EXPECT_EQ(rig.CountHeard(pelio::MTX_EVENT_MESSAGE_DONE), 1u);
}

// The cases share one defaults folder, so their order matters: the third stores its success and
// the fourth finds it and sends nothing. Each case has its own rig, and with it a request log that
// starts empty.
TEST(OrvoMTXRecordsTest, TheConversionPingGoesOnceToTheConfiguredHostOnly)
{
    qx::testsupport::TempDir defaults;
    struct Case {
        const char* name;
        bool host;
        const char* goal;
        size_t pings;
    };
    // In order: the second good goal finds the first one's success kept.
    const Case cases[] = {
        {"no host", false, "goal_1", 0},
        {"a goal with query characters", true, "a&auid=x#", 0},
        {"a good goal", true, "goal_1", 1},
        {"the ping succeeded before", true, "goal_1", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LibraryRig rig;
        rig.settings.defaultsFolder = defaults.Path();
        if (c.host)
            rig.settings.conversionHost = rig.service.services.Address("").substr(std::string("https://").size());
        rig.service.services.Answer("/main/director/api/iphone/getIdByBundle", 0,
                                    std::string("\"hwId\":4711,\"conversionGoalId\":\"") + c.goal + "\"");
        rig.service.services.Answer("/main/user/api/iphone/getUid", 0, "\"uid\":9001");
        rig.Start();
        qx::testsupport::CapturedStderr([&] {
            rig.TickUntil([&] { return rig.RequestsTo("/main/user/api/iphone/getUid").size() == 1; });
            // Gives a ping time to go out after the last registration request. Without this wait,
            // a count of zero would prove nothing.
            rig.TickUntilIdle();
        });
        const std::vector<LoggedRequest> pings = rig.RequestsTo("/handleConversion");
        ASSERT_EQ(pings.size(), c.pings);
        if (c.pings) {
            const std::vector<std::pair<std::string, std::string>> query = {{"goalid", "goal_1"},
                                                                            {"auid", LibraryRig::kDeviceId}};
            EXPECT_EQ(pings[0].parameters, query);
        }
    }
    EXPECT_EQ(OrvoMTX_ConversionTracking::DefaultsKey("Zarn"), "Zarn_ConversionRegister");
}

TEST(OrvoMTXRecordsTest, TheConversionAddressTakesOnlyAHostAndPlainIds)
{
    struct Case {
        const char* host;
        const char* goal;
        const char* device;
        const char* url;
    };
    const Case cases[] = {
        {"ads.example.invalid", "g1", "d-1", "https://ads.example.invalid/handleConversion?goalid=g1&auid=d-1"},
        {"127.0.0.1:8443", "g_2", "D", "https://127.0.0.1:8443/handleConversion?goalid=g_2&auid=D"},
        {"", "g1", "d", ""},
        {"evil.example/x?", "g1", "d", ""},
        {"a:1:2", "g1", "d", ""},
        {"host", "g1&x=1", "d", ""},
        {"host", "g1", "d#", ""},
        {"host", "", "d", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.host) + " " + c.goal + " " + c.device);
        std::string url;
        qx::testsupport::CapturedStderr([&] { url = OrvoMTX_ConversionTracking::BuildURL(c.host, c.goal, c.device); });
        EXPECT_EQ(url, c.url);
    }
}

}  // namespace
