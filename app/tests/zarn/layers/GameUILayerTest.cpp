/*
 * Checks the layer that passes updates and draws on to a floaty message manager. A recording
 * manager stands in for the real one and notes the steps, the blending mode and the transform it
 * is given, then paints so that the blending shows in the pixels. Updates go through a layer
 * stack, while draws call the layer directly. Hiding the layer must stop the draws but not the
 * updates.
 */
#include "zarn/layers/GameUILayer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <boost/make_shared.hpp>

#include "qx/LayerStack.h"
#include "qx/Orientation.h"
#include "qx/SpriteGraphics.h"
#include "support/Captured.h"
#include "support/GLRendererTarget.h"
#include "zarn/floatymessages/FloatyMessageManager.h"

#include "LayerTestKit.h"

namespace {

using zarn::layers::GameUILayer;

// Notes the steps and draws it gets; each draw fills the layer with white
// at half opacity, so blending shows on the pixels.
class RecordingMessages : public zarn::floatymessages::FloatyMessageManager {
public:
    int OnUpdate(const qx::Timestep& step) override
    {
        steps.push_back(step.GetMilliseconds());
        return 0;
    }
    void OnDraw(qx::SpriteGraphics& graphics, const Vectormath::Aos::Matrix4& transform) override
    {
        ++draws;
        // Read before the manager changes anything itself, so this is the mode that the layer has
        // set up for it.
        blending = graphics.GetAttribute().blending;
        // A spot check of the matrix: no shift in x and an x scale of 1. The other elements aren't
        // looked at.
        identityTransform = transform.getCol(3).getX() == 0.0f && transform.getCol(0).getX() == 1.0f;
        graphics.SetColor(qx::Color(255, 255, 255, 128));
        graphics.FillRect(0, 0, 16, 8);
    }

    std::vector<int32_t> steps;
    int draws = 0;
    // Stays at -1 until the first draw, so a missing draw can't pass for a real mode.
    int blending = -1;
    bool identityTransform = false;
};

struct GameUI {
    // Must come before the layer, whose initialiser uses it. The tests keep this pointer to read
    // the notes while the layer uses the same manager.
    boost::shared_ptr<RecordingMessages> messages = boost::make_shared<RecordingMessages>();
    boost::shared_ptr<GameUILayer> layer = boost::make_shared<GameUILayer>(messages);
};

TEST(GameUILayer, IsAUILayerThatUpdatesItsMessagesWithTheStepAndLetsTheUpdateThrough)
{
    GameUI ui;
    EXPECT_STREQ(ui.layer->GetName(), "UILayer");
    EXPECT_TRUE(ui.layer->IsShown());
    auto stack = boost::make_shared<qx::LayerStack>();
    auto below = boost::make_shared<layerstest::CountingLayer>("race");
    stack->Push(below);
    stack->Push(ui.layer);
    stack->OnUpdate(qx::Timestep(33));
    stack->OnUpdate(qx::Timestep(16));
    EXPECT_EQ(ui.messages->steps, (std::vector<int32_t>{33, 16}));
    // The layer below gets both steps too, so the message layer doesn't hold updates back from the
    // race.
    EXPECT_EQ(below->updates, 2);
}

TEST(GameUILayer, DrawsItsMessagesAlphaBlendedAndRestoresTheAppearance)
{
    auto target = support::GLRendererTarget::Create(16, 8);
    ASSERT_TRUE(target) << "no headless GL context";
    GameUI ui;
    layerstest::DrawOver(*target, *ui.layer, qx::Color::BLACK);
    EXPECT_EQ(ui.messages->draws, 1);
    EXPECT_EQ(ui.messages->blending, 64);
    EXPECT_TRUE(ui.messages->identityTransform);
    // White at 128 / 255 over black gives 128, or 0x80, in each colour channel. Without blending
    // the pixel would be full white.
    layerstest::ExpectNear(target->PixelAt(8, 4), 0x808080FFu, "white at half over black");
}

TEST(GameUILayer, AHiddenLayerNeitherDrawsNorStopsUpdatingItsMessages)
{
    auto target = support::GLRendererTarget::Create(16, 8);
    ASSERT_TRUE(target) << "no headless GL context";
    GameUI ui;
    // SetVisible changes what IsShown reports but not IsVisible. If IsVisible turned false as
    // well, the stack could leave the layer out of its updates and the messages would stand still
    // while hidden.
    ui.layer->SetVisible(false);
    EXPECT_FALSE(ui.layer->IsShown());
    // The flag is the layer's own: the stack still offers it updates.
    EXPECT_TRUE(ui.layer->IsVisible());
    layerstest::DrawOver(*target, *ui.layer, qx::Color::BLACK);
    EXPECT_EQ(ui.messages->draws, 0);
    EXPECT_EQ(target->PixelAt(8, 4), 0x000000FFu);

    auto stack = boost::make_shared<qx::LayerStack>();
    stack->Push(ui.layer);
    stack->OnUpdate(qx::Timestep(20));
    EXPECT_EQ(ui.messages->steps, (std::vector<int32_t>{20}));

    ui.layer->SetVisible(true);
    layerstest::DrawOver(*target, *ui.layer, qx::Color::BLACK);
    EXPECT_EQ(ui.messages->draws, 1);
}

TEST(GameUILayer, RefusesAnEmptyMessageManager)
{
    // Declared outside the capture so the layer outlives it. The refusal doesn't throw:
    // construction completes, and the layer must still take an update without a manager.
    boost::shared_ptr<GameUILayer> layer;
    const boost::shared_ptr<zarn::floatymessages::FloatyMessageManager> none;
    const std::string log = qx::testsupport::CapturedStderr([&] { layer = boost::make_shared<GameUILayer>(none); });
    EXPECT_NE(log.find("refused an empty message manager"), std::string::npos) << log;
    layer->OnUpdate(qx::Timestep(16));  // still safe to step
}

}  // namespace
