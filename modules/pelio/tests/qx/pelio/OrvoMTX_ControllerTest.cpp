/*
 * Drives OrvoMTX_Controller tick by tick through Run. The queue tests swap the request builder for
 * a hook that records states, which shows the queue and the ids without any network. The upload
 * tests put events in the store, force an upload to a fake tracking service and then compare the
 * store, the reported events and the pending flag. An upload needs one tick to be queued and
 * another to be sent, and its rows leave the store once the service has accepted them. The last
 * tests check the static text helpers.
 */
#include "qx/pelio/OrvoMTX_Controller.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/stat.h>

#include <cstdlib>

#include <string>
#include <vector>

#include "ServiceRig.h"
#include "qx/pelio/ServiceJson.h"

namespace {

using qx::pelio::Dictionary;
using qx::pelio::MTX_EVENT_NO_FREE_SPACE;
using qx::pelio::MTX_EVENT_POST_EVENTS_DONE;
using qx::pelio::MTX_EVENT_POST_EVENTS_ERROR;
using qx::pelio::MTX_EVENT_SERVER_ERROR;
using qx::pelio::OrvoMTX_Controller;
using qx::pelio::QueuedRequest;
using qx::pelio::TrackedEvent;
using qx::pelio::testing::MakeEvent;
using qx::pelio::testing::ServiceRig;
using support::FakeServices;

const char* const kUploadPath = "/tracking/tracking/api/core/logEvent";

// The states queued by addState, as the builder hook sees them.
struct Built {
    int32_t state;
    int32_t requestId;
};

class ControllerQueueTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        built.clear();
        // The hook has to queue the request itself. iCurrState already holds the state being built
        // when it runs, also for a registration put in front, and is back at the state asked for
        // when addState returns.
        rig.settings.prepareAndQueueRequest = [this](OrvoMTX_Controller& target, int32_t state, int32_t id) {
            built.push_back({state, id});
            EXPECT_EQ(state, target.iCurrState);
            QueuedRequest request;
            request.fields["currState"] = std::to_string(state);
            request.fields["requestId"] = std::to_string(id);
            request.fields["moduleId"] = "0";
            // No queue test sends this: the ticks they run either drop the queue or leave it as it
            // is.
            request.fields["url"] = "https://127.0.0.1:1/none";
            target.QueueRequest(request);
        };
        controller = rig.MakeController();
    }

    ServiceRig rig;
    std::vector<Built> built;
    // Declared last and so destroyed first, while the rig and the `built` list that the hook
    // writes to still exist.
    std::unique_ptr<OrvoMTX_Controller> controller;
};

TEST_F(ControllerQueueTest, StatesQueueTheirRequestsWithARegistrationInFrontWhenNeeded)
{
    struct Case {
        int32_t state;
        int32_t hwid;
        std::vector<int32_t> queued;
    };
    // State 6 is the registration. The ids 9879, 0 and -3 count as not registered and bring it in
    // front, while 5 does not. Asking for 6 itself queues it once, and states such as 7, 31 or 55
    // queue nothing, not even a registration, although their id is 0.
    const Case cases[] = {
        {4, 9879, {6, 4}}, {4, 0, {6, 4}}, {4, -3, {6, 4}}, {4, 5, {4}},  {6, 0, {6}},   {7, 0, {}},
        {31, 0, {}},       {49, 0, {}},    {0, 0, {}},      {2, 0, {}},   {5, 0, {}},    {55, 0, {}},
        {-1, 0, {}},       {3, 5, {3}},    {30, 5, {30}},   {54, 5, {54}}, {8, 9879, {6, 8}},
    };
    for (const Case& c : cases) {
        // A fresh controller for each case: a registration still queued from the case before would
        // keep the next one from queueing its own.
        SetUp();
        controller->GetUserInfo().m_iHWID = c.hwid;
        const int32_t id = controller->getNextRequestId();
        controller->addState(c.state, id);
        SCOPED_TRACE(c.state);
        EXPECT_EQ(c.state, controller->iCurrState);
        ASSERT_EQ(c.queued.size(), built.size());
        for (size_t i = 0; i < built.size(); ++i) {
            EXPECT_EQ(c.queued[i], built[i].state);
            // The registration in front shares the id of the state that needed it, so one id can
            // stand for two queued requests.
            EXPECT_EQ(id, built[i].requestId);
        }
    }
}

