// The sample program's screen layout: the layout database and string tables
// that make-sample-content writes, read back through the engine, and the
// overlay they make drawn headless over the program's scene, its title
// changing from English to French at the set game time while the number
// beside it stays.

#include "zarn/LayoutOverlayLayer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <memory>
#include <vector>

#include "platform/linux/qx/FrameSink.h"
#include "platform/linux/qx/HeadlessHost.h"
#include "qx/GlyphBuffer.h"
#include "qx/SpriteGraphics.h"
#include "qx/VFS.h"
#include "qx/layout/FillRect.h"
#include "qx/layout/FontDescription.h"
#include "qx/layout/ImageRegion.h"
#include "qx/layout/ImmutableText.h"
#include "qx/layout/Layout.h"
#include "qx/layout/LayoutData.h"
#include "qx/layout/MutableText.h"
#include "qx/layout/text/TextManager.h"
#include "support/OwnProcess.h"
#include "support/TempDir.h"
#include "zarn/DemoApplication.h"

#include "FramePixels.h"
#include "SampleContentTool.h"

namespace {

using qx::String;
using zarn::LayoutOverlayLayer;

TEST(SampleLayoutTest, TheToolsDatabaseHoldsTheOverlayAndBothLanguagesNameItsTitle)
{
    qx::testsupport::TempDir dir;
    ASSERT_TRUE(zarntest::MountSampleContent(dir));
    qx::layout::LayoutData data;
    ASSERT_TRUE(data.Load(LayoutOverlayLayer::kLayoutDatabasePath, LayoutOverlayLayer::kFontFolder));
    const boost::shared_ptr<qx::layout::Layout> overlay = data.GetLayout(LayoutOverlayLayer::kLayoutId);
    ASSERT_TRUE(overlay);
    ASSERT_EQ(4u, overlay->GetEntities().size());
    const auto panel = overlay->GetEntityRef<qx::layout::FillRect>(L"panel");
    ASSERT_TRUE(panel);
    EXPECT_EQ(qx::Color(0x20, 0x30, 0x50, 255), panel->color);
    // Anchored to the bottom right corner: the same distance from it at any
    // screen size.
    EXPECT_EQ((qx::BaseRectangle<float>(790, 530, 220, 96)), overlay->GetEntityRect(L"panel", 0, 0, 1024, 768));
    EXPECT_EQ((qx::BaseRectangle<float>(1814, 1298, 220, 96)), overlay->GetEntityRect(L"panel", 0, 0, 2048, 1536));
    const auto badge = overlay->GetEntityRef<qx::layout::ImageRegion>(L"badge");
    ASSERT_TRUE(badge);
    EXPECT_EQ(String(L"star"), badge->imageName);
    const auto title = overlay->GetEntityRef<qx::layout::ImmutableText>(L"title");
    ASSERT_TRUE(title);
    EXPECT_EQ(String(L"MENU_PLAY"), title->stringId);
    const qx::layout::FontDescription& style = data.GetFontDescription(title->fontDescriptionId);
    EXPECT_EQ(qx::layout::UPPERCASE, style.caseTransform);
    EXPECT_TRUE(style.HasDropShadow());
    EXPECT_TRUE(style.GetFont()) << "the platform's face";
    EXPECT_TRUE(overlay->GetEntityRef<qx::layout::MutableText>(L"bounty"));

    qx::TextManager english, french;
    english.LoadStringTable(L"/published/stringdata/ENG_US/zarn_sirenrun_iphone.bin");
    french.LoadStringTable(L"/published/stringdata/FRE_FR/zarn_sirenrun_iphone.bin");
    EXPECT_EQ(String(L"Play"), english.GetString(title->stringId));
    EXPECT_EQ(String(L"Jouer"), french.GetString(title->stringId));
    EXPECT_EQ(String(L"{0:n}"), french.GetString("BOUNTY_FORMAT"));
    qx::VFS::GetVFS()->Clear();
}

// Keeps the frames it is asked for, by their number in the run.
class KeptFrames : public qx::IFrameSink {
public:
    explicit KeptFrames(std::vector<int> wanted) : m_Wanted(std::move(wanted)) {}
    bool OnFrame(int width, int height, const std::vector<uint8_t>& rgbaBottomUp) override
    {
        const int index = m_Count++;
        for (int wanted : m_Wanted) {
            if (wanted == index)
                m_Frames[index] = {width, height, qx::FlipRows(width, height, rgbaBottomUp)};
        }
        return true;
    }
    const qx::MemoryFrameSink::Frame* Get(int index) const
    {
        const auto found = m_Frames.find(index);
        return found != m_Frames.end() ? &found->second : nullptr;
    }

private:
    std::vector<int> m_Wanted;
    std::map<int, qx::MemoryFrameSink::Frame> m_Frames;
    int m_Count = 0;
};

// The sample program run headless for the frames, without a script.
int RunSample(int frames, KeptFrames& kept)
{
    qx::HeadlessHost::Options options;
    EXPECT_TRUE(options.script.Parse(""));
    options.frames = frames;
    options.sinks.push_back(&kept);
    std::unique_ptr<zarn::DemoApplication> app;
    options.services.getApplication = [&]() -> qx::IApplication* {
        if (!app)
            app.reset(new zarn::DemoApplication);
        return app.get();
    };
    options.services.systemShutdown = [&] { app.reset(); };
    qx::HeadlessHost host(options);
    const int result = host.Run();
    // The glyph pages live for the process: emptied, so that the next run
    // in this process draws as a first run does.
    qx::SpriteGraphics::GetSpriteGraphics().GetGlyphBuffer().ClearAllGlyphs();
    return result;
}

using zarntest::Channel;
using zarntest::Near;

struct Box {
    int left, top, right, bottom;
};

// Pixels of the box that differ between two frames.
int Differing(const qx::MemoryFrameSink::Frame& a, const qx::MemoryFrameSink::Frame& b, const Box& box)
{
    int n = 0;
    for (int y = box.top; y < box.bottom; ++y)
        for (int x = box.left; x < box.right; ++x)
            n += a.PixelAt(x, y) != b.PixelAt(x, y) ? 1 : 0;
    return n;
}

// Pixels of the box near a colour.
int Counted(const qx::MemoryFrameSink::Frame& frame, const Box& box, uint32_t colour, int tolerance)
{
    int n = 0;
    for (int y = box.top; y < box.bottom; ++y)
        for (int x = box.left; x < box.right; ++x)
            n += Near(colour, frame.PixelAt(x, y), tolerance) ? 1 : 0;
    return n;
}

TEST(SampleLayoutTest, TheOverlayIsDrawnAndItsTitleChangesLanguageAtTheSetTime)
{    // The platform (where the strings are read) is made once a process: a
    // copy of the program of its own.
    qx::testsupport::RunInOwnProcess([&] {
        // 1.5 s of game time falls on frame 90 at 60 frames a second.
        constexpr int kEnglishEarly = 10, kEnglishLate = 80, kFrench = 99;
        KeptFrames kept({kEnglishEarly, kEnglishLate, kFrench});
        ASSERT_EQ(0, RunSample(kFrench + 1, kept));
        const qx::MemoryFrameSink::Frame* early = kept.Get(kEnglishEarly);
        const qx::MemoryFrameSink::Frame* english = kept.Get(kEnglishLate);
        const qx::MemoryFrameSink::Frame* french = kept.Get(kFrench);
        ASSERT_TRUE(early && english && french);

        constexpr uint32_t kRed = 0xFF0000FFu;
        constexpr uint32_t kPanel = 0x203050FFu;
        constexpr uint32_t kGold = 0xFFD040FFu;
        constexpr uint32_t kWhite = 0xFFFFFFFFu;
        const struct {
            const char* what;
            int x, y;
            uint32_t colour;
        } points[] = {
            {"panel, top right corner", 1006, 533, kPanel},
            {"panel, bottom left corner", 793, 623, kPanel},
            {"star middle", 828, 569, 0xFFD240FFu},
            {"left of the panel", 786, 578, kRed},
            {"right of the panel", 1013, 578, kRed},
            {"above the panel", 900, 527, kRed},
            {"below the panel", 900, 629, kRed},
        };
        for (const qx::MemoryFrameSink::Frame* frame : {early, french}) {
            for (const auto& p : points) {
                const uint32_t got = frame->PixelAt(p.x, p.y);
                EXPECT_TRUE(Near(p.colour, got, 8))
                    << p.what << " at (" << p.x << ", " << p.y << "): 0x" << std::hex << got;
            }
        }

        // The title in gold, "PLAY" and then "JOUER": other glyphs in the same
        // place. The number, formatted by the same rule in both languages,
        // stays as it was.
        const Box title = {870, 540, 1008, 580};
        const Box bounty = {874, 584, 1004, 622};
        EXPECT_GT(Counted(*english, title, kGold, 24), 150) << "the English title";
        EXPECT_GT(Counted(*french, title, kGold, 24), 150) << "the French title";
        EXPECT_EQ(0, Differing(*early, *english, title)) << "English until the change";
        EXPECT_GT(Differing(*english, *french, title), 200) << "the title's pixels change with the language";
        EXPECT_GT(Counted(*french, bounty, kWhite, 24), 60) << "the number's glyphs";
        EXPECT_EQ(0, Differing(*english, *french, bounty));
        EXPECT_EQ(0, Counted(*french, bounty, kRed, 24)) << "the number stays inside the panel";
    });
}

}  // namespace
