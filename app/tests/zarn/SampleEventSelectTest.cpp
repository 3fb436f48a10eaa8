// The event maps and the details on the generated content: the factory
// preloads the screen with the content's layouts, a police map shows six
// markers, tabs and clouds, a marker's details show the star lines, and
// accept there hands the event loader that event; the game description
// has two careers of four tiers of six events and every event type of
// the star texts.

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include <boost/make_shared.hpp>

#include "LayoutDataLoad.h"
#include "SampleContentTool.h"
#include "microedition/m3g/Loader.h"
#include "microedition/qx/m3g/ObjectCache.h"
#include "qx/LayerStack.h"
#include "qx/Orientation.h"
#include "qx/VFS.h"
#include "qx/componentsold/Actor.h"
#include "qx/componentsold/SceneDeserializer.h"
#include "qx/layout/AbstractText.h"
#include "qx/layout/Layout.h"
#include "qx/layout/SubLayout.h"
#include "qx/serialization/Database.h"
#include "support/TempDir.h"
#include "ui/ScreenTestKit.h"
#include "zarn/ComponentTypes.h"
#include "zarn/event/description/RaceDescriptionComponent.h"
#include "zarn/event/strings/EventStringDescription.h"
#include "zarn/gamedata/CareerDescriptionComponent.h"
#include "zarn/gamedata/GameDescriptionComponent.h"
#include "zarn/gamedata/ProgressionManager.h"
#include "zarn/gamedata/TierDescriptionComponent.h"
#include "zarn/ui/EventSelectLayoutLayer.h"
#include "zarn/ui/LayoutLayerFactory.h"

namespace {

namespace cs = qx::componentsold;
using zarn::ui::EventSelectLayoutLayer;

std::string S(const qx::String& text)
{
    return qx::StringToStdString(text);
}

// Members are destroyed in reverse order of declaration, so m_Progression goes before the m_Save
// and m_Root it was built on, and m_Cache and m_Dir outlast them all. Keep that order when adding
// fields.
class SampleEventSelectTest : public ::testing::Test {
protected:
    // Each step feeds the next: the component types and the mount must be in place before the
    // prefab is read, and the game description before the progression is made. A failed ASSERT
    // leaves SetUp early; gtest then skips the test body but still runs TearDown.
    void SetUp() override
    {
        zarn::RegisterComponentTypes();
        ASSERT_TRUE(zarntest::MountSampleContentAsTheApplication(m_Dir));
        m3g::Loader::SetDefaultObjectCache(&m_Cache);
        m_Factory = zarntest::ResetScreenFactory();
        ASSERT_TRUE(m_Factory);
        ASSERT_TRUE(zarntest::LoadLayoutData(L"/published/layoutdata/layouts.xml.sb"));
        m_Root = cs::SceneDeserializer::DeserializePrefab(L"/published/game/game.prefabs.sb", L"root", m_Cache,
                                                          cs::AssetCollection::AssetFilter());
        ASSERT_TRUE(m_Root);
        m_Game = cs::component_ptr_cast<zarn::gamedata::GameDescriptionComponent>(
                     m_Root->GetComponent(zarn::gamedata::GameDescriptionComponent::Type()))
                     .get();
        ASSERT_TRUE(m_Game);
        m_Progression = boost::make_shared<zarn::gamedata::ProgressionManager>(m_Game, &m_Save);
        m_Progression->LoadProgression();
        m_Progression->InitProgression();
        // The career is chosen before a screen exists, so the map opened later is a police one.
        m_Progression->SetSelectedCareer(zarn::gamedata::CareerType::Cop);
        // The provider captures the fixture by pointer and reads its members only when it is
        // called, so it must not outlive the test.
        EventSelectLayoutLayer::SetServicesProvider([this] {
            EventSelectLayoutLayer::Services services;
            services.progression = m_Progression;
            services.game = m_Game;
            services.save = [this] { m_Calls.push_back("save"); };
            // Nothing is really loaded: the call is only noted, with the event's id, so the test
            // can tell which event was asked for.
            services.loadEvent = [this](const EventSelectLayoutLayer::RacePtr& race) {
                m_Calls.push_back("load " + S(race->GetEventID()));
            };
            return services;
        });
    }
    void TearDown() override
    {
        EventSelectLayoutLayer::SetServicesProvider(EventSelectLayoutLayer::ServicesProvider());
        // Null when SetUp stopped before the factory was made.
        if (m_Factory) {
            m_Factory->ReleaseEventSelect();
            m_Factory->ClearTexturePacks();
        }
        zarntest::ResetScreenFactory();
        // The loader was given the address of m_Cache, which is destroyed with the fixture.
        m3g::Loader::SetDefaultObjectCache(nullptr);
        qx::VFS::GetVFS()->Clear();
    }

