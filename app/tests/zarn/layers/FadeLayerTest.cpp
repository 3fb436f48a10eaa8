/*
 * Checks a coloured layer whose alpha moves linearly with the update steps, and which can exchange
 * other layers on the stack while it covers them. Timing, finished states and refused values are
 * tested on a fade alone. Hand-over, blocked taps and paused updates need a stack, with a counting
 * layer below to show what gets through. The drawing test reads pixels back from a GL target. Most
 * stack tests depend on the default fade, where 255 over 1.5 s makes 17 of alpha per 100 ms step.
 */
#include "zarn/layers/FadeLayer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>

#include <boost/make_shared.hpp>

#include "microedition/m3g/Background.h"
#include "qx/EngineEvents.h"
#include "qx/Event.h"
#include "qx/LayerStack.h"
#include "qx/Orientation.h"
#include "support/Captured.h"
#include "support/GLRendererTarget.h"
#include "zarn/layers/ZARNBackgroundLayer.h"

#include "LayerTestKit.h"

namespace {

using layerstest::CountingLayer;
using zarn::layers::FadeLayer;

constexpr int kTapEventId = qx::kPointerPressEventId;

// A stack of one counting layer with the fade above it, both oriented.
struct FadeOnStack {
    boost::shared_ptr<qx::LayerStack> stack = boost::make_shared<qx::LayerStack>();
    boost::shared_ptr<CountingLayer> below = boost::make_shared<CountingLayer>("below");
    boost::shared_ptr<FadeLayer> fade;

