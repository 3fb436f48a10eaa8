// The web page as a screen drives it: on the game thread of a headless run
// over a white layer, with the frames read back as the player sees them
// (landscape, 1024 x 768).

#include "general/views/ViewWebViewBridge.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/linux/qx/NativeViewStack.h"
#include "platform/opengles/qx/gles/GLES.h"
#include "qx/Layer.h"
#include "qx/Platform.h"
#include "support/HeadlessLayerRun.h"

namespace {

constexpr uint32_t kWhite = 0xFFFFFFFFu;  // MemoryFrameSink's 0xRRGGBBAA
constexpr uint32_t kBar = 0x000000FFu;

// The help screen: at its first update a page for a refused address and
// then for a web address, shown; every update asks whether loading failed
// and notes when the page has left the stack.
class HelpLayer : public qx::Layer {
public:
    HelpLayer() : qx::Layer("Help") {}

    void OnDraw(const boost::intrusive_ptr<m3g::Renderer>&) override
    {
        qx::gles::ClearColorx(0x10000, 0x10000, 0x10000, 0x10000);
        qx::gles::Clear(GL_COLOR_BUFFER_BIT);
    }

    bool OnUpdate(const qx::Timestep&) override
    {
        ++m_Updates;
        qx::Platform& platform = qx::Platform::GetPlatform();
        if (m_Updates == 1) {
            m_Page = qx::IViewWebView::CreateViewWebView();
            width = m_Page->GetUntransformedWidth();
            height = m_Page->GetUntransformedHeight();
            m_Page->LoadURL(L"file:///etc/passwd");
            refusedFailed = m_Page->DidFailToLoad();
            m_Page->LoadURL(L"https://example.com/help");
            tookFailed = m_Page->DidFailToLoad();
            takesOrientation = m_Page->SetOrientation(platform.GetViewOrientation());
            platform.PushView(m_Page);
            return false;
        }
        if (!m_Page)
            return false;
        failedLater = failedLater || m_Page->DidFailToLoad();
        if (leftAt < 0 && platform.GetViewStack()->GetViewCount() == 1) {
            // Gone from the screen: the screen lets it go.
            leftAt = m_Updates;
            m_Page.reset();
        }
        return false;
    }

    int width = 0, height = 0;
    bool refusedFailed = false;
    bool tookFailed = true;
    bool takesOrientation = true;
    bool failedLater = false;
    int leftAt = -1;

private:
    int m_Updates = 0;
    boost::shared_ptr<qx::IViewWebView> m_Page;
};

TEST(ViewWebViewBridgeTest, ThePageLiesUnderItsBarAcrossTheScreenAndDoneTakesOnlyItOff)
{
    boost::shared_ptr<HelpLayer> layer(new HelpLayer);
    support::HeadlessLayerRun run;
    run.Run(layer, "frames 10\nat 6 done\n");
    ASSERT_EQ(run.result, 0) << run.log;
    const std::string& log = run.log;

    EXPECT_EQ(layer->width, 1024);
    EXPECT_EQ(layer->height, 768);
    EXPECT_TRUE(layer->refusedFailed);
    EXPECT_NE(log.find("refusing the address \"file:///etc/passwd\""), std::string::npos) << log;
    EXPECT_FALSE(layer->tookFailed);
    EXPECT_FALSE(layer->takesOrientation);
    // Opening addresses is off by default: the page names its address,
    // which is no failure.
    EXPECT_FALSE(layer->failedLater);

    const std::vector<qx::MemoryFrameSink::Frame>& frames = run.sink.GetFrames();
    ASSERT_EQ(frames.size(), 10u);
    // The bar's 40 points across the top of the landscape screen, the page
    // below it to the bottom.
    const struct {
        int x, y;
        bool bar;
    } points[] = {{5, 5, true}, {1018, 38, true}, {500, 20, true}, {5, 42, false}, {1018, 760, false}};
    for (const auto& p : points) {
        const uint32_t pixel = frames[4].PixelAt(p.x, p.y);
        if (p.bar)
            EXPECT_EQ(pixel, kBar) << p.x << ", " << p.y;
        else
            EXPECT_NE(pixel, kWhite) << p.x << ", " << p.y;
    }
    // Done after frame 6: the next question takes the page off, the game's
    // view stays.
    EXPECT_EQ(layer->leftAt, 7);
    EXPECT_EQ(frames[9].PixelAt(500, 20), kWhite);
    EXPECT_EQ(frames[9].PixelAt(500, 400), kWhite);
}

}  // namespace
