// The screen factory's screen table, containers, button preparation, pack
// cache and interface colours, over a layout database built from the
// format's key tables in memory.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <boost/make_shared.hpp>

#include "microedition/m3g/Loader.h"
#include "microedition/qx/m3g/ObjectCache.h"
#include "qx/layout/Entity.h"
#include "qx/layout/Layout.h"
#include "qx/layout/LayoutData.h"
#include "qx/layout/SubLayout.h"
#include "support/Captured.h"
#include "support/LayoutDatabaseBuilder.h"
#include "support/MemoryFileSystem.h"
#include "zarn/ui/LayoutContainer.h"
#include "zarn/ui/LayoutLayer.h"
#include "zarn/ui/LayoutLayerFactory.h"

namespace zarn {
namespace ui {
namespace {

using support::LayoutDatabaseBuilder;

const wchar_t kLayoutsPath[] = L"/published/layoutdata/layouts.xml.sb";
constexpr uint32_t kCopBlue = 0xFF2F6FE0u;
constexpr uint32_t kRacerOrange = 0xFFF08020u;
constexpr uint32_t kSteel = 0xFF7890A0u;

// A full-screen box of the layout's area.
LayoutDatabaseBuilder& Box(LayoutDatabaseBuilder& b)
{
    return b.Vertex(0, 0).Vertex(0, 0, 1, 1);
}

// The layouts of the help screens, the options, the event-select pages and
// the dialogs; a screen with the button cases; the colours but UI_GREEN.
std::string MakeDatabase()
{
    LayoutDatabaseBuilder b;
    b.Colour("COP_BLUE", kCopBlue).Colour("RACER_ORANGE", kRacerOrange).Colour("DUELNET_STEEL", kSteel);
    for (const char* shell : {"UI_INFO", "UI_ABOUT", "UI_USAGE", "UI_OPTIONS_1", "UI_OPTIONS_2",
                              "UI_EVENT_SELECT_COP", "UI_CONFIRMATION", "UI_EVENT_SELECT_RACER"}) {
        b.Layout(shell).Entity("FILLRECT", "BACK");
        Box(b);
    }
    // The shared button layout: two icons and a label.
    b.Layout("BUTTON").Entity("FILLRECT", "ICON_QUIT");
    Box(b).Entity("FILLRECT", "ICON_HELP");
    Box(b).Entity("FILLRECT", "LABEL", {{"isVisible", 0}});
    Box(b).Entity("FILLRECT", "ICON_");
    Box(b);
    b.Layout("PLAIN_BUTTON").Entity("FILLRECT", "FACE");
    Box(b);
    b.Layout("PANEL").Entity("SUBLAYOUT", "BTN_PLAY", {{"layout", "BUTTON"}});
    Box(b);
    b.Layout("SCREEN").Entity("SUBLAYOUT", "BTN_QUIT", {{"layout", "BUTTON"}});
    Box(b).Entity("SUBLAYOUT", "BTN_PLAIN", {{"layout", "PLAIN_BUTTON"}});
    Box(b).Entity("SUBLAYOUT", "PANEL", {{"layout", "PANEL"}});
    Box(b).Entity("SUBLAYOUT", "BTN_", {{"layout", "BUTTON"}});
    Box(b);
    return b.Build();
}

class LayoutLayerFactoryScreensTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_Files.Files().AddFile(kLayoutsPath, MakeDatabase());
        m3g::Loader::SetDefaultObjectCache(&m_Cache);
        ASSERT_TRUE(m_Factory.LoadLayoutData(kLayoutsPath));
        for (int id = 28; id <= 34; ++id)
            m_Factory.RegisterLayoutLayerCreator(id,
                                                 [](int screen) { return boost::make_shared<LayoutLayer>(screen); });
    }
    void TearDown() override { m3g::Loader::SetDefaultObjectCache(nullptr); }

    boost::shared_ptr<qx::layout::Layout> Stored(const wchar_t* name)
    {
        return qx::layout::LayoutData::GetInstance()->GetLayout(name);
    }