    qx::testsupport::TempDir m_Dir;
    qx::m3g::ObjectCache m_Cache;
    zarn::ui::LayoutLayerFactory* m_Factory = nullptr;
    boost::shared_ptr<cs::Actor> m_Root;
    // Borrowed from the actor in m_Root, which has to stay alive as long as this is used.
    zarn::gamedata::GameDescriptionComponent* m_Game = nullptr;
    qx::serialization::Database m_Save;
    boost::shared_ptr<zarn::gamedata::ProgressionManager> m_Progression;
    // Service calls in the order they came, as "save" or "load <event id>".
    std::vector<std::string> m_Calls;
};

TEST_F(SampleEventSelectTest, BothCareersHaveFourTiersOfSixEventsAndEveryStarType)
{
    // Shared by both careers: a type counts as present when either side has an event of it.
    std::set<int> types;
    for (const auto career : {zarn::gamedata::CareerType::Cop, zarn::gamedata::CareerType::Racer}) {
        const auto& description = m_Game->GetCareerDescription(career);
        ASSERT_TRUE(description);
        ASSERT_EQ(4u, description->m_TierIDs.size());
        for (const auto& tier : description->m_TierDescriptions) {
            ASSERT_TRUE(tier);
            EXPECT_EQ(6u, tier->m_EventIDs.size()) << S(tier->m_TierID);
            for (const auto& race : tier->m_RaceDescriptions)
                types.insert(zarn::event::EventStringDescription::GetEventType(race->GetRaceTypeFilename(), career));
        }
    }
    // A set counts 0 or 1, so repeated types do no harm. A type outside 1 to 9 would go unnoticed
    // here.
    for (int type = 1; type <= 9; ++type)
        EXPECT_EQ(1u, types.count(type)) << "event type " << type;
}

// Map 8 on the content: six markers of the first tier, the tabs and the
// clouds; the second marker's details; accept loads that event.
TEST_F(SampleEventSelectTest, TheSecondMarkersDetailsStartItsEvent)
{
    ASSERT_TRUE(m_Factory->PreloadEventSelect());
    const auto layer = boost::dynamic_pointer_cast<EventSelectLayoutLayer>(m_Factory->CreateLayoutLayer(8));
    ASSERT_TRUE(layer);
    qx::LayerStack stack;
    stack.SetOrientation(boost::make_shared<qx::Orientation>(768, 1024, 90));
    stack.Push(layer);
    ASSERT_TRUE(zarntest::WaitForScreenState(*layer, zarn::ui::kScreenActive, 8));
    const auto layout = layer->GetCurrentLayout();
    ASSERT_TRUE(layout);
    ASSERT_EQ(6u, layer->GetEventIds().size());
    for (int k = 0; k < 6; ++k) {
        const auto marker = layout->GetSubLayout(EventSelectLayoutLayer::MarkerName(0, k));
        // Both pointers are checked before the next line follows them; k tells which marker
        // failed.
        ASSERT_TRUE(marker && marker->referencedLayout()) << k;
        EXPECT_TRUE(marker->referencedLayout()->GetEntity(L"MARKER_EVENT")->visible) << k;
    }
    EXPECT_TRUE(layout->GetSubLayout(L"UI_BUTTON_TIER_SELECT"));
    EXPECT_TRUE(layout->GetEntity(L"CLOUDS"));

    // Entity names count from one and event indices from zero: EVENT_02 is selected event 1, and
    // so GetEventIds()[1] below.
    ASSERT_TRUE(zarntest::TapEntity(*layer, L"EVENT_02"));
    // Sixty steps of 17, 1020 in all, give the tap time to take effect before the selection is
    // read.
    for (int frame = 0; frame < 60; ++frame)
        layer->OnUpdate(qx::Timestep(17));
    ASSERT_EQ(1, layer->GetSelectedEvent());
    // Accept returns false on the map, where it only leads on to the details (screen 7), and true
    // there, once the event is handed over.
    EXPECT_FALSE(layer->OnAcceptPressed());
    ASSERT_TRUE(zarntest::WaitForScreenState(*layer, zarn::ui::kScreenActive, 7));
    const auto details = layer->GetCurrentLayout();
    // Only checks that each line has some text, not its wording.
    for (const wchar_t* line : {L"STAR_UNLOCK_1", L"STAR_UNLOCK_2", L"STAR_UNLOCK_3"})
        EXPECT_NE("", S(details->GetTextEntity(line)->GetString())) << S(line);
    // Drops whatever was noted on the way here, so the calls checked below come from this accept
    // alone.
    m_Calls.clear();
    EXPECT_TRUE(layer->OnAcceptPressed());
    // front() and back() are undefined on an empty vector, hence ASSERT.
    ASSERT_FALSE(m_Calls.empty());
    // The save has to come first and the load last; other calls between them would pass.
    EXPECT_EQ("save", m_Calls.front());
    EXPECT_EQ("load " + S(layer->GetEventIds()[1]), m_Calls.back());
    // Lets go of the layer while the factory, services and mounted content still stand; TearDown
    // removes them next.
    stack.Clear();
}

}  // namespace
