// The friends' Timeboard wall (sub-screen 65) over a generated game
// description of 11 events and 4 cars and the wall queries of a loopback
// HTTPS server: which wall is shown first and with which side, the rows in
// the answer's order with their car and attempt texts, the selectors and
// the one follow-up of quick picks, racing a locked or unlocked event, car
// select and back, and a layer that goes while its wall query runs.

#include "zarn/ui/DuelnetLayoutLayer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <boost/make_shared.hpp>

#include "../../microedition/WebTestRig.h"
#include "../gamedata/ContentFixture.h"
#include "ScreenTestKit.h"
#include "general/http/corvid/Corvid.h"
#include "general/http/corvid/PersonaDetails.h"
#include "general/http/corvid/SessionDetails.h"
#include "general/http/duelnet/Duelnet.h"
#include "general/http/duelnet/DuelnetUtilities.h"
#include "general/http/duelnet/TimeboardDetails.h"
#include "qx/debug/ActionList.h"
#include "qx/debug/DebugMenuConsole.h"
#include "qx/layout/Layout.h"
#include "qx/layout/MutableText.h"
#include "qx/layout/SubLayout.h"
#include "qx/layout/text/TextManager.h"
#include "qx/serialization/Database.h"
#include "support/LayoutBuilder.h"
#include "support/ComparisonRoutes.h"
#include "support/LoopbackHttpsServer.h"
#include "support/OnlineAnswers.h"
#include "support/StringTableBuilder.h"
#include "support/TempDir.h"
#include "zarn/debug/Cheats.h"
#include "zarn/event/description/RaceDescriptionComponent.h"
#include "zarn/gamedata/ProgressionManager.h"
#include "zarn/ui/ArrowBox.h"
#include "zarn/ui/DialogOptions.h"
#include "zarn/ui/LayoutButton.h"
#include "zarn/ui/LayoutContainer.h"
#include "zarn/ui/LayoutLayerFactory.h"
#include "zarn/ui/List.h"
#include "zarn/ui/ScreenIds.h"

namespace zarn {
namespace ui {
namespace walltest {

using gamedata::W;
using support::At;
using support::LayoutBuilder;
typedef boost::shared_ptr<qx::layout::Layout> LayoutPtr;
typedef DuelnetLayoutLayer D;
namespace duelnet = general::http::duelnet;

std::string S(const qx::String& text)
{
    return qx::StringToStdString(text);
}

// The first value of the key in the request's query, or "".
std::string Parameter(const support::LoggedRequest& request, const std::string& key)
{
    // The search stops at the first match, and a key that is absent reads the same as one sent
    // with no value. The wall service relies on that: a request without a session or component
    // simply fails its comparison.
    for (const auto& p : request.parameters)
        if (p.first == key)
            return p.second;
    return std::string();
}

// One row of a wall answer, as the service writes it.
struct Row {
    std::string player;
    // The vehicle id as sent. An id that belongs to no car of the game is allowed and gives a row
    // with an empty car text.
    int vehicle;
    std::string value;
    // Written to the answer as "Position", but the place shown on the screen comes from the row's
    // order in the vector.
    int position;
    int attempts;
};

// Player and value are pasted in as they are, without escaping, so a quote or a backslash in
// either would break the JSON. An empty vector gives "Items":[], a readable wall without rows.
std::string WallJson(int eventId, const std::vector<Row>& rows)
{
    std::string items;
    for (const Row& row : rows) {
        if (!items.empty())
            items += ",";
        // The doubled backslash in the heading reaches the wire as the JSON escape for a line
        // break. A raw line break inside a JSON string would make the answer unreadable.
        items += "{\"Gamertag\":\"" + row.player + "\",\"Vehicle\":" + std::to_string(row.vehicle) +
                 ",\"Position\":" + std::to_string(row.position) + ",\"Attempts\":" + std::to_string(row.attempts) +
                 ",\"IsPoster\":false,\"Comparison\":[{\"2LineHeading\":\"Best\\ntime\",\"Value\":\"" + row.value +
                 "\"}]}";
    }
    return "{\"Timeboard\":{\"EventId\":" + std::to_string(eventId) + ",\"Title\":\"Friends\",\"Items\":[" + items +
           "]},\"Units\":\"mph\",\"Status\":\"OK\"}";
}

// The wall service: answers each wall request with the rows set for its
// event (three rows by default); while closed, a wall request waits
// (bounded) until the gate opens. Every wall request is kept.
class WallService {
public:
    // The handler keeps a pointer to this object and runs on the server's side while the test
    // thread goes on, so the state below is shared between threads and is touched under m_Lock.
    explicit WallService(support::LoopbackHttpsServer& server)
    {
        server.Handle(std::string("/") + support::OnlineAnswers::kPortalPath,
                      [this](const support::LoggedRequest& request) { return Answer(request); });
    }
    ~WallService() { Open(); }
    void SetRows(int eventId, const std::vector<Row>& rows)
    {
        // This replaces whatever was set for the event. An empty vector is still an entry, so it
        // gives an empty wall and not the three default rows.
        std::lock_guard<std::mutex> hold(m_Lock);
        m_Rows[eventId] = rows;
    }
    // Every wall answered with these bytes instead ("": the rows again).
    void SetRawAnswer(const std::string& body)
    {
        std::lock_guard<std::mutex> hold(m_Lock);
        m_Raw = body;
    }
    void Close()
    {
        std::lock_guard<std::mutex> hold(m_Lock);
        m_Closed = true;
    }
    void Open()
    {
        {
            std::lock_guard<std::mutex> hold(m_Lock);
            m_Closed = false;
        }
        // The notification comes after the lock is released, so a woken handler can take the mutex
        // at once. It wakes all of them because several requests may be held at the gate together.
        m_Opened.notify_all();
    }
    // "locationId isCop" of each wall request, in arrival order.
    std::vector<std::string> Asked() const
    {
        std::lock_guard<std::mutex> hold(m_Lock);
        return m_Asked;
    }
    // While the gate is open a request raises and lowers the count without letting go of the lock,
    // so it can't be seen here. A count above zero therefore means a request that met a closed
    // gate and has not yet moved on.
    size_t Waiting() const
    {
        std::lock_guard<std::mutex> hold(m_Lock);
        return m_Waiting;
    }

private:
    support::HttpsReply Answer(const support::LoggedRequest& request)
    {
        // A request for another component, or with a session other than the one SignIn sets, is
        // refused before it is recorded. The counts taken from Asked() thus hold accepted wall
        // requests and nothing else.
        if (Parameter(request, "getComponent") != "timeboard" || Parameter(request, "session") != "K")
            return support::HttpsReply::Status(403, "{\"Status\":\"SessionExpired\"}");
        const int eventId = std::atoi(Parameter(request, "locationId").c_str());
        std::unique_lock<std::mutex> hold(m_Lock);
        // The request is recorded before the wait, so a test can see in Asked() that it has
        // arrived while its answer is still held back.
        m_Asked.push_back(Parameter(request, "locationId") + " " + Parameter(request, "isCop"));
        ++m_Waiting;
        // wait_for releases the lock while it sleeps, which is what lets Open, Asked and Waiting
        // run in the meantime. After 20 seconds the handler goes on and answers even with the gate
        // still closed, so a test that fails to open it can't hang the server for good.
        m_Opened.wait_for(hold, std::chrono::seconds(20), [this] { return !m_Closed; });
        --m_Waiting;
        // The raw body and the rows are both read after the gate, so what a held request gets is
        // what is set when it leaves and not what was set when it came in. A raw body wins over
        // rows.
        if (!m_Raw.empty()) {
            support::HttpsReply raw = support::HttpsReply::Ok(m_Raw);
            raw.headers.push_back({"Content-Type", "application/json; charset=utf-8"});
            return raw;
        }
        const auto found = m_Rows.find(eventId);
        // The rows are copied out of the map. An event without an entry gets Ann, Bo and Cy, the
        // three rows that several tests count.
        const std::vector<Row> rows =
            found != m_Rows.end() ? found->second
                                  : std::vector<Row>{{"Ann", 0, "1:00.00", 1, 1}, {"Bo", 0, "1:01.00", 2, 2},
                                                     {"Cy", 0, "1:02.00", 3, 3}};
        support::HttpsReply reply = support::HttpsReply::Ok(WallJson(eventId, rows));
        reply.headers.push_back({"Content-Type", "application/json; charset=utf-8"});
        return reply;
    }