TEST_F(ControllerQueueTest, AQueuedRegistrationIsNotQueuedTwice)
{
    controller->GetUserInfo().m_iHWID = 9879;
    controller->addState(4, controller->getNextRequestId());
    controller->addState(8, controller->getNextRequestId());
    // The first call queues 6 and 4. The second queues 8 alone, although the id is still 9879,
    // because the 6 is still waiting: three requests, not four.
    ASSERT_EQ(3u, built.size());
    EXPECT_TRUE(controller->isHWIDReqInQ());
    EXPECT_FALSE(controller->isUIDReqInQ());
    controller->removeHWIDReqInQ();
    EXPECT_FALSE(controller->isHWIDReqInQ());
    // Taking out the registration removes the request itself and not just a mark: of 6, 4 and 8,
    // the last two remain.
    EXPECT_EQ(2u, controller->GetQueuedRequestCount());
}

TEST_F(ControllerQueueTest, IdsAreHandedOutInOrderAndRefusedWhenAllAreHeld)
{
    for (int32_t i = 0; i < OrvoMTX_Controller::kRequestIdCount; ++i)
        ASSERT_EQ(i, controller->getNextRequestId());
    // With ids 0 to kRequestIdCount - 1 all held, -1 says that none is left. QueueRequest turns
    // down a request carrying it, so a caller that did not look at the id cannot queue one that
    // nobody could release.
    EXPECT_EQ(-1, controller->getNextRequestId());
    QueuedRequest request;
    request.fields["requestId"] = "-1";
    EXPECT_FALSE(controller->QueueRequest(request));
    // 37 is now the one free id, so it has to be the next handed out.
    controller->ReleaseRequestId(37);
    EXPECT_EQ(37, controller->getNextRequestId());
}

TEST_F(ControllerQueueTest, WithoutFreeSpaceOneTickDropsEveryRequestWithOneReport)
{
    // 4 MiB is measured as 0, while 5 MiB further down gives the full 5 * 1024 * 1024 = 5242880
    // bytes: too little space counts as none at all.
    rig.freeMiB = 4;
    controller->MeasureFreeSpace();
    EXPECT_EQ(0u, controller->mFreeSpace);
    for (int i = 0; i < 3; ++i)
        controller->addState(4, controller->getNextRequestId());
    controller->Run();
    EXPECT_EQ(0u, controller->GetQueuedRequestCount());
    // Ids 0, 1 and 2 were held by the dropped requests, yet there is one report for the whole
    // queue and not one for each.
    ASSERT_EQ(1u, rig.events.size());
    EXPECT_EQ(MTX_EVENT_NO_FREE_SPACE, rig.events[0].event);
    EXPECT_EQ(0, rig.events[0].requestId);
    EXPECT_EQ("-8888", rig.events[0].payload);
    // Their ids are free again.
    EXPECT_EQ(0, controller->getNextRequestId());
    rig.freeMiB = 5;
    controller->MeasureFreeSpace();
    EXPECT_EQ(5u * 1024u * 1024u, controller->mFreeSpace);
}

TEST_F(ControllerQueueTest, AMinimizedTickOnlyMarksTheProcessStarted)
{
    controller->addState(4, controller->getNextRequestId());
    controller->bAppMinimized = true;
    controller->bForcePostEventsData = true;
    controller->Run();
    EXPECT_TRUE(controller->bProcessStarted);
    // A count of 1 also shows that the rig's record starts out registered, since state 4 brought
    // no 6 with it.
    EXPECT_EQ(1u, controller->GetQueuedRequestCount());
    // The flag stays set, so the forced upload is put off rather than lost.
    EXPECT_TRUE(controller->bForcePostEventsData);
}

TEST(OrvoMTX_Controller, TheTimersPeriodAndTheWatchdogsTime)
{
    // Six ticks a second, which makes the watchdog's 40 s about 240 ticks.
    EXPECT_DOUBLE_EQ(1.0 / 6.0, OrvoMTX_Controller::kTimerInterval);
    EXPECT_DOUBLE_EQ(40.0, OrvoMTX_Controller::kWatchdogSeconds);
}

// Uploads against the fake tracking service.
class ControllerUploadTest : public ::testing::Test {
protected:
    void SetUp() override { controller = rig.MakeController(); }

    void Store(int count, const std::string& session, int priority)
    {
        std::vector<Dictionary> events;
        for (int i = 0; i < count; ++i)
            events.push_back(MakeEvent(session, 7, priority, std::to_string(i)));
        // A failed ASSERT leaves this helper but not the test that called it, which then goes on
        // with fewer rows than it expects.
        ASSERT_EQ(count, controller->GetStore().InsertEvents(events));
    }

