// The career select screens over a small game: police ranks at 0, 1000
// and 2500 points, racer ranks at 500, 1500 and 6000 (so that a racer
// below 500 is short of the first rank), three tiers a career, both
// screens' layouts built in code with a background (the common delay 0.3
// in, 0 out), a recording listener in the 3D scene's place and texts that
// are their keys.

#include "zarn/ui/CareerLayoutLayer.h"
#include "zarn/ui/DiscAngle.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <boost/make_shared.hpp>

#include "../gamedata/ContentFixture.h"
#include "microedition/m3g/Background.h"
#include "microedition/m3g/Camera.h"
#include "platform/opengles/microedition/m3g/renderer/OpenGLES11Renderer.h"
#include "qx/SpriteGraphics.h"
#include "qx/SpriteGraphicsLayer.h"
#include "support/GLRendererTarget.h"
#include "ScreenTestKit.h"
#include "UISoundRig.h"
#include "qx/layout/AbstractColoredEntity.h"
#include "qx/layout/AbstractText.h"
#include "qx/layout/Layout.h"
#include "qx/layout/SubLayout.h"
#include "qx/serialization/Database.h"
#include "support/LayoutBuilder.h"
#include "zarn/gamedata/ProgressionManager.h"
#include "zarn/ui/InterfaceEvents.h"
#include "zarn/ui/LayoutButton.h"
#include "zarn/ui/LayoutContainer.h"
#include "zarn/ui/ScreenIds.h"

namespace zarn {
namespace ui {
namespace {

using gamedata::CareerType::Cop;
using gamedata::CareerType::Racer;
using support::At;
using support::LayoutBuilder;
// Exercises CareerLayoutLayer in two ways: its static rules are called with plain numbers and ids,
// and a real layer is driven through its handlers frame by frame. SetUp loads the content,
// Services wraps the fixture's fields in lambdas, Build adds both screens and constructs the
// layer, and Open runs frames until a screen is active. Results are read back from the progression
// manager, the recorded tips, messages and events, the buttons and the entities' animators.
// Points, pending flag, language and title width must be set before Build to show on the first
// screen, because construction already reads them.
typedef boost::shared_ptr<qx::layout::Layout> LayoutPtr;

// Cases given in milliseconds are divided by this to get a frame count, so they need multiples of
// 10: 250 ms is 25 frames, while 255 would be cut to the same 25.
constexpr int32_t kCareerFrame = 10;  // ms: 50 frames are 500 ms exactly
constexpr float kHalfTurn = 3.14159265f;

// Wraps a layout with a null texture pack, placed at 0,0 with a size of 1024 by 768. The layouts'
// full-screen entries are written for that same size.
boost::shared_ptr<LayoutContainer> CareerContainer(const LayoutPtr& layout)
{
    return boost::make_shared<LayoutContainer>(boost::shared_ptr<qx::TexturePack>(), layout, 0, 0, 1024, 768,
                                               qx::Color::WHITE);
}

// The button sits one level down, inside this bar. That is why tests check visibility on the
// sub-layout "UI_BUTTON_BACK" but look for "BTN_BACK" in the list of buttons.
LayoutPtr BackBar()
{
    return LayoutBuilder(L"UI_BUTTON_BACK").Rect(L"BTN_BACK", At(0, 700), At(100, 760)).Build();
}

// One "FILL" stretched over whatever rectangle the bar is placed in. Tests reach it through the
// bar's sub-layout, where its colour can be checked apart from the bar's own entry.
LayoutPtr Bar(const wchar_t* id)
{
    return LayoutBuilder(id).Fill(L"FILL", At(0, 0), At(0, 0, 1, 1)).Flags(1).Build();
}

// A disc: its backing plate a sub-layout, the face, the turning ring (the
// police stars or the racer numbers) and the emblem; both discs hold a
// "DISC_BG".
LayoutPtr Disc(bool cop)
{
    // The insets grow from 8 to 16 to 40 on each side, so the parts lie inside one another: in a
    // disc 256 wide, "DISC_BG" is 240 across, the ring 224 and the emblem 176.
    const auto plate = LayoutBuilder(L"UI_DISC_BG_LAYOUT").Fill(L"PLATE", At(0, 0), At(0, 0, 1, 1)).Build();
    // The ring has a different name on each side while "DISC_BG" and "DISC_LOGO" are common to
    // both. A lookup by one of the common names therefore has to start from the right disc, as
    // Inner and Animator do.
    return LayoutBuilder(cop ? L"CAREER_DISC_COP" : L"CAREER_DISC_RACER")
        .Sub(L"UI_DISC_BG", plate, At(0, 0), At(0, 0, 1, 1))
        .Fill(L"DISC_BG", At(8, 8), At(-8, -8, 1, 1))
        .Fill(cop ? L"DISC_STARS" : L"DISC_NUMBERS", At(16, 16), At(-16, -16, 1, 1))
        .Fill(L"DISC_LOGO", At(40, 40), At(-40, -40, 1, 1))
        .Build();
}

LayoutPtr Background()
{
    return LayoutBuilder(L"BG_LAYOUT").Fill(L"SHADE", At(0, 0), At(0, 0, 1, 1)).Build();
}

// Screen 17: the police side on the right, the racer side on the left.
LayoutPtr CareerSelectLayout(bool withBackBar = true)
{
    // Texts start out empty, so whatever a test reads from them was written by the layer. The rank
    // texts are 200 wide (600 to 800 and 150 to 350), which is the limit the narrow font test
    // measures titles against.
    LayoutBuilder layout(L"UI_CAREER_SELECT");
    layout.Sub(L"BG", Background(), At(0, 0), At(1024, 768));
    if (withBackBar)
        layout.Sub(L"UI_BUTTON_BACK", BackBar(), At(0, 0), At(1024, 768));
    // The two bar backgrounds differ in kind: the police one is a plain fill and the racer one a
    // sub-layout. The colour test looks up "BAR_RACER_BG" with GetSubLayout and needs it to stay
    // one.
    return layout.Sub(L"DISC_COP", Disc(true), At(600, 100), At(856, 356))
        .Sub(L"DISC_RACER", Disc(false), At(150, 100), At(406, 356))
        .Text(L"STRING_COP", At(600, 60), At(800, 90), L"")
        .Text(L"STRING_RACER", At(150, 60), At(350, 90), L"")
        .Text(L"STRING_RANK_COP", At(600, 400), At(800, 430), L"")
        .Text(L"STRING_RANK_RACER", At(150, 400), At(350, 430), L"")
        .Text(L"STRING_BOUNTY_TO_NEXT_COP", At(600, 440), At(800, 470), L"")
        .Text(L"STRING_BOUNTY_TO_NEXT_RACER", At(150, 440), At(350, 470), L"")
        .Fill(L"BAR_COP_BG", At(600, 480), At(800, 500))
        .Sub(L"BAR_RACER_BG", Bar(L"BAR_BG_LAYOUT"), At(150, 480), At(350, 500))
        .Sub(L"BAR_COP", Bar(L"BAR_LAYOUT"), At(600, 480), At(800, 500))
        .Sub(L"BAR_RACER", Bar(L"BAR_LAYOUT"), At(150, 480), At(350, 500))
        .Build();
}

// Screen 18: a hidden panel with a "BTN_OK" of its own comes before the OK
// bar, whose button holds the glow.
LayoutPtr CopSelectLayout()
{
    // The real button and the decoy are built separately although they look alike. Each has its
    // own glow object, so a test can tell which of the two the layer animated.
    const auto button = LayoutBuilder(L"UI_BUTTON").Fill(L"BTN_WHITE_GLOW", At(0, 0), At(0, 0, 1, 1)).Build();
    const auto decoy = LayoutBuilder(L"UI_BUTTON").Fill(L"BTN_WHITE_GLOW", At(0, 0), At(0, 0, 1, 1)).Build();
    const auto ok = LayoutBuilder(L"UI_BUTTON_OK").Sub(L"BTN_OK", button, At(800, 680), At(1000, 760)).Build();
    // The panel must stay ahead of the OK bar in the layout. A search that took the first "BTN_OK"
    // it met would find the decoy here, and the button and glow tests would notice.
    const auto panel = LayoutBuilder(L"PANEL").Sub(L"BTN_OK", decoy, At(0, 0), At(10, 10)).Build();
    return LayoutBuilder(L"UI_CAREER_SELECT_COP")
        .Sub(L"BG", Background(), At(0, 0), At(1024, 768))
        .Sub(L"PANEL", panel, At(0, 0), At(1024, 768))
        .Hidden()
        .Sub(L"UI_BUTTON_BACK", BackBar(), At(0, 0), At(1024, 768))
        .Sub(L"DISC_COP", Disc(true), At(100, 100), At(356, 356))
        .Text(L"STRING_RANK_COP", At(400, 100), At(600, 130), L"")
        .Text(L"STRING_BOUNTY_TO_NEXT_COP", At(400, 140), At(600, 170), L"")
        .Text(L"TXT_BOUNTY_TOTAL", At(400, 180), At(500, 210), L"TOTAL")
        .Text(L"BOUNTY_TOTAL", At(500, 180), At(600, 210), L"")
        .Fill(L"BAR_COP_BG", At(400, 220), At(600, 240))
        .Sub(L"BAR_COP", Bar(L"BAR_LAYOUT"), At(400, 220), At(600, 240))
        .Fill(L"COP_DESCRIPTION_BG", At(650, 100), At(1000, 600))
        .Text(L"COP_DESCRIPTION", At(660, 110), At(990, 590), L"")
        .Sub(L"UI_BUTTON_OK", ok, At(0, 0), At(1024, 768))
        .Build();
}

// Holds the content, the progression and the state that the services read and write. Layers made
// from Services keep pointers into this object, so a layer has to be gone before the fixture is;
// the tests hold theirs as locals.
class CareerLayoutLayerTest : public gamedata::ContentFixture {
protected:
    // The order matters: careers and rank prefabs go in before AddGame and LoadGame, and the
    // manager is made from the loaded game before its progression is loaded and initialised. The
    // last step puts both careers at 0 points, so a test that sets none starts from a known place.
    void SetUp() override
    {
        ContentFixture::SetUp();
        ASSERT_TRUE(zarntest::LoadScreenTestLayouts());
        m_Factory = zarntest::ResetScreenFactory();
        ASSERT_TRUE(m_Factory);
        AddCareer({"career_cop", 1, {{"cop_rank_01", 0}, {"cop_rank_02", 1000}, {"cop_rank_03", 2500}},
                   {{"cop_t1", {"cop_e1"}}, {"cop_t2", {"cop_e2"}}, {"cop_t3", {"cop_e3"}}}, {}});
        AddCareer({"career_racer", 0, {{"racer_rank_01", 500}, {"racer_rank_02", 1500}, {"racer_rank_03", 6000}},
                   {{"racer_t1", {"racer_e1"}}, {"racer_t2", {"racer_e2"}}, {"racer_t3", {"racer_e3"}}}, {}});
        // Every rank's title is its id in capitals.
        for (const char* career : {"cop", "racer"})
            for (int k = 1; k <= 3; ++k) {
                // The default prefab is replaced by one that also carries a title. For "cop" and k
                // = 2 the id is "cop_rank_02", the points are 1000 and the title becomes
                // "RANK_COP_RANK_02", the string the rank text tests expect.
                const std::string id = std::string(career) + "_rank_0" + std::to_string(k);
                // The row is picked by the career's first letter: 'r' gives 1, the racer row, and
                // 'c' gives 0. These numbers repeat the ones passed to AddCareer above and must
                // change together with them.
                const int points[2][3] = {{0, 1000, 2500}, {500, 1500, 6000}};
                m_Files->RemoveFile(gamedata::W("/published/ranks/" + id + ".prefabs.sb"));
                std::string title = "RANK_" + id;
                // Taken by reference so that the title is changed in place. The cast to unsigned
                // char is needed because toupper is undefined for negative values, which a plain
                // char can hold.
                for (char& c : title)
                    c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
                AddPrefab("/published/ranks/" + id + ".prefabs.sb",
                          {Rank(points[career[0] == 'r'][k - 1]).String("RankTitle", title)});
            }
        AddGame("career_cop", "career_racer");
        m_Game = LoadGame();
        ASSERT_NE(m_Game, nullptr);
        // The manager gets a bare pointer to the save, so m_Save must outlive it. The field order
        // sees to that: m_Manager is declared after m_Save and is therefore destroyed first.
        m_Manager.reset(new gamedata::ProgressionManager(m_Game, m_Save.get()));
        m_Manager->LoadProgression();
        m_Manager->InitProgression();
        SetPoints(0, 0);
    }