    // Orients the stack first, then pushes the counting layer and the fade, so the fade gets
    // events before the layer it covers. A test can pass in a fade of its own; the default one
    // lasts 1.5 s with a maximum of 255.
    explicit FadeOnStack(const boost::shared_ptr<FadeLayer>& layer = boost::make_shared<FadeLayer>()) : fade(layer)
    {
        stack->SetOrientation(boost::make_shared<qx::Orientation>(16, 8, 0));
        stack->Push(below);
        stack->Push(fade);
    }
    // Steps the stack and not the fade, so the layers below get their updates too, unless the fade
    // holds them back.
    void Step(int milliseconds, int times)
    {
        for (int i = 0; i < times; ++i)
            stack->OnUpdate(qx::Timestep(milliseconds));
    }
    bool OnStack(const boost::shared_ptr<qx::Layer>& layer) const { return stack->Contains(layer); }
};

TEST(FadeLayer, ADefaultFadeGoesFromOpaqueBlackToClearInOneAndAHalfSeconds)
{
    FadeLayer fade;
    EXPECT_STREQ(fade.GetName(), "SpriteGraphicsLayer");
    EXPECT_EQ(fade.GetState(), FadeLayer::kFadingIn);
    EXPECT_FLOAT_EQ(fade.GetAlpha(), 255.0f);
    EXPECT_FLOAT_EQ(fade.GetFadeSeconds(), 1.5f);
    EXPECT_FLOAT_EQ(fade.GetMaxAlpha(), 255.0f);
    EXPECT_FALSE(fade.FadeFinished());

    // Half of the 1.5 s takes off half of 255, which leaves 127.5. The second half brings alpha to
    // the end, where a fade-in counts as finished.
    fade.OnUpdate(qx::Timestep(750));
    EXPECT_NEAR(fade.GetAlpha(), 127.5f, 1e-3f);
    EXPECT_FALSE(fade.FadeFinished());
    fade.OnUpdate(qx::Timestep(750));
    EXPECT_TRUE(fade.FadeFinished());
}

TEST(FadeLayer, TheStartingCallsSetStateAlphaAndHandOver)
{
    const boost::shared_ptr<qx::Layer> next = boost::make_shared<CountingLayer>("next");
    struct Case {
        const char* name;
        // A plain function pointer, which the lambdas in the table convert to because they capture
        // nothing. That is why the next layer comes in as an argument.
        void (*start)(FadeLayer&, const boost::shared_ptr<qx::Layer>&);
        int state;
        float alpha;
        bool hasNext;
        bool updateBelow;
    };
    const Case cases[] = {
        {"StartFade", [](FadeLayer& f, const boost::shared_ptr<qx::Layer>& n) { f.StartFade(n, false); },
         FadeLayer::kFadingOut, 0.0f, true, false},
        {"FadeIn", [](FadeLayer& f, const boost::shared_ptr<qx::Layer>&) { f.FadeIn(); }, FadeLayer::kFadingIn,
         200.0f, false, true},
        {"FadeOut", [](FadeLayer& f, const boost::shared_ptr<qx::Layer>&) { f.FadeOut(); }, FadeLayer::kFadingOut,
         0.0f, false, true},
        {"NoFade", [](FadeLayer& f, const boost::shared_ptr<qx::Layer>&) { f.NoFade(); }, FadeLayer::kFadingIn,
         0.0f, false, true},
    };
    for (const Case& c : cases) {
        // The maximum of 200 shows that FadeIn starts from the fade's own maximum and not from a
        // fixed 255. NoFade also ends in the fading-in state, but at alpha 0, so it is finished at
        // once.
        FadeLayer fade(1.0f, 0, 0, 0, 200.0f);
        // Each call resets whatever a fade before it left.
        fade.StartFade(next, false);
        // Together with the StartFade above, this leaves a next layer, updates below switched off,
        // a holding state and an odd alpha. FadeIn, FadeOut and NoFade must undo all of it.
        fade.SetState(FadeLayer::kHolding);
        fade.SetAlpha(77.0f);
        c.start(fade, next);
        EXPECT_EQ(fade.GetState(), c.state) << c.name;
        EXPECT_FLOAT_EQ(fade.GetAlpha(), c.alpha) << c.name;
        EXPECT_EQ(fade.GetNextLayer() != nullptr, c.hasNext) << c.name;
        EXPECT_EQ(fade.GetUpdateBelow(), c.updateBelow) << c.name;
    }
}

TEST(FadeLayer, FadeFinishedAtEachEndOfEachState)
{
    struct Case {
        int state;
        float alpha;
        bool finished;
    };
    // Fading out is finished at or above the maximum, fading in at or below 0, so a step that
    // overshoots still counts. Holding isn't finished at either end.
    const Case cases[] = {
        {FadeLayer::kFadingOut, 254.9f, false}, {FadeLayer::kFadingOut, 255.0f, true},
        {FadeLayer::kFadingOut, 300.0f, true},  {FadeLayer::kFadingIn, 0.1f, false},
        {FadeLayer::kFadingIn, 0.0f, true},     {FadeLayer::kFadingIn, -40.0f, true},
        {FadeLayer::kHolding, 0.0f, false},     {FadeLayer::kHolding, 255.0f, false},
    };
    for (const Case& c : cases) {
        FadeLayer fade;
        fade.SetState(c.state);
        fade.SetAlpha(c.alpha);
        EXPECT_EQ(fade.FadeFinished(), c.finished) << "state " << c.state << ", alpha " << c.alpha;
    }
}

// The hand-over needs alpha strictly above the maximum: 15 steps of 100 ms
// reach it, the 16th passes it.
TEST(FadeLayer, WithoutATargetTheStackEndsAsABlackBackgroundAndTheNextLayer)
{
    FadeOnStack run;
    const boost::shared_ptr<qx::Layer> next = boost::make_shared<CountingLayer>("next");
    run.fade->StartFade(next, true);
    // Fourteen steps make 14 * 17 = 238, still short of 255, so the stack must be unchanged.
    run.Step(100, 14);
    EXPECT_TRUE(run.OnStack(run.fade));
    EXPECT_TRUE(run.OnStack(run.below));
    EXPECT_FALSE(run.OnStack(next));

    // The first of these steps brings alpha to 255 and the second to 272, which triggers the
    // hand-over. The fade and the layer below both leave, and the background and the next layer
    // are what remains.
    run.Step(100, 2);
    ASSERT_EQ(run.stack->GetLayers().size(), 2u);
    const auto* background = dynamic_cast<zarn::layers::ZARNBackgroundLayer*>(run.stack->GetLayers()[0].get());
    ASSERT_NE(background, nullptr);
    EXPECT_EQ(static_cast<uint32_t>(background->GetBackground()->GetColor()), 0xFF000000u);
    EXPECT_EQ(run.stack->GetLayers()[1], next);
    EXPECT_EQ(run.fade->GetLayerStack(), nullptr);
}

TEST(FadeLayer, WithATargetItReplacesItWhenOpaqueAndLeavesOnceClearAgain)
{
    FadeOnStack run;
    auto target = boost::make_shared<zarn::layers::FadeLayer>();  // any sprite layer
    // The order is now below, target, fade. The target sits at index 1, which is where the next
    // layer is expected afterwards.
    run.stack->InsertBelow(run.fade, target);
    const boost::shared_ptr<qx::Layer> next = boost::make_shared<CountingLayer>("next");
    // The fade gets the target as a raw pointer. The local shared pointer keeps the object alive
    // after the stack drops it, so OnStack can still be asked about it.
    run.fade->StartFade(target.get(), next, true);

    run.Step(100, 16);
    EXPECT_FALSE(run.OnStack(target));
    EXPECT_TRUE(run.OnStack(next));
    EXPECT_TRUE(run.OnStack(run.below));
    ASSERT_TRUE(run.OnStack(run.fade));
    EXPECT_EQ(run.fade->GetState(), FadeLayer::kFadingIn);
    // The next layer stands where the target stood, under the fade.
    EXPECT_EQ(run.stack->GetLayers()[1], next);

    // Fifteen steps take off 15 * 17 = 255, which isn't enough to go past clear, so the fade must
    // still be there. It has to be gone after two more.
    run.Step(100, 15);
    EXPECT_TRUE(run.OnStack(run.fade));
    run.Step(100, 2);
    EXPECT_FALSE(run.OnStack(run.fade));
    EXPECT_TRUE(run.OnStack(next));
}

TEST(FadeLayer, WithoutANextLayerItNeverLeavesTheStack)
{
    FadeOnStack run;
    run.fade->FadeOut();
    // Forty steps are 4 s, far beyond the 1.5 s of the fade. Being finished isn't enough to leave
    // in either direction: the hand-over also needs a next layer.
    run.Step(100, 40);
    EXPECT_TRUE(run.fade->FadeFinished());
    run.fade->FadeIn();
    run.Step(100, 40);
    EXPECT_TRUE(run.fade->FadeFinished());
    EXPECT_TRUE(run.OnStack(run.fade));
}

TEST(FadeLayer, ARunningFadeKeepsTapsFromTheLayersBelow)
{
    FadeOnStack run;
    run.fade->FadeOut();
    // Five steps bring alpha to 85, in the middle of the fade, where the fade claims the tap
    // itself.
    run.Step(100, 5);
    EXPECT_TRUE(run.stack->OnEvent(qx::Event(kTapEventId)));
    EXPECT_EQ(run.below->events, 0);

    run.fade->NoFade();
    EXPECT_FALSE(run.stack->OnEvent(qx::Event(kTapEventId)));
    EXPECT_EQ(run.below->events, 1);

    // Finished fading out, or holding: taps pass as well.
    run.fade->FadeOut();
    run.Step(100, 16);
    EXPECT_FALSE(run.stack->OnEvent(qx::Event(kTapEventId)));
    run.fade->SetState(FadeLayer::kHolding);
    // A holding fade at 100 isn't finished, yet taps pass. Blocking therefore depends on a fade
    // that is running and can't be read from FadeFinished alone.
    run.fade->SetAlpha(100.0f);
    EXPECT_FALSE(run.stack->OnEvent(qx::Event(kTapEventId)));
    // One tap each after NoFade, after the finished fade-out and while holding. The first tap,
    // during the running fade, is missing from the count.
    EXPECT_EQ(run.below->events, 3);
}

TEST(FadeLayer, WithUpdateBelowOffTheLayersBelowStopUpdating)
{
    FadeOnStack run;
    run.fade->StartFade(boost::make_shared<CountingLayer>("next"), false);
    run.Step(100, 5);
    EXPECT_EQ(run.below->updates, 0);

    // FadeIn switches the updates below back on, so the count of 5 comes entirely from the second
    // run of steps.
    run.fade->FadeIn();
    run.Step(100, 5);
    EXPECT_EQ(run.below->updates, 5);
}

TEST(FadeLayer, AStepOfZeroLeavesTheFadeAsItIsAndHoldingIgnoresSteps)
{
    FadeLayer fade;
    fade.OnUpdate(qx::Timestep(0));
    EXPECT_FLOAT_EQ(fade.GetAlpha(), 255.0f);
    fade.SetState(FadeLayer::kHolding);
    fade.SetAlpha(90.0f);
    fade.OnUpdate(qx::Timestep(500));
    EXPECT_FLOAT_EQ(fade.GetAlpha(), 90.0f);
}

TEST(FadeLayer, BadConstructionValuesAreClampedOrRefusedWithALogLine)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        const char* name;
        float seconds, red, green, blue, maxAlpha;
        float expectSeconds, expectMax;
        const char* logged;
    };
    // A finite maximum outside the range moves to the nearer end: 300 becomes 255 and -5 becomes
    // 0. A NaN maximum falls back to 255, and an unusable fade time to the default 1.5 s.
    const Case cases[] = {
        {"maximum above 255", 1.0f, 0, 0, 0, 300.0f, 1.0f, 255.0f, "maximum alpha 300 is outside 0 to 255"},
        {"negative maximum", 1.0f, 0, 0, 0, -5.0f, 1.0f, 0.0f, "maximum alpha -5 is outside 0 to 255"},
        {"NaN maximum", 1.0f, 0, 0, 0, nan, 1.0f, 255.0f, "refused maximum alpha nan"},
        {"zero fade time", 0.0f, 0, 0, 0, 255.0f, 1.5f, 255.0f, "refused fade time 0"},
        {"negative fade time", -2.0f, 0, 0, 0, 255.0f, 1.5f, 255.0f, "refused fade time -2"},
        {"infinite fade time", inf, 0, 0, 0, 255.0f, 1.5f, 255.0f, "refused fade time inf"},
        {"red above 255", 1.0f, 400.0f, 0, 0, 255.0f, 1.0f, 255.0f, "red 400 is outside 0 to 255"},
        {"NaN green", 1.0f, 0, nan, 0, 255.0f, 1.0f, 255.0f, "refused green nan"},
    };
    for (const Case& c : cases) {
        // Held by pointer so that the construction, which writes the log lines, happens inside the
        // capture while the fade stays available for the checks after it.
        std::unique_ptr<FadeLayer> fade;
        const std::string log = qx::testsupport::CapturedStderr(
            [&] { fade.reset(new FadeLayer(c.seconds, c.red, c.green, c.blue, c.maxAlpha)); });
        EXPECT_NE(log.find(c.logged), std::string::npos) << c.name << ": " << log;
        EXPECT_FLOAT_EQ(fade->GetFadeSeconds(), c.expectSeconds) << c.name;
        EXPECT_FLOAT_EQ(fade->GetMaxAlpha(), c.expectMax) << c.name;
        // A new fade starts at its maximum after clamping, so with a maximum of -5 it starts at 0.
        EXPECT_FLOAT_EQ(fade->GetAlpha(), c.expectMax) << c.name;
    }
}

