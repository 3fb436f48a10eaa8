// The career's event choice: the factory's preloaded object and its
// hand-outs, the maps (placement, markers, selection, panel), the details'
// star texts and rewards, accept, the tier unlock and the transitions.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include <boost/make_shared.hpp>

#include "../gamedata/ContentFixture.h"
#include "ScreenTestKit.h"
#include "qx/layout/AbstractColoredEntity.h"
#include "qx/layout/AbstractText.h"
#include "qx/layout/Layout.h"
#include "qx/layout/SubLayout.h"
#include "qx/NetworkReachability.h"
#include "qx/layout/text/TextManager.h"
#include "support/LayoutBuilder.h"
#include "support/StringTableBuilder.h"
#include "zarn/debug/Cheats.h"
#include "zarn/event/description/CrackdownDescriptionComponent.h"
#include "zarn/event/description/InterceptorDescriptionComponent.h"
#include "zarn/event/description/SpeedTrapDescriptionComponent.h"
#include "zarn/gamedata/Options.h"
#include "zarn/gamedata/ProgressionManager.h"
#include "zarn/ui/EventSelectLayoutLayer.h"
#include "zarn/ui/FriendsEntrance.h"
#include "zarn/ui/LayoutContainer.h"
#include "zarn/ui/LayoutLayerFactory.h"
#include "zarn/ui/LocaleUtilities.h"

namespace zarn {
namespace ui {
namespace {

using gamedata::W;
using qx::layout::Layout;
using support::At;
using support::LayoutBuilder;
using LayoutPtr = boost::shared_ptr<Layout>;
using Race = EventSelectLayoutLayer::RacePtr;
namespace Rating = event::Rating;

// Lets qx strings be compared with plain literals in EXPECT_EQ and printed readably when a check
// fails.
std::string S(const qx::String& text)
{
    return qx::StringToStdString(text);
}

// Returns 0 when the layout or the entity is missing. Every colour the tests expect has a full
// alpha byte (0xFF......), so an absent entity fails the comparison instead of crashing on a null
// pointer.
uint32_t ColourAt(const LayoutPtr& layout, const wchar_t* name)
{
    const auto entity = layout ? layout->GetColoredEntity(name) : boost::shared_ptr<qx::layout::AbstractColoredEntity>();
    return entity ? entity->color.GetARGB() : 0u;
}

// False means hidden or absent: a null layout, an unknown name and an invisible entity all give
// the same answer. Only a true result shows that the entity exists.
bool Shown(const LayoutPtr& layout, const wchar_t* name)
{
    const auto entity = layout ? layout->GetEntity(name) : boost::shared_ptr<qx::layout::Entity>();
    return entity && entity->visible;
}

// Null in gives null out, so calls can be chained and the result passed straight to ColourAt or
// Shown, which accept a null layout too.
LayoutPtr Sub(const LayoutPtr& layout, const qx::String& name)
{
    const auto sub = layout ? layout->GetSubLayout(name) : boost::shared_ptr<qx::layout::SubLayout>();
    return sub ? sub->referencedLayout() : LayoutPtr();
}

// The preloaded object: one for the nine ids, started on each id it is
// handed out for, taken back by the release. Without a preload, and after
// the release, the ids give nothing.
TEST(EventSelectFactoryTest, TheNineIdsShareThePreloadedObjectUntilItIsReleased)
{
    ASSERT_TRUE(zarntest::LoadScreenTestLayouts());
    LayoutLayerFactory* factory = zarntest::ResetScreenFactory();
    ASSERT_NE(factory, nullptr);
    // The provider is set through a static call, so it is not tied to one factory or one test. An
    // empty one is put in first, and the release below drops any object still held by the factory,
    // so that the test starts with nothing preloaded.
    EventSelectLayoutLayer::SetServicesProvider(EventSelectLayoutLayer::ServicesProvider());
    factory->ReleaseEventSelect();
    EXPECT_FALSE(factory->CreateLayoutLayer(8)) << "nothing preloaded";

    ASSERT_TRUE(factory->PreloadEventSelect());
    const boost::shared_ptr<LayoutLayer> map = factory->CreateLayoutLayer(8);
    ASSERT_TRUE(map);
    EXPECT_TRUE(boost::dynamic_pointer_cast<EventSelectLayoutLayer>(map));
    EXPECT_EQ(8, map->GetCurrentScreen());
    // Another id gives the same pointer, so one object serves both careers' maps. Code that still
    // holds the earlier pointer sees its screen change from 8 to 12.
    const boost::shared_ptr<LayoutLayer> again = factory->CreateLayoutLayer(12);
    EXPECT_EQ(map, again);
    EXPECT_EQ(12, again->GetCurrentScreen());
    EXPECT_EQ(12, again->GetTargetScreen());
    EXPECT_EQ(12, factory->GetCurrentScreenOnStack()) << "each hand-out runs OnConstruction";
    EXPECT_EQ(map, factory->CreateLayoutLayer(7));

    // A second preload replaces the object.
    ASSERT_TRUE(factory->PreloadEventSelect());
    // The test's own pointer still keeps the first object alive, so the new object cannot be
    // allocated at the same address and the inequality is a real proof of replacement.
    EXPECT_NE(map, factory->CreateLayoutLayer(9));

    factory->ReleaseEventSelect();
    EXPECT_FALSE(factory->GetPreloadedEventSelect());
    // The details screen and both ends of the map range: 7, 8 and 15.
    for (int id : {7, 8, 15})
        EXPECT_FALSE(factory->CreateLayoutLayer(id)) << id;
    // Leaves a freshly reset factory for whichever test runs next.
    zarntest::ResetScreenFactory();
}

// Maps run from 8 to 15, four to a career, so the tier index is the distance from 8 modulo 4:
// screen 14 gives 6 modulo 4, which is 2. Screens outside that range are no maps and report tier
// 0, so a tier index of 0 alone does not prove that a screen is a map.
TEST(EventSelectScreenIdsTest, MapIdsTierIndicesAndMarkerNames)
{
    struct Case {
        int screen;
        bool map;
        int tier;
    };
    // 7 and 16 lie just outside the range; 11 and 12 are the seam between the careers, where the
    // tier index falls from 3 back to 0.
    for (const Case& c : {Case{7, false, 0}, Case{8, true, 0}, Case{10, true, 2}, Case{11, true, 3},
                          Case{12, true, 0}, Case{14, true, 2}, Case{15, true, 3}, Case{16, false, 0}}) {
        EXPECT_EQ(c.map, EventSelectLayoutLayer::IsEventSelectScreen(c.screen)) << c.screen;
        EXPECT_EQ(c.tier, EventSelectLayoutLayer::TierIndexOfScreen(c.screen)) << c.screen;
    }
    // The number in a marker's name runs through all tiers of a career and starts at 1 with two
    // digits: six times the tier plus the slot plus one. Tier 2, slot 1 gives 12 + 1 + 1 = 14, and
    // the last slot of tier 3 gives 24.
    EXPECT_EQ("EVENT_01", S(EventSelectLayoutLayer::MarkerName(0, 0)));
    EXPECT_EQ("EVENT_14", S(EventSelectLayoutLayer::MarkerName(2, 1)));
    EXPECT_EQ("EVENT_24", S(EventSelectLayoutLayer::MarkerName(3, 5)));
}

// Rewards as the panel and the details show them.
TEST(EventSelectRewardsTest, EarnedStarsPayLessOnAReplay)
{
    event::description::RaceDescriptionComponent race;  // 100000, 50000, 20000
    // The handle refers to a race on the stack, so it is used only while that local is alive.
    const Race handle(&race);
    struct Case {
        int rating;
        int bronze, silver, gold;
    };
    // The columns go bronze, silver, gold. A star already earned pays half for bronze (20000 to
    // 10000) and silver (50000 to 25000) and three quarters for gold (100000 to 75000). A rating
    // lowers its own reward and those below it: Silver leaves gold at 100000.
    for (const Case& c : {Case{Rating::None, 20000, 50000, 100000}, Case{Rating::Bronze, 10000, 50000, 100000},
                          Case{Rating::Silver, 10000, 25000, 100000}, Case{Rating::Gold, 10000, 25000, 75000}}) {
        int32_t bronze = 0, silver = 0, gold = 0;
        EventSelectLayoutLayer::GetShownRewards(handle, c.rating, bronze, silver, gold);
        EXPECT_EQ(c.bronze, bronze) << c.rating;
        EXPECT_EQ(c.silver, silver) << c.rating;
        EXPECT_EQ(c.gold, gold) << c.rating;
    }
    // The values start at 1 so that a zero sum shows the outputs were written, not merely left as
    // they were.
    int32_t bronze = 1, silver = 1, gold = 1;
    EventSelectLayoutLayer::GetShownRewards(Race(), Rating::Gold, bronze, silver, gold);
    EXPECT_EQ(0, bronze + silver + gold) << "no race, no reward";
}

// The star line's font: the first that fits the width limit (465 on a
// tablet, 315 otherwise); the last when none does.
TEST(EventSelectStarFontTest, TheFirstFontThatFitsIsKept)
{
    struct Case {
        float small, xsmall;
        bool tablet;
        const char* font;
    };
    // The limit itself still fits: 465 on a tablet keeps the first font and 466 does not. Off the
    // tablet 400 is over 315, so the second font is tried; at 300 it is taken, at 316 it fails and
    // the last font is left.
    for (const Case& c : {Case{400, 300, true, "FONT_SMALL_ITALIC_WHITE"},
                          Case{400, 300, false, "FONT_XSMALL_WHITE"},
                          Case{400, 316, false, "FONT_LOCALIZATION_XSMALL_WHITE"},
                          Case{465, 0, true, "FONT_SMALL_ITALIC_WHITE"},
                          Case{466, 466, true, "FONT_LOCALIZATION_XSMALL_WHITE"}}) {
        // Widths come from the function passed in, so no real fonts are needed. It gives the
        // xsmall width for every font but the first, so in the last case the final font measures
        // 466 as well and is still the one chosen.
        const wchar_t* chosen = EventSelectLayoutLayer::ChooseStarFont(
            [&c](const wchar_t* font) { return qx::String(font) == L"FONT_SMALL_ITALIC_WHITE" ? c.small : c.xsmall; },
            c.tablet);
        EXPECT_EQ(c.font, S(chosen)) << c.small << " " << c.xsmall << " " << c.tablet;
    }
}

// A recorder of the progression's pop-up tips.
class TipRecorder : public gamedata::ProgressTips {
public:
    // Only the key is kept; the second argument is ignored. Repeated keys are stored again, which
    // lets a test count how often a tip was queued.
    void Queue(const qx::String& key, int) override { keys.push_back(S(key)); }
    // Does nothing, so keys queued before a reset stay in the list and a test sees the whole
    // history.
    void Reset() override {}
    std::vector<std::string> keys;
};

// Two careers of four tiers of six events (the racers' last tier three),
// the first tier of each open; screen layouts for 7 to 15 built in code
// with the names the screen looks for; services that record.
class EventSelectTest : public gamedata::ContentFixture {
protected:
    // Indexed by event number minus one, so a marker slot has the same environment in each tier:
    // slot 0 is coast, 1 desert, 2 mountain and 3 city. The marker colour test depends on this
    // order.
    static constexpr const char* kEnvironments[6] = {"coast", "desert", "mountain", "city", "mountain", "coast"};

