// The new-car screen over recording services: the car's name and the
// question, the career's jingle and colour, what each answer selects and
// saves and where it leads, answers outside the active state, a confirm
// without a car, and the events that pass through to the showroom.

#include "zarn/ui/ShowroomLayoutLayer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <boost/make_shared.hpp>

#include "ScreenTestKit.h"
#include "qx/PointerEvent.h"
#include "qx/layout/Layout.h"
#include "qx/layout/MutableText.h"
#include "qx/layout/text/TextManager.h"
#include "qx/componentsold/Actor.h"
#include "support/LayoutBuilder.h"
#include "support/MemoryFileSystem.h"
#include "support/StringTableBuilder.h"
#include "zarn/car/description/CarDescriptionComponent.h"
#include "zarn/sound/Sound.h"
#include "zarn/ui/LayoutContainer.h"
#include "zarn/ui/LayoutLayerFactory.h"
#include "zarn/ui/ScreenIds.h"

namespace zarn {
namespace ui {
namespace showroomtest {

using support::At;
using support::LayoutBuilder;
typedef std::vector<std::string> Lines;

// Stands in for the screen's services: the fields are the answers a test gives them, and calls
// keeps what the screen asked for, in order. Comparing the whole list also catches extra calls and
// calls in the wrong order.
struct Record {
    int career = 2;
    bool quickRaceReady = true;
    bool newEvents = false;
    bool friendsRace = false;
    std::vector<std::string> calls;

    // The lambdas hold this record's address, so the record has to stay where it is for as long as
    // a screen uses the services. The fields are read when a service is called, not when it is
    // made.
    ShowroomLayoutLayer::Services Services()
    {
        ShowroomLayoutLayer::Services s;
        // Copied into each logging service; every copy still appends to this one record's calls.
        const auto log = [this](const std::string& call) { calls.push_back(call); };
        s.m_GetSelectedCareer = [this] { return career; };
        s.m_StartMenuMusic = [log] { log("menu music"); };
        s.m_MakeSound = [log](const qx::String& id) {
            log("sound " + qx::StringToStdString(id));
            // An id the audio system does not know: a sound that never plays.
            return boost::make_shared<sound::Sound>(L"test/none/none", Vectormath::Aos::Vector3(0.0f, 0.0f, 0.0f),
                                                    false);
        };
        s.m_IsQuickRaceReady = [this] { return quickRaceReady; };
        s.m_SetQuickRaceCar = [log](const qx::String& car) { log("quick race car " + qx::StringToStdString(car)); };
        s.m_SetSelectedCar = [log](const qx::String& car) { log("car " + qx::StringToStdString(car)); };
        // Logged and reported as a success, so the tests here cover just the path where saving
        // works.
        s.m_SaveGame = [log] {
            log("save");
            return true;
        };
        s.m_HasNewEventUnlocks = [this] { return newEvents; };
        s.m_IsFriendsRace = [this] { return friendsRace; };
        s.m_LoadMenus = [log](int mode) { log("menus " + std::to_string(mode)); };
        return s;
    }
};

class ShowroomLayoutLayerTest : public ::testing::Test {
protected:
    // The factory is reset before the layouts load, and a fatal failure in either step keeps the
    // test body from running.
    void SetUp() override
    {
        m_Factory = zarntest::ResetScreenFactory();
        ASSERT_NE(nullptr, m_Factory);
        ASSERT_TRUE(zarntest::LoadScreenTestLayouts());
        m_Files.Files().AddFile(L"/showroom_strings.bin", support::StringTableBuilder()
                                                              .Pair("CAR_MAKER", "Vantor")
                                                              .Pair("CAR_MODEL", "GT")
                                                              .Pair("UI_USE_UNLOCKED_CAR", "Use this car now?")
                                                              .Build());
        qx::TextManager::GetInstance()->LoadStringTable(L"/showroom_strings.bin");
        m_Actor = boost::make_shared<qx::componentsold::Actor>(L"new_car");
        car::CarDescriptionComponent* description = new car::CarDescriptionComponent();
        // The actor gets the description through the base pointer type, while m_Car below is a
        // typed pointer to the same object, so the fields set through it are the ones the actor's
        // component holds.
        m_Actor->AddComponent(qx::componentsold::component_ptr<qx::componentsold::Component>(description));
        m_Car = qx::componentsold::component_ptr<car::CarDescriptionComponent>(description, m_Actor);
        // Maker and model are string ids which the table above turns into "Vantor" and "GT". The
        // car's own id is plain and comes back unchanged in the recorded calls.
        m_Car->m_Manufacturer = L"CAR_MAKER";
        m_Car->m_Model = L"CAR_MODEL";
        m_Car->m_ID = L"racer_car_2";
    }
    void TearDown() override
    {
        m_Screen.reset();
        m_Factory->ClearEventListeners();
        m_Factory->ClearScreenStack();
    }
    // Builds a fresh screen in place of any earlier one, so a test can call it once for each case.
    // The car is set before OnConstruction; with active false no update runs, which leaves the
    // screen in its opening transition.
    ShowroomLayoutLayer& Show(bool withCar = true, bool active = true)
    {
        const boost::shared_ptr<qx::layout::Layout> button =
            LayoutBuilder(L"BUTTON").Fill(L"BACK", At(0, 0), At(0, 0, 1, 1)).Build();
        // The container below is 1024 by 768 at the origin, so these positions are also pointer
        // coordinates: BTN_CANCEL spans 256 to 320 by 600 to 664, with its centre at (288, 632).
        const boost::shared_ptr<qx::layout::Layout> layout =
            LayoutBuilder(L"UI_CONFIRMATION_SHOWROOM")
                .Text(L"UI_CAR_TXT_BRANDS_MODEL", At(200, 100), At(824, 160), L"")
                .Text(L"NOTIFICATION", At(200, 500), At(824, 560), L"")
                .Sub(L"BTN_CANCEL", button, At(256, 600), At(320, 664))
                .Sub(L"BTN_OK_GREEN", button, At(584, 600), At(792, 680))
                .Build();
        m_Screen = boost::make_shared<ShowroomLayoutLayer>(kShowroomScreen, m_Record.Services());
        m_Screen->AddLayout(kShowroomScreen, boost::make_shared<LayoutContainer>(boost::shared_ptr<qx::TexturePack>(),
                                                                                  layout, 0, 0, 1024, 768,
                                                                                  qx::Color::WHITE));
        if (withCar)
            m_Screen->SetCarDescription(m_Car);
        m_Screen->OnConstruction();
        if (active) {
            // An EXPECT, as the fatal ASSERT macros need a function returning void. The wait gives
            // up after 600 frames of 17 ms, about 10 seconds of screen time.
            EXPECT_TRUE(zarntest::WaitForScreenState(*m_Screen, kScreenActive));
        }
        return *m_Screen;
    }
    // A missing entity reads as "-", which keeps it apart from an entity whose text is still
    // empty, as both texts are when the layout is built.
    std::string Text(const wchar_t* name) const
    {
        const auto text = m_Screen->GetCurrentLayout()->GetEntityRef<qx::layout::MutableText>(name);
        return text ? qx::StringToStdString(text->text) : std::string("-");
    }

