// The race HUD as the sample content holds it, made by the real tool and
// read by the engine's own loaders, mounted as the application mounts its
// bundle: the HUD finds every entity of "HUD_MINIMAP" it reads, the two
// start counters every piece the countdown and its disc turn, the gadget
// buttons' places, the health arc and the spike strip's guide sit where the
// HUD reads them, every picture is in the in-game pack, every text has its
// style's font, and every text the HUD looks up is in both languages.

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "microedition/qx/m3g/ObjectCache.h"
#include "qx/TexturePack.h"
#include "qx/VFS.h"
#include "qx/layout/AbstractImageEntity.h"
#include "qx/layout/AbstractText.h"
#include "qx/layout/FontDescription.h"
#include "qx/layout/HelperPoint.h"
#include "qx/layout/ImageRegion.h"
#include "qx/layout/Layout.h"
#include "qx/layout/LayoutData.h"
#include "qx/layout/MutableText.h"
#include "qx/layout/SubLayout.h"
#include "support/LayoutDatabaseBuilder.h"
#include "support/MemoryFileSystem.h"
#include "support/TempDir.h"
#include "zarn/layers/RoadRaceHUDLayer.h"
#include "zarn/layers/PowerUpButton.h"
#include "zarn/ui/DiscBacking.h"

#include "SampleContentTool.h"
#include "SampleLayoutsTest.h"

namespace samplehudtest {
namespace {

using qx::String;
using qx::layout::Layout;

const wchar_t kInGamePack[] = L"/published/texturepacks_ui/in_game.m3g";
const wchar_t* const kCounters[] = {L"HUD_COUNTER_COP", L"HUD_COUNTER_RACER"};

class SampleHUDLayoutTest : public zarntest::SampleLayoutsTest {
protected:
    // Every entity of the HUD's layouts and of the layouts they place, each
    // once, with its path.
    void ForEachEntity(const std::function<void(const std::string&, const qx::layout::Entity&)>& visit)
    {
        std::set<const Layout*> seen;
        std::function<void(const std::string&, const Layout&)> walk = [&](const std::string& path,
                                                                          const Layout& layout) {
            if (!seen.insert(&layout).second)
                return;
            for (const auto& entity : layout.GetEntities()) {
                const std::string at = path + "/" + N(entity->GetId());
                visit(at, *entity);
                if (const auto* sub = dynamic_cast<const qx::layout::SubLayout*>(entity.get())) {
                    if (sub->referencedLayout())
                        walk(at, *sub->referencedLayout());
                }
            }
        };
        for (const wchar_t* id : {L"HUD_MINIMAP", L"HUD_COUNTER_COP", L"HUD_COUNTER_RACER", L"HUD_SPIKE_STRIP"}) {
            const auto layout = m_Data.GetLayout(id);
            ASSERT_TRUE(layout) << N(id);
            walk(N(id), *layout);
        }
    }