    void SetUp() override
    {
        // The base fixture comes first because the steps below add their prefabs and strings to
        // its file store.
        ContentFixture::SetUp();
        ASSERT_TRUE(zarntest::LoadScreenTestLayouts());
        m_Factory = zarntest::ResetScreenFactory();
        // These types are registered before any prefab is read, because the star requirement test
        // builds records under their names and reads them back as components.
        for (const qx::componentsold::ComponentType* type :
             {event::description::InterceptorDescriptionComponent::Type(),
              event::description::CrackdownDescriptionComponent::Type(),
              event::description::SpeedTrapDescriptionComponent::Type()})
            qx::componentsold::ComponentType::RegisterComponentType(type);
        // Writes both careers' files from the bottom up: events, then the tier listing them, then
        // ranks, then the career naming its tiers and ranks. All of it has to be in the file store
        // before LoadGame runs further down.
        for (const char* career : {"cop", "racer"}) {
            std::vector<std::string> tiers;
            for (int t = 1; t <= 4; ++t) {
                const std::string tier = std::string(career) + "_t" + std::to_string(t);
                // Only the racers' fourth tier is short. It is the case for a tier with fewer
                // events than the map has marker slots.
                const int count = std::string(career) == "racer" && t == 4 ? 3 : 6;
                std::vector<std::string> events;
                for (int e = 1; e <= count; ++e) {
                    const std::string name = tier + "_e" + std::to_string(e);
                    AddPrefab("/published/event/" + name + ".prefabs.sb",
                              {Event(name, std::string(kEnvironments[e - 1]) + "_day.prefabs.sb")
                                   .String("RaceTypeFilename", "roadrace.prefabs.sb")});
                    events.push_back(name);
                }
                // Tier 1 needs nothing and is open from the start. Each later tier asks for six
                // events at Bronze or better, and tier 3 also names its career's second rank. Six
                // bronze ratings in tier 1 are therefore enough for tier 2 but not for tier 3.
                AddPrefab("/published/tiers/" + tier + ".prefabs.sb",
                          {Tier(events)
                               .String("TierName", "TIER_" + std::to_string(t))
                               .Int("EventsRequiredToUnlock", t == 1 ? 0 : 6)
                               .Int("RatingRequiredToUnlock", Rating::Bronze)
                               .String("RankRequiredToUnlock", t == 3 ? std::string(career) + "_rank1" : "")});
                tiers.push_back(tier);
            }
            const std::string rank = std::string(career) + "_rank";
            // The rank titles are string keys. RANK_1 has a text in the table below, Sergeant,
            // which the panel of the locked third tier shows; RANK_0 has none.
            AddPrefab("/published/ranks/" + rank + "0.prefabs.sb", {Rank(0).String("RankTitle", "RANK_0")});
            AddPrefab("/published/ranks/" + rank + "1.prefabs.sb", {Rank(100).String("RankTitle", "RANK_1")});
            // IsCopCareer tells the two career records apart. The filename lists hold bare names
            // without directory or extension, while the files themselves lie under the full paths
            // used above.
            support::SceneRecord record("CareerDescriptionComponent");
            record.Int("IsCopCareer", std::string(career) == "cop" ? 1 : 0)
                .Filenames("RankPrefabFilenames", {rank + "0", rank + "1"})
                .Filenames("TierPrefabFilenames", tiers)
                .Filenames("CarPrefabFilenames", {});
            m_Files->AddFile(W("/published/careers/" + std::string(career) + ".prefabs.sb"),
                             support::ContentPrefabBuilder::Prefab({record}));
        }
        AddGame("cop", "racer");
        // Texts keep their {0} placeholders short so that expected strings are easy to read. Of
        // the events only cop_t1_e1 and cop_t1_e3 get a name here, and those are the two whose
        // names the tests check.
        m_Files->AddFile(L"/evtexts/strings.bin", support::StringTableBuilder()
                                                      .Pair("UI_COP_INTERCEPTOR_SPECIAL_CASE", "Bust it")
                                                      .Pair("UI_COP_INTERCEPTOR_NEXT_STAR", "Bust in {0}")
                                                      .Pair("UI_ESCAPE_IN_X", "Escape in {0}")
                                                      .Pair("UI_RACER_SPEED_TRAP_NEXT_STAR", "Score {0}")
                                                      .Pair("UI_RACER_ELIMINATOR_NEXT_STAR_SPECIAL_CASE", "Survive")
                                                      .Pair("UI_RACER_ELIMINATOR_NEXT_STAR", "Top {0}")
                                                      .Pair("UI_COP_CRACKDOWN_NEXT_STAR_SPECIAL_CASE", "Beat one")
                                                      .Pair("UI_COP_CRACKDOWN_NEXT_STAR", "Beat {0}")
                                                      .Pair("UI_COP_APB_NEXT_STAR", "Finish {0}")
                                                      .Pair("UI_1ST", "1st")
                                                      .Pair("UI_3RD", "3rd")
                                                      .Pair("UI_TIER_REQUIRED_PREVIOUS_TIER_AND_RANK",
                                                            "Tier {0} and {1}")
                                                      .Pair("RANK_1", "Sergeant")
                                                      .Pair("UI_COP_EVENT", "Cop event")
                                                      .Pair("cop_t1_e1", "Harbour run")
                                                      .Pair("cop_t1_e3", "Ridge")
                                                      .Build());
        qx::TextManager::GetInstance()->LoadStringTable(L"/evtexts/strings.bin");
        m_Game = LoadGame();
        ASSERT_NE(m_Game, nullptr);
        // The manager gets a raw pointer to the save database, which the fixture goes on owning,
        // so the database has to outlive it.
        m_Progression = boost::make_shared<gamedata::ProgressionManager>(m_Game, m_Save.get());
        m_Progression->LoadProgression();
        m_Progression->InitProgression();
        // The recorder is attached after loading and initialising, so tips queued by those two
        // steps are not recorded and later counts cover only what a test causes.
        m_Progression->SetProgressTips(&m_ProgressTips);
        m_Progression->SetSelectedCareer(gamedata::CareerType::Cop);
        // The first tiers are already open at this point. Clearing the new unlocks here lets a
        // test that opens one tier find exactly one unlock to animate.
        m_Progression->ResetNewUnlocks(15);
    }

