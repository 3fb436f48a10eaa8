/*
 * Tests the layer that fills the frame with one colour, from its stored state to the pixels it
 * leaves. Colour and clear flags are read from its m3g Background, and real drawing goes to a
 * small GL target whose pixels are read back. The stack test puts it above a layer that journals
 * its calls and uses a recording renderer, so both what reaches the lower layer and what is drawn
 * can be compared as lists of strings.
 */
#include "qx/BackgroundLayer.h"

#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <string>
#include <vector>

#include <boost/make_shared.hpp>

#include "microedition/m3g/Background.h"
#include "qx/Event.h"
#include "qx/LayerStack.h"
#include "qx/Orientation.h"
#include "support/Captured.h"
#include "support/GLRendererTarget.h"
#include "support/RecordingRenderer.h"

namespace {

// Writes into a shared journal when it draws, updates or gets an event.
class JournalLayer : public qx::Layer {
public:
    JournalLayer(const char* name, std::vector<std::string>& journal) : Layer(name), m_Journal(journal) {}
    void OnDraw(const boost::intrusive_ptr<m3g::Renderer>&) override
    {
        m_Journal.push_back(std::string("draw ") + GetName());
    }
    bool OnUpdate(const qx::Timestep&) override
    {
        m_Journal.push_back(std::string("update ") + GetName());
        return false;
    }
    bool OnEvent(const qx::Event&) override
    {
        m_Journal.push_back(std::string("event ") + GetName());
        return false;
    }

private:
    // Held by reference, so the vector must outlive the layer; the stack test declares its journal
    // before the stack for that reason.
    std::vector<std::string>& m_Journal;
};

TEST(BackgroundLayer, HoldsItsColourAsARGBAndClearsDepth)
{
    qx::BackgroundLayer layer(qx::Color(10, 20, 30, 40), "sky");
    EXPECT_STREQ(layer.GetName(), "sky");
    // Alpha comes first: 40, 10, 20, 30 become 28, 0A, 14, 1E in hex.
    EXPECT_EQ(static_cast<uint32_t>(layer.GetBackground()->GetColor()), 0x280A141Eu);
    EXPECT_TRUE(layer.GetBackground()->IsColorClearEnabled());
    EXPECT_TRUE(layer.GetBackground()->IsDepthClearEnabled());
    EXPECT_FALSE(layer.IsOpaque());
}

TEST(BackgroundLayer, ClearsTheFrameBufferToItsColour)
{
    auto target = support::GLRendererTarget::Create(16, 8);
    ASSERT_TRUE(target) << "no headless GL context";
    qx::BackgroundLayer(qx::Color::DARK_CYAN).OnDraw(target->GetRenderer());
    // Two opposite corners and a middle point of the 16 by 8 target show that the clear covers
    // more than a part of it. Pixels read as RGBA, unlike the ARGB of the background.
    for (const auto& point : {std::make_pair(0, 0), std::make_pair(15, 7), std::make_pair(8, 4)})
        EXPECT_EQ(target->PixelAt(point.first, point.second), 0x008080FFu) << point.first << ", " << point.second;

    qx::BackgroundLayer(qx::Color(255, 128, 0, 255)).OnDraw(target->GetRenderer());
    // 255, 128, 0 differ in each channel, so a swap of green and blue would show here, which dark
    // cyan with its equal green and blue cannot reveal.
    EXPECT_EQ(target->PixelAt(3, 3), 0xFF8000FFu);
}

// Not opaque: a layer below it still updates, gets events and draws, first.
TEST(BackgroundLayer, LeavesTheLayersBelowItAlone)
{
    std::vector<std::string> journal;
    boost::shared_ptr<qx::LayerStack> stack = boost::make_shared<qx::LayerStack>();
    stack->Push(boost::make_shared<JournalLayer>("below", journal));
    stack->Push(boost::make_shared<qx::BackgroundLayer>(qx::Color::BLACK));
    journal.clear();  // the stack's notices of entering and covering
    stack->OnUpdate(qx::Timestep(16));
    stack->OnEvent(qx::Event(1));
    boost::intrusive_ptr<support::RecordingRenderer> renderer(new support::RecordingRenderer());
    stack->Draw(renderer);
    EXPECT_EQ(journal, (std::vector<std::string>{"update below", "event below", "draw below"}));
    // The journalling layer never touches the renderer, so the single clear comes from the
    // background layer.
    EXPECT_EQ(renderer->calls, (std::vector<std::string>{"clear"}));
}

TEST(BackgroundLayer, RefusesToDrawWithoutARenderer)
{
    qx::BackgroundLayer layer(qx::Color::BLACK, "sky");
    const std::string log = qx::testsupport::CapturedStderr([&] { layer.OnDraw(nullptr); });
    EXPECT_NE(log.find("OnDraw: refused, !renderer: sky"), std::string::npos) << log;
}

}  // namespace