    // Mutable so that the const readers Asked and Waiting can lock it too.
    mutable std::mutex m_Lock;
    std::condition_variable m_Opened;
    bool m_Closed = false;
    size_t m_Waiting = 0;
    std::map<int, std::vector<Row>> m_Rows;
    std::string m_Raw;
    std::vector<std::string> m_Asked;
};

// The left arrow takes 0 to 40, the text 40 to 210 and the right arrow 210 to 250. That is the
// same 250 by 40 as the places the wall's layout gives the three selectors.
LayoutPtr Selector()
{
    const auto arrow = [](const wchar_t* id) {
        return LayoutBuilder(L"ARROW").Fill(L"BTN_FILL_M", At(0, 0), At(40, 40)).Fill(id, At(5, 5), At(35, 35)).Build();
    };
    return LayoutBuilder(L"UI_BUTTON_LEFT_RIGHT")
        .Sub(ArrowBox::kLeftButton, arrow(ArrowBox::kLeftArrow), At(0, 0), At(40, 40))
        .Sub(ArrowBox::kRightButton, arrow(ArrowBox::kRightArrow), At(210, 0), At(250, 40))
        .Text(ArrowBox::kText, At(40, 0), At(210, 40), L"")
        .Build();
}

LayoutPtr Tabs()
{
    const auto tab = [](const wchar_t* icon) {
        return LayoutBuilder(L"TAB")
            .Fill(L"BTN_WHITE_FILL", At(0, 0), At(100, 60))
            .Fill(L"BTN_WHITE_GLOW", At(0, 0), At(100, 60))
            .Fill(icon, At(30, 10), At(70, 50))
            .Build();
    };
    return LayoutBuilder(L"UI_BUTTON_DUELNET")
        .Sub(L"BTN_DUELNET_RECOMMENDS", tab(L"ICON_DUELNET_RECOMMENDS"), At(0, 0), At(100, 60))
        .Sub(L"BTN_DUELNET_FRIENDS", tab(L"ICON_DUELNET_FRIENDS"), At(150, 0), At(250, 60))
        .Sub(L"BTN_DUELNET_TIMEBOARDS", tab(L"ICON_DUELNET_TIMEBOARDS"), At(300, 0), At(400, 60))
        .Build();
}

// Each sub-screen's layout; the wall's with everything it names.
LayoutPtr ScreenLayout(int id)
{
    // A screen gets only the parts its id calls for. 62, 63 and 67 have just a title and a back
    // button, 64 to 66 add the tabs and the refresh icon, 68 has a list without tabs, and 65 has
    // all of it plus the race button and the selectors.
    LayoutBuilder b(L"SCREEN");
    b.Text(L"UI_TITLE", At(300, 0), At(700, 40), L"");
    b.Sub(L"UI_BUTTON_BACK", LayoutBuilder(L"BACK").Fill(L"BTN_BACK", At(0, 0), At(40, 40)).Build(), At(0, 700),
          At(200, 760));
    if (id == 64 || id == 65 || id == 66) {
        b.Sub(L"UI_BUTTON_DUELNET", Tabs(), At(300, 60), At(700, 124));
        b.Fill(L"ICON_REFRESH", At(900, 60), At(960, 120));
    }
    // This lets 64, 65, 66 and 68 through. 67 is the one sub-screen above 63 that has no list.
    if (id >= 64 && id != 67) {
        b.Text(L"NO_RESULTS", At(300, 300), At(700, 340), L"");
        b.Fill(L"LIST_CLIP", At(300, 150), At(900, 650));
        b.Fill(L"ARROW_UP", At(910, 150), At(940, 180));
        b.Fill(L"ARROW_DOWN", At(910, 620), At(940, 650));
        // The frame's colour 1, 2, 3 is one that no career should have, so a test can tell that
        // the layer has put the career's colour over it.
        b.Sub(L"UI_LIST_BUTTON_1",
              LayoutBuilder(L"ROW")
                  .Fill(L"ROW_FRAME", At(0, 0), At(600, 76), qx::Color(1, 2, 3, 255))
                  .Flags(1)
                  .Text(L"PLAYER", At(0, 0), At(200, 40), L"")
                  .Text(L"CAR", At(200, 0), At(400, 40), L"")
                  .Text(L"TIME", At(400, 0), At(500, 40), L"")
                  .Text(L"ATTEMPTS", At(500, 0), At(580, 40), L"")
                  .Text(L"POSITION", At(580, 0), At(600, 40), L"")
                  .Build(),
              At(300, 150), At(900, 230));
    }
    // The OK button holds its normal and its locked icon at the same spot, so both can be found by
    // name whichever of them the layer shows.
    if (id == 65) {
        b.Sub(L"UI_BUTTON_OK_CAR_SELECT",
              LayoutBuilder(L"OK_CAR")
                  .Fill(L"BTN_CAR", At(0, 0), At(60, 60))
                  .Sub(L"BTN_OK",
                       LayoutBuilder(L"BTN").Fill(L"ICON_OK", At(0, 0), At(60, 60)).Fill(L"ICON_LOCKED", At(0, 0),
                                                                                           At(60, 60)).Build(),
                       At(100, 0), At(160, 60))
                  .Build(),
              At(824, 700), At(1024, 760));
        b.Sub(L"UI_BUTTON_LEFT_RIGHT_1", Selector(), At(0, 190), At(250, 230));
        b.Sub(L"UI_BUTTON_LEFT_RIGHT_2", Selector(), At(0, 240), At(250, 280));
        b.Sub(L"UI_BUTTON_LEFT_RIGHT_3", Selector(), At(0, 290), At(250, 330));
    }
    return b.Build();
}

std::string TextOf(const LayoutPtr& layout, const wchar_t* name)
{
    // "(none)" keeps a missing text, or a missing layout, apart from a text that is there but
    // empty. A wrong name in a test then fails instead of passing as "".
    const auto text = layout ? layout->GetTextEntity(name) : boost::shared_ptr<qx::layout::AbstractText>();
    return text ? S(text->GetString()) : std::string("(none)");
}

// A row of the list: its five texts, "PLAYER|CAR|TIME|ATTEMPTS|POSITION".
std::string RowTexts(const boost::shared_ptr<ListItem>& item)
{
    // An item without a sub-layout yields a null layout, and TextOf then gives "(none)" for all
    // five texts instead of crashing.
    const LayoutPtr layout = item && item->GetSubLayout() ? item->GetSubLayout()->referencedLayout() : LayoutPtr();
    std::string s;
    // A bar goes in front of a text once something has been written. An empty car therefore keeps
    // its place: "Kit", then a bar and nothing, then a bar and "201 mph" make "Kit||201 mph".
    for (const wchar_t* name : {L"PLAYER", L"CAR", L"TIME", L"ATTEMPTS", L"POSITION"})
        s += (s.empty() ? "" : "|") + TextOf(layout, name);
    return s;
}

// The fixture plays the rest of the game for the layer: generated content, a progression over an
// empty save, a string table and the services, whose state lives in its members. A test starts
// without queries; GoOnline, called before Show, adds the loopback wall. Show may be called
// several times in a test, and what one layer stored through the services is there for the next,
// which is how coming back from a race or from car select is tested.
class DuelnetWallTest : public gamedata::ContentFixture {
protected:
    void SetUp() override
    {
        gamedata::ContentFixture::SetUp();
        // 11 events: the police career's six (the second tier locked), then
        // the racer career's five; two cars in each.
        AddCareer({"cop", 1,
                   {{"c0", 0}},
                   {{"cop_t1", {"cop_e1", "cop_e2", "cop_e3"}}, {"cop_t2", {"cop_e4", "cop_e5", "cop_e6"}}},
                   {{"cop_car0", "c0"}, {"cop_car1", "c0"}}});
        AddCareer({"racer", 0,
                   {{"r0", 0}},
                   {{"racer_t1", {"racer_e1", "racer_e2", "racer_e3"}}, {"racer_t2", {"racer_e4", "racer_e5"}}},
                   {{"racer_car0", "r0"}, {"racer_car1", "r0"}}});
        // The second tiers are written again with unlock needs of three events and a rating of 1,
        // which a fresh save does not meet. The first tiers stay as AddCareer made them and are
        // open. This has to come before LoadGame, which reads the files.
        for (const char* tier : {"cop_t2", "racer_t2"}) {
            const std::string path = std::string("/published/tiers/") + tier + ".prefabs.sb";
            const std::vector<std::string> events = std::string(tier) == "cop_t2"
                                                        ? std::vector<std::string>{"cop_e4", "cop_e5", "cop_e6"}
                                                        : std::vector<std::string>{"racer_e4", "racer_e5"};
            m_Files->RemoveFile(W(path));
            AddPrefab(path, {Tier(events).Int("EventsRequiredToUnlock", 3).Int("RatingRequiredToUnlock", 1)});
        }
        // The cars are written again with string ids for maker and model. The table below turns
        // MAKER_cop_car1 and MODEL_cop_car1 into "Maker cop_car1" and "Model cop_car1", so a row's
        // car text shows that both ids were looked up.
        for (const char* car : {"cop_car0", "cop_car1", "racer_car0", "racer_car1"}) {
            const std::string path = std::string("/published/cars/") + car + ".prefabs.sb";
            m_Files->RemoveFile(W(path));
            AddPrefab(path, {Car(car[0] == 'c' ? "c0" : "r0")
                                 .String("Manufacturer", std::string("MAKER_") + car)
                                 .String("Model", std::string("MODEL_") + car)});
        }
        AddGame("cop", "racer");
        m_Game = LoadGame();
        ASSERT_NE(m_Game, nullptr);
        // The progression is handed a pointer to m_Save and works on it, so the save has to
        // outlive it.
        m_Progression.reset(new gamedata::ProgressionManager(m_Game, &m_Save));
        m_Progression->LoadProgression();
        m_Progression->InitProgression();

        support::StringTableBuilder strings;
        // These ids are their own texts, so a test compares with the id whether or not the layer
        // has looked it up.
        for (const char* id : {"UI_ATTEMPT", "UI_ATTEMPTS", "UI_NO_TIMEBOARD", "UI_CONNECT_DUELNET",
                               "UI_DUELNET_EVENT_LOCKED", "UI_TIME_BOARD", "TEXT_COP", "TEXT_RACER"})
            strings.Pair(id, id);
        for (const char* car : {"cop_car0", "cop_car1", "racer_car0", "racer_car1"}) {
            strings.Pair(std::string("MAKER_") + car, std::string("Maker ") + car);
            strings.Pair(std::string("MODEL_") + car, std::string("Model ") + car);
        }
        m_Files->AddFile(L"/wall_strings.bin", strings.Build());
        qx::TextManager::GetInstance()->LoadStringTable(L"/wall_strings.bin");

        m_Factory = zarntest::ResetScreenFactory();
        ASSERT_NE(nullptr, m_Factory);
        ASSERT_TRUE(zarntest::LoadScreenTestLayouts());
        m_Events.reset(new zarntest::RecordingUIListener());
        // The cheat belongs to a singleton that other tests share, so it is cleared both here and
        // in TearDown.
        debug::Cheats::GetInstance()->IgnoreLocked = false;
    }
    void TearDown() override
    {
        // The layer goes first, because its services point back into this fixture and use the
        // progression, the calls and the return values.
        m_Screen.reset();
        m_Wall.reset();
        m_Server.reset();
        m_Events.reset();
        // From here on it is state that outlives the fixture: the cheat, the session, the service
        // address and the factory's listeners and screen stack. Left as it was, it would leak into
        // the next test.
        debug::Cheats::GetInstance()->IgnoreLocked = false;
        general::http::corvid::Corvid::GetInstance()->ResetCurrentSession();
        general::http::duelnet::Duelnet::SetServiceAddress(qx::String());
        m_Factory->ClearEventListeners();
        m_Factory->ClearScreenStack();
        gamedata::ContentFixture::TearDown();
    }