    void TearDown() override
    {
        // Must come before the fixture's members are destroyed: the recorder is declared after the
        // progression and so dies first, which would leave the progression with a dangling
        // pointer.
        m_Progression->SetProgressTips(nullptr);
        // The text manager is a singleton that outlives the fixture, so the table is switched here
        // as well. The path is not one this fixture adds.
        qx::TextManager::GetInstance()->LoadStringTable(L"/evtexts/none.bin");
        zarntest::ResetScreenFactory();
        ContentFixture::TearDown();
    }

    // Save, friends and load go into one list so that their relative order can be checked with a
    // single comparison. Sounds and tips have lists of their own, since mixing them in would break
    // those exact comparisons. The lambdas capture the fixture, so a layer must not call them
    // after the test ends.
    EventSelectLayoutLayer::Services Services()
    {
        EventSelectLayoutLayer::Services services;
        services.progression = m_Progression;
        services.game = m_Game;
        services.save = [this] { m_Calls.push_back("save"); };
        services.clearFriendsRace = [this] { m_Calls.push_back("friends"); };
        // Records the event's id along with the call, so a test can tell which event was loaded
        // and not just that one was.
        services.loadEvent = [this](const Race& race) { m_Calls.push_back("load " + S(race->GetEventID())); };
        services.playSound = [this](const qx::String& name) { m_Sounds.push_back(S(name)); };
        services.queueTip = [this](const qx::String& key) { m_Tips.push_back(S(key)); };
        // Fixed to true so that results do not depend on the machine running the tests.
        services.isTablet = [] { return true; };
        return services;
    }

    // Holds the entity names of one event marker, all filling the same square, with the name text
    // below it. That text starts empty, so an empty name later means nothing was written to the
    // marker.
    static LayoutPtr Marker()
    {
        LayoutBuilder marker(L"UI_EVENT_MARKER");
        for (const wchar_t* name :
             {L"MARKER_EVENT", L"MARKER_EVENT_LOCKED", L"MARKER_EVENT_SELECTED", L"MARKER_EVENT_BASE_COLOUR",
              L"ICON_LOCKED", L"STAR_FULL_1", L"STAR_FULL_2", L"STAR_FULL_3", L"STAR_EMPTY_1", L"STAR_EMPTY_2",
              L"STAR_EMPTY_3"})
            marker.Fill(name, At(0, 0), At(40, 40));
        return marker.Text(L"EVENT_NAME", At(0, 40), At(40, 50), L"").Build();
    }
    // The sub-layouts the maps share, as the layout database shares them.
    void BuildShared()
    {
        // Builds the parts that several screens refer to. Make calls this anew for every layer, so
        // two layers in one test do not share their tabs or bars.
        LayoutBuilder tabs(L"UI_BUTTON_TIER_SELECT");
        for (int n = 1; n <= 4; ++n) {
            const std::wstring icon = L"ICON_TIER_" + std::to_wstring(n);
            const std::wstring tab = L"BTN_TIER_" + std::to_wstring(n);
            // Icon and lock fill the same rectangle, since one takes the other's place when a tier
            // opens. Tabs are 100 wide and side by side: tab 3 spans 200 to 300.
            tabs.Sub(tab.c_str(),
                     LayoutBuilder(L"TAB")
                         .Fill(L"BTN_WHITE_FILL", At(0, 0), At(100, 60))
                         .Fill(icon.c_str(), At(10, 10), At(50, 50))
                         .Fill(L"ICON_LOCKED", At(10, 10), At(50, 50))
                         .Build(),
                     At(100.0f * (n - 1), 0), At(100.0f * n, 60));
        }
        m_Tabs = tabs.Fill(L"LINE", At(0, 60), At(400, 62)).Build();
        // One OK button is used by both the map's event bar and the details' bar.
        const LayoutPtr ok = LayoutBuilder(L"OK").Fill(L"BTN_WHITE_GLOW", At(0, 0), At(100, 60)).Build();
        m_EventBar = LayoutBuilder(L"UI_BUTTON_EVENT_SELECT")
                         .Sub(L"BTN_OK", ok, At(900, 700), At(1000, 760))
                         .Fill(L"BTN_CAR", At(800, 700), At(890, 760))
                         .Fill(L"LINE", At(800, 690), At(1000, 692))
                         .Build();
        m_BackHome = LayoutBuilder(L"UI_BUTTON_BACK_HOME")
                         .Fill(L"BTN_BACK", At(0, 700), At(90, 760))
                         .Fill(L"BTN_HOME", At(100, 700), At(190, 760))
                         .Build();
        m_PreRace = LayoutBuilder(L"UI_BUTTON_DUELNET_PRERACE")
                        .Sub(L"BTN_OK", ok, At(900, 700), At(1000, 760))
                        .Fill(L"BTN_DUELNET", At(800, 700), At(890, 760))
                        .Fill(L"LINE", At(800, 690), At(1000, 692))
                        .Build();
    }
    // The screen id decides only the tier, and the tier only the marker names: map 10 and map 14
    // both get EVENT_13 to EVENT_18.
    LayoutPtr MapLayout(int screen)
    {
        const int tier = EventSelectLayoutLayer::TierIndexOfScreen(screen);
        LayoutBuilder map(L"MAP");
        // EVENT_MAP is 1536 high on a 768 screen. The extra screen height is what the tiers scroll
        // through, and the expected scroll offsets in the tests follow from this ratio.
        map.Sub(L"BG", LayoutBuilder(L"BG").Fill(L"BG_FILL", At(0, 0), At(1024, 768)).Build(), At(0, 0),
                At(1024, 768))
            .Stretch(L"EVENT_MAP", L"map", At(0, 0), At(1024, 1536))
            .Fill(L"CLOUDS", At(0, 0), At(1024, 768))
            .Fill(L"CLOUDS2", At(0, 0), At(1024, 768));
        const LayoutPtr marker = Marker();
        // All six slots are given the same marker layout, yet the tests expect a separate colour,
        // name and highlight for each. The slots must therefore not end up sharing entity state.
        // Slot k starts at 100 + 120k, so the last spans 700 to 740 and stays on the screen.
        for (int k = 0; k < 6; ++k)
            map.Sub(EventSelectLayoutLayer::MarkerName(tier, k).c_str(), marker, At(100.0f + 120 * k, 200),
                    At(140.0f + 120 * k, 250));
        map.Sub(L"UI_BUTTON_TIER_SELECT", m_Tabs, At(0, 0), At(400, 62))
            .Sub(L"UI_BUTTON_EVENT_SELECT", m_EventBar, At(0, 0), At(1024, 768))
            .Sub(L"UI_BUTTON_BACK_HOME", m_BackHome, At(0, 0), At(1024, 768))
            .Text(L"EVENT_TITLE", At(500, 0), At(700, 30), L"")
            .Text(L"EVENT_DESCRIPTION", At(700, 100), At(1000, 300), L"")
            .Text(L"EVENT_DESCRIPTION_LOCKED", At(700, 100), At(1000, 300), L"")
            .Text(L"STRING_DUELNET", At(900, 0), At(1000, 30), L"")
            .Fill(L"BTN_CAREER", At(400, 0), At(480, 60))
            .Fill(L"BG_HEADING", At(0, 0), At(1024, 60));
        for (const wchar_t* star : {L"STAR_1", L"STAR_2A", L"STAR_2B", L"STAR_3A", L"STAR_3B", L"STAR_3C"})
            map.Fill(star, At(700, 300), At(720, 320));
        return map.Build();
    }
    LayoutPtr DetailsLayout()
    {
        LayoutBuilder details(L"UI_EVENT_DETAILS");
        // There is no UI_BUTTON_TIER_SELECT here, unlike on the maps. Refreshing the tabs on the
        // details finds nothing to animate, which one of the tests relies on.
        details.Stretch(L"EVENT_MAP", L"map", At(0, 0), At(1024, 1536))
            .Fill(L"CLOUDS", At(0, 0), At(1024, 768))
            .Sub(L"UI_BUTTON_DUELNET_PRERACE", m_PreRace, At(0, 0), At(1024, 768))
            .Sub(L"UI_BUTTON_BACK_HOME", m_BackHome, At(0, 0), At(1024, 768));
        for (const wchar_t* text : {L"EVENT_DECRIPTION", L"CONDITIONS", L"ENVIRONMENT", L"EVENT", L"STAR_UNLOCK_1",
                                    L"STAR_UNLOCK_2", L"STAR_UNLOCK_3"})
            details.Text(text, At(100, 100), At(500, 130), L"");
        return details.Build();
    }