    // Changes the manager and tells no layer. A layer that is already open takes up the new totals
    // when it next sets up a screen, as the test that moves back to screen 17 shows.
    void SetPoints(uint32_t cop, uint32_t racer)
    {
        m_Manager->SetCareerPoints(cop, Cop);
        m_Manager->SetCareerPoints(racer, Racer);
    }

    // Stands in for the game around the layer. Progression and game description are captured as
    // pointers when this is called, so SetUp must have made them; pending flag, language and title
    // width are read through the fixture at call time and follow later changes.
    CareerLayoutLayer::Services Services()
    {
        CareerLayoutLayer::Services services;
        gamedata::ProgressionManager* progression = m_Manager.get();
        gamedata::GameDescriptionComponent* game = m_Game;
        services.m_GetProgression = [progression] { return progression; };
        services.m_GetGameDescription = [game] { return game; };
        services.m_IsCareerChoicePending = [this] { return m_Pending; };
        services.m_ClearCareerChoicePending = [this] { m_Pending = false; };
        services.m_GetLanguage = [this] { return m_Language; };
        // Texts come back as their own ids, except the bounty line, which needs its two
        // placeholders. With 1000 points the police line becomes "bounty(1500) to
        // RANK_COP_RANK_03".
        services.m_GetText = [](const qx::String& id) {
            return id == L"UI_BOUNTY_TO_NEXT" ? qx::String(L"{0} to {1}") : id;
        };
        services.m_GetBountyText = [](int amount) {
            return qx::StringFromStdString("bounty(" + std::to_string(amount) + ")");
        };
        services.m_RaiseTip = [this](const qx::String& key) { m_Tips.push_back(qx::StringToStdString(key)); };
        services.m_RequestServerMessage = [this](const qx::String& code) {
            m_Messages.push_back(qx::StringToStdString(code));
        };
        // Ignores both arguments and gives the one width the test has chosen, so the font choice
        // can be tested without real font metrics. Both rank titles are measured as equally wide.
        services.m_MeasureText = [this](const qx::String&, const qx::String&) { return m_TitleWidth; };
        return services;
    }

    // The layer as the factory builds it, constructed on the screen.
    boost::shared_ptr<CareerLayoutLayer> Build(int screen, const LayoutPtr& select = CareerSelectLayout())
    {
        // Both screens are added before OnConstruction, whichever one is opened, because buttons
        // and animations are set up there. A layer built for screen 17 thus lists screen 18's
        // buttons too. The default layout is made anew on each call, so changes by one layer do
        // not reach the next.
        auto layer = boost::make_shared<CareerLayoutLayer>(screen, Services());
        layer->AddLayout(kCareerSelectScreen, CareerContainer(select));
        layer->AddLayout(kCareerSelectCopScreen, CareerContainer(CopSelectLayout()));
        layer->OnConstruction();
        return layer;
    }
    // Returns a layer that has finished its way in, ready for taps and handlers. Tests that look
    // at the state right after construction, such as the delays of the slide in, use Build
    // instead.
    boost::shared_ptr<CareerLayoutLayer> Open(int screen)
    {
        auto layer = Build(screen);
        EXPECT_TRUE(zarntest::WaitForScreenState(*layer, kScreenActive, screen, 600, kCareerFrame));
        return layer;
    }