    // The loopback wall service and a session "K" for the queries.
    void GoOnline()
    {
        // Files meant for the user's data directory go to this test's temporary one. The last
        // argument makes setenv replace a value that is already there.
        setenv("XDG_DATA_HOME", m_Data.Path("data").c_str(), 1);
        m_Server.reset(new support::LoopbackHttpsServer());
        // The wall's handler is registered before the address is given out, so no query can reach
        // the server while it has nothing to answer with.
        m_Wall.reset(new WallService(*m_Server));
        const std::string base = m_Server->BaseAddress();
        duelnet::Duelnet::SetServiceAddress(qx::String(base.begin(), base.end()));
        duelnet::Duelnet::SetLocale(L"en");
        SignIn();
        // Services() reads this while Show builds the layer, so GoOnline has no effect on a layer
        // that is already shown.
        m_Online = true;
    }
    // The session "K" (again: a failed query's error drops it).
    static void SignIn()
    {
        // The second text is the session key. It has to be the "K" that the wall service compares
        // with, or its requests are refused with 403.
        general::http::corvid::Corvid::GetInstance()->SetSessionDetails(
            boost::make_shared<general::http::corvid::SessionDetails>(L"TOKEN", L"K", L"a@b.c", 1, 2));
    }

    // The services write what the layer does to m_Calls in the order it happens, so one comparison
    // checks both the calls and their sequence. The return event and career are stored without a
    // line there; tests read those members directly.
    D::Services Services()
    {
        D::Services s;
        s.m_WithoutQueries = !m_Online;
        s.m_IsLoggedIn = [] { return true; };
        s.m_IsTiedToAccount = [] { return true; };
        s.m_GetReturnScreen = [] { return kMainMenuScreen; };
        s.m_GetGameDescription = [this] { return m_Game; };
        s.m_GetProgression = [this] { return m_Progression.get(); };
        s.m_LoadEvent = [this](const qx::componentsold::component_ptr<event::description::RaceDescriptionComponent>&
                                   race) { m_Calls.push_back("load " + S(race->GetEventID())); };
        // The flag is both kept and logged. Kept, it is what the next layer reads to learn that
        // the player comes back from a race started on the wall.
        s.m_SetRaceFromTimeboard = [this](bool fromWall) {
            m_FromWall = fromWall;
            m_Calls.push_back(fromWall ? "from wall" : "not from wall");
        };
        s.m_IsRaceFromTimeboard = [this] { return m_FromWall; };
        s.m_GetTimeboardReturnEventID = [this] { return m_ReturnEventID; };
        s.m_SetTimeboardReturnEventID = [this](int32_t id) { m_ReturnEventID = id; };
        s.m_GetTimeboardReturnCareer = [this] { return m_ReturnCareer; };
        s.m_SetTimeboardReturnCareer = [this](int career) { m_ReturnCareer = career; };
        s.m_LogUsage = [this](int32_t type, int32_t key, const qx::String& value) {
            m_Calls.push_back("usage " + std::to_string(type) + " " + std::to_string(key) + " " + S(value));
        };
        // Both pairs end up on one line. Racing racer_e2 gives "usage 1394 15 racer_t1 15
        // racer_e2": the type, then key and tier, then key and event.
        s.m_LogUsagePair = [this](int32_t type, int32_t key1, const qx::String& value1, int32_t key2,
                                  const qx::String& value2) {
            m_Calls.push_back("usage " + std::to_string(type) + " " + std::to_string(key1) + " " + S(value1) + " " +
                              std::to_string(key2) + " " + S(value2));
        };
        return s;
    }