    // Builds a layer the way the tests need it, with no screen entered yet. The shared parts must
    // exist before the layouts that refer to them, and all nine layouts are added before
    // PreConstruct. Follow it with HandOut to enter a screen.
    boost::shared_ptr<EventSelectLayoutLayer> Make()
    {
        BuildShared();
        const auto layer = boost::make_shared<EventSelectLayoutLayer>(EventSelectLayoutLayer::kPreloadScreen, Services());
        // Screen 7 is the details and 8 to 15 are the maps. Each gets its own container at the
        // design size of 1024 by 768, without a texture pack.
        for (int screen = 7; screen <= 15; ++screen)
            layer->AddLayout(screen, boost::make_shared<LayoutContainer>(
                                         boost::shared_ptr<qx::TexturePack>(),
                                         screen == 7 ? DetailsLayout() : MapLayout(screen), 0, 0, 1024, 768,
                                         qx::Color::WHITE));
        layer->PreConstruct();
        return layer;
    }
    // Does by hand what the factory test expects of a hand-out: the screen id is set first, then
    // OnConstruction runs for that id. It can be called again on the same layer to enter another
    // screen.
    static void HandOut(EventSelectLayoutLayer& layer, int screen)
    {
        layer.SetInitialScreen(screen);
        layer.OnConstruction();
    }
    // The name follows the layer's present tier, so slot 0 means EVENT_01 on map 8 but EVENT_13 on
    // map 10. The result is null if the current layout has no such marker, as on the details.
    LayoutPtr MarkerOf(EventSelectLayoutLayer& layer, int slot)
    {
        return Sub(layer.GetCurrentLayout(), EventSelectLayoutLayer::MarkerName(layer.GetTierIndex(), slot));
    }
    Race RaceOf(const std::string& id) { return m_Game->GetRaceDescription(W(id)); }
    // Opens the second tier of the police (every first-tier event bronze).
    void OpenSecondCopTier()
    {
        // Six bronze ratings are exactly what tier 2 asks for. The ratings go in first and the
        // update after them, so that it sees all six.
        for (int e = 1; e <= 6; ++e)
            m_Progression->SetEventRating(W("cop_t1_e" + std::to_string(e)), Rating::Bronze);
        m_Progression->UpdateProgression();
    }