    qx::testsupport::MountedMemoryFileSystem m_Files{L"/"};
    LayoutLayerFactory* m_Factory = nullptr;
    boost::shared_ptr<qx::componentsold::Actor> m_Actor;
    qx::componentsold::component_ptr<car::CarDescriptionComponent> m_Car;
    // Declared before m_Screen and so destroyed after it, because the screen's services point into
    // this record.
    Record m_Record;
    boost::shared_ptr<ShowroomLayoutLayer> m_Screen;
};

// Neither text is in the layout, where both start empty: the screen fills them in from the string
// table, joining maker and model with a space.
TEST_F(ShowroomLayoutLayerTest, TheScreenNamesTheCarAndAsks)
{
    Show();
    EXPECT_EQ("Vantor GT", Text(L"UI_CAR_TXT_BRANDS_MODEL"));
    EXPECT_EQ("Use this car now?", Text(L"NOTIFICATION"));
}

TEST_F(ShowroomLayoutLayerTest, TheJingleAndTheColourAreTheCareers)
{
    const struct {
        int career;
        const char* sound;
        bool copColour;
    } cases[] = {{1, "sound ui/unique/car_unlock/cop", true}, {2, "sound ui/unique/car_unlock/racer", false}};
    for (const auto& c : cases) {
        // Assigned in place: the address that the previous case's screen holds stays valid until
        // Show replaces that screen.
        m_Record = Record();
        m_Record.career = c.career;
        Show();
        // The list covers construction and the whole opening transition, so the music and the
        // jingle are each started once, the music first.
        EXPECT_EQ((Lines{"menu music", c.sound}), m_Record.calls);
        const qx::Color expected =
            c.copColour ? m_Factory->GetCopUIEntityColour() : m_Factory->GetRacerUIEntityColour();
        EXPECT_EQ(expected, m_Screen->GetCurrentLayoutEntityColour());
        // A jingle that is not playing is let go.
        m_Screen->OnUpdate(qx::Timestep(17));
        EXPECT_FALSE(m_Screen->GetUnlockSound());
    }
}

// Confirming selects the car, saves and then loads the menus; declining goes straight to the
// menus. The friends flag turns mode 3 into 8, but new events win over it when declining. Without
// quick race ready just the quick race call drops out, and without a car a confirm changes and
// saves nothing.
TEST_F(ShowroomLayoutLayerTest, EachAnswerSelectsSavesAndLeadsWhereItShould)
{
    const struct {
        const char* name;
        bool confirm, quickRaceReady, newEvents, friendsRace, withCar;
        Lines calls;
    } cases[] = {
        {"use it", true, true, false, false, true,
         {"quick race car racer_car_2", "car racer_car_2", "save", "menus 3"}},
        {"use it, no quick race", true, false, false, false, true, {"car racer_car_2", "save", "menus 3"}},
        {"use it, from friends", true, true, false, true, true,
         {"quick race car racer_car_2", "car racer_car_2", "save", "menus 8"}},
        {"keep the old, from friends with news", false, true, true, true, true, {"menus 3"}},
        {"keep the old, from friends", false, true, false, true, true, {"menus 8"}},
        {"use it without a car", true, true, false, false, false, {"menus 3"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        m_Record = Record();
        m_Record.quickRaceReady = c.quickRaceReady;
        m_Record.newEvents = c.newEvents;
        m_Record.friendsRace = c.friendsRace;
        Show(c.withCar);
        // Drops the music and jingle logged while the screen opened, so the comparison sees the
        // answer's calls alone.
        m_Record.calls.clear();
        EXPECT_TRUE(c.confirm ? m_Screen->OnConfirmPressed() : m_Screen->OnDeclinePressed());
        EXPECT_EQ(c.calls, m_Record.calls);
        // The press itself starts the closing transition, with no update between, and that state
        // is what makes the further answers below return false.
        EXPECT_EQ(kScreenTransitioningOut, m_Screen->GetCurrentScreenState());
        // A second answer while it goes does nothing.
        EXPECT_FALSE(m_Screen->OnConfirmPressed());
        EXPECT_FALSE(m_Screen->OnDeclinePressed());
        EXPECT_EQ(c.calls, m_Record.calls);
    }
}

// The point (100, 300) lies on neither button, so both its events are left for others. A press at
// (288, 632), the centre of BTN_CANCEL, is consumed.
TEST_F(ShowroomLayoutLayerTest, OnlyATapOnAButtonIsTakenFromTheShowroom)
{
    Show();
    EXPECT_FALSE(m_Screen->OnEvent(qx::PointerPressEvent(100, 300, 0)));
    EXPECT_FALSE(m_Screen->OnEvent(qx::PointerReleaseEvent(100, 300, 0)));
    EXPECT_TRUE(m_Screen->OnEvent(qx::PointerPressEvent(288, 632, 0)));
    // Cleared between press and release, so the recorded call must come from the release:
    // declining with neither news nor a friends race gives mode 3.
    m_Record.calls.clear();
    m_Screen->OnEvent(qx::PointerReleaseEvent(288, 632, 0));
    EXPECT_EQ((Lines{"menus 3"}), m_Record.calls);
}

// No update has run, so the screen is still opening; both answers are turned down and no service
// is called.
TEST_F(ShowroomLayoutLayerTest, AnAnswerBeforeTheScreenIsActiveDoesNothing)
{
    Show(true, false);
    EXPECT_EQ(kScreenTransitioningIn, m_Screen->GetCurrentScreenState());
    m_Record.calls.clear();
    EXPECT_FALSE(m_Screen->OnConfirmPressed());
    EXPECT_FALSE(m_Screen->OnDeclinePressed());
    EXPECT_TRUE(m_Record.calls.empty());
}

}  // namespace showroomtest
}  // namespace ui
}  // namespace zarn