    // The layer entered at the sub-screen from the screen before.
    D& Show(int screen, int previous = kMainMenuScreen)
    {
        // The old layer is gone before the new one exists, so a reference from an earlier Show is
        // dead after this line.
        m_Screen.reset();
        m_Factory->ClearScreenStack();
        // This makes the given screen the one the layer comes from. The layer chooses its first
        // wall by it, so it has to happen before the layer is built.
        m_Factory->ChangedToScreen(previous);
        m_Screen = boost::make_shared<D>(screen, Services());
        // All sub-screens get a layout before OnConstruction, since an online entry can pass
        // through others before it settles on the wall.
        for (int id : {62, 63, 64, 68, 67, 66, 65})
            m_Screen->AddLayout(id, boost::make_shared<LayoutContainer>(boost::shared_ptr<qx::TexturePack>(),
                                                                       ScreenLayout(id), 0, 0, 1024, 768,
                                                                       qx::Color(0x40, 0x48, 0x50, 0xFF)));
        m_Screen->OnConstruction();
        return *m_Screen;
    }

    // Frames until the wall is shown with its chain's wall in (the
    // connecting dialog's poll stands in for the dialog layer).
    bool WaitForWall(D& screen)
    {
        // Each frame does one of three things before the update: it polls the running query chain,
        // finds the wall ready, or brings back a screen that has gone off with no transition
        // pending. With a millisecond of sleep per frame, the limit is at least 20 seconds, enough
        // for the query's thread and the server to get their turn.
        for (int frame = 0; frame < 20000; ++frame) {
            if (screen.GetQueryState() != QueryNone) {
                // The chain's end closes the connecting dialog (none is
                // shown here: its layout is not loaded).
                if (screen.GetQueryMachine().OnUpdateCurrentQuery() && screen.GetCurrentScreenState() == kScreenOff)
                    screen.ReturnFromDialog();
            } else if (screen.GetCurrentScreen() == 65 && screen.GetCurrentScreenState() == kScreenActive &&
                     !screen.IsTimeboardQueryRunning() && screen.GetTimeboardDetails()) {
                return true;
            } else if (screen.GetCurrentScreenState() == kScreenOff &&
                       screen.GetPendingTransition() == kNoScreenTransition) {
                screen.ReturnFromDialog();
            }
            screen.OnUpdate(qx::Timestep(zarntest::kScreenFrameMilliseconds));
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        // On a timeout the state of the layer and the target of each request are reported, which
        // shows whether the query was never sent, was refused or was not taken in.
        ADD_FAILURE() << "state " << screen.GetQueryState() << " screen " << screen.GetCurrentScreen() << " "
                      << screen.GetCurrentScreenState() << " running " << screen.IsTimeboardQueryRunning()
                      << " details " << static_cast<bool>(screen.GetTimeboardDetails()) << " asked "
                      << (m_Wall ? m_Wall->Asked().size() : 0) << " requests "
                      << (m_Server ? m_Server->Requests().size() : 0);
        if (m_Server)
            for (const auto& r : m_Server->Requests())
                ADD_FAILURE() << r.target;
        return false;
    }
    // Frames until the background wall query has ended.
    bool WaitForBackground(D& screen)
    {
        // True at once if nothing runs. It ends with the first frame that finds no query running,
        // so a follow-up may still be about to start; a test that expects one has to look at
        // Asked() as well.
        for (int frame = 0; frame < 20000 && screen.IsTimeboardQueryRunning(); ++frame) {
            screen.OnUpdate(qx::Timestep(zarntest::kScreenFrameMilliseconds));
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return !screen.IsTimeboardQueryRunning();
    }
    bool WaitForWaiting(size_t count)
    {
        // No frames are run here. The screen therefore stays exactly as it was while the request
        // travels to the gate.
        for (int k = 0; k < 20000 && m_Wall->Waiting() < count; ++k)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return m_Wall->Waiting() >= count;
    }
    std::vector<std::string> Rows() const
    {
        // The rows are those of the layer shown last. No list and an empty list both give an empty
        // vector, so a test that must tell them apart asks GetList() itself.
        std::vector<std::string> rows;
        if (m_Screen && m_Screen->GetList())
            for (const auto& item : m_Screen->GetList()->GetItems())
                rows.push_back(RowTexts(item));
        return rows;
    }
    static int32_t IdOf(const char* event) { return duelnet::DuelnetUtilities::GetEventIDFromName(W(event)); }

    gamedata::GameDescriptionComponent* m_Game = nullptr;
    // Declared before m_Progression so that it is destroyed after it.
    qx::serialization::Database m_Save;
    std::unique_ptr<gamedata::ProgressionManager> m_Progression;
    LayoutLayerFactory* m_Factory = nullptr;
    std::unique_ptr<zarntest::RecordingUIListener> m_Events;
    qx::testsupport::TempDir m_Data;
    webtest::WebTestRig m_Web;
    std::unique_ptr<support::LoopbackHttpsServer> m_Server;
    std::unique_ptr<WallService> m_Wall;
    bool m_Online = false;
    bool m_FromWall = false;
    int32_t m_ReturnEventID = 0;
    // Careers are numbered from 1 here as in the layer: 1 is the police career and 2 the racer
    // career.
    int m_ReturnCareer = 1;
    std::vector<std::string> m_Calls;
    // Declared last, so it is destroyed first even if TearDown has not dropped it.
    boost::shared_ptr<D> m_Screen;
};

// The first wall: from the menus the progression's event (on a fresh save
// the police career's first), from the event details the event shown,
// after a race from the wall that race's; the first fetch always asks for
// the police side.
TEST_F(DuelnetWallTest, TheFirstWallIsTheEntrysEventAndIsAlwaysAskedForThePoliceSide)
{
    struct Case {
        const char* name;
        int previous;
        const char* selected;  // the progression's selected event ("": as the save has it)
        bool afterRace;
        const char* returnEvent;
        int career;
        int tier;
        int event;
        const char* wall;
    };
    // The order matters. The progression is shared by the cases, and the first one has to run
    // before any other has selected an event. In the last case cop_e1 is selected, yet the return
    // event wins: racer_e5 is the second event of the second tier, hence tier 1 and event 1,
    // counted from 0.
    const Case cases[] = {
        {"from the menu on a fresh save", kMainMenuScreen, "", false, nullptr, 1, 0, 0, "cop_e1"},
        {"from the menu", kMainMenuScreen, "cop_e2", false, nullptr, 1, 0, 1, "cop_e2"},
        {"from the event details of a racer event", 7, "racer_e2", false, nullptr, 2, 0, 1, "racer_e2"},
        {"after a race from the wall", kMainMenuScreen, "cop_e1", true, "racer_e5", 2, 1, 1, "racer_e5"},
    };
    GoOnline();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (*c.selected)
            m_Progression->SetSelectedEventID(W(c.selected));
        m_FromWall = c.afterRace;
        m_ReturnEventID = c.returnEvent ? IdOf(c.returnEvent) : 0;
        // The service keeps the requests of all cases, so this case's share is what comes after
        // this count.
        const size_t asked = m_Wall->Asked().size();
        D& screen = Show(65, c.previous);
        ASSERT_TRUE(WaitForWall(screen));
        EXPECT_EQ(c.career, screen.GetCareer());
        EXPECT_EQ(c.tier, screen.GetTierIndex());
        EXPECT_EQ(c.event, screen.GetEventIndex());
        EXPECT_EQ(c.wall, S(screen.GetEventName()));
        EXPECT_TRUE(screen.IsTimeboardCop());
        const std::vector<std::string> all = m_Wall->Asked();
        const std::vector<std::string> wallsAsked(all.begin() + static_cast<long>(asked), all.end());
        // One request and no more, ending in " 1" for the police side. The two racer cases expect
        // the same.
        EXPECT_EQ(wallsAsked, std::vector<std::string>{std::to_string(IdOf(c.wall)) + " 1"});
        EXPECT_EQ(IdOf(c.wall), screen.GetTimeboardEventID());
        EXPECT_EQ(IdOf(c.wall), screen.GetSelectedEventID());
        EXPECT_EQ(3u, Rows().size());
        // The layer counts careers from 1 and the selector from 0, so career 2 is at index 1.
        EXPECT_EQ(c.career == 1 ? 0 : 1, screen.GetCareerSelector()->GetCurrentIndex());
        EXPECT_EQ(c.tier, screen.GetTierSelector()->GetCurrentIndex());
        EXPECT_EQ(c.event, screen.GetEventSelector()->GetCurrentIndex());
        EXPECT_EQ(2, screen.GetTierSelector()->GetItemCount());
        // The menu scene's camera is told the wall's career; the rows wear
        // its colour.
        EXPECT_FALSE(m_Events->TextsOf(1097).empty());
        // The colour is compared on each row's frame, which the layout had built with a colour of
        // its own.
        const qx::Color colour =
            c.career == 1 ? m_Factory->GetCopUIEntityColour() : m_Factory->GetRacerUIEntityColour();
        for (const auto& item : screen.GetList()->GetItems())
            EXPECT_EQ(colour.GetARGB(),
                      item->GetSubLayout()->referencedLayout()->GetColoredEntity(L"ROW_FRAME")->color.GetARGB());
    }
    // The ids run on from one career to the next without a gap: cop_e1 is 2000001, and the sixth
    // police event is followed by the first racer event, up to 2000011 for racer_e5.
    EXPECT_EQ(11, IdOf("racer_e5") - IdOf("cop_e1") + 1);
    EXPECT_EQ(2000001, IdOf("cop_e1"));
}

// The selectors' items: the careers, the career's tiers as "UI_TIER" ids
// numbered from 1, the tier's race names.
TEST_F(DuelnetWallTest, TheSelectorsHoldTheCareersTheTiersNumberedFromOneAndTheTiersRaces)
{
    // Without GoOnline no wall is fetched, so this checks that the selectors are filled from the
    // game description alone.
    D& screen = Show(65);
    ASSERT_TRUE(zarntest::WaitForScreenState(screen, kScreenActive, 65));
    ASSERT_TRUE(screen.GetCareerSelector() && screen.GetTierSelector() && screen.GetEventSelector());
    EXPECT_EQ("TEXT_COP", S(screen.GetCareerSelector()->GetCurrentItem()));
    EXPECT_EQ(2, screen.GetCareerSelector()->GetItemCount());
    EXPECT_EQ("UI_TIER1", S(screen.GetTierSelector()->GetCurrentItem()));
    EXPECT_EQ("cop_e1", S(screen.GetEventSelector()->GetCurrentItem()));
    EXPECT_EQ(3, screen.GetEventSelector()->GetItemCount());
    // Out of the menus' hands: the tier shown is the second.
    screen.GetTierSelector()->IncrementIndex();
    EXPECT_EQ("UI_TIER2", S(screen.GetTierSelector()->GetCurrentItem()));
    EXPECT_EQ("cop_t2", S(screen.GetTierName()));
    // The event position is kept: the second tier's first event.
    EXPECT_EQ("cop_e4", S(screen.GetEventName()));
    EXPECT_EQ("cop_e4", S(screen.GetEventSelector()->GetCurrentItem()));
    // The other career keeps the tier and event positions.
    screen.GetCareerSelector()->IncrementIndex();
    EXPECT_EQ(2, screen.GetCareer());
    EXPECT_EQ("racer_e4", S(screen.GetEventName()));
    EXPECT_EQ("racer_t2", S(screen.GetTierName()));
    // Exactly one career event in the whole test: the step of the tier sends none, and neither
    // does showing the screen without a wall.
    EXPECT_EQ(std::vector<std::string>{"1097 _ChangedCareerItemEvent"}, m_Events->TextsOf(1097));
}

// Rows in the answer's order: places 1, 2, 3 whatever "Position" says; the
// car of either career by its maker and model, none for an unknown one;
// 0 and 1 attempts "UI_ATTEMPT", more "UI_ATTEMPTS"; an empty wall or one of
// an event the game lacks shows "UI_NO_TIMEBOARD" without arrows.
TEST_F(DuelnetWallTest, RowsFollowTheAnswersOrderWithTheirCarsAndAttemptWords)
{
    GoOnline();
    const int copCar = duelnet::DuelnetUtilities::GetVehicleIDFromName(L"cop_car1");
    const int racerCar = duelnet::DuelnetUtilities::GetVehicleIDFromName(L"racer_car0");
    ASSERT_NE(0, copCar);
    ASSERT_NE(0, racerCar);
    // The sent positions 3, 1, 2 and 7 must come out as 1 to 4, and the attempts 0, 1, 2 and 14
    // fall on both sides of the change from one word to the other. 999 is an id that no car has.
    m_Wall->SetRows(IdOf("cop_e1"), {{"Zed", copCar, "0:58.10", 3, 0},
                                     {"Amy", racerCar, "1:02.00", 1, 1},
                                     {"Kit", 999, "201 mph", 2, 2},
                                     {"Lou", copCar, "1:10.5", 7, 14}});
    D& screen = Show(65);
    ASSERT_TRUE(WaitForWall(screen));
    EXPECT_EQ(Rows(), (std::vector<std::string>{"Zed|Maker cop_car1 Model cop_car1|0:58.10|0 UI_ATTEMPT|1",
                                                "Amy|Maker racer_car0 Model racer_car0|1:02.00|1 UI_ATTEMPT|2",
                                                "Kit||201 mph|2 UI_ATTEMPTS|3",
                                                "Lou|Maker cop_car1 Model cop_car1|1:10.5|14 UI_ATTEMPTS|4"}));
    const LayoutPtr layout = screen.GetCurrentLayout();
    EXPECT_EQ("", TextOf(layout, L"NO_RESULTS"));
    EXPECT_TRUE(layout->GetEntity(L"ARROW_UP")->visible);
    EXPECT_TRUE(layout->GetEntity(L"ARROW_DOWN")->visible);
    // The row that is part of the layout is hidden while the list shows its own rows.
    EXPECT_FALSE(layout->GetEntity(L"UI_LIST_BUTTON_1")->visible);

    struct Case {
        const char* name;
        int32_t eventId;
        size_t rows;
    };
    // 2000040 lies beyond the game's last event, 2000011. Its two rows are well formed, so it is
    // the unknown event alone that keeps them off the screen.
    const Case empty[] = {{"no rows", IdOf("cop_e1"), 0}, {"an event the game lacks", 2000040, 2}};
    for (const Case& c : empty) {
        SCOPED_TRACE(c.name);
        std::vector<boost::shared_ptr<duelnet::TimeboardRowDetails>> rows;
        for (size_t k = 0; k < c.rows; ++k)
            rows.push_back(boost::make_shared<duelnet::TimeboardRowDetails>(L"P", copCar, L"h", L"1", 1, 1, false));
        // The details are put in directly, so this part needs no request and both cases run on the
        // layer already shown.
        screen.SetTimeboardDetails(boost::make_shared<duelnet::TimeboardDetails>(rows, c.eventId));
        screen.InitializeTimeboard();
        EXPECT_TRUE(Rows().empty());
        EXPECT_EQ("UI_NO_TIMEBOARD", TextOf(layout, L"NO_RESULTS"));
        EXPECT_FALSE(layout->GetEntity(L"ARROW_UP")->visible);
        EXPECT_FALSE(layout->GetEntity(L"ARROW_DOWN")->visible);
    }
    // No wall at all: the list stays as it is.
    const boost::shared_ptr<List> before = screen.GetList();
    screen.SetTimeboardDetails(boost::shared_ptr<duelnet::TimeboardDetails>());
    screen.InitializeTimeboard();
    // The same pointer, not just equal rows: without details the list isn't even built again.
    EXPECT_EQ(before, screen.GetList());
}

// Three picks while a wall query runs: one follow-up, for the last pick,
// once that query has ended; the refresh asks for the shown wall again and
// is refused while a query runs, as OK is.
TEST_F(DuelnetWallTest, ThreePicksDuringAQueryGiveExactlyOneFollowUpForTheLastPick)
{
    GoOnline();
    D& screen = Show(65);
    ASSERT_TRUE(WaitForWall(screen));
    ASSERT_EQ(1u, m_Wall->Asked().size());
    // The gate closes before the refresh, so its query is certain to be still running during all
    // the picks below.
    m_Wall->Close();
    EXPECT_TRUE(screen.OnTimeboardPressed()) << "the refresh";
    ASSERT_TRUE(screen.IsTimeboardQueryRunning());
    // Without this wait the count of two requests further down could be read before the refresh
    // had reached the server.
    ASSERT_TRUE(WaitForWaiting(1));
    const LayoutPtr layout = screen.GetCurrentLayout();
    EXPECT_EQ("UI_CONNECT_DUELNET", TextOf(layout, L"NO_RESULTS"));
    EXPECT_FALSE(layout->GetEntity(L"ARROW_UP")->visible);
    // The list is dropped while the query runs, so rows of the old wall can't be taken for the new
    // one.
    EXPECT_FALSE(screen.GetList());
    EXPECT_FALSE(screen.OnTimeboardPressed());
    EXPECT_FALSE(screen.OnOKPressed());
    // Picks: event 2, event 3, then the second tier (its third event).
    screen.GetEventSelector()->IncrementIndex();
    screen.GetEventSelector()->IncrementIndex();
    screen.GetTierSelector()->IncrementIndex();
    EXPECT_EQ("cop_e6", S(screen.GetEventName()));
    EXPECT_EQ(IdOf("cop_e6"), screen.GetSelectedEventID());
    EXPECT_EQ(IdOf("cop_e1"), screen.GetTimeboardEventID());
    // A few frames give a follow-up that starts too early the chance to show itself in the count.
    for (int k = 0; k < 5; ++k)
        screen.OnUpdate(qx::Timestep(zarntest::kScreenFrameMilliseconds));
    EXPECT_EQ(2u, m_Wall->Asked().size()) << "nothing more while the refresh runs";
    m_Wall->Open();
    ASSERT_TRUE(WaitForBackground(screen));
    // The refresh may have ended with the follow-up not yet sent, so a single wait is not enough.
    // This goes on until a third request has arrived and nothing runs, for at most 200 rounds.
    for (int k = 0; k < 200 && (screen.IsTimeboardQueryRunning() || m_Wall->Asked().size() < 3); ++k) {
        ASSERT_TRUE(WaitForBackground(screen));
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_TRUE(WaitForBackground(screen));
    const std::string one = std::to_string(IdOf("cop_e1"));
    const std::string six = std::to_string(IdOf("cop_e6"));
    // The opening wall, the refresh and the one follow-up. cop_e2 and cop_e3, picked on the way,
    // are not asked for.
    EXPECT_EQ(m_Wall->Asked(), (std::vector<std::string>{one + " 1", one + " 1", six + " 1"}));
    EXPECT_EQ(IdOf("cop_e6"), screen.GetTimeboardEventID());
    EXPECT_EQ(3u, Rows().size());
    // The refresh icon is back at its upright angle once no query runs.
    EXPECT_EQ(0.0f, screen.GetCurrentContainer()
                        ->GetAnimatedEntity(layout->GetEntity(L"ICON_REFRESH"))
                        ->GetAngle());
    // Back to the first tier (its third event), then the career already
    // shown: no event, no query; the other: its side.
    screen.GetTierSelector()->IncrementIndex();
    ASSERT_TRUE(WaitForBackground(screen));
    EXPECT_EQ(m_Wall->Asked().back(), std::to_string(IdOf("cop_e3")) + " 1");
    m_Events->Clear();
    // The handler is called directly, as a selector would not report the item it already shows.
    // The listener was cleared just before, so any event found would come from this call.
    screen.OnCareerItemChanged(L"TEXT_COP", 0);
    EXPECT_TRUE(m_Events->TextsOf(1097).empty());
    EXPECT_FALSE(screen.IsTimeboardQueryRunning());
    screen.GetCareerSelector()->IncrementIndex();
    EXPECT_EQ(1u, m_Events->TextsOf(1097).size());
    ASSERT_TRUE(WaitForBackground(screen));
    // Here the request ends in " 0": after a pick the side follows the career, unlike on the first
    // fetch.
    EXPECT_EQ(m_Wall->Asked().back(), std::to_string(IdOf("racer_e3")) + " 0")
        << "the same tier and event positions of the racer career";
}

// OK on the wall races the chosen event with the chosen selection unless
// it is locked, when the cheat "Progression/Ignore Locked" lets it race.
TEST_F(DuelnetWallTest, OKRacesTheChosenEventAndALockedOneOnlyWithTheCheat)
{
    struct Case {
        const char* name;
        bool secondTier;
        bool cheat;
        bool races;
    };
    const Case cases[] = {
        {"an unlocked event", false, false, true},
        {"a locked event", true, false, false},
        {"a locked event with the cheat", true, true, true},
    };
    // The cheat is pressed through the debug menu by its path, so the menu has to exist first. The
    // name given here is the first part of that path.
    qx::debug::ActionList::Init();
    debug::Cheats::GetInstance()->OnInitialiseDebugMenu(L"Cheats");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_Calls.clear();
        m_FromWall = false;
        debug::Cheats::GetInstance()->IgnoreLocked = false;
        if (c.cheat)
            ASSERT_TRUE(qx::debug::DebugMenuConsole::Press(L"Cheats/Progression/Ignore Locked"));
        // Each case starts from the police career, so a race visibly moves the selection to the
        // racer career, and the locked case can show that it stayed.
        m_Progression->SetSelectedCareer(gamedata::CareerType::Cop);
        m_Progression->SetSelectedEventID(L"cop_e1");
        // The racer's car chosen in car select: the race's car (the
        // selected career's selected car).
        m_Progression->SetSelectedCar(L"racer_car1");
        ASSERT_EQ("racer_car1", S(m_Progression->GetSelectedCar(gamedata::CareerType::Racer)));
        D& screen = Show(65);
        ASSERT_TRUE(zarntest::WaitForScreenState(screen, kScreenActive, 65));
        // The racer career's second tier, second event.
        screen.GetCareerSelector()->IncrementIndex();
        if (c.secondTier)
            screen.GetTierSelector()->IncrementIndex();
        screen.GetEventSelector()->IncrementIndex();
        const std::string event = c.secondTier ? "racer_e5" : "racer_e2";
        ASSERT_EQ(event, S(screen.GetEventName()));
        EXPECT_EQ(!c.secondTier, m_Progression->IsEventUnlocked(W(event)));
        // The colours depend on the lock alone: the case with the cheat expects the grey button
        // too, although its event can be raced.
        EXPECT_EQ(c.secondTier, screen.GetRaceButton()->GetBaseColour() != screen.GetRaceButton()->GetIconColour())
            << "the locked event's race button is greyed";
        // OK is refused while a wall query counts as running, so the flag is cleared to leave the
        // lock as the only thing that decides.
        screen.SetTimeboardQueryRunning(false);
        // True for the locked event as well: the press is handled, by a dialog instead of a race.
        EXPECT_TRUE(screen.OnOKPressed());
        if (c.races) {
            // The order is part of the check: the race is marked as coming from the wall before
            // its event is loaded, and the usage is logged last.
            EXPECT_EQ(m_Calls, (std::vector<std::string>{"from wall", "load " + event,
                                                         "usage 1394 15 " +
                                                             std::string(c.secondTier ? "racer_t2" : "racer_t1") +
                                                             " 15 " + event}));
            EXPECT_EQ(gamedata::CareerType::Racer, m_Progression->GetSelectedCareer());
            EXPECT_EQ("racer_car1", S(m_Progression->GetSelectedCar(m_Progression->GetSelectedCareer())));
            EXPECT_EQ(event, S(m_Progression->GetSelectedEventID()));
            EXPECT_EQ(c.secondTier ? "racer_t2" : "racer_t1",
                      S(m_Progression->GetSelectedTierID(gamedata::CareerType::Racer)));
            EXPECT_EQ(IdOf(event.c_str()), m_ReturnEventID) << "the wall to come back to";
            EXPECT_FALSE(screen.GetDialogOptions());
        } else {
            EXPECT_TRUE(m_Calls.empty()) << ::testing::PrintToString(m_Calls);
            EXPECT_EQ(gamedata::CareerType::Cop, m_Progression->GetSelectedCareer()) << "no selection changes";
            ASSERT_TRUE(screen.GetDialogOptions());
            EXPECT_EQ("UI_DUELNET_EVENT_LOCKED", S(screen.GetDialogOptions()->message));
        }
    }
}

// Hostile wall answers through the screen: the chain ends (the service's
// error page as the unreadable-answer error), and what is shown is rows of
// the answer's texts or the no-wall text (also for an answer that held no
// wall at all, which the query takes for success), never more rows than
// sent.
TEST_F(DuelnetWallTest, HostileWallAnswersEndTheQueryAndShowRowsOrNoWall)
{
    GoOnline();
    // The two counters make sure that the bodies reach both outcomes. Without them the test would
    // pass if all the answers were refused.
    int refused = 0;
    int withRows = 0;
    for (const support::HostileBody& body : support::ComparisonRoutes::HostileBodies(support::ComparisonRoute::Timeboard)) {
        SCOPED_TRACE(body.name);
        m_Wall->SetRawAnswer(body.body);
        SignIn();
        D& screen = Show(65);
        bool ended = false;
        // WaitForWall can't be used, because it waits for wall details and some of these answers
        // hold none. This loop waits for the end of the query chain alone.
        for (int frame = 0; frame < 20000 && !ended; ++frame) {
            if (screen.GetQueryState() != QueryNone && screen.GetQueryMachine().OnUpdateCurrentQuery() &&
                screen.GetCurrentScreenState() == kScreenOff)
                screen.ReturnFromDialog();
            ended = screen.GetQueryState() == QueryNone;
            screen.OnUpdate(qx::Timestep(zarntest::kScreenFrameMilliseconds));
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ASSERT_TRUE(ended);
        // The result is left unchecked on purpose: a refused answer need not lead to an active
        // wall, and the query's result below decides what is tested.
        zarntest::WaitForScreenState(screen, kScreenActive, 65, 120);
        if (screen.GetQueryResult(QueryTimeboard) != ResultSucceeded) {
            ++refused;
            continue;
        }
        const std::vector<std::string> rows = Rows();
        withRows += rows.empty() ? 0 : 1;
        EXPECT_LE(rows.size(), 2u) << "the shape holds two rows";
        if (rows.empty())
            EXPECT_EQ("UI_NO_TIMEBOARD", TextOf(screen.GetCurrentLayout(), L"NO_RESULTS"));
        // A bar is missing only when player, car, time and attempts are all empty, so this asks
        // for something besides the position. The message is cut to 80 characters because a body
        // may hold very long texts.
        for (const std::string& row : rows)
            EXPECT_NE(std::string::npos, row.find('|')) << row.substr(0, 80);
    }
    EXPECT_GT(refused, 0) << "the error pages are no wall";
    EXPECT_GT(withRows, 0) << "odd but readable answers still show their rows";
}

// Car select from the wall and back: the progression's career before it is
// restored and the same wall is shown.
TEST_F(DuelnetWallTest, CarSelectFromTheWallAndBackRestoresTheCareerAndTheWall)
{
    GoOnline();
    m_Progression->SetSelectedCareer(gamedata::CareerType::Cop);
    D& screen = Show(65);
    ASSERT_TRUE(WaitForWall(screen));
    // The career step gives racer_e1 and the event step racer_e2, so the wall's career differs
    // from the progression's, which is still the police one.
    screen.GetCareerSelector()->IncrementIndex();
    screen.GetEventSelector()->IncrementIndex();
    ASSERT_TRUE(WaitForBackground(screen));
    ASSERT_EQ(IdOf("racer_e2"), screen.GetTimeboardEventID());
    m_Events->Clear();
    // The press stores the progression's career and the wall's event for the way back, and only
    // then can the progression take the wall's career, so that car select offers the right cars.
    EXPECT_TRUE(screen.OnCarSelectPressed());
    EXPECT_EQ(1, m_ReturnCareer);
    EXPECT_EQ(IdOf("racer_e2"), m_ReturnEventID);
    EXPECT_EQ(gamedata::CareerType::Racer, m_Progression->GetSelectedCareer());
    EXPECT_EQ(26, screen.GetTargetScreen());

    const size_t asked = m_Wall->Asked().size();
    // A new layer that comes from screen 26, as after choosing a car. What it knows of the earlier
    // wall it has from the stored return values.
    D& back = Show(65, 26);
    ASSERT_TRUE(WaitForWall(back));
    // Two careers side by side: the progression gets its police career back, while the wall stays
    // on the racer career.
    EXPECT_EQ(gamedata::CareerType::Cop, m_Progression->GetSelectedCareer());
    EXPECT_EQ(2, back.GetCareer());
    EXPECT_EQ("racer_e2", S(back.GetEventName()));
    EXPECT_EQ(IdOf("racer_e2"), back.GetTimeboardEventID());
    ASSERT_EQ(asked + 1, m_Wall->Asked().size());
    // A fresh layer makes a first fetch, so the racer event is asked for with the police side
    // again.
    EXPECT_EQ(std::to_string(IdOf("racer_e2")) + " 1", m_Wall->Asked().back());
}

// Car select has no busy check: the layer goes while its wall query waits
// on the service. Its query is let go without waiting and ends on its own
// thread; the next layer's wall comes in as usual.
TEST_F(DuelnetWallTest, ALayerThatGoesWhileItsWallQueryRunsLetsItEndAndTheNextWallComes)
{
    GoOnline();
    D& screen = Show(65);
    ASSERT_TRUE(WaitForWall(screen));
    m_Wall->Close();
    screen.GetEventSelector()->IncrementIndex();
    ASSERT_TRUE(screen.IsTimeboardQueryRunning());
    // The request has to be at the gate before the layer goes, or the layer might leave with
    // nothing under way.
    ASSERT_TRUE(WaitForWaiting(1));
    // Accepted during a running query, where the refresh and OK are refused.
    EXPECT_TRUE(screen.OnCarSelectPressed());
    m_Screen.reset();
    // Still held at the gate, so destroying the layer did not wait for the answer. Had it waited,
    // it would have sat there until the gate's 20 seconds were over and the count would be 0.
    EXPECT_EQ(1u, m_Wall->Waiting()) << "gone without waiting for the answer";
    m_Wall->Open();
    // The old request passes the gate before the next layer starts, so the two queries don't meet
    // at the service.
    for (int k = 0; k < 20000 && m_Wall->Waiting() > 0; ++k)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    D& next = Show(65, 25);
    ASSERT_TRUE(WaitForWall(next));
    // The press on car select stored the pick as the return event, so the next layer opens on
    // cop_e2 although the answer for it never reached the first one.
    EXPECT_EQ("cop_e2", S(next.GetEventName()));
    EXPECT_EQ(3u, Rows().size());
}

}  // namespace walltest
}  // namespace ui
}  // namespace zarn
