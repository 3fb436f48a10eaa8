// The sample start-up notice and loading screen drawn headless on the
// tablet's 1024 x 768 landscape screen, from the tool's layouts, loading
// pack, fonts and English texts: the notice, the loading screen with a tip,
// and with the police power-up page over it; and the HUD's tutorial
// gestures and spike strip guide from the in-game pack. Pixels are checked
// against a labelled table of points.

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <boost/make_shared.hpp>

#include "microedition/qx/m3g/ObjectCache.h"
#include "platform/posix/qx/PosixFileSystem.h"
#include "qx/GlyphBuffer.h"
#include "qx/SpriteGraphics.h"
#include "qx/SpriteGraphicsLayer.h"
#include "qx/TexturePack.h"
#include "qx/VFS.h"
#include "qx/layout/Layout.h"
#include "qx/layout/LayoutData.h"
#include "qx/layout/text/TextManager.h"
#include "support/HeadlessLayerRun.h"
#include "support/TempDir.h"

#include "FramePixels.h"
#include "SampleContentTool.h"

namespace {

// Draws the layouts in order, over the whole layer, with the pack's
// pictures, after filling one mutable text of the first with the text of a
// string id (none: empty) and letting `prepare` set the layouts up; the
// content is loaded on the first draw, on the game thread, as the start-up
// task hands it over.
class LoadingScreen : public qx::SpriteGraphicsLayer {
public:
    using Prepare = std::function<void(qx::layout::LayoutData&)>;

    LoadingScreen(std::vector<const wchar_t*> layouts, const wchar_t* entity, const wchar_t* text,
                  const wchar_t* pack = L"/published/texturepacks_ui/loading.m3g", Prepare prepare = Prepare())
        : m_Layouts(std::move(layouts)), m_Entity(entity), m_Text(text), m_PackPath(pack), m_Prepare(std::move(prepare))
    {
    }

    using qx::SpriteGraphicsLayer::OnDraw;
    void OnDraw(qx::SpriteGraphics& graphics) override
    {
        qx::layout::LayoutData* layouts = qx::layout::LayoutData::GetInstance();
        qx::TextManager* texts = qx::TextManager::GetInstance();
        if (!m_Pack) {
            texts->LoadStringTable(L"/published/data/stringdata/zarn_sirenrun_iphone.bin");
            loaded = layouts->Load(L"/published/layoutdata/layouts.xml.sb", L"/published/fonts");
            m_Pack = qx::TexturePack::Load(m_PackPath, m_Cache);
            if (const auto first = layouts->GetLayout(m_Layouts.front()))
                first->SetMutableText(m_Entity, m_Text[0] ? texts->GetString(qx::String(m_Text)) : qx::String());
            if (m_Prepare)
                m_Prepare(*layouts);
        }
        for (const wchar_t* id : m_Layouts) {
            if (const auto layout = layouts->GetLayout(id))
                layout->Draw(graphics, m_Pack, 0.0f, 0.0f, static_cast<float>(GetWidth()),
                             static_cast<float>(GetHeight()), 255);
        }
    }