    // Forces an upload of `count` events; returns once its answer was
    // handled.
    bool Upload(int count)
    {
        controller->bForcePostEventsData = true;
        // An upper bound, not an exact number: with 8 rows in the store, a count of 20 sends 8.
        controller->eventsToPost = count;
        // This tick queues the upload before the wait begins. Without it nothing would be queued
        // or in flight, and the wait could end before the upload had started.
        controller->Run();
        return ServiceRig::RunUntil(
            *controller, [&] { return controller->GetInFlight().empty() && controller->GetQueuedRequestCount() == 0; },
            20);
    }

    ServiceRig rig;
    std::unique_ptr<OrvoMTX_Controller> controller;
};

TEST_F(ControllerUploadTest, AnAcceptedUploadDeletesWhatItCarried)
{
    Store(30, "s", 5);
    ASSERT_TRUE(Upload(20));
    EXPECT_EQ(10, controller->GetStore().GetCount());
    ASSERT_EQ(1u, rig.events.size());
    EXPECT_EQ(MTX_EVENT_POST_EVENTS_DONE, rig.events[0].event);
    const std::vector<support::LoggedRequest> requests = rig.services.Requests();
    ASSERT_EQ(1u, requests.size());
    EXPECT_EQ("POST", requests[0].method);
    EXPECT_EQ("12", requests[0].Header("ORVO-SELL-ID"));
    EXPECT_TRUE(rig.services.AllAskedForJson());
    qx::pelio::JsonValue body;
    ASSERT_TRUE(qx::pelio::JsonValue::Parse(requests[0].body, body, "test"));
    ASSERT_NE(nullptr, body.Find("events"));
    EXPECT_EQ(20u, body.Find("events")->GetItems().size());
    // The queue moves on: the id and the pending flag were given back.
    EXPECT_FALSE(controller->bRequestInPending);
    // The upload had taken id 0, so getting 0 again shows that it was released.
    EXPECT_EQ(0, controller->getNextRequestId());
}

TEST_F(ControllerUploadTest, ARefusedOrFailedUploadKeepsEveryRow)
{
    struct Case {
        const char* what;
        bool hostile;
        FakeServices::Hostile mode;
        int resultCode;
        int32_t event;
    };
    // Error statuses and a broken connection are reported as a server error. An answer that
    // arrives but cannot be taken as a success, such as an empty one or resultCode -3, is an
    // upload error. The mode in the last case is not used, as `hostile` is false there.
    const Case cases[] = {
        {"500", true, FakeServices::Hostile::Status500, 0, MTX_EVENT_SERVER_ERROR},
        {"404", true, FakeServices::Hostile::Status404, 0, MTX_EVENT_SERVER_ERROR},
        {"portal", true, FakeServices::Hostile::Portal, 0, MTX_EVENT_POST_EVENTS_ERROR},
        {"empty", true, FakeServices::Hostile::Empty200, 0, MTX_EVENT_POST_EVENTS_ERROR},
        {"reset", true, FakeServices::Hostile::Reset, 0, MTX_EVENT_SERVER_ERROR},
        {"refused", false, FakeServices::Hostile::Empty200, -3, MTX_EVENT_POST_EVENTS_ERROR},
    };
    for (const Case& c : cases) {
        SetUp();
        // The rig is shared by all the cases, so its list must be emptied for the count of one
        // report to hold in each.
        rig.events.clear();
        if (c.hostile)
            rig.services.Make(kUploadPath, c.mode);
        else
            rig.services.Answer(kUploadPath, c.resultCode);
        Store(25, "s", 5);
        ASSERT_TRUE(Upload(20)) << c.what;
        EXPECT_EQ(25, controller->GetStore().GetCount()) << c.what;
        ASSERT_EQ(1u, rig.events.size()) << c.what;
        EXPECT_EQ(c.event, rig.events[0].event) << c.what;
        EXPECT_FALSE(controller->bRequestInPending) << c.what;
        rig.services.Answer(kUploadPath, 0);
        // Empties the store by row id, so that the next case counts its own 25 rows and none of
        // these; the limit of 100 is well above the 25 stored.
        controller->GetStore().DeleteEvents([this] {
            std::vector<int64_t> all;
            for (const TrackedEvent& e : controller->GetStore().SelectEvents(100))
                all.push_back(e.rowid);
            return all;
        }());
    }
}