    qx::testsupport::MountedMemoryFileSystem m_Files{L"/"};
    qx::m3g::ObjectCache m_Cache;
    LayoutLayerFactory m_Factory;
};

TEST_F(LayoutLayerFactoryScreensTest, TheHelpLayerShowsTheAboutLayoutUnderItsLegalIdsToo)
{
    const boost::shared_ptr<LayoutLayer> layer = m_Factory.CreateLayoutLayer(32);
    ASSERT_TRUE(layer);
    EXPECT_EQ(32, layer->GetCurrentScreen());
    for (int id = 30; id <= 34; ++id)
        EXPECT_TRUE(layer->GetContainer(id)) << id;
    const boost::shared_ptr<qx::layout::Layout> about = Stored(L"UI_ABOUT");
    ASSERT_TRUE(about);
    for (int id : {31, 32, 33}) {
        SCOPED_TRACE(id);
        // 31 shows the stored layout; the ids shown with it get copies of
        // their own, with the same entities.
        if (id == 31) {
            EXPECT_EQ(about, layer->GetLayout(id));
        } else {
            ASSERT_TRUE(layer->GetLayout(id));
            EXPECT_NE(about, layer->GetLayout(id));
            EXPECT_EQ(about->GetEntities().size(), layer->GetLayout(id)->GetEntities().size());
        }
        EXPECT_EQ(kCopBlue, layer->GetContainer(id)->GetColour().GetARGB());
        EXPECT_EQ(LayoutLayerFactory::kFallbackViewWidth, layer->GetContainer(id)->GetWidth());
        EXPECT_EQ(LayoutLayerFactory::kFallbackViewHeight, layer->GetContainer(id)->GetHeight());
    }
    // Each id its own container over the one layout.
    EXPECT_NE(layer->GetContainer(32), layer->GetContainer(33));
    EXPECT_EQ(Stored(L"UI_INFO"), layer->GetLayout(30));
    EXPECT_EQ(kScreenTransitioningIn, layer->GetCurrentScreenState());
}

TEST_F(LayoutLayerFactoryScreensTest, EveryLayerIsNewWithContainersOfItsOwn)
{
    const boost::shared_ptr<LayoutLayer> first = m_Factory.CreateLayoutLayer(28);
    const boost::shared_ptr<LayoutLayer> second = m_Factory.CreateLayoutLayer(28);
    ASSERT_TRUE(first && second);
    EXPECT_NE(first, second);
    for (int id : {28, 29}) {
        SCOPED_TRACE(id);
        ASSERT_TRUE(first->GetContainer(id) && second->GetContainer(id));
        EXPECT_NE(first->GetContainer(id), second->GetContainer(id));
        EXPECT_EQ(first->GetLayout(id), second->GetLayout(id));
    }
}

TEST_F(LayoutLayerFactoryScreensTest, IdsWithoutALayoutOrAClassGiveNothing)
{
    const struct {
        const char* name;
        int id;
        bool layout;  // LoadScreenLayout gives a container
        bool layer;   // CreateLayoutLayer gives a layer
    } cases[] = {
        {"the terms page, shown by the help layer", 32, false, true},
        {"the privacy page", 33, false, true},
        {"a dialog", 53, true, false},
        {"the cop event select", 3, true, false},
        {"the racer event select", 4, true, false},
        {"an event-map page before the event map is preloaded", 8, false, false},
        {"no layout of its own", 19, false, false},
        {"a layout the database lacks", 16, false, false},
        {"below the screens", 2, false, false},
        {"above the screens", 69, false, false},
        {"far out", -100000, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.layout, static_cast<bool>(m_Factory.LoadScreenLayout(c.id)));
        EXPECT_EQ(c.layer, static_cast<bool>(m_Factory.CreateLayoutLayer(c.id)));
    }
    // Every call a new container; the racer page in the racer colour.
    const boost::shared_ptr<LayoutContainer> racer = m_Factory.LoadScreenLayout(4);
    ASSERT_TRUE(racer);
    EXPECT_NE(racer, m_Factory.LoadScreenLayout(4));
    EXPECT_EQ(kRacerOrange, racer->GetColour().GetARGB());
}

TEST_F(LayoutLayerFactoryScreensTest, AButtonGetsItsOwnCopyShowingOnlyItsIcon)
{
    const boost::shared_ptr<LayoutContainer> container =
        m_Factory.CreateLayoutContainer(L"SCREEN", LayoutLayerFactory::kMainMenuPackPath, qx::Color::WHITE);
    ASSERT_TRUE(container);
    const boost::shared_ptr<qx::layout::Layout> screen = container->GetLayout();
    ASSERT_EQ(Stored(L"SCREEN"), screen);
    const boost::shared_ptr<qx::layout::Layout> button = Stored(L"BUTTON");
    ASSERT_TRUE(button);

    const struct {
        const char* name;
        boost::shared_ptr<qx::layout::SubLayout> sub;
        bool own;                   // a copy of its own
        std::vector<bool> visible;  // ICON_QUIT, ICON_HELP, LABEL, ICON_
    } cases[] = {
        {"BTN_QUIT", screen->GetSubLayout(L"BTN_QUIT"), true, {true, false, false, false}},
        {"BTN_: only an icon named ICON_", screen->GetSubLayout(L"BTN_"), true, {false, false, false, true}},
        {"BTN_PLAY inside a panel", Stored(L"PANEL")->GetSubLayout(L"BTN_PLAY"), true, {false, false, false, false}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(c.sub && c.sub->referencedLayout());
        EXPECT_EQ(c.own, c.sub->referencedLayout() != button);
        const wchar_t* const ids[] = {L"ICON_QUIT", L"ICON_HELP", L"LABEL", L"ICON_"};
        for (size_t k = 0; k < 4; ++k) {
            const boost::shared_ptr<qx::layout::Entity> entity =
                c.sub->referencedLayout()->GetEntityRef<qx::layout::Entity>(ids[k]);
            ASSERT_TRUE(entity);
            EXPECT_EQ(c.visible[k], entity->visible) << qx::StringToStdString(ids[k]);
        }
    }
    // The database's button layout is as loaded; a button without icons and
    // the panel around a button keep sharing theirs.
    for (const wchar_t* id : {L"ICON_QUIT", L"ICON_HELP", L"ICON_"})
        EXPECT_TRUE(button->GetEntityRef<qx::layout::Entity>(id)->visible);
    EXPECT_FALSE(button->GetEntityRef<qx::layout::Entity>(L"LABEL")->visible);
    EXPECT_EQ(Stored(L"PLAIN_BUTTON"), screen->GetSubLayout(L"BTN_PLAIN")->referencedLayout());
    EXPECT_EQ(Stored(L"PANEL"), screen->GetSubLayout(L"PANEL")->referencedLayout());
    // A second container of the name shares the screen layout.
    EXPECT_EQ(screen, m_Factory.CreateLayoutContainer(L"SCREEN", L"", qx::Color::WHITE)->GetLayout());
    EXPECT_FALSE(m_Factory.CreateLayoutContainer(L"NO_SUCH_LAYOUT", L"", qx::Color::WHITE));
}

TEST_F(LayoutLayerFactoryScreensTest, TheDatabaseLoadsOnceAndColoursComeFromIt)
{
    EXPECT_TRUE(m_Factory.IsLayoutDataLoaded());
    EXPECT_FALSE(m_Factory.LoadLayoutData(kLayoutsPath));
    EXPECT_TRUE(m_Factory.IsLayoutDataLoaded());
    EXPECT_EQ(kCopBlue, m_Factory.GetCopUIEntityColour().GetARGB());
    EXPECT_EQ(kRacerOrange, m_Factory.GetRacerUIEntityColour().GetARGB());
    EXPECT_EQ(kSteel, m_Factory.GetNeutralUIEntityColour().GetARGB());
    // The database lacks UI_GREEN: opaque white.
    EXPECT_EQ(0xFFFFFFFFu, m_Factory.GetFriendsUIEntityColour().GetARGB());
    EXPECT_EQ(&m_Factory.GetCopUIEntityColour(), &m_Factory.GetCopUIEntityColour());
}

TEST_F(LayoutLayerFactoryScreensTest, APackIsLoadedOnceUntilItsPathIsCleared)
{
    // The file is missing: the pack loader gives a pack without images,
    // which is cached like any other.
    const qx::String path = LayoutLayerFactory::kDuelNetPackPath;
    const boost::shared_ptr<qx::TexturePack> first = m_Factory.GetTexturePack(path);
    ASSERT_TRUE(first);
    EXPECT_EQ(first, m_Factory.GetTexturePack(path));
    EXPECT_TRUE(m_Factory.LoadTexturePack(path));
    EXPECT_EQ(1, m_Files.Files().GetOpenCount(path));
    // Clearing an uncached path changes nothing; clearing this one lets the
    // next request load again.
    m_Factory.ClearTexturePack(LayoutLayerFactory::kInGamePackPath);
    EXPECT_EQ(first, m_Factory.GetTexturePack(path));
    m_Factory.ClearTexturePack(path);
    const boost::shared_ptr<qx::TexturePack> second = m_Factory.GetTexturePack(path);
    // A new pack (its file may come from the 3D object cache).
    EXPECT_TRUE(second);
    EXPECT_NE(first, second);
}

TEST_F(LayoutLayerFactoryScreensTest, AFailedPackIsCachedAsMissingUntilCleared)
{
    // No 3D object cache to load through: the load fails.
    m3g::Loader::SetDefaultObjectCache(nullptr);
    const qx::String path = LayoutLayerFactory::kDialogPackPath;
    const std::string log = qx::testsupport::CapturedStderr([&] {
        EXPECT_FALSE(m_Factory.GetTexturePack(path));
        EXPECT_FALSE(m_Factory.GetTexturePack(path));
        EXPECT_FALSE(m_Factory.LoadTexturePack(path));
    });
    size_t lines = 0;
    for (size_t at = log.find("did not load"); at != std::string::npos; at = log.find("did not load", at + 1))
        ++lines;
    EXPECT_EQ(1u, lines) << log;
    // Cleared, the next request tries again (and loads, with the cache back).
    m3g::Loader::SetDefaultObjectCache(&m_Cache);
    m_Factory.ClearTexturePack(path);
    EXPECT_TRUE(m_Factory.GetTexturePack(path));
}

TEST(LayoutLayerFactoryScreensUnloadedTest, NothingIsBuiltBeforeTheLayoutDatabaseLoads)
{
    qx::testsupport::MountedMemoryFileSystem files{L"/"};
    LayoutLayerFactory factory;
    factory.RegisterLayoutLayerCreator(28, [](int screen) { return boost::make_shared<LayoutLayer>(screen); });
    EXPECT_FALSE(factory.IsLayoutDataLoaded());
    const std::string log = qx::testsupport::CapturedStderr([&] {
        EXPECT_FALSE(factory.CreateLayoutLayer(28));
        EXPECT_FALSE(factory.LoadScreenLayout(28));
        EXPECT_FALSE(factory.CreateLayoutContainer(L"UI_OPTIONS_1", L"", qx::Color::WHITE));
    });
    EXPECT_NE(std::string::npos, log.find("the layout database is not loaded; no screen 28")) << log;
    // A failed load leaves it unloaded, and a later one tries again.
    EXPECT_FALSE(factory.LoadLayoutData(kLayoutsPath));
    EXPECT_FALSE(factory.IsLayoutDataLoaded());
    files.Files().AddFile(kLayoutsPath, MakeDatabase());
    EXPECT_TRUE(factory.LoadLayoutData(kLayoutsPath));
    EXPECT_TRUE(factory.CreateLayoutLayer(28));
}

}  // namespace
}  // namespace ui
}  // namespace zarn