    LayoutLayerFactory* m_Factory = nullptr;
    gamedata::GameDescriptionComponent* m_Game = nullptr;
    // Declared before the progression, which holds a raw pointer to it. Members are destroyed in
    // reverse order, so the database goes last of the two.
    std::unique_ptr<qx::serialization::Database> m_Save{new qx::serialization::Database};
    boost::shared_ptr<gamedata::ProgressionManager> m_Progression;
    TipRecorder m_ProgressTips;
    LayoutPtr m_Tabs, m_EventBar, m_BackHome, m_PreRace;
    std::vector<std::string> m_Calls, m_Sounds, m_Tips;
};

// Map 10: the third police tier is selected in the progression and its
// events listed; the map sits at that tier's offset.
TEST_F(EventSelectTest, AMapSelectsItsTierAndScrollsTheMapToIt)
{
    const auto layer = Make();
    HandOut(*layer, 10);
    EXPECT_EQ(2, layer->GetTierIndex());
    // The choice is written back to the progression under the career's own tier id, not just kept
    // in the layer.
    EXPECT_EQ("cop_t3", S(m_Progression->GetSelectedTierID(gamedata::CareerType::Cop)));
    ASSERT_EQ(6u, layer->GetEventIds().size());
    EXPECT_EQ("cop_t3_e1", S(layer->GetEventIds()[0]));
    // A map twice the screen's height: tier 0 at 0, tier 3 at -(2S - S)/S
    // + 0.01.
    struct Case {
        int tier;
        float offset;
    };
    // With S as the screen height the whole way is one screen, split over three steps. Tier 1
    // gives -1/3 + 0.01 and tier 3 gives -1 + 0.01 = -0.99. Tier 0 stays at exactly 0, without the
    // 0.01.
    for (const Case& c : {Case{0, 0.0f}, Case{1, -0.33333334f + 0.01f}, Case{3, -0.99f}})
        EXPECT_NEAR(c.offset, layer->GetEventMapAnchorYOffset(c.tier), 1e-6f) << c.tier;
    EXPECT_NEAR(layer->GetEventMapAnchorYOffset(2),
                layer->GetCurrentLayout()->GetEntity(L"EVENT_MAP")->GetAnchorOffsetY(), 1e-6f);
    // A locked tier: no selection, its requirement in the panel, the tip.
    EXPECT_EQ(-1, layer->GetSelectedEvent());
    // Tier 3 requires the tier before it, hence the 2, and a rank, whose title key RANK_1 is
    // looked up as Sergeant.
    EXPECT_EQ("Tier 2 and Sergeant", S(layer->GetCurrentLayout()->GetTextEntity(L"EVENT_DESCRIPTION_LOCKED")->GetString()));
    EXPECT_TRUE(Shown(layer->GetCurrentLayout(), L"EVENT_DESCRIPTION_LOCKED"));
    EXPECT_FALSE(Shown(layer->GetCurrentLayout(), L"STAR_1"));
    EXPECT_EQ(1, std::count(m_Tips.begin(), m_Tips.end(), "TUTORIAL_TIER_LOCKED"));
    EXPECT_EQ("save", m_Calls.back()) << "entering a map saves";
    // Entering a map sets this mark; leaving by back clears it, as the back and home test checks.
    EXPECT_TRUE(m_Progression->HasUnfinishedEvent());
}

// Markers on the open first tier: environment colours, grey stars of
// events never rated, the selected marker in its colour.
TEST_F(EventSelectTest, MarkersAreTintedByEnvironmentAndTheSelectionIsHighlighted)
{
    // Rating the first event is what pushes the default selection on to slot 1.
    m_Progression->SetEventRating(W("cop_t1_e1"), Rating::Bronze);
    const auto layer = Make();
    HandOut(*layer, 8);
    ASSERT_EQ(1, layer->GetSelectedEvent()) << "the first open event never rated";
    struct Case {
        int slot;
        uint32_t colour;
    };
    // Coast, desert, mountain and city in that order, taken from the fixture's environment list.
    // Slots 4 and 5 repeat mountain and coast.
    for (const Case& c : {Case{0, 0xFFFFEA00u}, Case{1, 0xFF0170ECu}, Case{2, 0xFF10E27Fu}, Case{3, 0xFFFFFFFFu}})
        EXPECT_EQ(c.colour, ColourAt(MarkerOf(*layer, c.slot), L"MARKER_EVENT_BASE_COLOUR")) << c.slot;
    const LayoutPtr rated = MarkerOf(*layer, 0), unrated = MarkerOf(*layer, 2);
    EXPECT_TRUE(Shown(rated, L"STAR_FULL_1"));
    EXPECT_FALSE(Shown(rated, L"STAR_FULL_2"));
    // An earned star takes the environment's colour, here that of the coast, while the empty stars
    // of an unrated event are grey.
    EXPECT_EQ(0xFFFFEA00u, ColourAt(rated, L"STAR_FULL_1"));
    EXPECT_EQ(0xFF6F6F6Fu, ColourAt(unrated, L"STAR_EMPTY_1"));
    EXPECT_FALSE(Shown(unrated, L"STAR_FULL_1"));
    // The highlight goes on MARKER_EVENT and not on MARKER_EVENT_BASE_COLOUR, so a selected marker
    // keeps its environment's tint.
    EXPECT_EQ(0xFF28CEFDu, ColourAt(MarkerOf(*layer, 1), L"MARKER_EVENT"));
    EXPECT_TRUE(Shown(MarkerOf(*layer, 1), L"MARKER_EVENT_SELECTED"));
    EXPECT_EQ(0xFFFFFFFFu, ColourAt(rated, L"MARKER_EVENT"));
    EXPECT_EQ("Harbour run", S(rated->GetTextEntity(L"EVENT_NAME")->GetString()));
    // Selecting the third marker moves the highlight and plays the select.
    EXPECT_TRUE(layer->OnEventPressed(2));
    EXPECT_EQ(2, layer->GetSelectedEvent());
    EXPECT_EQ(0xFF28CEFDu, ColourAt(MarkerOf(*layer, 2), L"MARKER_EVENT"));
    EXPECT_EQ(0xFFFFFFFFu, ColourAt(MarkerOf(*layer, 1), L"MARKER_EVENT"));
    ASSERT_FALSE(m_Sounds.empty());
    EXPECT_EQ("ui/generic/select", m_Sounds.back());
    // The number of sounds stands in for whether anything happened. Both presses return true
    // although they change nothing, so the return value cannot tell. Slots run from 0 to 5, which
    // makes 6 the first bad one.
    const size_t sounds = m_Sounds.size();
    EXPECT_TRUE(layer->OnEventPressed(2));
    EXPECT_TRUE(layer->OnEventPressed(6)) << "past the tier's events";
    EXPECT_EQ(sounds, m_Sounds.size()) << "the selected marker and a bad index change nothing";
}

// A gold-rated event's panel: its type name and the lowered rewards.
TEST_F(EventSelectTest, TheGoldPanelShowsTheReplayRewards)
{
    m_Progression->SetEventRating(W("cop_t1_e1"), Rating::Gold);
    m_Progression->SetSelectedEventID(W("cop_t1_e1"));
    const auto layer = Make();
    HandOut(*layer, 8);
    // Pressing the marker already selected changes nothing, so another one is pressed first. The
    // second press is then a real change and fills the panel for the gold event.
    layer->OnEventPressed(1);
    layer->OnEventPressed(0);
    const std::string panel = S(layer->GetCurrentLayout()->GetTextEntity(L"EVENT_DESCRIPTION")->GetString());
    // Bronze, silver and gold on a line each: half of 20000, half of 50000 and three quarters of
    // 100000. The amounts go through the same formatter the game uses, so the check does not fix
    // one locale's number format.
    const std::string rewards = "\n" + S(LocaleUtilities::GetBountyString(10000)) + "\n" +
                                S(LocaleUtilities::GetBountyString(25000)) + "\n" +
                                S(LocaleUtilities::GetBountyString(75000));
    // Guards the substr below: with a shorter panel the subtraction would wrap around to a huge
    // offset and substr would throw. Only the tail is compared because other text comes before the
    // rewards.
    ASSERT_GE(panel.size(), rewards.size()) << panel;
    EXPECT_EQ(rewards, panel.substr(panel.size() - rewards.size())) << panel;
    EXPECT_TRUE(Shown(layer->GetCurrentLayout(), L"EVENT_DESCRIPTION"));
    EXPECT_TRUE(Shown(layer->GetCurrentLayout(), L"STAR_3C"));
}

// The racers' last tier holds three events: no marker is drawn there, and
// no event is selected past the list.
TEST_F(EventSelectTest, ATierWithFewerThanSixEventsShowsNoMarkers)
{
    // The career is switched before the layer is made, to match map 15, the racers' fourth tier.
    m_Progression->SetSelectedCareer(gamedata::CareerType::Racer);
    const auto layer = Make();
    HandOut(*layer, 15);
    ASSERT_EQ(3u, layer->GetEventIds().size());
    // All six slots must be blank, including the first three, for which the tier does have events.
    for (int slot = 0; slot < 6; ++slot)
        EXPECT_EQ("", S(MarkerOf(*layer, slot)->GetTextEntity(L"EVENT_NAME")->GetString())) << slot;
    EXPECT_EQ(-1, layer->GetSelectedEvent());
    EXPECT_FALSE(layer->OnAcceptPressed()) << "no selection, no details";
    // No update has run since the hand-out, so the screen is still coming in. An accept that had
    // been acted on would have started a transition out.
    EXPECT_EQ(kScreenTransitioningIn, layer->GetCurrentScreenState());
}

// The requirement of each star by event type, career and rating.
TEST_F(EventSelectTest, StarRequirementsFollowTheEventType)
{
    // The three times are all different, so a text built from the wrong one shows up in the table
    // below.
    AddPrefab("/published/event/chase.prefabs.sb",
              {Event("chase", "coast_day.prefabs.sb").String("RaceTypeFilename", "interceptor.prefabs.sb"),
               support::SceneRecord("InterceptorDescriptionComponent")
                   .Float("GoldTime", 40.0f)
                   .Float("SilverTime", 60.0f)
                   .Float("BronzeTime", 90.0f)});
    // One opponent is the special case with its own text; bust2 asks for two and takes the
    // numbered text instead.
    AddPrefab("/published/event/bust.prefabs.sb",
              {Event("bust", "coast_day.prefabs.sb").String("RaceTypeFilename", "crackdown.prefabs.sb"),
               support::SceneRecord("CrackdownDescriptionComponent").Int("BronzeOpponentsToBeat", 1)});
    AddPrefab("/published/event/bust2.prefabs.sb",
              {Event("bust2", "coast_day.prefabs.sb").String("RaceTypeFilename", "crackdown.prefabs.sb"),
               support::SceneRecord("CrackdownDescriptionComponent").Int("BronzeOpponentsToBeat", 2)});
    AddPrefab("/published/event/trap.prefabs.sb", {support::SceneRecord("SpeedTrapDescriptionComponent")
                                                       .String("RaceTypeFilename", "speedtrap.prefabs.sb")
                                                       .Int("BronzeSpeedScore", 100)});
    AddPrefab("/published/event/last.prefabs.sb",
              {Event("last", "coast_day.prefabs.sb").String("RaceTypeFilename", "eliminator.prefabs.sb")});
    // An interceptor event without the component that holds its times. The race type alone is not
    // enough, and the requirement comes out empty.
    AddPrefab("/published/event/bare.prefabs.sb",
              {Event("bare", "coast_day.prefabs.sb").String("RaceTypeFilename", "interceptor.prefabs.sb")});
    // A race type with no star text of its own, which also gives an empty string.
    AddPrefab("/published/event/free.prefabs.sb",
              {Event("free", "coast_day.prefabs.sb").String("RaceTypeFilename", "freedrive.prefabs.sb")});
    // Reads one prefab straight from the file store, past the game description, which was loaded
    // before these events were added. The root is stored in the fixture so that its components
    // outlive this call. The result is the first component usable as a race description, or a null
    // handle if there is none.
    auto load = [this](const char* name) {
        const ActorPtr root = qx::componentsold::SceneDeserializer::DeserializePrefab(
            W(std::string("/published/event/") + name + ".prefabs.sb"), L"root", m_Cache,
            qx::componentsold::AssetCollection::AssetFilter());
        m_Roots.push_back(root);
        Race race;
        if (root)
            for (const auto& entry : root->GetComponents())
                if (!race)
                    race = entry.Handle<event::description::RaceDescriptionComponent>();
        return race;
    };
    // The options read this database through a lambda holding a reference to it, so it is declared
    // before them and outlives the local pointer.
    qx::serialization::Database optionsData;
    const auto options = boost::make_shared<gamedata::Options>([&optionsData] { return &optionsData; },
                                                               gamedata::DeviceLocale{{"en_US"}, "en_US.UTF-8"});
    m_Factory->SetOptions(options);
    const auto layer = Make();
    const auto Cop = gamedata::CareerType::Cop, Racer = gamedata::CareerType::Racer;
    struct Case {
        const char* event;
        gamedata::CareerType::CareerType career;
        Rating::Rating rating;
        bool kph;
        const char* text;
    };
    // The police count from the bronze time: 90 - 60 = 30 seconds for silver and 90 - 40 = 50 for
    // gold, with a fixed text for bronze. Racers get the times as they are, so 90 seconds reads
    // 1:30. A speed trap score of 100 is shown as 160 with kph on. A rating of None asks for
    // nothing.
    for (const Case& c : {
             Case{"chase", Cop, Rating::Bronze, false, "Bust it"},
             Case{"chase", Cop, Rating::Silver, false, "Bust in 0:30"},
             Case{"chase", Cop, Rating::Gold, false, "Bust in 0:50"},
             Case{"chase", Racer, Rating::Bronze, false, "Escape in 1:30"},
             Case{"chase", Racer, Rating::Silver, false, "Escape in 1:00"},
             Case{"chase", Racer, Rating::Gold, false, "Escape in 0:40"},
             Case{"trap", Racer, Rating::Bronze, false, "Score 100"},
             Case{"trap", Racer, Rating::Bronze, true, "Score 160"},
             Case{"last", Racer, Rating::Bronze, false, "Survive"},
             Case{"last", Racer, Rating::Silver, false, "Top 2"},
             Case{"last", Racer, Rating::Gold, false, "Top 3"},
             Case{"bust", Cop, Rating::Bronze, false, "Beat one"},
             Case{"bust2", Cop, Rating::Bronze, false, "Beat 2"},
             Case{"chase", Cop, Rating::None, false, ""},
             Case{"bare", Cop, Rating::Silver, false, ""},
             Case{"free", Cop, Rating::Gold, false, ""},
         }) {
        // Set for every case, since the layer and the options are shared and a true left over from
        // one case would change the next.
        options->m_UseKPH.SetValue(c.kph);
        const Race race = load(c.event);
        ASSERT_TRUE(race) << c.event;
        // The trap prefab holds only its own record, without the Event record the others have, so
        // the race type is set here before the text is asked for.
        if (std::string(c.event) == "trap")
            race->SetRaceType(L"speedtrap.prefabs.sb");
        EXPECT_EQ(c.text, S(layer->GetStarRequirementsString(race, c.career, c.rating)))
            << c.event << " " << c.career << " " << c.rating << " " << c.kph;
    }
    EXPECT_EQ("", S(layer->GetStarRequirementsString(Race(), Cop, Rating::Gold)));
    // The factory outlives this test, while the options refer to a local database. Taking them
    // back keeps the factory from using that database after it is gone.
    m_Factory->SetOptions(boost::shared_ptr<gamedata::Options>());
}

// Accept: on a map it opens the details; on the details it saves, clears
// the friends-race mark and then loads the event; a locked one does not.
TEST_F(EventSelectTest, AcceptSavesBeforeTheEventLoadsAndLockedEventsStay)
{
    const auto layer = Make();
    HandOut(*layer, 8);
    // Waits until the screen has fully come in, so that the press meets an active screen and not
    // one in transition.
    ASSERT_TRUE(zarntest::WaitForScreenState(*layer, kScreenActive));
    ASSERT_EQ(0, layer->GetSelectedEvent());
    // False does not mean failure on this path: the screen still moves on to the details, as the
    // next wait shows. On the details accept returns true.
    EXPECT_FALSE(layer->OnAcceptPressed());
    ASSERT_TRUE(zarntest::WaitForScreenState(*layer, kScreenActive, 7));
    // Entering the map has already recorded a save, which would spoil the exact comparison below.
    m_Calls.clear();
    EXPECT_TRUE(layer->OnAcceptPressed());
    // The order matters: progress is saved and the friends mark cleared before the load begins,
    // because loading takes over from this screen.
    EXPECT_EQ((std::vector<std::string>{"save", "friends", "load cop_t1_e1"}), m_Calls);
    EXPECT_TRUE(layer->IsEventStarting());
    EXPECT_EQ(kScreenTransitioningOut, layer->GetCurrentScreenState());
    // 100 frames of 17 ms are 1.7 seconds, and the screen must still be on its way out without
    // moving to another one.
    for (int frame = 0; frame < 100; ++frame)
        layer->OnUpdate(qx::Timestep(17));
    EXPECT_EQ(7, layer->GetCurrentScreen()) << "the screen stays until the loading screen takes over";
    EXPECT_EQ(kScreenTransitioningOut, layer->GetCurrentScreenState());

    // A locked event: handled, nothing loads.
    const auto locked = Make();
    // Nothing is rated in this test, so tier 2 is locked. The selection is made before the
    // hand-out because the details take their event from the progression on entry.
    m_Progression->SetSelectedTierID(W("cop_t2"), gamedata::CareerType::Cop);
    m_Progression->SetSelectedEventID(W("cop_t2_e1"));
    HandOut(*locked, 7);
    m_Calls.clear();
    // The press counts as handled although nothing is started. The empty call list shows that even
    // the save is skipped.
    EXPECT_TRUE(locked->OnAcceptPressed());
    EXPECT_TRUE(m_Calls.empty());

    // With the cheat that ignores locks, the locked event starts.
    struct Restore {
        // The cheats are a singleton, so the flag would leak into later tests. A destructor puts
        // it back on every way out, including an ASSERT that returns early.
        ~Restore() { debug::Cheats::GetInstance()->IgnoreLocked = false; }
    } restore;
    debug::Cheats::GetInstance()->IgnoreLocked = true;
    const auto cheated = Make();
    HandOut(*cheated, 7);
    m_Calls.clear();
    EXPECT_TRUE(cheated->OnAcceptPressed());
    EXPECT_EQ((std::vector<std::string>{"save", "friends", "load cop_t2_e1"}), m_Calls);
}

// A fresh object entered first at the details takes the progression's
// tier and event; accept loads that event.
TEST_F(EventSelectTest, AFreshObjectOnTheDetailsShowsTheProgressionsEvent)
{
    m_Progression->SetSelectedTierID(W("cop_t1"), gamedata::CareerType::Cop);
    // The event is chosen after its tier. Both are set before the layer is made, which stands for
    // a player arriving here without passing through a map.
    m_Progression->SetSelectedEventID(W("cop_t1_e3"));
    const auto layer = Make();
    HandOut(*layer, 7);
    EXPECT_EQ(0, layer->GetTierIndex());
    // Slots count from 0, so the third event, cop_t1_e3, is slot 2.
    EXPECT_EQ(2, layer->GetSelectedEvent());
    EXPECT_EQ("Ridge", S(layer->GetCurrentLayout()->GetTextEntity(L"EVENT_DECRIPTION")->GetString()));
    ASSERT_TRUE(zarntest::WaitForScreenState(*layer, kScreenActive));
    m_Calls.clear();
    EXPECT_TRUE(layer->OnAcceptPressed());
    ASSERT_FALSE(m_Calls.empty());
    EXPECT_EQ("load cop_t1_e3", m_Calls.back());
}

// Back and home from a map save and leave; back from the details returns
// to the map without a save.
TEST_F(EventSelectTest, BackAndHomeLeaveTheMapsAndTheDetails)
{
    zarntest::RecordingUIListener events;
    const auto layer = Make();
    HandOut(*layer, 9);
    ASSERT_TRUE(zarntest::WaitForScreenState(*layer, kScreenActive));
    // Drops the save made by entering the map, so the single save expected next can only come from
    // back.
    m_Calls.clear();
    EXPECT_TRUE(layer->OnBackPressed());
    EXPECT_EQ(std::vector<std::string>{"save"}, m_Calls);
    EXPECT_FALSE(m_Progression->HasUnfinishedEvent());
    // 17 is the career select, one step back; home goes to 16 instead, as checked below.
    EXPECT_EQ(17, layer->GetTargetScreen());

    const auto details = Make();
    HandOut(*details, 8);
    ASSERT_TRUE(zarntest::WaitForScreenState(*details, kScreenActive));
    details->OnAcceptPressed();
    ASSERT_TRUE(zarntest::WaitForScreenState(*details, kScreenActive, 7));
    m_Calls.clear();
    // Cleared together with the calls so that the first recorded event below is one caused by the
    // home button and not by the earlier transitions.
    events.Clear();
    EXPECT_TRUE(details->OnHomePressed());
    EXPECT_TRUE(m_Calls.empty()) << "home from the details does not save";
    EXPECT_EQ(16, details->GetTargetScreen());
    ASSERT_FALSE(events.Ids().empty());
    EXPECT_EQ(1093, events.Ids().front());
}

// The friends buttons: without a network the notice over the screen;
// with one the return screen is stored and a logged-in player without
// friends gets the friends list, anyone else the feed from a map and the
// selected event's wall from the details.
TEST_F(EventSelectTest, TheFriendsButtonsOpenTheFriendsScreens)
{
    struct Case {
        qx::NetworkReachability::Setting network;
        bool loggedIn;
        int friends;
        bool details;
        int screen;  // 0: the no-internet notice
    };
    // Each pair differs only in being on the map or the details. The friend count matters only
    // when logged in: logged out with none still gives 64 or 65, while logged in with none gives
    // 66 from both screens.
    const Case cases[] = {
        {qx::NetworkReachability::kOffline, true, 0, false, 0}, {qx::NetworkReachability::kOffline, false, 0, true, 0},
        {qx::NetworkReachability::kOnline, false, 0, false, 64}, {qx::NetworkReachability::kOnline, false, 0, true, 65},
        {qx::NetworkReachability::kOnline, true, 0, false, 66},  {qx::NetworkReachability::kOnline, true, 0, true, 66},
        {qx::NetworkReachability::kOnline, true, 4, false, 64},  {qx::NetworkReachability::kOnline, true, 4, true, 65},
    };
    // The network setting, the account and the sink are set through static or free functions and
    // would last beyond this test. The destructor resets them even when an ASSERT leaves the loop
    // early, and the sink in particular must not keep its reference to a local.
    struct Restore {
        ~Restore()
        {
            qx::NetworkReachability::SetSetting(qx::NetworkReachability::kAuto);
            SetFriendsAccount(FriendsAccount());
            SetFriendsReturnScreenSink(FriendsReturnScreenSink());
        }
    } restore;
    int returnScreen = 0;
    SetFriendsReturnScreenSink([&returnScreen](int screen) { returnScreen = screen; });
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.network) + (c.loggedIn ? " logged in " : " logged out ") +
                     std::to_string(c.friends) + (c.details ? " details" : " map"));
        qx::NetworkReachability::SetSetting(c.network);
        FriendsAccount account;
        account.isLoggedIn = [&c] { return c.loggedIn; };
        account.friendCount = [&c] { return c.friends; };
        SetFriendsAccount(account);
        // Reset for each case, so that a screen stored by the previous one cannot pass for this
        // one's. In the offline cases it has to stay 0.
        returnScreen = 0;
        const auto layer = Make();
        HandOut(*layer, 8);
        ASSERT_TRUE(zarntest::WaitForScreenState(*layer, kScreenActive));
        if (c.details) {
            layer->OnAcceptPressed();
            ASSERT_TRUE(zarntest::WaitForScreenState(*layer, kScreenActive, 7));
        }
        const int from = c.details ? 7 : 8;
        // Map and details have separate handlers; the details' one leads to the selected event's
        // wall.
        EXPECT_TRUE(c.details ? layer->OnDuelnetEventDetailsPressed() : layer->OnDuelnetPressed());
        if (c.screen == 0) {
            // Without a network the notice replaces the move: the layer has dialog options, and no
            // return screen is stored.
            ASSERT_TRUE(layer->GetDialogOptions());
            EXPECT_EQ(0, returnScreen);
        } else {
            EXPECT_EQ(c.screen, layer->GetTargetScreen());
            EXPECT_EQ(from, returnScreen);
        }
    }
}