// A tracking service that reads the body as the library's own JSON reader
// does: a body it cannot read is refused (resultCode -2), and so is one
// carrying a value it will not take (resultCode -4).
void ServeReadingService(ServiceRig& rig, const std::string& refusedValue)
{
    // The value is captured by copy because the handler is called long after this function has
    // returned.
    rig.services.Server().Handle(kUploadPath, [refusedValue](const support::LoggedRequest& request) {
        qx::pelio::JsonValue body;
        // Parse comes first, since `body` can be searched only once it has been read. The UTF-8
        // check looks at the raw bytes of the request instead.
        if (!qx::pelio::JsonValue::Parse(request.body, body, "test service") || !body.Find("events") ||
            !qx::pelio::IsValidUTF8(request.body))
            return support::HttpsReply::Ok("{\"resultCode\":-2}");
        // One refused value turns down the whole batch, and the answer does not say which row it
        // was, so the controller has to find that out by itself.
        for (const qx::pelio::JsonValue& item : body.Find("events")->GetItems()) {
            const qx::pelio::JsonValue* value = item.Find("eventValue01");
            if (value && value->GetText() == refusedValue)
                return support::HttpsReply::Ok("{\"resultCode\":-4}");
        }
        return support::HttpsReply::Ok("{\"resultCode\":0}");
    });
}

// A stored text that is not UTF-8 goes into the body mended: the body is
// taken, and the uploads after it are too.
TEST_F(ControllerUploadTest, ARowThatIsNotUTF8IsMendedAndBlocksNoUpload)
{
    // No row holds this value, so the one thing that can be refused here is a body that cannot be
    // read.
    ServeReadingService(rig, "never");
    std::vector<Dictionary> events = {MakeEvent("s", 7, 5, "ok"), MakeEvent("s", 7, 5, "caf\xE9 \xC3"),
                                      MakeEvent("s", 7, 5, "ok too")};
    ASSERT_EQ(3, controller->GetStore().InsertEvents(events));
    ASSERT_TRUE(Upload(20));
    EXPECT_EQ(0, controller->GetStore().GetCount());
    const std::vector<support::LoggedRequest> requests = rig.services.Requests();
    ASSERT_EQ(1u, requests.size());
    EXPECT_TRUE(qx::pelio::IsValidUTF8(requests[0].body));
    // E9 starts a three-byte character but a space follows, and C3 starts a two-byte one but the
    // text ends. Each is replaced by U+FFFD, the bytes EF BF BD, and the space between them is
    // kept.
    EXPECT_NE(std::string::npos, requests[0].body.find("caf\xEF\xBF\xBD \xEF\xBF\xBD"));
    Store(4, "later", 5);
    ASSERT_TRUE(Upload(20));
    EXPECT_EQ(0, controller->GetStore().GetCount());
    // A mended row is an ordinary row: it was uploaded and deleted, not set aside.
    EXPECT_TRUE(controller->GetSetAsideRows().empty());
}

// A row the service refuses is found by trying the refused batch in
// halves, and set aside: every other row goes up, and so do later ones.
TEST_F(ControllerUploadTest, ARowTheServiceRefusesIsFoundAndSetAsideForTheRest)
{
    ServeReadingService(rig, "poison");
    std::vector<Dictionary> events;
    for (int i = 0; i < 8; ++i)
        events.push_back(MakeEvent("s", 7, 5, i == 5 ? "poison" : std::to_string(i)));
    ASSERT_EQ(8, controller->GetStore().InsertEvents(events));
    int uploads = 0;
    // The limit of 12 ends the loop if the same batch were refused again and again. The loop also
    // stops once a single row is left, so a count of seven means that the refused row was tried
    // before the last good ones had gone up.
    while (controller->GetStore().GetCount() > 1 && uploads < 12) {
        ASSERT_TRUE(Upload(20));
        ++uploads;
    }
    // 8 refused, then 4+4 (one refused), 2+2, 1+1: seven uploads.
    EXPECT_EQ(7, uploads);
    ASSERT_EQ(1, controller->GetStore().GetCount());
    EXPECT_EQ("poison", controller->GetStore().SelectEvents(1)[0].fields.at("eventValue01"));
    EXPECT_EQ(1u, controller->GetSetAsideRows().size());
    // Later rows go up without it; it stays in the store.
    Store(3, "later", 0);
    ASSERT_TRUE(Upload(20));
    EXPECT_EQ(1, controller->GetStore().GetCount());
    const std::vector<support::LoggedRequest> requests = rig.services.Requests();
    // Looks at the last request alone, because the earlier refused batches did carry the row.
    EXPECT_EQ(std::string::npos, requests.back().body.find("poison"));
}