TEST(FadeLayer, RefusesABadStateOrAlpha)
{
    FadeLayer fade;
    const std::string log = qx::testsupport::CapturedStderr([&] {
        fade.SetState(3);
        fade.SetState(-1);
        fade.SetAlpha(std::numeric_limits<float>::quiet_NaN());
    });
    // Both refused states and the NaN leave the values from construction in place.
    EXPECT_EQ(fade.GetState(), FadeLayer::kFadingIn);
    EXPECT_FLOAT_EQ(fade.GetAlpha(), 255.0f);
    EXPECT_NE(log.find("SetState: refused"), std::string::npos) << log;
    EXPECT_NE(log.find("SetAlpha: refused, not finite"), std::string::npos) << log;
}

TEST(FadeLayer, DrawsItsColourAtItsOpacityOverTheWholeLayer)
{
    auto target = support::GLRendererTarget::Create(16, 8);
    ASSERT_TRUE(target) << "no headless GL context";
    struct Case {
        const char* name;
        float red, green, blue, maxAlpha;
        float alpha;
        uint32_t expected;  // over white
        float alphaAfter;
    };
    // Half red has an opacity of 127 / 255, so white keeps about 128 (0x80) in green and blue.
    // With a maximum of 102 the opacity is 0.4, and black over white leaves 0.6 * 255 = 153
    // (0x99). The last column shows that after a draw the stored alpha lies between 0 and the
    // maximum.
    const Case cases[] = {
        {"opaque black", 0, 0, 0, 255, 255.0f, 0x000000FFu, 255.0f},
        {"half red", 255, 0, 0, 255, 127.0f, 0xFF8080FFu, 127.0f},
        {"overshoot clamps to the maximum", 0, 0, 255, 255, 900.0f, 0x0000FFFFu, 255.0f},
        {"overshoot clamps to a lower maximum", 0, 0, 0, 102, 900.0f, 0x999999FFu, 102.0f},
        {"below zero draws nothing", 0, 0, 0, 255, -50.0f, 0xFFFFFFFFu, 0.0f},
        {"zero draws nothing", 0, 0, 0, 255, 0.0f, 0xFFFFFFFFu, 0.0f},
    };
    for (const Case& c : cases) {
        FadeLayer fade(1.0f, c.red, c.green, c.blue, c.maxAlpha);
        fade.SetAlpha(c.alpha);
        layerstest::DrawOver(*target, fade, qx::Color::WHITE);
        // Two opposite corners of the 16 by 8 target and a point in the middle, to show that the
        // colour covers the whole layer.
        for (const auto& point : {std::make_pair(0, 0), std::make_pair(15, 7), std::make_pair(8, 4)})
            layerstest::ExpectNear(target->PixelAt(point.first, point.second), c.expected, c.name);
        EXPECT_FLOAT_EQ(fade.GetAlpha(), c.alphaAfter) << c.name;
    }
}

}  // namespace