    qx::m3g::ObjectCache m_Cache;
};

TEST_F(SampleHUDLayoutTest, TheHUDFindsEveryEntityItReadsOfTheKindItReadsItAs)
{
    // The HUD checks its own layout at every reset and logs what it lacks.
    qx::layout::LayoutData* shared = qx::layout::LayoutData::GetInstance();
    ASSERT_TRUE(shared->Load(kLayouts, kFonts));
    {
        zarn::layers::RoadRaceHUDLayer hud;
        hud.Reset();
        EXPECT_TRUE(hud.IsLayoutComplete());
    }
    // The one entity the HUD may do without is there too, and the banners
    // hold what the HUD writes into them.
    const auto layout = shared->GetLayout(L"HUD_MINIMAP");
    ASSERT_TRUE(layout);
    EXPECT_TRUE(layout->GetColoredEntity(L"BTN_HAND_BRAKE"));
    const struct {
        const wchar_t* banner;
        std::vector<const wchar_t*> texts;
    } banners[] = {{L"HUD_PU_NOTIFICATION_BG", {L"TEXT_PU"}},
                   {L"HUD_PA_NOTIFICATION_BG", {L"TEXT_PA", L"TEXT_PA_NUMBERS"}},
                   {L"HUD_PA_NOTIFICATION_COMBO", {L"TEXT_COMBO"}}};
    for (const auto& banner : banners) {
        const auto sub = layout->GetSubLayout(banner.banner);
        ASSERT_TRUE(sub && sub->referencedLayout()) << N(banner.banner);
        for (const wchar_t* text : banner.texts)
            EXPECT_TRUE(sub->referencedLayout()->GetEntityRef<qx::layout::MutableText>(text)) << N(text);
    }
    const auto health = layout->GetSubLayout(L"HUD_HEALTH_BAR");
    ASSERT_TRUE(health && health->referencedLayout());
    for (const wchar_t* bar : {L"HEALTH_BAR", L"HEALTH_BAR_FLASH"})
        EXPECT_TRUE(health->referencedLayout()->GetEntity(bar)) << N(bar);
    // Leave the shared database empty for whoever comes next.
    qx::testsupport::MountedMemoryFileSystem files(L"/");
    files.Files().AddFile(L"/empty.sb", support::LayoutDatabaseBuilder().Build());
    shared->Load(L"/empty.sb", L"/fonts");
}

TEST_F(SampleHUDLayoutTest, EachCounterHoldsTheNumbersTheSidesDiscAndTheVignette)
{
    const struct {
        const wchar_t* counter;
        const wchar_t* disc;
        const wchar_t* otherDisc;
    } cases[] = {{L"HUD_COUNTER_COP", L"DISC_COP", L"DISC_RACER"},
                 {L"HUD_COUNTER_RACER", L"DISC_RACER", L"DISC_COP"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(N(c.counter));
        const auto counter = m_Data.GetLayout(c.counter);
        ASSERT_TRUE(counter);
        for (const wchar_t* number : {L"count_go", L"count_1", L"count_2", L"count_3"})
            EXPECT_TRUE(counter->GetImageRegion(number)) << N(number);
        for (const wchar_t* point : {L"tick_offset", L"back_pivot"})
            EXPECT_TRUE(counter->GetEntityRef<qx::layout::HelperPoint>(point)) << N(point);
        const auto vignette = counter->GetSubLayout(L"HUD_VIGNETTE");
        EXPECT_TRUE(vignette && vignette->referencedLayout());
        EXPECT_TRUE(counter->GetSubLayout(c.disc));
        EXPECT_FALSE(counter->GetSubLayout(c.otherDisc));
        // The disc backing finds the side's disc and the parts it turns.
        zarn::ui::DiscBacking backing;
        backing.SetLayout(counter);
        ASSERT_TRUE(backing.GetDiscLayout());
        for (const wchar_t* part : {L"UI_DISC_BG_HUD", L"DISC_BG", L"DISC_NUMBERS"})
            EXPECT_TRUE(backing.GetDiscLayout()->GetImageRegion(part)) << N(part);
        // At rest the current number sits at the tick and turns about the
        // disc's centre: both points are that centre, 40 points above the
        // middle of the screen.
        const Layout::Point tick = counter->GetHelperPointPosition(L"tick_offset", 0, 0, 1024, 768);
        const Layout::Point pivot = counter->GetHelperPointPosition(L"back_pivot", 0, 0, 1024, 768);
        EXPECT_FLOAT_EQ(512.0f, tick.getX());
        EXPECT_FLOAT_EQ(344.0f, tick.getY());
        EXPECT_FLOAT_EQ(tick.getX(), pivot.getX());
        EXPECT_FLOAT_EQ(tick.getY(), pivot.getY());
        const qx::BaseRectangle<float> disc = counter->GetEntityRect(c.disc, 0, 0, 1024, 768);
        EXPECT_FLOAT_EQ(512.0f, disc.x + disc.width * 0.5f);
        EXPECT_FLOAT_EQ(344.0f, disc.y + disc.height * 0.5f);
    }
}

TEST_F(SampleHUDLayoutTest, TheButtonsAndGaugesKeepToTheirCornersAtAnyScreenSize)
{
    const wchar_t* const hud = L"HUD_MINIMAP";
    ExpectPlacements({
        {hud, L"HLP_PAUSE", 1024, 768, {4, 4, 80, 80}},
        {hud, L"HLP_CAMERA", 1024, 768, {940, 4, 80, 80}},
        {hud, L"HLP_CAMERA", 2048, 1536, {1964, 4, 80, 80}},
        {hud, L"SPEED", 1024, 768, {392, 636, 240, 82}},
        {hud, L"SPEED", 2048, 1536, {904, 1404, 240, 82}},
        {hud, L"BTN_ACCELERATOR", 1024, 768, {832, 608, 176, 144}},
        {hud, L"BTN_BRAKE", 1024, 768, {16, 608, 176, 144}},
    });
}

TEST_F(SampleHUDLayoutTest, TheGadgetPlacesTheHealthArcAndTheSpikeStripGuideSitWhereTheHUDReadsThem)
{
    const wchar_t* const hud = L"HUD_MINIMAP";
    // The places in a row from the right edge, over the accelerator's pad
    // (its top at 608); the taps over them; the arc's box centred on the
    // minimap at the top right; the guide's box under the race timer.
    ExpectPlacements({
        {hud, L"PU_1", 1024, 768, {664, 528, 64, 64}},
        {hud, L"HLP_PU_1", 1024, 768, {664, 528, 64, 64}},
        {hud, L"PU_3", 1024, 768, {808, 528, 64, 64}},
        {hud, L"PU_5", 1024, 768, {952, 528, 64, 64}},
        {hud, L"HLP_PU_5", 2048, 1536, {1976, 1296, 64, 64}},
        {hud, L"HUD_HEALTH_BAR", 1024, 768, {832, 80, 192, 192}},
        {hud, L"HUD_HEALTH_BAR", 2048, 1536, {1856, 80, 192, 192}},
        {hud, L"HUD_SPIKE_STRIP", 1024, 768, {412, 92, 200, 48}},
        {hud, L"HUD_SPIKE_STRIP", 2048, 1536, {924, 92, 200, 48}},
    });
    const auto layout = m_Data.GetLayout(hud);
    ASSERT_TRUE(layout);
    const wchar_t* const places[] = {L"PU_1", L"PU_2", L"PU_3", L"PU_4", L"PU_5"};
    const wchar_t* const taps[] = {L"HLP_PU_1", L"HLP_PU_2", L"HLP_PU_3", L"HLP_PU_4", L"HLP_PU_5"};
    for (int n = 0; n < 5; ++n) {
        SCOPED_TRACE(N(places[n]));
        const auto place = layout->GetSubLayout(places[n]);
        ASSERT_TRUE(place && place->referencedLayout());
        EXPECT_FALSE(place->visible) << "hidden until a button shows it";
        ASSERT_TRUE(layout->GetEntity(taps[n]));
        EXPECT_FALSE(dynamic_cast<const qx::layout::SubLayout*>(layout->GetEntity(taps[n]).get()));
        // Every gadget's button finds what it draws on every place.
        for (const int id : {0, 1, 2, 4, 5, 6})
            EXPECT_EQ(String(), zarn::layers::PowerUpButton::FindMissingRegion(
                                    *place, static_cast<zarn::powerups::PowerUpID>(id)))
                << id;
    }
    // The arc: the centre is the minimap's; read in the arc's box, the
    // arc's end lies left of it and its start above it, so the bar runs a
    // quarter turn from the left up over the top.
    const qx::BaseRectangle<float> minimap = layout->GetEntityRect(L"MINIMAP_BASE", 0, 0, 1024, 768);
    const Layout::Point centre = layout->GetHelperPointPosition(L"HUD_MINIMAP_CENTRE", 0, 0, 1024, 768);
    EXPECT_FLOAT_EQ(minimap.x + minimap.width * 0.5f, centre.getX());
    EXPECT_FLOAT_EQ(minimap.y + minimap.height * 0.5f, centre.getY());
    const qx::BaseRectangle<float> arc = layout->GetEntityRect(L"HUD_HEALTH_BAR", 0, 0, 1024, 768);
    const Layout::Point end = layout->GetHelperPointPosition(L"HELP_HEALTH_END", arc.x, arc.y, arc.width, arc.height);
    const Layout::Point start = layout->GetHelperPointPosition(L"HELP_HEALTH", arc.x, arc.y, arc.width, arc.height);
    EXPECT_FLOAT_EQ(centre.getY(), end.getY());
    EXPECT_LT(end.getX(), centre.getX());
    EXPECT_FLOAT_EQ(centre.getX(), start.getX());
    EXPECT_LT(start.getY(), centre.getY());
    // The guide is drawn by the HUD at its box: the HUD layout does not
    // draw the panel itself. The needle's whole run (0.173 of the width)
    // stays on the bar.
    EXPECT_FALSE(dynamic_cast<const qx::layout::SubLayout*>(layout->GetEntity(L"HUD_SPIKE_STRIP").get()));
    const auto guide = m_Data.GetLayout(L"HUD_SPIKE_STRIP");
    ASSERT_TRUE(guide);
    const auto frame = guide->GetImageRegion(L"SPIKE_STRIP_FRAME");
    const auto needle = guide->GetImageRegion(L"SPIKE_STRIP_GUIDE");
    ASSERT_TRUE(frame && needle);
    const qx::BaseRectangle<float> bar = guide->GetEntityRect(L"SPIKE_STRIP_FRAME", 0, 0, 1024, 768);
    const qx::BaseRectangle<float> point = guide->GetEntityRect(L"SPIKE_STRIP_GUIDE", 0, 0, 1024, 768);
    EXPECT_EQ(bar.x, point.x);
    EXPECT_LE(point.x + 0.173f * 1024.0f + point.width, bar.x + bar.width + 1.0f);
    // Straight behind, it points at the bar's middle.
    EXPECT_NEAR(bar.x + bar.width * 0.5f, point.x + 0.0865f * 1024.0f + point.width * 0.5f, 1.0f);
}

TEST_F(SampleHUDLayoutTest, EveryPictureOfTheHUDIsInTheInGamePack)
{
    const auto pack = qx::TexturePack::Load(kInGamePack, m_Cache);
    ASSERT_TRUE(pack);
    int images = 0;
    ForEachEntity([&](const std::string& what, const qx::layout::Entity& entity) {
        if (const auto* image = dynamic_cast<const qx::layout::AbstractImageEntity*>(&entity)) {
            ++images;
            EXPECT_TRUE(pack->GetImage(image->imageName, qx::TexturePack::QUIET)) << what << ": "
                                                                                  << N(image->imageName);
        }
    });
    // The HUD's pedals, minimap, buttons, speedometer and nitro; the health
    // bar's three; the gadget button's four and six icons (one layout the
    // five places share); the line map's ten ticks and its arrow; the
    // counters' vignette (shared), each one's disc and numbers; the spike
    // strip guide's two.
    EXPECT_EQ(3 + 1 + 2 + 1 + 3 + 3 + 4 + 6 + 10 + 1 + 1 + 2 * (3 + 4) + 2, images);
    // The radial menu's pictures share the page.
    EXPECT_TRUE(pack->GetImage(L"radial_bg", qx::TexturePack::QUIET));
}

TEST_F(SampleHUDLayoutTest, TheHUDsPicturesLieApartOnTheInGamePage)
{
    const auto pack = qx::TexturePack::Load(kInGamePack, m_Cache);
    ASSERT_TRUE(pack);
    // The HUD's, its gadget buttons', arc's and guide's, the tutorial
    // overlay's, and the radial menu's backdrop that shares the page.
    std::set<String> names = {L"radial_bg"};
    const auto collect = [&](const qx::layout::Entity& entity) {
        if (const auto* image = dynamic_cast<const qx::layout::AbstractImageEntity*>(&entity))
            names.insert(image->imageName);
    };
    ForEachEntity([&](const std::string&, const qx::layout::Entity& entity) { collect(entity); });
    for (const wchar_t* id : {L"HUD_TUTORIAL_POPUP", L"HUD_TUTORIAL_NITRO", L"HUD_TUTORIAL_HAND_BRAKE"}) {
        const auto layout = m_Data.GetLayout(id);
        ASSERT_TRUE(layout) << N(id);
        for (const auto& entity : layout->GetEntities())
            collect(*entity);
    }
    struct Placed {
        String name;
        float left, right, bottom, top;
    };
    std::vector<Placed> placed;
    for (const String& name : names) {
        const auto image = pack->GetImage(name, qx::TexturePack::QUIET);
        ASSERT_TRUE(image) << N(name);
        placed.push_back({name, image->GetLeftU(), image->GetRightU(), image->GetBottomV(), image->GetTopV()});
    }
    for (size_t a = 0; a < placed.size(); ++a) {
        for (size_t b = a + 1; b < placed.size(); ++b) {
            const Placed& p = placed[a];
            const Placed& q = placed[b];
            const bool apart = p.right <= q.left || q.right <= p.left || p.top <= q.bottom || q.top <= p.bottom;
            EXPECT_TRUE(apart) << N(p.name) << " overlaps " << N(q.name);
        }
    }
}

TEST_F(SampleHUDLayoutTest, EveryTextOfTheHUDHasAStyleWithItsFont)
{
    int texts = 0;
    ForEachEntity([&](const std::string& what, const qx::layout::Entity& entity) {
        if (const auto* text = dynamic_cast<const qx::layout::AbstractText*>(&entity)) {
            ++texts;
            EXPECT_TRUE(m_Data.GetFontDescription(text->GetFontDescriptionId()).GetFont())
                << what << ": " << N(text->GetFontDescriptionId());
        }
    });
    // The HUD's twelve, the time attack's timer, the car icon's number, the
    // banners' four.
    EXPECT_EQ(12 + 1 + 1 + 1 + 2 + 1, texts);
    // The profile action's two fonts, the second for long texts.
    for (const wchar_t* style : {L"FONT_XSMALL_WHITE", L"FONT_LOCALIZATION_XSMALL_WHITE"})
        EXPECT_TRUE(m_Data.GetFontDescription(style).GetFont()) << N(style);
}

TEST_F(SampleHUDLayoutTest, EveryColourAndTextTheHUDLooksUpIsThere)
{
    for (const wchar_t* colour : {L"NITRO_BAR_ORANGE", L"UI_GREY2", L"HUD_GREY1", L"HUD_GREY2", L"HUD_YELLOW",
                                  L"UI_RED", L"HUD_DUSK", L"HUD_NIGHT"})
        EXPECT_TRUE(m_Data.GetColors().count(colour)) << N(colour);
    zarntest::ExpectTextInBothLanguages(
        {L"UI_BOUNTY", L"UI_TIME", L"PLAYER_NOTIFY_WRONGWAY", L"UI_KPH", L"UI_MPH", L"UNIVERSAL_SPEEDOMETER_METRIC",
         L"UNIVERSAL_SPEEDOMETER_IMPERIAL", L"UI_KILOMETRE", L"UI_MILE", L"UI_INTENSITY_1_MIN",
         L"UI_INTENSITY_30_SECS", L"UI_INTENSITY_50_HEALTH", L"UI_INTENSITY_50_HEALTH_RACER",
         L"UI_INTENSITY_25_HEALTH", L"UI_INTENSITY_25_HEALTH_RACER", L"UI_INTENSITY_3_CHECKPOINTS",
         L"UI_INTENSITY_1_CHECKPOINT", L"UI_INTENSITY_3_SPEEDTRAPS", L"UI_INTENSITY_1_SPEEDTRAP",
         L"UI_INTENSITY_1_TARGET", L"UI_INTENSITY_1_DISTANCE", L"UI_INTENSITY_1_LAP"});
}

}  // namespace
}  // namespace samplehudtest