TEST_F(ControllerUploadTest, RowsArrivingDuringAnUploadSurviveIt)
{
    Store(250, "a", 5);
    controller->bForcePostEventsData = true;
    controller->eventsToPost = 200;
    controller->Run();  // queues the upload of 200
    controller->Run();  // sends it
    Store(5, "late", 0);
    ASSERT_TRUE(ServiceRig::RunUntil(*controller, [&] { return controller->GetInFlight().empty(); }, 20));
    const std::vector<TrackedEvent> left = controller->GetStore().SelectEvents(1000);
    // 250 - 200 + 5 = 55. The rows deleted are the ones the upload carried, not whatever the store
    // holds when the answer comes, so the 5 late ones are all still there.
    ASSERT_EQ(55u, left.size());
    int late = 0;
    for (const TrackedEvent& event : left)
        late += event.fields.at("session") == "late" ? 1 : 0;
    EXPECT_EQ(5, late);
}

TEST_F(ControllerUploadTest, CancellingAnUploadReportsItAndFreesTheQueue)
{
    // A service that stays silent keeps the upload in flight, so there is something to cancel.
    rig.services.Make(kUploadPath, FakeServices::Hostile::Silence);
    Store(10, "s", 5);
    controller->bForcePostEventsData = true;
    controller->eventsToPost = 10;
    controller->Run();
    controller->Run();
    ASSERT_EQ(1u, controller->GetInFlight().size());
    EXPECT_TRUE(controller->bRequestInPending);
    const int32_t id = controller->GetInFlight().begin()->second->requestId;
    controller->CancelNetworkRequest(id);
    // The report is made inside CancelNetworkRequest, without another tick.
    ASSERT_EQ(1u, rig.events.size());
    EXPECT_EQ(MTX_EVENT_POST_EVENTS_ERROR, rig.events[0].event);
    EXPECT_EQ("-1111", rig.events[0].payload);
    EXPECT_FALSE(controller->bRequestInPending);
    // Cancelling deletes no rows, so they can go up with a later upload.
    EXPECT_EQ(10, controller->GetStore().GetCount());
}

TEST_F(ControllerUploadTest, UploadsArePacedByStartDelayAndInterval)
{
    Store(3, "s", 5);
    controller->dEventsSendStartTime = 60;
    controller->dTimeIntervalForEventsSending = 600;
    controller->connectionType = "N";
    // Time is moved by hand: at 59 s the start delay of 60 still holds, and at 61 s the upload is
    // queued.
    rig.clock += 59;
    controller->Run();
    EXPECT_EQ(0u, controller->GetQueuedRequestCount());
    rig.clock += 2;
    controller->Run();
    EXPECT_EQ(1u, controller->GetQueuedRequestCount());
    // -1 marks the start delay as used up; from here on the interval sets the pace.
    EXPECT_EQ(-1, controller->dEventsSendStartTime);
    EXPECT_EQ(3, controller->eventsToPost);  // the count actually taken of the 100 asked
    ASSERT_TRUE(ServiceRig::RunUntil(*controller, [&] { return controller->GetStore().GetCount() == 0; }, 20));
    Store(2, "s", 5);
    // The interval counts from the first upload: 599 s after it nothing is queued, and at 601 s
    // the next one is.
    rig.clock += 599;
    controller->Run();
    EXPECT_EQ(0u, controller->GetQueuedRequestCount());
    rig.clock += 2;
    controller->Run();
    EXPECT_EQ(1u, controller->GetQueuedRequestCount());
}

TEST_F(ControllerUploadTest, TheRecordsPendingEventsMoveIntoTheStoreWhenAnUploadIsDue)
{
    controller->GetUserInfo().m_TrackingData["k1"] = MakeEvent("s", 3, 1);
    controller->GetUserInfo().m_TrackingData["k2"] = MakeEvent("s", 4, 1);
    controller->GetUserInfo().m_EventsCounter["3"] = "1";
    // With no answer coming, no rows are deleted, so both moved events can still be counted in the
    // store.
    rig.services.Make(kUploadPath, FakeServices::Hostile::Silence);
    controller->bForcePostEventsData = true;
    controller->eventsToPost = 100;
    controller->Run();
    EXPECT_EQ(2, controller->GetStore().GetCount());
    // The record must be emptied by the move, or the same events would go into the store again at
    // the next upload.
    EXPECT_TRUE(controller->GetUserInfo().m_TrackingData.empty());
    EXPECT_TRUE(controller->GetUserInfo().m_EventsCounter.empty());
}