    static void Frames(LayoutLayer& layer, int count)
    {
        for (int k = 0; k < count; ++k)
            layer.OnUpdate(qx::Timestep(kCareerFrame));
    }
    static std::string Text(LayoutLayer& layer, const wchar_t* name)
    {
        const auto text = layer.GetCurrentLayout()->GetTextEntity(name);
        return text ? qx::StringToStdString(text->GetString()) : "<none>";
    }
    // Finds the animator by the entity object, not by name. The name is looked up in the layout
    // passed in, which may be a nested one such as a disc, while the container is that of the
    // whole screen. The result is null if the entity is not registered.
    static boost::shared_ptr<AnimatedEntity> Animator(LayoutLayer& layer, int screen, const LayoutPtr& in,
                                                      const wchar_t* name)
    {
        return layer.GetContainer(screen)->GetAnimatedEntity(in->GetEntity(name));
    }
    // Steps from a screen's layout into one of its sub-layouts. Nothing is checked for null, so
    // the name must be one that the screen's layout holds.
    static LayoutPtr Inner(LayoutLayer& layer, int screen, const wchar_t* sub)
    {
        return layer.GetLayout(screen)->GetSubLayout(sub)->referencedLayout();
    }
    // The entity names that carry a button of the layer.
    static std::vector<std::string> Buttons(const LayoutLayer& layer)
    {
        std::vector<std::string> names;
        for (const auto& button : layer.GetButtons())
            names.push_back(button->GetButtonEntity() ? qx::StringToStdString(button->GetButtonEntity()->GetId())
                                                      : "<none>");
        return names;
    }

