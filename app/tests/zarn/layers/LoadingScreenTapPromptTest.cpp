// The prompt of a race's loading screen on a layout made in code.

#include "zarn/layers/LoadingScreenTapPrompt.h"

#include <gtest/gtest.h>

#include "qx/PointerEvent.h"
#include "qx/layout/Entity.h"
#include "qx/layout/Layout.h"
#include "support/LayoutBuilder.h"

namespace {

// A prompt built over a one-entity layout is driven by hand through showing, timed updates and
// pointer events, with the entity's visible flag read back after each step. Hidden, it refuses
// even a release.
TEST(LoadingScreenTapPromptTest, BlinksWhileVisibleAndTakesOnlyReleasesAsTaps)
{
    const auto layout = support::LayoutBuilder(L"L").Fill(L"TAP", support::At(0, 0), support::At(4, 4)).Build();
    zarn::layers::LoadingScreenTapPrompt prompt(layout, L"TAP");
    const auto entity = layout->GetEntity<qx::layout::Entity>(L"TAP");
    const qx::PointerReleaseEvent release(1, 1, 0);
    EXPECT_FALSE(entity->visible);
    EXPECT_FALSE(prompt.OnEvent(release));

    prompt.SetVisible(true);
    EXPECT_TRUE(entity->visible);
    // The blink runs on summed time: 0.6 s after showing the entity is off, and at 1.1 s it is on
    // again.
    prompt.Update(0.6f);
    EXPECT_FALSE(entity->visible);
    prompt.Update(0.5f);
    EXPECT_TRUE(entity->visible);
    EXPECT_TRUE(prompt.OnEvent(release));
    EXPECT_FALSE(prompt.OnEvent(qx::PointerPressEvent(1, 1, 0)));
    prompt.SetVisible(false);
    EXPECT_FALSE(entity->visible);
}

TEST(LoadingScreenTapPromptTest, WithoutTheEntityTapsStillCount)
{
    // A null layout leaves nothing to blink, yet showing and updating must not crash.
    zarn::layers::LoadingScreenTapPrompt prompt(boost::shared_ptr<qx::layout::Layout>(), L"TAP");
    prompt.SetVisible(true);
    prompt.Update(0.3f);
    EXPECT_TRUE(prompt.OnEvent(qx::PointerReleaseEvent(1, 1, 0)));
}

}  // namespace
