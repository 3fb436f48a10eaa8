// The information screens: paging and dragging of the help and about texts
// in a font of known metrics, the about text, the usage switch, the in-race
// help taking every event, and the legal pages against a web server on the
// loopback address.

#include "zarn/ui/HelpLegalLayoutLayer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstddef>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <boost/make_shared.hpp>

#include "general/views/IViewWebView.h"
#include "qx/LayerStack.h"
#include "qx/Platform.h"
#include "qx/NetworkReachability.h"
#include "qx/PointerEvent.h"
#include "qx/serialization/Database.h"
#include "qx/layout/FontDescription.h"
#include "qx/layout/FontLibrary.h"
#include "qx/layout/LayoutData.h"
#include "qx/layout/MutableText.h"
#include "qx/layout/SubLayout.h"
#include "qx/layout/text/TextManager.h"
#include "qx/pelio/PELIO.h"
#include "support/Captured.h"
#include "support/FakeFont.h"
#include "support/LayoutDatabaseBuilder.h"
#include "support/LoopbackHttpServer.h"
#include "support/MemoryFileSystem.h"
#include "support/StringTableBuilder.h"
#include "zarn/gamedata/Options.h"
#include "zarn/ui/DialogOptions.h"
#include "zarn/ui/ScreenIds.h"
#include "ScreenTestKit.h"

namespace zarn {
namespace ui {
namespace helplegaltest {

using qx::NetworkReachability;
using support::LayoutDatabaseBuilder;

constexpr char kStyle[] = "help_text";
// The fake font: every character 10 wide, lines 12 high. The text box is
// 101 wide (ten characters a line) and 66 high: five lines a page, 6
// pixels to spare.
constexpr float kLineHeight = 12.0f;
constexpr float kBoxTop = 200.0f, kBoxHeight = 66.0f, kBoxLeft = 300.0f;
// The view the screens measure in without a platform view.
constexpr float kViewHeight = 768.0f;

// The builder is taken by reference and returned, so the inner Entity call opens the entity first
// and its two opposite corners are added afterwards.
LayoutDatabaseBuilder& Box(LayoutDatabaseBuilder& b, float x0, float y0, float x1, float y1)
{
    return b.Vertex(x0, y0).Vertex(x1, y1);
}

// Builds the bytes of a layout database with just the layouts and entities these tests use. UI_TAB
// and UI_BACK are small layouts that others place through SUBLAYOUT entities, so a tab's label is
// found inside the referenced layout and not beside the tab itself.
std::string Database()
{
    LayoutDatabaseBuilder b;
    b.Colour("COP_BLUE", 0xFF2F6FE0u);
    b.Layout("UI_TAB");
    Box(b.Entity("FILLRECT", "BTN_FILL_M"), 0, 0, 200, 40);
    Box(b.Entity("MUTABLETEXT", "BTN_TEXT"), 0, 0, 200, 40);
    b.Layout("UI_BACK");
    Box(b.Entity("FILLRECT", "BTN_BACK"), 0, 0, 80, 40);
    b.Layout("UI_INFO");
    // The order fixes the height of each tab, 60 apart from y = 100: BTN_LICENSE at index 2 stands
    // at y = 220.
    const char* tabs[] = {"BTN_ABOUT", "BTN_HELP", "BTN_LICENSE", "BTN_PRIVACY", "BTN_TERMS", "BTN_USAGE"};
    for (int k = 0; k < 6; ++k)
        b.Entity("SUBLAYOUT", tabs[k], {{"layout", "UI_TAB"}}).Vertex(100, 100 + 60.0f * k);
    // Starts at 1 because the first tab has no background entity. BG_BTN_2 covers y 220 to 260,
    // the same strip as the tab at index 2.
    for (int k = 1; k <= 5; ++k)
        Box(b.Entity("FILLRECT", "BG_BTN_" + std::to_string(k)), 100, 100 + 60.0f * k, 300, 140 + 60.0f * k);
    b.Entity("SUBLAYOUT", "UI_BUTTON_BACK", {{"layout", "UI_BACK"}}).Vertex(0, 700);
    Box(b.Entity("FILLRECT", "ARROW_UP"), 900, 100, 940, 140);
    Box(b.Entity("FILLRECT", "ARROW_DOWN"), 900, 600, 940, 640);
    b.Layout("UI_ABOUT");
    Box(b.Entity("MUTABLETEXT", "ABOUT"), kBoxLeft, kBoxTop, kBoxLeft + 101, kBoxTop + kBoxHeight);
    // The second box begins where the first ends, at y = 266, and has the same size. The layer can
    // thus show two successive pages and slide them together.
    Box(b.Entity("MUTABLETEXT", "ABOUT_PAGE_2"), kBoxLeft, kBoxTop + kBoxHeight, kBoxLeft + 101,
        kBoxTop + 2 * kBoxHeight);
    Box(b.Entity("FILLRECT", "BG_TEXT"), 280, 180, 420, 300);
    Box(b.Entity("FILLRECT", "BTN_BACK"), 0, 700, 80, 740);
    Box(b.Entity("FILLRECT", "HLP_UP"), 900, 100, 940, 140);
    Box(b.Entity("FILLRECT", "HLP_DOWN"), 900, 600, 940, 640);
    Box(b.Entity("FILLRECT", "ARROW_UP"), 900, 100, 940, 140);
    Box(b.Entity("FILLRECT", "ARROW_DOWN"), 900, 600, 940, 640);
    b.Layout("UI_USAGE");
    // This layout has no ABOUT_PAGE_2, so code that looks for the second box must allow for its
    // absence here.
    Box(b.Entity("MUTABLETEXT", "ABOUT"), 300, 200, 700, 400);
    Box(b.Entity("FILLRECT", "BG_TEXT"), 280, 180, 720, 420);
    Box(b.Entity("FILLRECT", "BTN_BACK"), 0, 700, 80, 740);
    b.Entity("SUBLAYOUT", "BTN_USAGE", {{"layout", "UI_TAB"}}).Vertex(400, 500);
    Box(b.Entity("FILLRECT", "BG_BTN"), 400, 500, 600, 540);
    Box(b.Entity("FILLRECT", "ARROW_UP"), 900, 100, 940, 140);
    Box(b.Entity("FILLRECT", "ARROW_DOWN"), 900, 600, 940, 640);
    return b.Build();
}

// Lines of exactly ten characters, each broken after its second space.
std::string Lines(int count)
{
    std::string s;
    for (int i = 0; i < count; ++i) {
        const char a = static_cast<char>('a' + (2 * i) % 26);
        const char b = static_cast<char>('a' + (2 * i + 1) % 26);
        s += std::string(4, a) + " " + std::string(4, b) + " ";
    }
    return s;
}

// A web view that records what it is told; it fails when told to.
class FakeWebView : public qx::IViewWebView {
public:
    qx::ViewHandle GetViewHandle() override
    {
        qx::ViewHandle h;
        // The handle points back at the fake itself, as there is no platform view behind it.
        h.view = this;
        return h;
    }
    int GetUntransformedWidth() override { return 1024; }
    int GetUntransformedHeight() override { return 768; }
    void ClearInput() override {}
    const boost::shared_ptr<qx::Orientation>& GetOrientation() override { return m_Orientation; }
    bool SetOrientation(const boost::shared_ptr<qx::Orientation>& o) override
    {
        m_Orientation = o;
        return true;
    }
    qx::IEventListener* GetListener() override { return nullptr; }
    // Only the address is kept and nothing is fetched. A request that reaches the test server
    // therefore does not come from this view.
    void LoadURL(const qx::String& address) override { loaded.push_back(qx::StringToStdString(address)); }
    // Reads the flag at each call, so a test can make a page fail long after it was loaded.
    bool DidFailToLoad() override { return fails; }