    bool loaded = false;

private:
    std::vector<const wchar_t*> m_Layouts;
    const wchar_t* m_Entity;
    const wchar_t* m_Text;
    const wchar_t* m_PackPath;
    Prepare m_Prepare;
    qx::m3g::ObjectCache m_Cache;
    boost::shared_ptr<qx::TexturePack> m_Pack;
};

using zarntest::Channel;
using zarntest::Near;

struct Box {
    int left, top, right, bottom;
};

// Pixels of the box brighter than the darkest grey: text over black.
int InkIn(const qx::MemoryFrameSink::Frame& frame, const Box& box)
{
    int ink = 0;
    for (int y = box.top; y < box.bottom; ++y)
        for (int x = box.left; x < box.right; ++x)
            if (Channel(frame.PixelAt(x, y), 24) > 160)
                ++ink;
    return ink;
}

class SampleLoadingScreenDrawTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(zarntest::MountSampleContentAsTheApplication(m_Dir));
        qx::VFS::GetVFS()->Mount(boost::make_shared<qx::PosixFileSystem>(),
                                 m_Dir.WidePath("content/published/stringdata/ENG_US"), L"/published/data/stringdata",
                                 qx::VFS::ReadOnly);
    }
    void TearDown() override
    {
        // The glyph pages live for the process: emptied, so that the next
        // run in this process draws as a first run does.
        qx::SpriteGraphics::GetSpriteGraphics().GetGlyphBuffer().ClearAllGlyphs();
        qx::VFS::GetVFS()->Clear();
    }

    // The last frame of a short run.
    qx::MemoryFrameSink::Frame Draw(std::vector<const wchar_t*> layouts, const wchar_t* entity, const wchar_t* text,
                                    const wchar_t* pack = L"/published/texturepacks_ui/loading.m3g",
                                    LoadingScreen::Prepare prepare = LoadingScreen::Prepare())
    {
        const auto screen =
            boost::make_shared<LoadingScreen>(std::move(layouts), entity, text, pack, std::move(prepare));
        support::HeadlessLayerRun run;
        run.Run(screen, "frames 3\n");
        EXPECT_EQ(0, run.result) << run.log;
        EXPECT_TRUE(screen->loaded) << run.log;
        const auto& frames = run.sink.GetFrames();
        EXPECT_FALSE(frames.empty());
        return frames.empty() ? qx::MemoryFrameSink::Frame() : frames.back();
    }

    qx::testsupport::TempDir m_Dir;
};

struct Point {
    const char* what;
    int x, y;
    uint32_t rgba;
};

void ExpectPoints(const qx::MemoryFrameSink::Frame& frame, const std::vector<Point>& points)
{
    for (const Point& p : points)
        EXPECT_TRUE(Near(p.rgba, frame.PixelAt(p.x, p.y), 24))
            << p.what << " at (" << p.x << ", " << p.y << "): " << std::hex << frame.PixelAt(p.x, p.y);
}

TEST_F(SampleLoadingScreenDrawTest, TheTipIsWrittenInTheMiddleWithTheSpinnerAtTheBottomRight)
{
    const qx::MemoryFrameSink::Frame frame = Draw({L"UI_LOADING"}, L"LOADING", L"GEN_LOADING_TIP_01");
    ASSERT_EQ(1024, frame.width);
    ASSERT_EQ(768, frame.height);
    ExpectPoints(frame, {
                            {"background, top left", 5, 5, 0x000000FFu},
                            {"background, top right", 1018, 5, 0x000000FFu},
                            {"spinner's ball", 960, 675, 0xEBF0FFFFu},
                            {"spinner's ring, left", 939, 704, 0xEBF0FFFFu},
                            {"spinner's hole", 960, 704, 0x000000FFu},
                            {"dot", 512, 192, 0xFFD040FFu},
                        });
    // The tip in its box, one line centred on the screen's middle.
    EXPECT_GT(InkIn(frame, {72, 364, 952, 404}), 500);
    EXPECT_EQ(0, InkIn(frame, {72, 304, 952, 340})) << "nothing above the line";
    // The prompt at the bottom.
    EXPECT_GT(InkIn(frame, {312, 700, 712, 725}), 100);
}

TEST_F(SampleLoadingScreenDrawTest, ThePolicePageShowsItsPanelTitleAndGadgets)
{
    const qx::MemoryFrameSink::Frame frame = Draw({L"UI_LOADING", L"UI_LOADING_PU_COP"}, L"LOADING", L"");
    // The panel's colour at 224 of 255 over black.
    ExpectPoints(frame, {
                            {"panel, lower left", 170, 500, 0x152031FFu},
                            // The gadgets' signs, white on their dark discs.
                            {"EMP icon's disc above its bolt", 272, 350, 0x081418FFu},
                            {"EMP icon's bolt", 272, 368, 0xFFFFFFFFu},
                            {"roadblock sign's bar", 512, 368, 0xFFFFFFFFu},
                            {"outside the panel", 100, 384, 0x000000FFu},
                        });
    EXPECT_GT(InkIn(frame, {300, 255, 724, 290}), 200) << "the title";
    EXPECT_GT(InkIn(frame, {400, 425, 624, 450}), 50) << "the middle gadget's name";
}

