// The credits screens' sample content as make-sample-content writes it:
// the two layouts with the entities the screens look up, their texts in
// both languages, the credits exactly one box high in the generated font,
// drawn on a headless GL target until the screen ends, and the save of
// both careers complete, read by the progression over the generated game
// description.

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "SampleContentTool.h"
#include "qx/layout/AbstractText.h"
#include "qx/layout/text/TextManager.h"
#include "support/GLRendererTarget.h"
#include "support/SpriteLayerDrawing.h"
#include "ui/ScreenTestKit.h"
#include "zarn/ui/CreditsLayoutLayer.h"
#include "microedition/qx/m3g/ObjectCache.h"
#include "qx/VFS.h"
#include "qx/componentsold/Actor.h"
#include "qx/componentsold/SceneDeserializer.h"
#include "qx/layout/Layout.h"
#include "qx/layout/SubLayout.h"
#include "qx/serialization/Database.h"
#include "support/TempDir.h"
#include "zarn/ComponentTypes.h"
#include "zarn/event/records/Rating.h"
#include "zarn/gamedata/GameDescriptionComponent.h"
#include "zarn/gamedata/ProgressionManager.h"
#include "zarn/ui/LayoutContainer.h"
#include "zarn/ui/LayoutLayerFactory.h"
#include "zarn/ui/ScreenIds.h"

namespace {

namespace cs = qx::componentsold;
using zarn::gamedata::CareerType::CareerType;

// Narrows a wide entity name so that it can be streamed into gtest's failure messages, which are
// built as narrow text.
std::string N(const wchar_t* text)
{
    return qx::StringToStdString(qx::String(text));
}

// Each test gets its own fixture object, so the sample content is mounted anew from a fresh
// directory each time. gtest calls TearDown before it destroys the fixture, so the shared VFS is
// emptied while m_Dir still exists, and the next test doesn't inherit these mounts.
class SampleCreditsTest : public ::testing::Test {
protected:
    // A failed ASSERT here makes gtest skip the test body, so the tests can rely on the content
    // being mounted.
    void SetUp() override { ASSERT_TRUE(zarntest::MountSampleContentAsTheApplication(m_Dir)); }
    void TearDown() override { qx::VFS::GetVFS()->Clear(); }