// The career switch with no open tier in the other career goes to that
// career's first map, never to the police map by an index of -1.
TEST_F(EventSelectTest, TheCareerSwitchKeepsAValidTierIndex)
{
    m_Progression->SetSelectedCareer(gamedata::CareerType::Racer);
    const auto layer = Make();
    HandOut(*layer, 12);
    ASSERT_TRUE(zarntest::WaitForScreenState(*layer, kScreenActive));
    EXPECT_TRUE(layer->OnCareerPressed());
    EXPECT_EQ(gamedata::CareerType::Cop, m_Progression->GetSelectedCareer());
    // The target is computed from the police's first map, 8, plus a tier index that must be 0 or
    // more.
    EXPECT_EQ(8, layer->GetTargetScreen());
    // The sound belongs to the career being switched to, not to the one being left.
    EXPECT_EQ("ui/unique/select_tier/cop", m_Sounds.back());
    ASSERT_TRUE(zarntest::WaitForScreenState(*layer, kScreenActive, 8));
    // From police map 11 (tier 4 locked, only tier 1 open): racer map 12.
    EXPECT_TRUE(layer->OnTierPressed(3));
    ASSERT_TRUE(zarntest::WaitForScreenState(*layer, kScreenActive, 11));
    EXPECT_TRUE(layer->OnCareerPressed());
    // The tier index is not carried over: index 3 would lead to 15, which is locked. An index of
    // -1 would give 12 - 1 = 11, a police map, and that is the case this check rules out.
    EXPECT_EQ(12, layer->GetTargetScreen());
    // The index is already the new one while the old map is still leaving.
    EXPECT_EQ(0, layer->GetTierIndex());
}