TEST_F(SampleLoadingScreenDrawTest, TheFailureDialogWritesItsTextOnAPanelInTheMiddle)
{
    const qx::MemoryFrameSink::Frame frame =
        Draw({L"UI_LOADING_FAILED"}, L"LOAD_FAILED", L"STRING_EVENT_LOAD_FAILED");
    ExpectPoints(frame, {
                            {"panel, lower left", 170, 460, 0x152031FFu},
                            {"panel, upper right", 860, 305, 0x152031FFu},
                        });
    EXPECT_GT(InkIn(frame, {182, 364, 842, 404}), 300) << "the text, one line across the middle";
    EXPECT_EQ(0, InkIn(frame, {182, 300, 842, 340})) << "nothing above the line";
}

TEST_F(SampleLoadingScreenDrawTest, TheNoticeShowsItsBadgeOverItsText)
{
    const qx::MemoryFrameSink::Frame frame = Draw({L"UI_PSA"}, L"PSA", L"PSA");
    ExpectPoints(frame, {
                            {"background", 5, 5, 0x000000FFu},
                            {"badge's star", 512, 250, 0xFFD040FFu},
                            {"badge's ring, top", 512, 191, 0xFFD040FFu},
                            {"between ring and star", 562, 248, 0x000000FFu},
                        });
    EXPECT_GT(InkIn(frame, {72, 390, 952, 420}), 500) << "the notice's text, one line below the badge";
    EXPECT_EQ(0, InkIn(frame, {72, 318, 952, 350})) << "nothing between badge and text";
}

TEST_F(SampleLoadingScreenDrawTest, TheHUDsTutorialGesturesAndSpikeStripGuideAreDrawnFromTheInGamePack)
{
    // Every gesture shown, the text panel left out; the guide's panel at
    // the top left of the screen, its needle at the bar's left end.
    const qx::MemoryFrameSink::Frame frame =
        Draw({L"HUD_TUTORIAL_POPUP", L"HUD_SPIKE_STRIP"}, L"", L"", L"/published/texturepacks_ui/in_game.m3g",
             [](qx::layout::LayoutData& layouts) {
                 const auto popup = layouts.GetLayout(L"HUD_TUTORIAL_POPUP");
                 ASSERT_TRUE(popup);
                 for (const wchar_t* shown : {L"STEERING", L"BTN_BRAKE", L"HUD_TUTORIAL_NITRO", L"HUD_TUTORIAL_HAND_BRAKE"})
                     popup->SetEntityVisible(shown, true);
                 popup->SetEntityVisible(L"HUD_TUTORIAL", false);
             });
    ASSERT_EQ(1024, frame.width);
    const uint32_t orange = 0xF08020FFu;
    ExpectPoints(frame, {
                            {"wheel's rim", 554, 470, 0xFFFFFFFFu},
                            {"wheel's hub", 512, 470, 0xFFFFFFFFu},
                            {"between rim and hub", 530, 452, 0x000000FFu},
                            {"pedal's edge", 46, 550, orange},
                            {"pedal's groove", 120, 516, orange},
                            {"nitro's fingertip", 874, 550, 0xFFFFFFFFu},
                            {"hand brake's fingertip", 674, 450, 0xFFFFFFFFu},
                            {"below the gestures", 874, 700, 0x000000FFu},
                            {"guide's bar, its edge", 60, 15, 0xFFFFFFFFu},
                            {"guide's needle", 11, 20, 0xFFFFFFFFu},
                            {"under the guide", 100, 60, 0x000000FFu},
                        });
    // The nitro's button, a translucent face in the button colour.
    const uint32_t button = frame.PixelAt(874, 584);
    EXPECT_GT(Channel(button, 24), 100) << std::hex << button;
    EXPECT_LT(Channel(button, 8), 60) << std::hex << button;
}

}  // namespace