    // First: the sound content is handed to the platform before anything
    // makes it.
    zarntest::UISoundRig m_Sounds{"unique/select_career/cop", "unique/select_career/racer", "generic/back"};
    // Not owned. Tests push screens onto its stack with ChangedToScreen to say where the player
    // came from, and read the stack back after the layer has opened.
    LayoutLayerFactory* m_Factory = nullptr;
    // Points into the loaded content and is not owned here; the manager and the services share it.
    gamedata::GameDescriptionComponent* m_Game = nullptr;
    std::unique_ptr<qx::serialization::Database> m_Save{new qx::serialization::Database};
    std::unique_ptr<gamedata::ProgressionManager> m_Manager;
    // Goes both ways: a test sets it to ask for a forced choice, and the layer clears it through
    // the service once a career has been picked.
    bool m_Pending = false;
    // The number the layer receives as the language. The font test gives 5 a limit ten lower than
    // the one it expects for 1.
    int m_Language = 1;
    // What the measuring service answers. At 0 both titles fit, so tests that leave it alone see
    // the ordinary rank font.
    float m_TitleWidth = 0.0f;
    std::vector<std::string> m_Tips;
    std::vector<std::string> m_Messages;
};

// Rules ------------------------------------------------------------------------

TEST(CareerLayoutLayerRulesTest, BarFillIsTheShareOfTheStepHeldToZeroToOne)
{
    struct Case {
        float points;
        int32_t current, next;
        float fill;
    };
    // The share is the points gained since the current rank over the width of the step: 1750
    // between 1000 and 2500 is 750 / 1500 = 0.5. Infinite points give 0 and not 1, so such input
    // is turned away before the result is held to the range.
    const Case cases[] = {
        {1000.0f, 1000, 2500, 0.0f},
        {1750.0f, 1000, 2500, 0.5f},
        {2500.0f, 1000, 2500, 1.0f},
        // Below the current rank (the first rank not reached) and past the
        // next: held.
        {100.0f, 500, 1500, 0.0f},
        {9000.0f, 1000, 2500, 1.0f},
        // No step, or a backward one: 0, never a NaN or an infinity.
        {100.0f, 500, 500, 0.0f},
        {700.0f, 500, 500, 0.0f},
        {700.0f, 1500, 500, 0.0f},
        {NAN, 0, 1000, 0.0f},
        {INFINITY, 0, 1000, 0.0f},
        // The step of the widest requirements does not overflow.
        {0.0f, INT32_MIN, INT32_MAX, 0.5f},
    };
    for (const Case& c : cases) {
        // A NaN result would fail here as well, because NaN compares unequal to everything, 0
        // included.
        const float fill = CareerLayoutLayer::GetBarFill(c.points, c.current, c.next);
        EXPECT_FLOAT_EQ(c.fill, fill) << c.points << " in " << c.current << ".." << c.next;
    }
}

TEST(CareerLayoutLayerRulesTest, InsigniaFileFromTheRankIdsEndAndItsSide)
{
    struct Case {
        const wchar_t* id;
        const wchar_t* file;
    };
    // From three characters up, the last two become the number, so "cop_rank_07" gives "07" and
    // "cop" itself gives "op". The search for "cop" heeds case, which is why "RANK_COP_02" ends up
    // with the racer's insignia.
    const Case cases[] = {
        {L"cop_rank_07", L"stats_screens/ui_insignia_cop_07.tif"},
        {L"racer_rank_15", L"stats_screens/ui_insignia_racer_15.tif"},
        // "cop" anywhere makes it the police insignia.
        {L"racer_copper_03", L"stats_screens/ui_insignia_cop_03.tif"},
        {L"RANK_COP_02", L"stats_screens/ui_insignia_racer_02.tif"},
        // Shorter than three: the whole id.
        {L"ab", L"stats_screens/ui_insignia_racer_ab.tif"},
        {L"7", L"stats_screens/ui_insignia_racer_7.tif"},
        {L"", L"stats_screens/ui_insignia_racer_.tif"},
        {L"cop", L"stats_screens/ui_insignia_cop_op.tif"},
        // Content is never a format: its percent signs stay as they are.
        {L"rank_%s", L"stats_screens/ui_insignia_racer_%s.tif"},
        {L"cop_%n%n", L"stats_screens/ui_insignia_cop_%n.tif"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(qx::String(c.file), CareerLayoutLayer::GetRankInsigniaFilename(c.id)) << qx::StringToStdString(c.id);
}

TEST(CareerLayoutLayerRulesTest, EventMapOfEachCareersTier)
{
    struct Case {
        int tier;
        gamedata::CareerType::CareerType career;
        int screen;
    };
    // Police maps start at 8 and racer maps at 12, with the tier added: racer tier 2 is 12 + 2 =
    // 14. A tier outside 0 to 3 falls back to screen 8 for both careers, so racer tier 4 does not
    // run on to 16. The career value 0 is treated as the police: tier 1 gives 9.
    const Case cases[] = {
        {0, Cop, 8},   {3, Cop, 11},  {0, Racer, 12}, {2, Racer, 14}, {3, Racer, 15},
        {4, Racer, 8}, {-1, Cop, 8},  {-1, Racer, 8}, {1, static_cast<gamedata::CareerType::CareerType>(0), 9},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.screen, CareerLayoutLayer::GetEventMapScreen(c.tier, c.career)) << c.tier << " " << c.career;
}

// The career blocks ------------------------------------------------------------

TEST_F(CareerLayoutLayerTest, RankTextsBountyAndBarOfEachCareer)
{
    struct Case {
        uint32_t cop, racer;
        const char* copRank;
        const char* copBounty;
        float copBar;
        const char* racerRank;
        const char* racerBounty;
        float racerBar;
    };
    // The amount to go is the next requirement less the points, and the bar is the share of the
    // step already made. A racer at 3750 has 6000 - 3750 = 2250 to go and stands at (3750 - 1500)
    // / 4500 = 0.5.
    const Case cases[] = {
        // Exactly at a rank: that rank, an empty bar, the whole step to go.
        {1000, 1500, "RANK_COP_RANK_02", "bounty(1500) to RANK_COP_RANK_03", 0.0f, "RANK_RACER_RANK_02",
         "bounty(4500) to RANK_RACER_RANK_03", 0.0f},
        // The top rank: nothing to go, a full bar.
        {2500, 9000, "RANK_COP_RANK_03", "", 1.0f, "RANK_RACER_RANK_03", "", 1.0f},
        {1750, 3750, "RANK_COP_RANK_02", "bounty(750) to RANK_COP_RANK_03", 0.5f, "RANK_RACER_RANK_02",
         "bounty(2250) to RANK_RACER_RANK_03", 0.5f},
        // Short of the racer's first rank: it is both current and next, so
        // the step is 0 and the bar stays empty.
        {0, 100, "RANK_COP_RANK_01", "bounty(1000) to RANK_COP_RANK_02", 0.0f, "RANK_RACER_RANK_01",
         "bounty(400) to RANK_RACER_RANK_01", 0.0f},
    };
    for (const Case& c : cases) {
        SetPoints(c.cop, c.racer);
        // A new layer for each case, since the texts are filled during construction. No frame is
        // run, so the bars are still at the start of their rise and the check has to read the
        // target instead of the present value.
        auto layer = Build(kCareerSelectScreen);
        SCOPED_TRACE(std::to_string(c.cop) + "/" + std::to_string(c.racer));
        EXPECT_EQ(c.copRank, Text(*layer, L"STRING_RANK_COP"));
        EXPECT_EQ(c.copBounty, Text(*layer, L"STRING_BOUNTY_TO_NEXT_COP"));
        EXPECT_EQ(c.racerRank, Text(*layer, L"STRING_RANK_RACER"));
        EXPECT_EQ(c.racerBounty, Text(*layer, L"STRING_BOUNTY_TO_NEXT_RACER"));
        EXPECT_FLOAT_EQ(c.copBar, layer->GetCopBarFill().to);
        EXPECT_FLOAT_EQ(c.racerBar, layer->GetRacerBarFill().to);
        // The racer at 100 points has a step of 500 - 500 = 0, where a plain division would put a
        // NaN into the running fill.
        EXPECT_FALSE(std::isnan(layer->GetRacerBarFill().GetValue()));
    }
}

TEST_F(CareerLayoutLayerTest, BarsRiseWithSmoothstepOverHalfASecond)
{
    struct Case {
        uint32_t cop;
        int milliseconds;
        float value;
    };
    // 1750 points: half of the step, so a quarter at half time.
    const Case cases[] = {{2500, 500, 1.0f}, {2500, 250, 0.5f}, {1750, 250, 0.25f}, {1750, 500, 0.5f},
                          {1750, 100, 0.5f * 0.2f * 0.2f * (3.0f - 0.4f)}};
    for (const Case& c : cases) {
        SetPoints(c.cop, 0);
        auto layer = Build(kCareerSelectScreen);
        Frames(*layer, c.milliseconds / kCareerFrame);
        EXPECT_NEAR(c.value, layer->GetCopBarFill().GetValue(), 1e-5f) << c.cop << " at " << c.milliseconds;
    }
}

// Screens 17 and 18 share one police fill. Setting up a screen compares the target with the one
// already held: the same points leave the fill as it is, other points start a new rise or fall
// from the value shown, so the bar does not jump.
TEST_F(CareerLayoutLayerTest, MovingToTheCopScreenKeepsARunningBarUnlessThePointsChanged)
{
    SetPoints(1750, 0);
    auto layer = Open(kCareerSelectScreen);
    // 600 ms is past the half second the rise takes, so the fill has come to rest at its target
    // before the move.
    Frames(*layer, 60);
    ASSERT_FLOAT_EQ(0.5f, layer->GetCopBarFill().GetValue());
    layer->TransitionToScreen(kCareerSelectCopScreen);
    ASSERT_TRUE(zarntest::WaitForScreenState(*layer, kScreenActive, kCareerSelectCopScreen, 600, kCareerFrame));
    EXPECT_EQ(500, layer->GetCopBarFill().elapsed) << "the same fill: not restarted";
    EXPECT_EQ("bounty(1750)", Text(*layer, L"BOUNTY_TOTAL"));
    EXPECT_EQ("RANK_COP_RANK_02", Text(*layer, L"STRING_RANK_COP"));
    // Fewer points: the bar eases down from where it stands.
    SetPoints(1375, 0);
    layer->TransitionToScreen(kCareerSelectScreen);
    ASSERT_TRUE(zarntest::WaitForScreenState(*layer, kScreenActive, kCareerSelectScreen, 600, kCareerFrame));
    EXPECT_FLOAT_EQ(0.5f, layer->GetCopBarFill().from);
    EXPECT_FLOAT_EQ(0.25f, layer->GetCopBarFill().to);
}

TEST_F(CareerLayoutLayerTest, LongRankTitlesTakeTheNarrowFontJapaneseTenEarlier)
{
    struct Case {
        int language;
        float width;  // of the title; the entities are 200 wide
        const wchar_t* font;
    };
    // The limit itself still fits: 200.0 keeps the normal font and 200.5 takes the narrow one.
    // Language 5 changes over at 190 instead, and language 2 at 195 shows that the lower limit is
    // not applied to it.
    const Case cases[] = {
        {1, 200.0f, CareerLayoutLayer::kRankFont},      {1, 200.5f, CareerLayoutLayer::kNarrowRankFont},
        {5, 190.0f, CareerLayoutLayer::kRankFont},      {5, 190.5f, CareerLayoutLayer::kNarrowRankFont},
        {2, 195.0f, CareerLayoutLayer::kRankFont},
    };
    for (const Case& c : cases) {
        m_Language = c.language;
        m_TitleWidth = c.width;
        auto layer = Build(kCareerSelectScreen);
        for (const wchar_t* name : {L"STRING_RANK_COP", L"STRING_RANK_RACER"})
            EXPECT_EQ(qx::String(c.font), layer->GetCurrentLayout()->GetTextEntity(name)->fontDescriptionId)
                << c.language << " " << c.width;
    }
}

TEST_F(CareerLayoutLayerTest, TheRacerSideTakesTheRacerColourOnItsOwnCopies)
{
    // Construction alone applies the colour, so no frame is run. Colours are compared as packed
    // ARGB values, which takes alpha into account along with the three colour channels.
    auto layer = Build(kCareerSelectScreen);
    const qx::Color racer = m_Factory->GetRacerUIEntityColour();
    const LayoutPtr shared = CareerSelectLayout();
    for (const wchar_t* bar : {L"BAR_RACER", L"BAR_RACER_BG"}) {
        // The tint has to reach the "FILL" inside the bar's sub-layout, as that is the entity
        // holding the colour being checked.
        const auto sub = layer->GetCurrentLayout()->GetSubLayout(bar);
        EXPECT_EQ(racer.GetARGB(), sub->referencedLayout()->GetColoredEntity(L"FILL")->color.GetARGB());
    }
    const auto fill = layer->GetCurrentLayout()->GetSubLayout(L"BAR_COP")->referencedLayout()->GetColoredEntity(L"FILL");
    EXPECT_NE(fill, layer->GetCurrentLayout()->GetSubLayout(L"BAR_RACER")->referencedLayout()->GetColoredEntity(L"FILL"))
        << "the racer bar was given a copy of the layout it shares";
    // The texts carry their colour themselves, so they are checked directly on the screen's
    // layout, without going through a sub-layout.
    for (const wchar_t* text : {L"STRING_RANK_RACER", L"STRING_BOUNTY_TO_NEXT_RACER"})
        EXPECT_EQ(racer.GetARGB(), layer->GetCurrentLayout()->GetColoredEntity(text)->color.GetARGB());
}

// The pending career choice ----------------------------------------------------

TEST_F(CareerLayoutLayerTest, AFreshSaveMustChooseAndTheRacerDiscChoosesTheRacer)
{
    zarntest::RecordingUIListener events;
    // Must come before Open: the missing back button, the rewritten stack, the tip and the message
    // all follow from the flag as it stands when the screen is built and entered.
    m_Pending = true;
    // The third tier has index 2, so choosing the racer must lead to screen 12 + 2 = 14, the
    // target in the transition event below. The first tier would give 12 and could not show that
    // the saved tier is used.
    m_Manager->SetSelectedTierID(L"racer_t3", Racer);
    // Screens passed before: the stack is rewritten.
    m_Factory->ChangedToScreen(kMainMenuScreen);
    m_Factory->ChangedToScreen(kCopCareerStatsScreen);
    auto layer = Open(kCareerSelectScreen);

    // Two screens were pushed before, with the statistics screen on top. Afterwards the main menu
    // lies directly below screen 17 and the statistics screen is gone from the stack.
    EXPECT_EQ(kCareerSelectScreen, m_Factory->GetCurrentScreenOnStack());
    EXPECT_EQ(kMainMenuScreen, m_Factory->GetPreviousScreenOnStack());
    EXPECT_FALSE(m_Factory->ScreenStackContainsScreen(kCopCareerStatsScreen));
    EXPECT_FALSE(layer->GetCurrentLayout()->GetSubLayout(L"UI_BUTTON_BACK")->visible);
    EXPECT_EQ(1u, events.TextsOf(1094).size());
    EXPECT_EQ(std::vector<std::string>{"en"}, m_Messages);
    EXPECT_EQ(std::vector<std::string>{"TUTORIAL_CHOOSECAREER_03"}, m_Tips);
    // The list covers both screens, so this also shows that screen 18 offers no way back while the
    // choice is pending.
    for (const std::string& name : Buttons(*layer))
        EXPECT_NE("BTN_BACK", name) << "no back button while the choice is pending";

    // Drops what the way in recorded, so the transition found below can only come from the tap. A
    // tap is used here and not the handler, which also tests that the disc is connected to the
    // racer's choice.
    events.Clear();
    ASSERT_TRUE(zarntest::TapEntity(*layer, L"DISC_RACER"));
    EXPECT_EQ(Racer, m_Manager->GetSelectedCareer());
    EXPECT_FALSE(m_Pending);
    EXPECT_EQ(std::vector<std::string>{"1095 _ScreenTransitionEvent 17 14"}, events.TextsOf(1095));
    // The sounds are counted per career, so a disc that played the other side's sound would be
    // caught by the second check.
    EXPECT_EQ(1, m_Sounds.Instances("ui/unique/select_career/racer"));
    EXPECT_EQ(0, m_Sounds.Instances("ui/unique/select_career/cop"));
    EXPECT_EQ(kScreenTransitioningOut, layer->GetCurrentScreenState());
}

TEST_F(CareerLayoutLayerTest, OnTheCopScreenThePendingChoiceSlidesTheDescriptionInOnce)
{
    m_Pending = true;
    zarntest::RecordingUIListener events;
    auto layer = Open(kCareerSelectCopScreen);
    EXPECT_EQ(kCareerSelectCopScreen, m_Factory->GetCurrentScreenOnStack());
    EXPECT_EQ(kMainMenuScreen, m_Factory->GetPreviousScreenOnStack());
    EXPECT_TRUE(events.TextsOf(1094).empty()) << "screen 18 posts no camera event";
    EXPECT_TRUE(m_Tips.empty()) << "the tip is screen 17's";
    EXPECT_TRUE(m_Messages.empty());
    // One more frame after the screen has become active: the slide is looked for only after an
    // update in the active state.
    Frames(*layer, 1);
    EXPECT_TRUE(layer->IsCopDescriptionShown());
    const LayoutPtr cop = layer->GetLayout(kCareerSelectCopScreen);
    for (const wchar_t* name : {L"COP_DESCRIPTION_BG", L"COP_DESCRIPTION"}) {
        // Offsets are in widths: 1 is one width to the right of its place and 0 is in place. The
        // text and its background must carry the same values or they would drift apart on the way.
        const auto animated = Animator(*layer, kCareerSelectCopScreen, cop, name);
        EXPECT_FLOAT_EQ(1.0f, animated->GetOffsetX().from) << qx::StringToStdString(name);
        EXPECT_FLOAT_EQ(0.0f, animated->GetOffsetX().to);
        EXPECT_EQ(kCustomSlide, animated->GetTransitionType());
    }
    // On view: leaving slides it out to the right.
    Frames(*layer, 60);
    ASSERT_TRUE(zarntest::TapEntity(*layer, L"UI_BUTTON_OK/BTN_OK"));
    Frames(*layer, 60);
    EXPECT_EQ(kScreenTransitioningOut, layer->GetCurrentScreenState());
    EXPECT_FALSE(m_Pending);
    // This test selects no police tier, and the map opened is 8, the one GetEventMapScreen gives
    // for tier 0 and for a tier out of range.
    EXPECT_EQ(std::vector<std::string>{"1095 _ScreenTransitionEvent 18 8"}, events.TextsOf(1095));
    const auto description = Animator(*layer, kCareerSelectCopScreen, cop, L"COP_DESCRIPTION");
    EXPECT_FLOAT_EQ(0.0f, description->GetOffsetX().from);
    EXPECT_FLOAT_EQ(1.0f, description->GetOffsetX().to);
}

TEST_F(CareerLayoutLayerTest, TheCameraEventUnlessEnteredFromTheMainMenu)
{
    struct Case {
        int from;  // the screen on top before; 0 none
        size_t events;
    };
    // Coming from the main menu is the one case here without the event. Screen 18, the sister
    // screen in the same layer, counts as coming from elsewhere and gets it.
    const Case cases[] = {{kMainMenuScreen, 0}, {8, 1}, {kCopCareerStatsScreen, 1}, {kCareerSelectCopScreen, 1}};
    for (const Case& c : cases) {
        // The stack and the listener start afresh for each case. Otherwise screens and events of
        // the case before would be counted again.
        zarntest::ResetScreenFactory();
        zarntest::RecordingUIListener events;
        m_Factory->ChangedToScreen(c.from);
        auto layer = Open(kCareerSelectScreen);
        EXPECT_EQ(c.events, events.TextsOf(1094).size()) << c.from;
        EXPECT_TRUE(layer->GetCurrentLayout()->GetSubLayout(L"UI_BUTTON_BACK")->visible);
        EXPECT_TRUE(m_Messages.empty());
    }
}

// Buttons ----------------------------------------------------------------------

TEST_F(CareerLayoutLayerTest, ButtonsOfBothScreens)
{
    struct Case {
        bool pending;
        bool backBar;  // on screen 17
        std::vector<std::string> buttons;
    };
    // The order is screen 17's buttons, then screen 18's. A pending choice takes away both back
    // buttons, one per screen, while a missing back bar costs screen 17 its own alone and leaves
    // screen 18's in place.
    const Case cases[] = {
        {false, true, {"BTN_BACK", "DISC_COP", "DISC_RACER", "BTN_BACK", "BTN_OK"}},
        {true, true, {"DISC_COP", "DISC_RACER", "BTN_OK"}},
        // Without its back bar screen 17 still offers both discs.
        {false, false, {"DISC_COP", "DISC_RACER", "BTN_BACK", "BTN_OK"}},
    };
    for (const Case& c : cases) {
        m_Pending = c.pending;
        auto layer = Build(kCareerSelectScreen, CareerSelectLayout(c.backBar));
        EXPECT_EQ(c.buttons, Buttons(*layer)) << c.pending << c.backBar;
    }
    // The OK button is the OK bar's, not the hidden panel's of that name.
    m_Pending = false;
    auto layer = Build(kCareerSelectCopScreen);
    const LayoutPtr okBar = Inner(*layer, kCareerSelectCopScreen, L"UI_BUTTON_OK");
    // Compares the entity objects, since the decoy has the same name and a comparison of names
    // could not tell them apart. The OK button is the last one registered, hence back().
    EXPECT_EQ(okBar->GetEntity(L"BTN_OK"), layer->GetButtons().back()->GetButtonEntity());
}

TEST_F(CareerLayoutLayerTest, IconHandlersAnswerTrueAndOnlyStatisticsLeaves)
{
    zarntest::RecordingUIListener events;
    auto layer = Open(kCareerSelectScreen);
    // These two come first, while the screen is still active. They report the press as handled and
    // start nothing, which the five frames confirm; the statistics handler then begins the way
    // out.
    EXPECT_TRUE(layer->OnEventSelectPressed());
    EXPECT_TRUE(layer->OnCarSelectPressed());
    Frames(*layer, 5);
    EXPECT_EQ(kScreenActive, layer->GetCurrentScreenState()) << "screen 5 is asked for nothing";
    EXPECT_TRUE(events.TextsOf(1095).empty());
    EXPECT_TRUE(layer->OnStatsPressed());
    EXPECT_EQ(std::vector<std::string>{"1095 _ScreenTransitionEvent 17 21"}, events.TextsOf(1095));
}

TEST_F(CareerLayoutLayerTest, BackGoesToTheScreenBelowAndChoosingTheCopOpensItsTier)
{
    zarntest::RecordingUIListener events;
    // The main menu is pushed before screen 17 opens so that there is a screen below to go back
    // to; the event then names 16 as the target.
    m_Factory->ChangedToScreen(kMainMenuScreen);
    auto layer = Open(kCareerSelectScreen);
    EXPECT_TRUE(layer->OnBackPressed());
    EXPECT_EQ(std::vector<std::string>{"1095 _ScreenTransitionEvent 17 16"}, events.TextsOf(1095));

    m_Manager->SetSelectedTierID(L"cop_t2", Cop);
    // The other career is selected first, so that the police being selected afterwards must be the
    // work of the press. The tier "cop_t2" has index 1, which leads to screen 8 + 1 = 9.
    m_Manager->SetSelectedCareer(Racer);
    // A second layer is needed because the first is already on its way out after the back press.
    auto again = Open(kCareerSelectScreen);
    events.Clear();
    EXPECT_TRUE(again->OnCopCareerPressed());
    EXPECT_EQ(Cop, m_Manager->GetSelectedCareer());
    EXPECT_EQ(std::vector<std::string>{"1095 _ScreenTransitionEvent 17 9"}, events.TextsOf(1095));
}

// Per frame --------------------------------------------------------------------

TEST_F(CareerLayoutLayerTest, DiscsTurnOnceEveryThirtySecondsStarsFiveAndNumbersThreeTimes)
{
    auto layer = Build(kCareerSelectScreen);
    const LayoutPtr cop = Inner(*layer, kCareerSelectScreen, L"DISC_COP");
    const LayoutPtr racer = Inner(*layer, kCareerSelectScreen, L"DISC_RACER");
    struct Part {
        LayoutPtr disc;
        const wchar_t* name;
        float factor;
    };
    // The factors multiply the one disc angle that the layer keeps. Being whole numbers, they
    // bring each ring back to its starting place when the disc has made its full turn; a factor of
    // 2.5 would make the ring jump there.
    const Part parts[] = {{cop, L"DISC_BG", 1.0f}, {cop, L"DISC_STARS", 5.0f}, {racer, L"DISC_BG", 1.0f},
                          {racer, L"DISC_NUMBERS", 3.0f}};
    // A quarter of the 30 seconds, so the disc stands at a quarter turn backwards, about -1.571.
    // The stars are at five times that, -7.854, which shows that their angle is not brought back
    // into a single turn.
    Frames(*layer, 750);  // 7500 ms
    for (const Part& part : parts) {
        const auto animated = Animator(*layer, kCareerSelectScreen, part.disc, part.name);
        ASSERT_TRUE(animated) << qx::StringToStdString(part.name);
        // The allowed error grows with the factor because multiplying the disc angle multiplies
        // its rounding error too.
        EXPECT_NEAR(-0.5f * kHalfTurn * part.factor, animated->GetAngle(), 1e-3f * part.factor)
            << qx::StringToStdString(part.name);
        // The animator's angle must also arrive in the entity's rotation field, in the same frame.
        EXPECT_FLOAT_EQ(animated->GetAngle(), part.disc->GetEntity(part.name)->rotation);
    }
    EXPECT_FLOAT_EQ(0.0f, Animator(*layer, kCareerSelectScreen, cop, L"DISC_LOGO")->GetAngle()) << "the emblem stays";
    Frames(*layer, 2250);  // 30000 ms: a whole turn, the same place as 0
    for (const Part& part : parts) {
        const float angle = Animator(*layer, kCareerSelectScreen, part.disc, part.name)->GetAngle();
        // The remainder takes whole turns away and leaves the distance to the nearest one, so -2,
        // -6 and -10 times pi all come out near 0.
        EXPECT_NEAR(0.0f, std::remainder(angle, 2.0f * kHalfTurn), 1e-3f * part.factor);
    }
    // At exactly 30000 ms the angle rests on the end of the turn, not on 0. It goes back with the
    // next frame, which then shows 10 ms of the new turn: -2 pi * 10 / 30000, about -0.0021.
    EXPECT_FLOAT_EQ(zarn::ui::kDiscTurn, layer->GetDiscAngle().GetValue());
    EXPECT_EQ(-6.28318596f, zarn::ui::kDiscTurn);
    Frames(*layer, 1);
    EXPECT_NEAR(-2.0f * kHalfTurn * kCareerFrame / 30000.0f, layer->GetDiscAngle().GetValue(), 1e-6f)
        << "the next turn starts from 0";
    EXPECT_FLOAT_EQ(5.0f, layer->GetDiscStarsSpeed());
    EXPECT_FLOAT_EQ(3.0f, layer->GetDiscNumbersSpeed());
}

TEST_F(CareerLayoutLayerTest, TheOkGlowPulsesOnceASecond)
{
    auto layer = Build(kCareerSelectCopScreen);
    const LayoutPtr ok = Inner(*layer, kCareerSelectCopScreen, L"UI_BUTTON_OK");
    const auto glow = ok->GetSubLayout(L"BTN_OK")->referencedLayout()->GetColoredEntity(L"BTN_WHITE_GLOW");
    const auto decoy = layer->GetLayout(kCareerSelectCopScreen)
                           ->GetSubLayout(L"PANEL")
                           ->referencedLayout()
                           ->GetSubLayout(L"BTN_OK")
                           ->referencedLayout()
                           ->GetColoredEntity(L"BTN_WHITE_GLOW");
    // Hidden on purpose, so that the check inside the loop proves that the layer switches the glow
    // on by itself.
    glow->visible = false;
    const auto alpha = [&glow] {
        unsigned char a = 0, r = 0, g = 0, b = 0;
        glow->color.GetARGB(a, r, g, b);
        return static_cast<int>(a);
    };
    // Frame by frame over two cycles. A keyframe's step does not carry
    // its overrun into the next keyframe (the tracks' pace), so each cycle
    // runs two or three frames past its second: each extreme is looked
    // for in a window of three frames after its time for each cycle begun.
    std::vector<int> alphas;
    // A step of no time lets the layer apply the pulse's first value without moving it on, so
    // alphas[0] is the true start of the cycle.
    layer->OnUpdate(qx::Timestep(0));
    for (int frame = 0; frame <= 210; ++frame) {
        // Recorded before the frame is run, so alphas[k] is the alpha after k frames and an index
        // is simply the time divided by 10.
        alphas.push_back(alpha());
        EXPECT_TRUE(glow->visible);
        Frames(*layer, 1);
    }
    const auto extreme = [&alphas](int milliseconds, bool highest) {
        const int at = milliseconds / kCareerFrame;
        // The window widens with the cycle: for 1000 ms it is 3 * (1 + 0) = 3 frames and for 1500
        // and 2000 ms it is 3 * (1 + 1) = 6. The last one ends at index 200 + 6 = 206, within the
        // 211 values recorded; a longer time would need a longer loop.
        const int window = 3 * (1 + (milliseconds - 1) / 1000);
        int value = alphas[at];
        for (int k = at; k <= at + window; ++k)
            value = highest ? std::max(value, alphas[k]) : std::min(value, alphas[k]);
        return value;
    };
    EXPECT_EQ(0, alphas[0]);
    EXPECT_EQ(255, alphas[500 / kCareerFrame]);
    // Halfway up the rise the alpha is half of 255, so the pulse runs in a straight line and not
    // with the bars' easing. One step either way is allowed for rounding 127.5.
    EXPECT_NEAR(127, alphas[250 / kCareerFrame], 1);
    EXPECT_EQ(0, extreme(1000, false));
    EXPECT_EQ(255, extreme(1500, true));
    EXPECT_EQ(0, extreme(2000, false));
    unsigned char a = 0, r = 0, g = 0, b = 0;
    decoy->color.GetARGB(a, r, g, b);
    EXPECT_EQ(255, a) << "the other BTN_OK's glow is left alone";
}

// Transitions ------------------------------------------------------------------

TEST_F(CareerLayoutLayerTest, CareerSelectSlidesEachSideAndStaggersTheLines)
{
    struct Row {
        const wchar_t* name;
        TransitionType in;
        int inDelay;  // ms, T = 500
        TransitionType out;
        int outDelay;
    };
    // The delays are shares of T: 150 is 0.3 T, 275 is 0.55 T and 125 is 0.25 T. Discs and career
    // names come in first and the rank lines, bounty lines and bars follow; on the way out the
    // order is turned round, with those lines leaving at once.
    const Row rows[] = {
        {L"DISC_COP", kSlideInFromRight, 150, kSlideOutToRight, 125},
        {L"DISC_RACER", kSlideInFromLeft, 150, kSlideOutToLeft, 125},
        {L"STRING_COP", kSlideInFromRight, 150, kSlideOutToRight, 125},
        {L"STRING_RACER", kSlideInFromLeft, 150, kSlideOutToLeft, 125},
        {L"STRING_RANK_COP", kSlideInFromRight, 275, kSlideOutToRight, 0},
        {L"STRING_RANK_RACER", kSlideInFromLeft, 275, kSlideOutToLeft, 0},
        {L"STRING_BOUNTY_TO_NEXT_COP", kSlideInFromRight, 275, kSlideOutToRight, 0},
        {L"STRING_BOUNTY_TO_NEXT_RACER", kSlideInFromLeft, 275, kSlideOutToLeft, 0},
        {L"BAR_COP_BG", kSlideInFromRight, 275, kSlideOutToRight, 0},
        {L"BAR_RACER_BG", kSlideInFromLeft, 275, kSlideOutToLeft, 0},
        {L"BAR_COP", kSlideInFromRight, 275, kSlideOutToRight, 0},
        {L"BAR_RACER", kSlideInFromLeft, 275, kSlideOutToLeft, 0},
    };
    // Puts a screen below this one, so that the back press further down has somewhere to go.
    m_Factory->ChangedToScreen(kMainMenuScreen);
    auto layer = Build(kCareerSelectScreen);
    const LayoutPtr select = layer->GetCurrentLayout();
    // Read straight after construction, before any update, while the animators still hold the
    // values for the way in.
    for (const Row& row : rows) {
        const auto animated = Animator(*layer, kCareerSelectScreen, select, row.name);
        ASSERT_TRUE(animated) << qx::StringToStdString(row.name);
        EXPECT_EQ(row.in, animated->GetTransitionType()) << qx::StringToStdString(row.name);
        EXPECT_EQ(kTransitionFadeIn, animated->GetTransitionFlags()) << qx::StringToStdString(row.name);
        EXPECT_EQ(row.inDelay, animated->GetDelay().duration) << qx::StringToStdString(row.name);
    }
    ASSERT_TRUE(zarntest::WaitForScreenState(*layer, kScreenActive, kCareerSelectScreen, 600, kCareerFrame));
    // The back press changes the animators to the way out at once, so they are read again without
    // running a frame.
    layer->OnBackPressed();
    for (const Row& row : rows) {
        const auto animated = Animator(*layer, kCareerSelectScreen, select, row.name);
        EXPECT_EQ(row.out, animated->GetTransitionType()) << qx::StringToStdString(row.name);
        EXPECT_EQ(kTransitionFadeOut, animated->GetTransitionFlags()) << qx::StringToStdString(row.name);
        EXPECT_EQ(row.outDelay, animated->GetDelay().duration) << qx::StringToStdString(row.name);
    }
    // The disc parts are registered to turn, with no transition of their own.
    for (const wchar_t* disc : {L"DISC_COP", L"DISC_RACER"})
        for (const wchar_t* part : {L"DISC_LOGO", L"DISC_BG", L"UI_DISC_BG"}) {
            // These parts travel with their disc, which does the sliding. A slide of their own
            // would be added to it and pull them out of the disc on the way.
            const auto animated = Animator(*layer, kCareerSelectScreen, Inner(*layer, kCareerSelectScreen, disc), part);
            ASSERT_TRUE(animated) << qx::StringToStdString(disc) << " " << qx::StringToStdString(part);
            EXPECT_EQ(kNoSlide, animated->GetTransitionType());
        }
}

TEST_F(CareerLayoutLayerTest, OnTheCopScreenTheDiscFliesDiagonallyAndTheRestRises)
{
    auto layer = Build(kCareerSelectCopScreen);
    const LayoutPtr cop = layer->GetCurrentLayout();
    const auto disc = Animator(*layer, kCareerSelectCopScreen, cop, L"DISC_COP");
    ASSERT_TRUE(disc);
    EXPECT_EQ(kCustomSlide, disc->GetTransitionType());
    // Both offsets start at -1, so the disc comes in from the upper left and ends in its place at
    // 0, 0.
    EXPECT_FLOAT_EQ(-1.0f, disc->GetOffsetX().from);
    EXPECT_FLOAT_EQ(-1.0f, disc->GetOffsetY().from);
    EXPECT_FLOAT_EQ(0.0f, disc->GetOffsetX().to);
    EXPECT_FLOAT_EQ(0.0f, disc->GetOffsetY().to);
    EXPECT_EQ(150, disc->GetDelay().duration);
    for (const wchar_t* name : {L"STRING_RANK_COP", L"STRING_BOUNTY_TO_NEXT_COP", L"TXT_BOUNTY_TOTAL", L"BOUNTY_TOTAL",
                                L"BAR_COP_BG", L"BAR_COP"}) {
        // The bounty total and its label are on this screen alone, and they share the 150 ms delay
        // with the other lines; there is no stagger as on screen 17.
        const auto animated = Animator(*layer, kCareerSelectCopScreen, cop, name);
        ASSERT_TRUE(animated) << qx::StringToStdString(name);
        EXPECT_EQ(kSlideInFromBelow, animated->GetTransitionType()) << qx::StringToStdString(name);
        EXPECT_EQ(150, animated->GetDelay().duration) << qx::StringToStdString(name);
    }
    // Not slid in (no pending choice): held one width to the right.
    const auto description = Animator(*layer, kCareerSelectCopScreen, cop, L"COP_DESCRIPTION_BG");
    // Start and end are both 1, so the description does not move during the way in but waits
    // outside its place.
    EXPECT_FLOAT_EQ(1.0f, description->GetOffsetX().from);
    EXPECT_FLOAT_EQ(1.0f, description->GetOffsetX().to);
    // The OK button is a page button of the screen.
    const auto& right = layer->GetRightPageEntities();
    ASSERT_EQ(1u, right.count(kCareerSelectCopScreen));
    EXPECT_EQ(Inner(*layer, kCareerSelectCopScreen, L"UI_BUTTON_OK")->GetEntity(L"BTN_OK"),
              right.at(kCareerSelectCopScreen).back());

    ASSERT_TRUE(zarntest::WaitForScreenState(*layer, kScreenActive, kCareerSelectCopScreen, 600, kCareerFrame));
    EXPECT_FALSE(layer->IsCopDescriptionShown());
    layer->OnBackPressed();
    // The way out runs the way in backwards, from 0 to -1. The animator pointers fetched earlier
    // stay in use, since the layer changes the same objects.
    EXPECT_FLOAT_EQ(0.0f, disc->GetOffsetX().from);
    EXPECT_FLOAT_EQ(-1.0f, disc->GetOffsetY().to);
    EXPECT_EQ(kSlideOutDownwards, Animator(*layer, kCareerSelectCopScreen, cop, L"BAR_COP")->GetTransitionType());
    EXPECT_FLOAT_EQ(1.0f, description->GetOffsetX().from) << "never on view, it stays out of it";
}

TEST_F(CareerLayoutLayerTest, AnotherScreenOfTheLayerGetsNoAnimationsOfItsOwn)
{
    // Screen 19 shows the two-career layout too, under an id the screens
    // do not know.
    auto layer = boost::make_shared<CareerLayoutLayer>(kCareerSelectScreen, Services());
    layer->AddLayout(kCareerSelectScreen, CareerContainer(CareerSelectLayout()));
    layer->AddLayout(kCareerSelectCopScreen, CareerContainer(CopSelectLayout()));
    const LayoutPtr other = CareerSelectLayout();
    // Must be added before OnConstruction, so that this screen goes through the same set-up as the
    // other two and the missing animators are down to its id.
    layer->AddLayout(19, CareerContainer(other));
    layer->OnConstruction();
    // No animator is registered for these names although the layout has them, whereas "BG" has
    // one. A lookup by name alone would have animated both.
    for (const wchar_t* name : {L"DISC_COP", L"STRING_RANK_COP", L"BAR_RACER"})
        EXPECT_FALSE(Animator(*layer, 19, other, name)) << qx::StringToStdString(name);
    EXPECT_TRUE(Animator(*layer, 19, other, L"BG")) << "the common ones are the framework's";
    ASSERT_TRUE(zarntest::WaitForScreenState(*layer, kScreenActive, kCareerSelectScreen, 600, kCareerFrame));
    layer->TransitionToScreen(19);
    ASSERT_TRUE(zarntest::WaitForScreenState(*layer, kScreenActive, 19, 600, kCareerFrame));
    // The text was built empty and stays so. The missing set-up does no harm to the transition
    // itself: the screen still becomes active.
    EXPECT_EQ("", Text(*layer, L"STRING_RANK_COP")) << "no set-up of its own";
}

// The police bar on real pixels of a headless GL context: a white fill
// over black, clipped to its slanted share of the bar.
TEST_F(CareerLayoutLayerTest, ThePoliceBarIsDrawnToItsShareWithinTwoPixels)
{
    constexpr int kWidth = 640, kHeight = 160;
    // The bar covers x from 64 to 576 and y from 60 to 84, which leaves a black margin on both
    // sides to tell an overrun from a full bar.
    constexpr float kLeft = 64.0f, kTop = 60.0f, kBarWidth = 512.0f, kBarHeight = 24.0f;
    const std::unique_ptr<support::GLRendererTarget> target = support::GLRendererTarget::Create(kWidth, kHeight);
    ASSERT_TRUE(target) << "no headless GL context";
    const auto fill = LayoutBuilder(L"BAR_LAYOUT").Fill(L"FILL", At(0, 0), At(0, 0, 1, 1)).Build();
    // Holds the bar and nothing else of screen 18, so no text or disc can colour the row that is
    // measured. The layer has to cope with the absent entities.
    const auto cop = LayoutBuilder(L"UI_CAREER_SELECT_COP")
                         .Sub(L"BAR_COP", fill, At(kLeft, kTop), At(kLeft + kBarWidth, kTop + kBarHeight))
                         .Build();
    struct Case {
        uint32_t points;
        float share;
    };
    // Over the step from 1000 to 2500, 1300 points are 300 / 1500 = 0.2. The shorter bar follows
    // the half one, so leftovers in the target would show.
    const Case cases[] = {{1750, 0.5f}, {1300, 0.2f}, {2500, 1.0f}};
    for (const Case& c : cases) {
        SetPoints(c.points, 0);
        auto layer = boost::make_shared<CareerLayoutLayer>(kCareerSelectCopScreen, Services());
        layer->AddLayout(kCareerSelectCopScreen, CareerContainer(cop));
        layer->OnConstruction();
        // One second, past the half second of the rise, so that the fill stands at its final share
        // when it is drawn.
        Frames(*layer, 100);
        const boost::intrusive_ptr<m3g::OpenGLES11Renderer>& renderer = target->GetRenderer();
        boost::intrusive_ptr<m3g::Background> background(new m3g::Background());
        background->SetColor(static_cast<int>(0xFF000000u));
        // The same target serves all three cases, so it is cleared to opaque black before each
        // one.
        renderer->Clear(background.get());
        boost::intrusive_ptr<m3g::Camera> camera(new m3g::Camera());
        // The projection is made for the target's own size, so one layout unit is one pixel and
        // the edge found can be compared with layout numbers.
        camera->SetGeneric(qx::SpriteGraphicsLayer::GetProjection(kWidth, kHeight));
        renderer->SetCamera(camera.get(), nullptr);
        qx::SpriteGraphics sprites;
        sprites.Bind(renderer);
        layer->OnDraw(sprites);
        // Sprites may be gathered until the flush; without it the pixels read below could miss the
        // bar.
        sprites.Flush();
        sprites.Unbind();
        // Along the middle row: white up to the share, black after it (from
        // past the slanted left end).
        const int row = static_cast<int>(kTop + kBarHeight / 2.0f);
        // The scan starts 12 pixels in, at 76, and goes right until the top byte of a pixel is no
        // longer above half. Stopping at kWidth keeps it within the target if the row were white
        // to the end.
        int edge = static_cast<int>(kLeft) + 12;
        EXPECT_GT(target->PixelAt(edge, row) >> 24, 0x80u) << "the bar is drawn";
        while (edge < kWidth && (target->PixelAt(edge, row) >> 24) > 0x80u)
            ++edge;
        // The bar's artwork slants: its fill runs the share of the bar's
        // slanted length, whose middle starts half a slant in.
        const float skew = kBarHeight * LayoutLayer::kBarSkew;
        // With the skew as s, half a share gives 63 + 0.5 s + 0.5 (513 - s) = 319.5, whatever the
        // slant. At a full bar it is 576 - 0.5 s, so there the result does depend on kBarSkew.
        const float middle = kLeft - 1.0f + 0.5f * skew + c.share * (kBarWidth + 1.0f - skew);
        EXPECT_NEAR(middle, static_cast<float>(edge), 1.5f) << c.points;
        // The shift drops the lowest byte, so the upper three must all be zero. The pixel lies at
        // x = 60, four to the left of the bar.
        EXPECT_EQ(0u, target->PixelAt(static_cast<int>(kLeft) - 4, row) >> 8) << "nothing left of the bar";
    }
}

}  // namespace
}  // namespace ui
}  // namespace zarn