// A police tier opened by the last race: its tab's lock shrinks and grows
// back as the tier's icon, then the screen moves to that tier's map with
// the tier sound, and the tier pop-up is queued once.
TEST_F(EventSelectTest, ANewlyOpenedTierIsAnimatedOnceAndShown)
{
    // Has to happen before the hand-out, since the unlock records are expected right after it,
    // before any update.
    OpenSecondCopTier();
    ASSERT_TRUE(m_Progression->IsTierUnlocked(W("cop_t2")));
    zarntest::RecordingUIListener events;
    const auto layer = Make();
    HandOut(*layer, 8);
    ASSERT_EQ(1u, layer->GetTierUnlocks().size());
    EXPECT_EQ("BTN_TIER_2", S(layer->GetTierUnlocks()[0].name));
    // Kept apart from its record, because the record is removed when the animation ends and the
    // scale is still read after each update.
    const auto animator = layer->GetTierUnlocks()[0].entity;
    float smallest = 1.0f;
    bool grew = false;
    // Stops as soon as the record is gone. The limit of 400 frames, 6.8 seconds at 17 ms, keeps a
    // stuck animation from hanging the test.
    for (int frame = 0; frame < 400 && !layer->GetTierUnlocks().empty(); ++frame) {
        layer->OnUpdate(qx::Timestep(17));
        smallest = std::min(smallest, animator->GetScaleX().to);
        // The list is checked again because the update just above may have removed the record.
        // State 2 is the phase in which the tier's icon grows back.
        if (!layer->GetTierUnlocks().empty() && layer->GetTierUnlocks()[0].state == 2)
            grew = true;
    }
    EXPECT_TRUE(layer->GetTierUnlocks().empty());
    EXPECT_EQ(0.0f, smallest) << "the lock shrinks";
    EXPECT_TRUE(grew);
    // The progress is used up once shown, which is why the second hand-out at the end finds
    // nothing to play.
    EXPECT_EQ(0u, layer->GetNewTierUnlockCount());
    const std::vector<std::string> moves = events.TextsOf(1095);
    ASSERT_FALSE(moves.empty());
    // The last recorded move goes from map 8 to map 9, the map of the tier just opened, without
    // any button press.
    EXPECT_EQ("1095 _ScreenTransitionEvent 8 9", moves.back());
    EXPECT_EQ("ui/unique/select_tier/cop", m_Sounds.back());
    ASSERT_TRUE(zarntest::WaitForScreenState(*layer, kScreenActive, 9));
    // This tip goes through the progression's own recorder and not through the layer's queueTip
    // service, so it is looked up in that list.
    EXPECT_EQ(1, std::count(m_ProgressTips.keys.begin(), m_ProgressTips.keys.end(), "TUTORIAL_TIER2_UNLOCKED_COP"));
    // A later hand-out of the same object does not replay it.
    HandOut(*layer, 9);
    EXPECT_TRUE(layer->GetTierUnlocks().empty());
}