    std::vector<std::string> loaded;
    bool fails = false;

private:
    boost::shared_ptr<qx::Orientation> m_Orientation;
};

// Sets up the screen factory, layouts, strings, usage log and reachability, which are
// process-wide, and hands the layer a set of services made of lambdas over this fixture. The tests
// steer the layer through the members those lambdas read and see its effects in the lists they
// write. What is changed globally has to be put back or emptied in TearDown, or it would leak into
// later tests.
class HelpLegalLayoutLayerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_Factory = zarntest::ResetScreenFactory();
        ASSERT_NE(nullptr, m_Factory);
        ASSERT_TRUE(zarntest::LoadScreenTestLayouts());
        m_Files.Files().AddFile(L"/help.sb", Database());
        // The file has to be in the memory file system before this call, and the font and style
        // changes below need the layouts it loads.
        ASSERT_TRUE(qx::layout::LayoutData::GetInstance()->Load(L"/help.sb", L"/fonts"));
        m_Font->SetMetrics(8, -2, kLineHeight);
        // Puts the fake font into the loaded style. The page counts in the tests hold only with
        // its metrics: 66 / 12 leaves five whole lines to a page.
        qx::layout::LayoutData::GetInstance()->GetFontDescription(qx::String(L"help_text")).font = m_Font;
        // Visits each layout and text name pair. UI_USAGE has no second text box, so that lookup
        // gives null and is skipped by the condition.
        for (const wchar_t* layout : {L"UI_ABOUT", L"UI_USAGE"})
            for (const wchar_t* name : {L"ABOUT", L"ABOUT_PAGE_2"})
                if (qx::layout::MutableText* text =
                        qx::layout::LayoutData::GetInstance()->GetLayout(layout)->GetEntity<qx::layout::MutableText>(
                            name))
                    text->SetFontDescriptionId(qx::String(L"help_text"));
        // Thirteen lines make pages of five, five and three lines, the default text for tests that
        // set none of their own.
        Strings(Lines(13));
        // Shut down first so that Init starts a new log; the usage test compares the whole list of
        // records, not just the latest one.
        qx::pelio::PELIO::Shutdown();
        ASSERT_TRUE(qx::pelio::PELIO::Init(100));
        // Offline is the starting point. A test that wants a legal page to open must switch to
        // kOnline before it presses a tab.
        NetworkReachability::SetSetting(NetworkReachability::kOffline);
        // Kept before a test can replace the address, so that TearDown can restore it.
        m_OldLegalURL = qx::StringToStdString(qx::Platform::GetPlatform().GetLegalURL());
        // Keeps the newest view in m_View. It stays null until the layer asks for a view, which
        // lets a test prove that none was created.
        m_Services.m_CreateWebView = [this] {
            m_View = boost::make_shared<FakeWebView>();
            return m_View;
        };
        m_Services.m_PushView = [this](const boost::shared_ptr<qx::IView>& view) {
            m_Shown.push_back(view);
            return true;
        };
        // Searches the whole list and not only its end, because the page to remove may have
        // another view above it. A view that is not in the list gives false and is not recorded as
        // popped.
        m_Services.m_PopView = [this](const boost::shared_ptr<qx::IView>& view) {
            for (size_t k = 0; k < m_Shown.size(); ++k) {
                if (m_Shown[k] == view) {
                    m_Shown.erase(m_Shown.begin() + static_cast<std::ptrdiff_t>(k));
                    m_Popped.push_back(view);
                    return true;
                }
            }
            return false;
        };
        // Answers from the list of shown views, so a test plays the player closing a page simply
        // by clearing m_Shown.
        m_Services.m_IsShown = [this](const boost::shared_ptr<qx::IView>& view) {
            for (const auto& shown : m_Shown)
                if (shown == view)
                    return true;
            return false;
        };
        // Reads the member when called. A test may therefore set m_Tablet after SetUp, as long as
        // it does so before showing the screen.
        m_Services.m_IsTablet = [this] { return m_Tablet; };
        // Makes the layer check the address itself besides loading it into the view. The legal
        // page tests depend on this, since the fake view sends no request.
        m_Services.m_ProbePages = true;
        m_Stack = boost::make_shared<qx::LayerStack>();
    }
    void TearDown() override
    {
        // The stack goes first, so it lets go of its layers while the factory, options and
        // services they were built with are still in place.
        m_Stack.reset();
        // m_Options is set only if SetLocale ran. Without the check, a test that left the options
        // alone would overwrite the factory's own with the null m_PreviousOptions.
        if (m_Options)
            m_Factory->SetOptions(m_PreviousOptions);
        // Replaces the creators with empty ones. Those registered by the tests were given services
        // whose lambdas hold this fixture's address, which is gone once the test ends.
        for (int id : {30, 31, 32, 33, 34, 50})
            m_Factory->RegisterLayoutLayerCreator(id, LayoutLayerFactory::LayoutLayerCreator());
        m_Factory->ClearEventListeners();
        m_Factory->ClearScreenStack();
        qx::pelio::PELIO::Shutdown();
        NetworkReachability::SetSetting(NetworkReachability::kAuto);
        qx::Platform::GetPlatform().SetLegalURL(m_OldLegalURL);
        qx::layout::LayoutData::GetInstance()->GetFontLibrary().Clear();
        // Loads a table without entries over the test strings, so later tests do not pick up these
        // texts.
        m_Files.Files().AddFile(L"/strings.bin", support::StringTableBuilder().Build());
        qx::TextManager::GetInstance()->LoadStringTable(L"/strings.bin");
    }
    // Rebuilds and reloads the whole table with the given help text. Tests call it before Show, so
    // that the layer pages the new text when its screen comes up.
    void Strings(const std::string& help)
    {
        m_Files.Files().AddFile(L"/strings.bin", support::StringTableBuilder()
                                                     .Pair("UI_HELPTEXT", help)
                                                     .Pair("UI_HELPTEXT_IPAD", "tablet help")
                                                     .Pair("UI_ABOUTTEXT_1", "First")
                                                     .Pair("UI_ABOUTTEXT_2", "Second {0}")
                                                     .Pair("UI_ABOUTTEXT_3", "Third")
                                                     .Pair("UI_ABOUTTEXT_4", "Version {0} ({0})")
                                                     .Pair("UI_NO_INTERNET", "No internet connection")
                                                     .Pair("UI_ENABLEUSAGESHARINGTEXT", "Sharing is off")
                                                     .Pair("UI_DISABLEUSAGESHARINGTEXT", "Sharing is on")
                                                     .Pair("UI_ENABLEUSAGESHARING", "Turn on")
                                                     .Pair("UI_DISABLEUSAGESHARING", "Turn off")
                                                     .Build());
        qx::TextManager::GetInstance()->LoadStringTable(L"/strings.bin");
    }
    // The layer the factory builds for the id, on the stack and active.
    boost::shared_ptr<HelpLegalLayoutLayer> Show(int screenId)
    {
        HelpLegalLayoutLayer::RegisterScreen(*m_Factory, m_Services);
        const boost::shared_ptr<HelpLegalLayoutLayer> layer =
            boost::dynamic_pointer_cast<HelpLegalLayoutLayer>(m_Factory->CreateLayoutLayer(screenId));
        // A null result goes back to the caller, which has to check it with ASSERT_TRUE before
        // using the layer.
        if (!layer)
            return layer;
        m_Stack->Push(layer);
        // An EXPECT and not an ASSERT, because a fatal assertion needs a function that returns
        // void. On a timeout the failure is recorded and the test carries on.
        EXPECT_TRUE(zarntest::WaitForScreenState(*layer, kScreenActive));
        return layer;
    }
    // Moves an active layer to another of its screens.
    static void Go(HelpLegalLayoutLayer& layer, int screenId)
    {
        layer.TransitionToScreen(screenId);
        // The wait names the target screen. The layer is already active on the old one, so waiting
        // for the state alone could end before the move has begun.
        EXPECT_TRUE(zarntest::WaitForScreenState(layer, kScreenActive, screenId));
    }
    // A missing layout or text gives "(none)", which makes a comparison fail with a readable value
    // instead of following a null pointer.
    static std::string Text(const HelpLegalLayoutLayer& layer, const wchar_t* name)
    {
        const boost::shared_ptr<qx::layout::Layout> layout = layer.GetCurrentLayout();
        qx::layout::MutableText* text = layout ? layout->GetEntity<qx::layout::MutableText>(name) : nullptr;
        return text ? qx::StringToStdString(text->GetString()) : "(none)";
    }
    // An entity that does not exist counts as not visible. A false result shows that something is
    // hidden only if the layout does contain that name.
    static bool Visible(const HelpLegalLayoutLayer& layer, const wchar_t* name)
    {
        const boost::shared_ptr<qx::layout::Entity> entity = layer.GetCurrentLayout()->GetEntity(name);
        return entity && entity->visible;
    }
    // Needs a current layout that has ABOUT_PAGE_2, as UI_ABOUT does; the entity is used without a
    // null check. The offset is a fraction of the view height, not pixels.
    static float SecondOffset(const HelpLegalLayoutLayer& layer)
    {
        return layer.GetCurrentLayout()->GetEntity(L"ABOUT_PAGE_2")->GetAnchorOffsetY();
    }
    // Gives the codes of all records in the order the log returns them, as text so they compare
    // directly with the lists in the test tables.
    std::vector<std::string> UsageCodes() const
    {
        std::vector<std::string> codes;
        for (const qx::pelio::UsageRecord& r : qx::pelio::PELIO::GetPELIO().GetUsageRecords())
            codes.push_back(std::to_string(r.code));
        return codes;
    }
    // The first call installs options of the test's own in the factory and later ones only change
    // the language. Values 1 to 8 have legal addresses; 3 leads to the "de" pages.
    void SetLocale(int locale)
    {
        // Runs once per test. A second pass would save the test's own options as the previous
        // ones, and TearDown would then leave them in the factory.
        if (!m_Options) {
            // The options reach the database through a pointer to m_Database, which is declared
            // before m_Options and so outlives the fixture's hold on them. The given device locale
            // keeps the host's language out of the result.
            m_Options = boost::make_shared<gamedata::Options>([this] { return &m_Database; },
                                                              gamedata::DeviceLocale{{"en_GB"}, "en_GB.UTF-8"});
            m_PreviousOptions = m_Factory->GetOptions();
            m_Factory->SetOptions(m_Options);
        }
        m_Options->m_Locale.SetValue(locale);
    }