TEST_F(ControllerUploadTest, NothingGoesToTheSharedTemporaryFolder)
{
    qx::testsupport::TempDir shared;
    qx::testsupport::TempDir record;
    ASSERT_EQ(0, chmod(record.Path().c_str(), 0700));
    const char* old = std::getenv("TMPDIR");
    // Copied before setenv, because the pointer from getenv may no longer be valid once the
    // environment changes.
    const std::string kept = old ? old : "";
    setenv("TMPDIR", shared.Path().c_str(), 1);
    // SQLite looks at SQLITE_TMPDIR as well as TMPDIR for its temporary files, so both point to
    // the watched folder.
    setenv("SQLITE_TMPDIR", shared.Path().c_str(), 1);
    Store(300, "s", 5);
    ASSERT_TRUE(Upload(250));
    // The answer false marks an event as disabled. After 250 of the 300 rows went up, this removes
    // the other 50, which gives the count of 0 below.
    controller->GetStore().RemoveDisabledEvents([](int32_t) { return false; });
    EXPECT_TRUE(controller->GetUserInfo().Save(record.Path()));
    // A variable that was not set before is removed again, since an empty TMPDIR is not the same
    // as none.
    if (old)
        setenv("TMPDIR", kept.c_str(), 1);
    else
        unsetenv("TMPDIR");
    unsetenv("SQLITE_TMPDIR");
    EXPECT_EQ(0, controller->GetStore().GetCount());
    DIR* dir = opendir(shared.Path().c_str());
    ASSERT_NE(nullptr, dir);
    int entries = 0;
    // readdir also lists the folder itself and its parent, which are not counted.
    while (const dirent* entry = readdir(dir))
        entries += std::string(entry->d_name) == "." || std::string(entry->d_name) == ".." ? 0 : 1;
    closedir(dir);
    EXPECT_EQ(0, entries);
}

TEST(OrvoMTX_ControllerText, Base64DecodesGroupsAndStopsAtPadding)
{
    struct Case {
        const char* text;
        std::string bytes;
    };
    // Characters outside the alphabet are skipped, and the first "=" ends the text, so "TWFu=TWFu"
    // gives "Man" once. An unfinished group at the end is dropped when no padding follows, as in
    // "TWFuTW". With padding even one character gives a byte: T is 19, and 19 shifted left by two
    // bits is 76, or 0x4c.
    const Case cases[] = {
        {"TWE=", "Ma"},       {"TQ==", "M"},          {"TWFu", "Man"},        {"TWFuTW", "Man"},
        {"TW\nF u", "Man"},   {"", ""},               {"TWFu=TWFu", "Man"},   {"T=", "\x4c"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.bytes, OrvoMTX_Controller::base64DataFromString(c.text)) << c.text;
}

TEST(OrvoMTX_ControllerText, URLEncodingEscapesTheReservedCharacters)
{
    // A space becomes %20 and not "+", so a real plus, written %2B, cannot be mistaken for one.
    EXPECT_EQ("a%20b%26c%3Dd%2Be%2Ff%3Fg%40h%23i%3Aj", OrvoMTX_Controller::stringURLEncode("a b&c=d+e/f?g@h#i:j"));
    EXPECT_EQ("%22%3C%3E%0A%09%24%2C%3B", OrvoMTX_Controller::stringURLEncode("\"<>\n\t$,;"));
    struct Case {
        const char* text;
        const char* decoded;
    };
    // A plus that was encoded twice, %252B, comes out as "+" and not as %2B. A percent sign
    // without digits is kept as it is. %FF is a byte that cannot occur in UTF-8, and the result is
    // then empty.
    const Case cases[] = {{"%2B", "+"}, {"%252B", "+"}, {"%2b", "+"}, {"a%20b", "a b"}, {"%C3%A9", "\xC3\xA9"},
                          {"100%", "100%"}, {"%FF", ""}};
    for (const Case& c : cases)
        EXPECT_EQ(c.decoded, OrvoMTX_Controller::stringURLDecode(c.text)) << c.text;
}

}  // namespace