// The details screen has no tab animators: refreshing the tabs there
// queues nothing.
TEST_F(EventSelectTest, TheDetailsQueueNoTabRecord)
{
    OpenSecondCopTier();
    const auto layer = Make();
    m_Progression->SetSelectedEventID(W("cop_t1_e1"));
    HandOut(*layer, 7);
    // Called directly, since the tier opened above is still new and the refresh would have an
    // unlock to show if there were tabs.
    layer->UpdateTierButtonSelection();
    EXPECT_TRUE(layer->GetTierUnlocks().empty());
}

// Transitions: map-entry marker slots, the header held between maps, the
// scroll from the old tier to the new, a locked tier's buttons held away.
TEST_F(EventSelectTest, TransitionsSlideMarkersScrollTheMapAndHoldLockedButtons)
{
    const auto layer = Make();
    // Tells the factory that the career select came before. The entry transition depends on the
    // previous screen, so this has to precede the hand-out.
    m_Factory->ChangedToScreen(17);
    HandOut(*layer, 8);
    const auto container = layer->GetCurrentContainer();
    const LayoutPtr layout = layer->GetCurrentLayout();
    // 0.45 to 1.20 units after the common 0.3, 0.15 apart, summed in single
    // precision (the last is 1.1999999 units: 599 ms).
    const int32_t slots[6] = {225, 300, 375, 450, 525, 599};
    for (int k = 0; k < 6; ++k) {
        const auto animator = container->GetAnimatedEntity(layout->GetEntity(EventSelectLayoutLayer::MarkerName(0, k)));
        ASSERT_TRUE(animator) << k;
        EXPECT_EQ(slots[k], animator->GetDelay().duration) << k;
        EXPECT_EQ(kSlideInFromAbove, animator->GetTransitionType()) << k;
    }
    const auto title = container->GetAnimatedEntity(layout->GetEntity(L"EVENT_TITLE"));
    EXPECT_EQ(kSlideInFromLeft, title->GetTransitionType()) << "entered from the career select";
    ASSERT_TRUE(zarntest::WaitForScreenState(*layer, kScreenActive));

    // To tier 3 (locked): the old map scrolls from tier 0 to tier 2 as it
    // leaves, the header stays.
    layer->OnTierPressed(2);
    // The container and layout were fetched before the press, so they are still those of the old
    // map, whose way out is being checked here.
    const auto map = container->GetAnimatedEntity(layout->GetEntity(L"EVENT_MAP"));
    EXPECT_FLOAT_EQ(0.0f, map->GetOffsetY().from);
    // Tier 2 lies at -2/3 + 0.01, about -0.657, so the old map ends where the new one will stand.
    EXPECT_NEAR(layer->GetEventMapAnchorYOffset(2), map->GetOffsetY().to, 1e-6f);
    EXPECT_EQ(kNoSlide, title->GetTransitionType());
    EXPECT_EQ(0, title->GetTransitionFlags());
    ASSERT_TRUE(zarntest::WaitForScreenState(*layer, kScreenActive, 10));
    // The current container is fetched again because the screen has changed; the earlier pointer
    // still belongs to map 8.
    const auto lockedContainer = layer->GetCurrentContainer();
    const LayoutPtr bar = Sub(layer->GetCurrentLayout(), L"UI_BUTTON_EVENT_SELECT");
    for (const wchar_t* name : {L"BTN_OK", L"BTN_CAR", L"LINE"}) {
        const auto held = lockedContainer->GetAnimatedEntity(bar->GetEntity(name));
        ASSERT_TRUE(held) << S(name);
        EXPECT_EQ(kCustomSlide, held->GetTransitionType()) << S(name);
        // An end offset of 1 across and 0 down means that the buttons finish their entrance
        // displaced to the side instead of in their place.
        EXPECT_FLOAT_EQ(1.0f, held->GetOffsetX().to) << S(name);
        EXPECT_FLOAT_EQ(0.0f, held->GetOffsetY().to) << S(name);
    }
    const auto heldTitle = lockedContainer->GetAnimatedEntity(layer->GetCurrentLayout()->GetEntity(L"EVENT_TITLE"));
    EXPECT_EQ(kNoSlide, heldTitle->GetTransitionType()) << "held between maps";
}

}  // namespace
}  // namespace ui
}  // namespace zarn