    LayoutLayerFactory* m_Factory = nullptr;
    qx::testsupport::MountedMemoryFileSystem m_Files{L"/"};
    boost::shared_ptr<qx::testsupport::FakeFont> m_Font{new qx::testsupport::FakeFont()};
    HelpLegalLayoutLayer::Services m_Services;
    // The view created last; an earlier one lives on only if a test or the layer still holds it.
    boost::shared_ptr<FakeWebView> m_View;
    // Views from bottom to top, as pushed. Some tests add to this list or clear it directly to act
    // for the player or another screen.
    std::vector<boost::shared_ptr<qx::IView>> m_Shown;
    std::vector<boost::shared_ptr<qx::IView>> m_Popped;
    bool m_Tablet = false;
    std::string m_OldLegalURL;
    qx::serialization::Database m_Database;
    boost::shared_ptr<gamedata::Options> m_Options;
    boost::shared_ptr<gamedata::Options> m_PreviousOptions;
    boost::shared_ptr<qx::LayerStack> m_Stack;
};

// The page count is the line count divided by five, rounded up: 3 lines give 1 page, 13 give 3 and
// 23 give 5.
TEST_F(HelpLegalLayoutLayerTest, HelpTextsPageWithArrowsOnlyWhenThereIsMoreThanOnePage)
{
    const struct {
        int lines;
        size_t pages;
        bool arrows;
    } cases[] = {{3, 1, false}, {13, 3, true}, {23, 5, true}};
    for (const auto& e : cases) {
        Strings(Lines(e.lines));
        const boost::shared_ptr<HelpLegalLayoutLayer> layer = Show(32);
        ASSERT_TRUE(layer);
        EXPECT_EQ(e.pages, layer->GetPager().pages.size()) << e.lines;
        EXPECT_EQ(e.arrows, Visible(*layer, L"ARROW_UP")) << e.lines;
        EXPECT_EQ(e.arrows, Visible(*layer, L"ARROW_DOWN")) << e.lines;
        EXPECT_EQ(qx::StringToStdString(layer->GetPager().GetPage(0)), Text(*layer, L"ABOUT"));
        // With one page, index 1 lies past the end. The second box must then hold the same text as
        // GetPage gives for that index.
        EXPECT_EQ(qx::StringToStdString(layer->GetPager().GetPage(1)), Text(*layer, L"ABOUT_PAGE_2"));
        // One page: the arrows change nothing and a press starts no drag.
        if (e.pages == 1) {
            EXPECT_FALSE(layer->OnNextPagePressed());
            EXPECT_FALSE(layer->OnPrevPagePressed());
            // The point (310, 210) lies inside the text box, so the missing drag is due to the
            // single page and not to the position.
            layer->OnEvent(qx::PointerPressEvent(static_cast<int32_t>(kBoxLeft + 10), static_cast<int32_t>(kBoxTop + 10), 0));
            EXPECT_FALSE(layer->IsDragging());
        }
        // Takes the layer off before the next case, which shows a new one with another text.
        m_Stack->Remove(layer);
    }
}

// Offsets are fractions of the 768 high view. The expected values are built from the text area
// height, the spare height below a full page and the empty part of the last page, 66, 6 and 24
// pixels here.
TEST_F(HelpLegalLayoutLayerTest, NextOnTheLastButOnePageShowsTheLastAtTheBottomAndThenWrapsToTheFirst)
{
    const boost::shared_ptr<HelpLegalLayoutLayer> layer = Show(32);
    ASSERT_TRUE(layer);
    // A reference to the layer's own pager, so currentPage below is read afresh after each press.
    const general::ui::TextPager& pager = layer->GetPager();
    ASSERT_EQ(3u, pager.pages.size());
    const float a = layer->GetTextArea().height, g = pager.spareHeight, gap = layer->GetLastPageGap();
    EXPECT_FLOAT_EQ(kBoxHeight, a);
    EXPECT_FLOAT_EQ(6.0f, g);
    // The last page has three of five lines: two lines spare.
    EXPECT_FLOAT_EQ(2 * kLineHeight / kViewHeight, gap);
    // A full page ends at 60 of 66 pixels. The second box is lifted by the 6 spare ones, so that
    // its first line follows the last line above without a gap.
    EXPECT_FLOAT_EQ(layer->GetSecondPageOffset() - g / kViewHeight, SecondOffset(*layer));

    ASSERT_TRUE(layer->OnNextPagePressed());  // page 1, page 2 below
    EXPECT_EQ(1, pager.currentPage);
    EXPECT_FLOAT_EQ(0.0f, layer->GetTextOffset());
    ASSERT_TRUE(layer->OnNextPagePressed());  // the last page
    // Page 2 is current, yet the boxes still hold pages 1 and 2. The last page has only three
    // lines, so two lines of the page before it fill the space above.
    EXPECT_EQ(2, pager.currentPage);
    EXPECT_TRUE(layer->IsShowingLastPages());
    EXPECT_EQ(qx::StringToStdString(pager.GetPage(1)), Text(*layer, L"ABOUT"));
    EXPECT_EQ(qx::StringToStdString(pager.GetPage(2)), Text(*layer, L"ABOUT_PAGE_2"));
    // In pixels this is 24 + 0.768 - 60 = -35.232. The last page then starts at 60 - 35.232 =
    // 24.768 and its 36 pixels of text end at 60.768, inside the 66 high area. The sum is done in
    // double, as 0.001 is, and narrowed at the end.
    const float s = static_cast<float>(gap + 0.001 - (a - g) / kViewHeight);
    EXPECT_FLOAT_EQ(s, layer->GetTextOffset());
    // Both boxes move by the same amount, which keeps the lines joined across the page break.
    EXPECT_FLOAT_EQ(layer->GetSecondPageOffset() - g / kViewHeight + s, SecondOffset(*layer));
    ASSERT_TRUE(layer->OnNextPagePressed());  // wraps to page 0
    EXPECT_EQ(0, pager.currentPage);
    EXPECT_FALSE(layer->IsShowingLastPages());
    EXPECT_FLOAT_EQ(0.0f, layer->GetTextOffset());
    EXPECT_EQ(qx::StringToStdString(pager.GetPage(0)), Text(*layer, L"ABOUT"));

    // Previous on page 0 wraps to the last page, lifted by the whole area.
    ASSERT_TRUE(layer->OnPrevPagePressed());
    EXPECT_EQ(2, pager.currentPage);
    // Going back subtracts the full 66 pixels where Next subtracts 60: 24 + 0.768 - 66 = -41.232.
    // The last page therefore rests 6 pixels higher when reached this way.
    EXPECT_FLOAT_EQ(static_cast<float>(gap + 0.001 - a / kViewHeight), layer->GetTextOffset());
}

TEST_F(HelpLegalLayoutLayerTest, DraggingFollowsTheFingerWithinTheTextArea)
{
    Strings(Lines(23));
    const boost::shared_ptr<HelpLegalLayoutLayer> layer = Show(32);
    ASSERT_TRUE(layer);
    const general::ui::TextPager& pager = layer->GetPager();
    ASSERT_EQ(5u, pager.pages.size());
    const qx::BaseRectangle<float> area = layer->GetTextArea();
    // The area that takes drags begins 4 pixels left of the text box, at x = 296.
    EXPECT_FLOAT_EQ(kBoxLeft - 4.0f, area.x);
    const float b = area.height / kViewHeight;
    // The point (320, 230) is well inside the area, so each press made here can start a drag.
    const int32_t x = static_cast<int32_t>(kBoxLeft + 20), y = static_cast<int32_t>(kBoxTop + 30);

    // The far edges lie outside.
    for (const auto& at : {std::make_pair(area.x + area.width, kBoxTop + 30), std::make_pair(kBoxLeft + 20, area.y + area.height)}) {
        layer->OnEvent(qx::PointerPressEvent(static_cast<int32_t>(at.first), static_cast<int32_t>(at.second), 0));
        EXPECT_FALSE(layer->IsDragging());
    }
    // Pulled down on page 0: the text stays at the top.
    zarntest::Swipe(*layer, x, y, x, y + 20);
    EXPECT_FLOAT_EQ(0.0f, layer->GetTextOffset());
    EXPECT_FALSE(layer->IsDragging());
    // Pushed up by more than a whole area: page 1, moved on by B.
    layer->OnEvent(qx::PointerPressEvent(x, y, 1));
    EXPECT_TRUE(layer->IsDragging());
    // The last argument is the finger. The drag belongs to finger 1, which pressed, so finger 0
    // must neither move the text nor end the drag.
    layer->OnEvent(qx::PointerMoveEvent(x, y - 80, 0));  // another finger: ignored
    EXPECT_FLOAT_EQ(0.0f, layer->GetTextOffset());
    layer->OnEvent(qx::PointerMoveEvent(x, y - 80, 1));
    EXPECT_EQ(1, pager.currentPage);
    // 80 pixels up is more than the 66 high area, so one page is used up and the rest stays as the
    // offset: -80 + 66 = -14 pixels, about -0.0182 of the view.
    EXPECT_NEAR(-80.0f / kViewHeight + b, layer->GetTextOffset(), 1e-6f);
    EXPECT_TRUE(layer->IsScrolledPastStart());
    layer->OnEvent(qx::PointerReleaseEvent(x, y - 80, 0));  // another finger's release
    EXPECT_TRUE(layer->IsDragging());
    layer->OnEvent(qx::PointerReleaseEvent(x, y - 80, 1));
    EXPECT_FALSE(layer->IsDragging());
    // Dragged up a little on page 1: Previous brings its top back.
    ASSERT_TRUE(layer->OnPrevPagePressed());
    // Previous first returns to the top of a page that is partly scrolled. The page number stays
    // at 1; only a press made at the top would leave the page.
    EXPECT_EQ(1, pager.currentPage);
    EXPECT_FLOAT_EQ(0.0f, layer->GetTextOffset());
}

TEST_F(HelpLegalLayoutLayerTest, TheTabletGetsItsOwnHelpTextAndTheAboutTextCarriesTheVersion)
{
    // Set before Show, because the layer asks whether it runs on a tablet when it chooses the help
    // text.
    m_Tablet = true;
    boost::shared_ptr<HelpLegalLayoutLayer> layer = Show(32);
    ASSERT_TRUE(layer);
    EXPECT_EQ("tablet help", Text(*layer, L"ABOUT"));
    m_Stack->Remove(layer);
    layer.reset();

    const std::string version = qx::StringToStdString(qx::Platform::GetPlatform().GetApplicationVersion());
    // Only the fourth string is formatted, and only its first {0} is replaced. The {0} in the
    // second string and the one in brackets must come through unchanged.
    EXPECT_EQ("First\nSecond {0}\nThird\nVersion " + version + " ({0})",
              qx::StringToStdString(HelpLegalLayoutLayer::ComposeAboutText()));
    // Screens 31 and 32 keep layouts of their own and share the pager.
    layer = Show(30);
    ASSERT_TRUE(layer);
    EXPECT_NE(layer->GetLayout(31), layer->GetLayout(32));
    EXPECT_TRUE(Visible(*layer, L"ARROW_UP"));
    Go(*layer, 31);
    // The pager is filled again on each move: it holds the about text on screen 31 and the help
    // text once screen 32 is entered.
    EXPECT_EQ(qx::StringToStdString(HelpLegalLayoutLayer::ComposeAboutText()),
              qx::StringToStdString(layer->GetPager().text));
    Go(*layer, 32);
    EXPECT_EQ("tablet help", qx::StringToStdString(layer->GetPager().text));
}

// The second case starts from the state the first one leaves behind, so their order matters. The
// page states the present setting, while the button's label names the action that would change it.
TEST_F(HelpLegalLayoutLayerTest, TheUsageSwitchFlipsLoggingAndItsLabelAndTheUsagePageIsLoggedOnlyWhileOn)
{
    const boost::shared_ptr<HelpLegalLayoutLayer> layer = Show(30);
    ASSERT_TRUE(layer);
    const struct {
        bool disabledBefore;
        const char* text;
        const char* label;
        // The whole log so far and not what the case adds. The second visit happens with logging
        // off, so the list must still hold the one code of the first.
        std::vector<std::string> logged;
    } cases[] = {
        {false, "Sharing is on", "Turn off", {"30024"}},
        {true, "Sharing is off", "Turn on", {"30024"}},  // nothing more while off
    };
    for (const auto& e : cases) {
        ASSERT_EQ(e.disabledBefore, qx::pelio::PELIO::GetPELIO().GetLoggingDisabled());
        ASSERT_TRUE(layer->OnUsagePressed());
        ASSERT_TRUE(zarntest::WaitForScreenState(*layer, kScreenActive, 34));
        EXPECT_EQ(e.logged, UsageCodes());
        EXPECT_EQ(e.text, Text(*layer, L"ABOUT"));
        // The label belongs to the layout that BTN_USAGE refers to, so it has to be read through
        // the sublayout.
        const boost::shared_ptr<qx::layout::SubLayout> sub = layer->GetCurrentLayout()->GetSubLayout(L"BTN_USAGE");
        ASSERT_TRUE(sub);
        EXPECT_EQ(e.label,
                  qx::StringToStdString(sub->referencedLayout()->GetEntity<qx::layout::MutableText>(L"BTN_TEXT")->GetString()));
        EXPECT_FALSE(Visible(*layer, L"ARROW_UP"));
        ASSERT_TRUE(layer->OnUsageSharingPressed());
        EXPECT_EQ(!e.disabledBefore, qx::pelio::PELIO::GetPELIO().GetLoggingDisabled());
        // Pressing the switch also leads back to screen 30. The next case presses the usage tab
        // there, so the move has to finish first.
        ASSERT_TRUE(zarntest::WaitForScreenState(*layer, kScreenActive, 30));
    }
    // Two uses restore the switch.
    EXPECT_FALSE(qx::pelio::PELIO::GetPELIO().GetLoggingDisabled());
}

TEST_F(HelpLegalLayoutLayerTest, TheInRaceHelpTakesEveryEventAndUpdateInEveryState)
{
    HelpLegalLayoutLayer::RegisterScreen(*m_Factory, m_Services);
    // The layer is not pushed on a stack. Nothing else then changes its state while the loop sets
    // each one by hand.
    const boost::shared_ptr<HelpLegalLayoutLayer> layer =
        boost::dynamic_pointer_cast<HelpLegalLayoutLayer>(m_Factory->CreateLayoutLayer(50));
    ASSERT_TRUE(layer);
    // Screen 50 is a layer of its own and does not include the information screens, though the
    // same class serves both.
    EXPECT_FALSE(layer->ContainsScreen(30));
    for (int state : {kScreenTransitioningIn, kScreenActive, kScreenTransitioningOut, kScreenOff}) {
        layer->SetCurrentScreenState(state);
        EXPECT_TRUE(layer->OnLayoutEvent(qx::PointerPressEvent(5, 5, 0))) << state;
        EXPECT_TRUE(layer->OnLayoutUpdate(qx::Timestep(17))) << state;
    }
}

// Legal pages -------------------------------------------------------------

class HelpLegalPagesTest : public HelpLegalLayoutLayerTest {
protected:
    void SetUp() override
    {
        // The base has to run first: it saves the old legal address, which is replaced below, and
        // sets m_Factory, which SetLocale uses.
        HelpLegalLayoutLayerTest::SetUp();
        ASSERT_TRUE(m_Server.IsListening());
        // The status decides the outcome: the terms page answers normally and stays, while the
        // privacy page reports a server error and has to be dropped.
        m_Server.Answer("/legal/terms/de/", 200);
        m_Server.Answer("/legal/privacy/de/", 500);
        ASSERT_TRUE(qx::Platform::GetPlatform().SetLegalURL(m_Server.BaseAddress()));
        SetLocale(3);
    }
    // Updates the layer until the page is gone, for at most 3 s of frames.
    static bool UntilDropped(HelpLegalLayoutLayer& layer)
    {
        for (int k = 0; k < 300 && layer.GetWebView(); ++k) {
            layer.OnUpdate(qx::Timestep(17));
            // The request runs in real time while the layer's clock is moved by hand, so each step
            // sleeps 10 ms to let an answer arrive.
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return !layer.GetWebView();
    }
    boost::shared_ptr<DialogOptions> Dialog(HelpLegalLayoutLayer& layer)
    {
        zarntest::WaitForScreenState(layer, kScreenOff, 0, 120);
        return layer.GetDialogOptions();
    }

    support::LoopbackHttpServer m_Server;
};

TEST_F(HelpLegalPagesTest, OfflineEveryLegalTabShowsTheNoConnectionNoticeAndPushesNothing)
{
    // Going through member pointers gives the three tabs the same checks, each on a new layer.
    for (bool (HelpLegalLayoutLayer::*tab)() :
         {&HelpLegalLayoutLayer::OnTermsPressed, &HelpLegalLayoutLayer::OnPrivacyPressed,
          &HelpLegalLayoutLayer::OnLicensingPressed}) {
        const boost::shared_ptr<HelpLegalLayoutLayer> layer = Show(30);
        ASSERT_TRUE(layer);
        // The press counts as handled even though no page opens; the notice is its result.
        EXPECT_TRUE(((*layer).*tab)());
        EXPECT_FALSE(layer->GetWebView());
        const boost::shared_ptr<DialogOptions> options = layer->GetDialogOptions();
        ASSERT_TRUE(options);
        EXPECT_EQ(kTapNotificationScreen, options->GetLayoutScreen());
        EXPECT_EQ("No internet connection", qx::StringToStdString(options->message));
        m_Stack->Remove(layer);
    }
    EXPECT_TRUE(m_Shown.empty());
    // No request was sent either, so being offline is noticed before the server is tried.
    EXPECT_TRUE(m_Server.Requested().empty());
}

TEST_F(HelpLegalPagesTest, APageThatAnswersIsShownWithTheLocalesAddressAndKeptUntilClosed)
{
    NetworkReachability::SetSetting(NetworkReachability::kOnline);
    const boost::shared_ptr<HelpLegalLayoutLayer> layer = Show(30);
    ASSERT_TRUE(layer);
    ASSERT_TRUE(layer->OnTermsPressed());
    ASSERT_TRUE(m_View);
    // The base address ends in a slash, so the path is joined without one. Comparing the whole
    // list also shows that the page was loaded once.
    EXPECT_EQ(std::vector<std::string>{m_Server.BaseAddress() + "legal/terms/de/"}, m_View->loaded);
    ASSERT_EQ(1u, m_Shown.size());
    // While it is up another legal tap opens nothing.
    const boost::shared_ptr<FakeWebView> first = m_View;
    EXPECT_TRUE(layer->OnPrivacyPressed());
    // CreateWebView would have put a new view in m_View, so the unchanged pointer shows that none
    // was made.
    EXPECT_EQ(first, m_View);
    EXPECT_EQ(1u, m_Shown.size());
    // Waits up to about a second for the layer's own check of the address to reach the server.
    for (int k = 0; k < 100 && m_Server.Requested().empty(); ++k) {
        layer->OnUpdate(qx::Timestep(17));
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // Further updates give the layer the chance to act on the answer; a page dropped by mistake
    // after a good status would be gone by the checks below.
    for (int k = 0; k < 30; ++k)
        layer->OnUpdate(qx::Timestep(17));
    EXPECT_TRUE(layer->GetWebView());
    EXPECT_FALSE(layer->GetDialogOptions());
    // The player closes the page: forgotten, and a late failure reaches
    // nothing.
    m_Shown.clear();
    layer->OnUpdate(qx::Timestep(17));
    EXPECT_FALSE(layer->GetWebView());
    first->fails = true;
    layer->OnUpdate(qx::Timestep(17));
    // The player had already removed the view, so the layer must not pop it a second time, nor
    // report a failure of a page it no longer holds.
    EXPECT_TRUE(m_Popped.empty());
    EXPECT_FALSE(layer->GetDialogOptions());
}

TEST_F(HelpLegalPagesTest, AServerErrorOrARefusedConnectionPopsThePageByIdentityAndShowsTheNotice)
{
    NetworkReachability::SetSetting(NetworkReachability::kOnline);
    // Nothing listens on this port, so a connection is refused at once and no answer with a status
    // ever comes.
    const int closed = support::LoopbackHttpServer::ClosedPort();
    ASSERT_GT(closed, 0);
    const struct {
        std::string base;
        bool (HelpLegalLayoutLayer::*tab)();
    } cases[] = {
        {m_Server.BaseAddress(), &HelpLegalLayoutLayer::OnPrivacyPressed},
        {"http://127.0.0.1:" + std::to_string(closed) + "/", &HelpLegalLayoutLayer::OnTermsPressed},
    };
    for (const auto& e : cases) {
        // Set before the tab is pressed, since the page's address is built from it.
        ASSERT_TRUE(qx::Platform::GetPlatform().SetLegalURL(e.base));
        m_Shown.clear();
        m_Popped.clear();
        const boost::shared_ptr<HelpLegalLayoutLayer> layer = Show(30);
        ASSERT_TRUE(layer);
        // Another view above the page: only the page goes.
        const boost::shared_ptr<FakeWebView> other = boost::make_shared<FakeWebView>();
        ASSERT_TRUE(((*layer).*e.tab)());
        const boost::shared_ptr<qx::IView> page = m_View;
        // Put on top after the page was pushed. If the layer simply removed the topmost view, this
        // one would go and the checks below would fail.
        m_Shown.push_back(other);
        ASSERT_TRUE(UntilDropped(*layer)) << e.base;
        ASSERT_EQ(1u, m_Popped.size());
        EXPECT_EQ(page, m_Popped[0]);
        ASSERT_EQ(1u, m_Shown.size());
        EXPECT_EQ(other, m_Shown[0]);
        const boost::shared_ptr<DialogOptions> options = layer->GetDialogOptions();
        ASSERT_TRUE(options) << e.base;
        EXPECT_EQ("No internet connection", qx::StringToStdString(options->message));
        m_Stack->Remove(layer);
    }
}

TEST_F(HelpLegalPagesTest, AnAddressThatIsNotOnTheWebIsNeverOpened)
{
    NetworkReachability::SetSetting(NetworkReachability::kOnline);
    for (const char* address : {"file:///etc/passwd", "javascript:alert(1)"}) {
        std::string log;
        // Starts as true, so the check below passes only if the call itself reported a refusal.
        bool set = true;
        log = qx::testsupport::CapturedStderr([&] { set = qx::Platform::GetPlatform().SetLegalURL(address); });
        EXPECT_FALSE(set) << address;
        EXPECT_NE(std::string::npos, log.find("refusing")) << address;
    }
    // A refused address leaves the earlier one in force.
    EXPECT_EQ(m_Server.BaseAddress(), qx::StringToStdString(qx::Platform::GetPlatform().GetLegalURL()));
    // A language outside 1 to 8 has no address: no view, the notice.
    SetLocale(0);
    const boost::shared_ptr<HelpLegalLayoutLayer> layer = Show(30);
    ASSERT_TRUE(layer);
    ASSERT_TRUE(layer->OnLicensingPressed());
    // Each test has a new fixture, so a null m_View means that no view was asked for at all. The
    // device counts as online here, so the notice comes from the missing address alone.
    EXPECT_FALSE(m_View);
    EXPECT_TRUE(m_Shown.empty());
    ASSERT_TRUE(layer->GetDialogOptions());
}

}  // namespace helplegaltest
}  // namespace ui
}  // namespace zarn