    qx::testsupport::TempDir m_Dir;
};

TEST_F(SampleCreditsTest, BothScreensHaveTheEntitiesTheyLookUp)
{
    zarn::ui::LayoutLayerFactory* factory = zarn::ui::LayoutLayerFactory::GetInstance();
    ASSERT_TRUE(factory);
    // The factory is a shared instance that outlives a single test, so the layouts may already be
    // loaded when this runs; they are loaded only if they are not.
    if (!factory->IsLayoutDataLoaded()) {
        ASSERT_TRUE(factory->LoadLayoutData(L"/published/layoutdata/layouts.xml.sb"));
    }
    const auto credits = factory->LoadScreenLayout(56);
    ASSERT_TRUE(credits && credits->GetLayout());
    EXPECT_TRUE(credits->GetLayout()->GetTextEntity(L"CREDITS"));
    for (const wchar_t* name : {L"QX_LOGO", L"BG"})
        EXPECT_TRUE(credits->GetLayout()->GetEntity(name)) << N(name);
    const auto congratulations = factory->LoadScreenLayout(57);
    ASSERT_TRUE(congratulations && congratulations->GetLayout());
    const auto& layout = *congratulations->GetLayout();
    EXPECT_TRUE(layout.GetColoredEntity(L"TAP_TO_CONTINUE"));
    for (const wchar_t* name : {L"TXT_CONGRATULATIONS", L"HEADING", L"BG_HEADING", L"BG_TAP_TO_CONTINUE"})
        EXPECT_TRUE(layout.GetEntity(name)) << N(name);
    // The two discs differ only in the name of their ring; the other three entity names in the
    // loop below are common to both. The entities are looked up in the layout that the disc's
    // sub-layout refers to, not in the screen's own layout.
    const struct {
        const wchar_t* disc;
        const wchar_t* ring;
    } discs[] = {{L"DISC_COP_HUD", L"DISC_STARS_HUD"}, {L"DISC_RACER_HUD", L"DISC_NUMBERS"}};
    for (const auto& d : discs) {
        const auto sub = layout.GetSubLayout(d.disc);
        // The loop dereferences both pointers, so the test must stop here if either is missing.
        ASSERT_TRUE(sub && sub->referencedLayout()) << N(d.disc);
        for (const wchar_t* name : {d.ring, L"DISC_BG", L"DISC_LOGO", L"UI_DISC_BG_HUD"})
            EXPECT_TRUE(sub->referencedLayout()->GetEntity(name)) << N(d.disc) << " " << N(name);
    }
    // The police disc's plate is a sub-layout, which the screen copies.
    EXPECT_TRUE(layout.GetSubLayout(L"DISC_COP_HUD")->referencedLayout()->GetSubLayout(L"UI_DISC_BG_HUD"));
    zarntest::ExpectTextInBothLanguages({L"UI_CREDITS_TEXT_1", L"UI_CREDITS_TEXT_2", L"UI_CREDITS_LOGO",
                                         L"UI_CAREERS_COMPLETE", L"UI_CONGRATULATIONS"});
}

TEST_F(SampleCreditsTest, TheGeneratedCreditsEndTwentySecondsAfterTheirRestartAndTheScreenAFrameLater)
{
    zarn::ui::LayoutLayerFactory* factory = zarntest::ResetScreenFactory();
    ASSERT_TRUE(factory);
    if (!factory->IsLayoutDataLoaded()) {
        ASSERT_TRUE(factory->LoadLayoutData(L"/published/layoutdata/layouts.xml.sb"));
    }
    qx::TextManager::GetInstance()->LoadStringTable(L"/published/stringdata/ENG_US/zarn_sirenrun_iphone.bin");
    const std::unique_ptr<support::GLRendererTarget> target = support::GLRendererTarget::Create(320, 240);
    ASSERT_TRUE(target) << "no headless GL context";
    std::vector<std::string> calls;
    zarn::ui::CreditsLayoutLayer::Services services;
    // The callback writes to the local vector by reference. The creators registered with these
    // services stay with the factory, so they must not be used once this test has returned; the
    // end of the test replaces them with empty ones.
    services.m_LoadMenus = [&calls](int menuTarget) { calls.push_back("menus " + std::to_string(menuTarget)); };
    zarn::ui::CreditsLayoutLayer::Register(*factory, services);
    // Entered from the results: the end loads the menus.
    factory->ChangedToScreen(zarn::ui::kCareerResultsScreen);
    const auto layer = boost::dynamic_pointer_cast<zarn::ui::CreditsLayoutLayer>(factory->CreateLayoutLayer(56));
    ASSERT_TRUE(layer);
    const boost::shared_ptr<qx::layout::AbstractText> text = layer->GetCreditsText();
    ASSERT_TRUE(text);
    // Time is counted in milliseconds, so a frame is a tenth of a second and each measured moment
    // is a multiple of 100.
    constexpr int kFrame = 100;
    int elapsed = 0, textDoneAt = -1;
    // The limit of 25000 ms, or 250 frames, keeps a screen that doesn't end from hanging the test.
    // If the text never finishes, textDoneAt stays -1 and the lower bound below fails.
    while (layer->GetCurrentScreenState() != zarn::ui::kScreenTransitioningOut && elapsed < 25000) {
        layer->OnUpdate(qx::Timestep(kFrame));
        support::DrawSpriteLayer(*target, [&layer](qx::SpriteGraphics& g) { layer->OnDraw(g); });
        // The time is advanced before the scroll mode is read, so a state reached during the first
        // frame is recorded as 100, the moment that frame ends.
        elapsed += kFrame;
        // The negative start value lets only the first finished frame be recorded; later frames
        // leave the moment as it is.
        if (textDoneAt < 0 && text->GetScrollMode() == qx::layout::AbstractText::kScrollUpDone)
            textDoneAt = elapsed;
    }
    // The box is asked for in a 1024 x 768 area, although the target drawn on is 320 x 240, and
    // the text's measured extent is compared with it in those same units.
    const qx::BaseRectangle<float> box = layer->GetCurrentLayout()->GetEntityRect(L"CREDITS", 0.0f, 0.0f, 1024.0f,
                                                                                   768.0f);
    EXPECT_FLOAT_EQ(box.height, text->measuredExtent) << "one box high";
    // With 100 ms frames the bounds are 19950 and 20100, and only two multiples of 100 lie between
    // them: 20000 and 20100. The text may therefore finish on the twenty-second mark or one frame
    // after it.
    EXPECT_GE(textDoneAt, 20000 - kFrame / 2);
    EXPECT_LE(textDoneAt, 20000 + kFrame);
    // The screen leaves on the update after the one that finished the text. If the text is done at
    // 20000, the loop has to stop with elapsed at 20100.
    EXPECT_EQ(textDoneAt + kFrame, elapsed);
    // Comparing the whole list also proves that the menus were loaded once and not again on a
    // later frame.
    EXPECT_EQ((std::vector<std::string>{"menus 1"}), calls);
    // Empty creators take the place of those that carry this test's services, and the screen stack
    // and listeners are cleared, so that later tests in the same process don't meet them.
    for (int screen : {56, 57})
        factory->RegisterLayoutLayerCreator(screen, zarn::ui::LayoutLayerFactory::LayoutLayerCreator());
    factory->ClearScreenStack();
    factory->ClearEventListeners();
}

TEST_F(SampleCreditsTest, TheCareerCompleteSaveHasEveryEventOfBothCareersAtGold)
{
    // The component types are registered before the prefab is read, because the description
    // component is looked up by its type afterwards.
    zarn::RegisterComponentTypes();
    qx::m3g::ObjectCache cache;
    const boost::shared_ptr<cs::Actor> root = cs::SceneDeserializer::DeserializePrefab(
        L"/published/game/game.prefabs.sb", L"root", cache, cs::AssetCollection::AssetFilter());
    ASSERT_TRUE(root);
    // This is a plain pointer that keeps nothing alive. `root` owns the component and stays in
    // scope until the progressions built on it are gone.
    zarn::gamedata::GameDescriptionComponent* game =
        cs::component_ptr_cast<zarn::gamedata::GameDescriptionComponent>(
            root->GetComponent(zarn::gamedata::GameDescriptionComponent::Type()))
            .get();
    ASSERT_TRUE(game);
    // The menus save is the counterpart: neither career may count as complete there, so a
    // completeness check that simply answered true would fail.
    const struct {
        const char* file;
        bool complete;
    } saves[] = {{"content/saves/career_complete/zarn_save.sb", true}, {"content/saves/menus/zarn_save.sb", false}};
    for (const auto& s : saves) {
        SCOPED_TRACE(s.file);
        std::ifstream in(m_Dir.Path(s.file), std::ios::binary);
        ASSERT_TRUE(in);
        // Stream buffer iterators copy the bytes unchanged, where formatted reading would skip
        // whitespace bytes in the binary file.
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        qx::serialization::Database save;
        ASSERT_TRUE(save.LoadFromMemory(bytes.data(), bytes.size()));
        // The default is false, so a save without this key fails just as one that stores false
        // does.
        EXPECT_TRUE(save.GetRoot().Get<bool>(qx::String(L"TutorialComplete"), false));
        // The progression is given the address of `save`, which is declared before it and so is
        // destroyed after it.
        zarn::gamedata::ProgressionManager progression(game, &save);
        progression.LoadProgression();
        progression.InitProgression();
        // With two saves and two careers this makes four checks: both careers true for the first
        // save and both false for the second.
        for (const CareerType career : {zarn::gamedata::CareerType::Cop, zarn::gamedata::CareerType::Racer})
            EXPECT_EQ(s.complete, progression.IsCareerComplete(career, zarn::event::Rating::Gold)) << career;
    }
}

}  // namespace
