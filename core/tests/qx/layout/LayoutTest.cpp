// Whole layouts: drawing order, visibility and mask, updates down the tree,
// reset, deep copies, the colour operations over the tree, and layouts that
// reach themselves through their sub-layouts.

#include "qx/layout/Layout.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

#include <boost/make_shared.hpp>

#include "LayoutTestKit.h"
#include "qx/SpriteGraphics.h"
#include "qx/TexturePack.h"
#include "qx/layout/AbstractColoredEntity.h"
#include "qx/layout/FillRect.h"
#include "qx/layout/HelperPoint.h"
#include "qx/layout/MutableText.h"
#include "qx/layout/SubLayout.h"
#include "support/Captured.h"
#include "support/LayoutBuilder.h"

namespace {

using layouttest::kBlack;
using layouttest::kGreen;
using layouttest::kRed;
using qx::Color;
using qx::String;
using qx::layout::AbstractColoredEntity;
using qx::layout::Layout;
using support::At;
using support::LayoutBuilder;

// Sums the time steps it is given.
class UpdateRecorder : public qx::layout::HelperPoint {
public:
    // Counts the calls as well as the time, so that a test can tell an entity that was not reached
    // from one that was given a step of zero.
    void Update(float seconds) override
    {
        total += seconds;
        ++calls;
    }
    float total = 0;
    int calls = 0;
};

// Appends a recorder through the list that GetEntities hands out and returns the same object, so
// the caller can read the totals after the layout has been updated. The layout and the caller
// share ownership.
boost::shared_ptr<UpdateRecorder> Recorder(const boost::shared_ptr<Layout>& layout)
{
    const auto recorder = boost::make_shared<UpdateRecorder>();
    layout->GetEntities().push_back(recorder);
    return recorder;
}

class LayoutPixels : public layouttest::LayoutPixelTest {
protected:
    // Passes a null texture pack, so the layouts drawn here are made of fills, which need no
    // image. The lambda captures the arguments by reference and therefore has to run before this
    // method returns.
    void DrawLayout(const boost::shared_ptr<Layout>& layout, float x, float y, float width, float height,
                    int mask = 255)
    {
        Draw([&](qx::SpriteGraphics& graphics) {
            layout->Draw(graphics, boost::shared_ptr<qx::TexturePack>(), x, y, width, height, mask);
        });
    }
};

TEST_F(LayoutPixels, LaterEntitiesCoverEarlierOnesAndHiddenOnesAreLeftOut)
{
    // Hidden() applies to the entity added just before it. That fill comes last, on top of the
    // others, so it would turn the corner green if it were drawn.
    const auto layout = LayoutBuilder()
                            .Fill(L"under", At(0, 0), At(30, 20), Color::RED)
                            .Fill(L"over", At(20, 0), At(40, 20), Color::GREEN)
                            .Fill(L"hidden", At(0, 0), At(10, 10), Color::GREEN)
                            .Hidden()
                            .Build();
    // The area is placed at (8, 4).
    DrawLayout(layout, 8, 4, 40, 30);
    // With the offset of (8, 4) added, "under" spans x 8 to 38, "over" x 28 to 48 and "hidden" x 8
    // to 18. So x = 30 lies in both of the first two, x = 9 in "under" and "hidden", and x = 50
    // past them all.
    Expect({
        {"under alone", 10, 10, kRed},
        {"the overlap: the later one", 30, 10, kGreen},
        {"the hidden fill is not drawn", 9, 5, kRed},
        {"outside", 50, 10, kBlack},
    });

    // Showing the fill on the same layout and drawing again proves that the red pixel at (9, 5)
    // came from the visibility flag and not from a misplaced fill.
    layout->SetEntityVisible(L"hidden", true);
    DrawLayout(layout, 8, 4, 40, 30);
    EXPECT_EQ(PixelAt(9, 5), kGreen);
}

TEST_F(LayoutPixels, AnAreaThatIsNotFiniteIsRefusedWithALogLine)
{
    // The second corner is anchored at (1, 1), so the fill covers whatever area it is given. A
    // draw that went ahead over the target would leave red at the probed pixel.
    const auto layout = LayoutBuilder().Fill(L"all", At(0, 0), At(0, 0, 1, 1), Color::RED).Build();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    std::string log;
    {
        // The channel has to be on while the draw runs, and the inner scope puts its former state
        // back before the checks.
        const layouttest::LayoutChannelOn on;
        log = qx::testsupport::CapturedStderr([&] { DrawLayout(layout, 0, 0, nan, 48); });
    }
    EXPECT_NE(log.find("Draw: refused, not finite"), std::string::npos) << log;
    EXPECT_EQ(PixelAt(10, 10), kBlack);
}

TEST_F(LayoutPixels, ALayoutThatContainsItselfIsDrawnOnce)
{
    const auto loop = LayoutBuilder(L"LOOP").Fill(L"fill", At(0, 0), At(10, 10), Color::RED).Build();
    // The sub-layout refers to the layout that holds it, which makes a cycle of shared pointers as
    // well as a cycle in the tree.
    loop->GetEntities().push_back(boost::make_shared<qx::layout::SubLayout>(loop));
    // The sub-layout's box starts at (20, 20), so a second pass through the layout would put its
    // 10 x 10 fill over x and y 20 to 30. The probe at (25, 25) sits inside that.
    loop->GetEntities().back()->GetVertices() = {At(20, 20), At(40, 40)};
    DrawLayout(loop, 0, 0, kWidth, kHeight);
    Expect({
        {"its own fill", 5, 5, kRed},
        {"no copy of it inside its sub-layout", 25, 25, kBlack},
    });
    // Takes the self-reference out again. While it is there the layout keeps itself alive and is
    // not destroyed with the local pointer.
    loop->GetEntities().pop_back();
}

TEST(Layout, UpdateReachesSubLayoutsOnlyWhenAskedToRecurse)
{
    // The tree is built from the innermost layout outwards, because Sub takes a layout that
    // already exists. The recorders sit at three depths, so a walk that stops after one level
    // would show in the innermost one.
    const auto inner = LayoutBuilder(L"INNER").Build();
    const auto innerRecorder = Recorder(inner);
    const auto middle = LayoutBuilder(L"MIDDLE").Sub(L"inner", inner, At(0, 0), At(1, 1)).Build();
    const auto middleRecorder = Recorder(middle);
    const auto top = LayoutBuilder(L"TOP").Sub(L"middle", middle, At(0, 0), At(1, 1)).Build();
    const auto topRecorder = Recorder(top);

    top->Update(0.25f, false);
    // The steps 0.25 and 0.5 and their sum 0.75 are exact in binary floating point, so the totals
    // can be compared for equality.
    EXPECT_EQ(topRecorder->total, 0.25f);
    EXPECT_EQ(middleRecorder->calls, 0);
    EXPECT_EQ(innerRecorder->calls, 0);

    // The top recorder adds this step to the first, 0.25 + 0.5 = 0.75, while the two nested ones
    // have seen this step alone.
    top->Update(0.5f, true);
    EXPECT_EQ(topRecorder->total, 0.75f);
    EXPECT_EQ(middleRecorder->total, 0.5f);
    EXPECT_EQ(innerRecorder->total, 0.5f);
}

TEST(Layout, ResetRestoresTheTopLevelEntitiesAndTheAlphaFactorOnly)
{
    const auto inner = LayoutBuilder(L"INNER").Fill(L"deep", At(0, 0), At(1, 1)).Build();
    const auto layout = LayoutBuilder(L"L")
                            .Fill(L"fill", At(0, 0), At(10, 10))
                            .Hidden()
                            .Text(L"text", At(0, 0), At(10, 10), L"hello")
                            .Sub(L"sub", inner, At(0, 0), At(10, 10))
                            .Build();
    // Each call from here moves some state away from what the builder set, so the checks after
    // Reset can tell what is restored from what stays. The fill was built hidden, so being visible
    // is the changed state.
    layout->SetEntityVisible(L"fill", true);
    layout->GetEntity(L"fill")->SetAnchorOffset(1, 1);
    layout->RegisterOnTapCallback(L"fill", [] {});
    // Sets the angle together with a pivot of (0, 0). Reset treats the two differently: the pivot
    // returns to 0.5 and the angle stays at 1.
    layout->SetEntityRotation(L"fill", 1.0f, 0, 0);
    layout->SetModulationColor(Color::RED);
    // Writes 0.5 to the layout and to its coloured entities. Reset puts back the layout's own
    // factor alone, so afterwards the layout reports 1 while the fill still holds 0.5.
    layout->SetAlphaFactor(0.5f);
    inner->SetEntityVisible(L"deep", false);

    layout->Reset();

    EXPECT_EQ(layout->GetAlphaFactor(), 1.0f);
    EXPECT_EQ(layout->GetModulationColor(), Color::RED);
    const auto fill = layout->GetColoredEntity(L"fill");
    EXPECT_FALSE(fill->visible);
    EXPECT_EQ(fill->GetAnchorOffsetX(), 0.0f);
    EXPECT_FALSE(fill->onTap);
    EXPECT_EQ(fill->pivotX, 0.5f);
    EXPECT_EQ(fill->rotation, 1.0f);
    EXPECT_EQ(fill->alphaFactor, 0.5f) << "an entity's fade changes only through SetAlphaFactor";
    // Reset empties the text; it does not bring back the "hello" it was built with.
    EXPECT_EQ(layout->GetEntity<qx::layout::MutableText>(L"text")->text, String());
    EXPECT_FALSE(inner->GetEntity(L"deep")->visible) << "sub-layouts' contents are not reset";
}

TEST(Layout, ADuplicateIsADeepCopyWithoutCallbacksOrTint)
{
    const auto inner = LayoutBuilder(L"INNER").Text(L"deep", At(0, 0), At(1, 1), L"stored").Build();
    const auto layout = LayoutBuilder(L"L")
                            .Fill(L"fill", At(0, 0), At(10, 10), Color::GREEN)
                            .Sub(L"sub", inner, At(0, 0), At(10, 10))
                            .Build();
    // A callback, a fade and a tint are set on the source first, because the copy treats them
    // differently: the fade is carried over, the callback is dropped and the tint goes back to
    // white.
    layout->RegisterOnTapCallback(L"fill", [] {});
    layout->SetAlphaFactor(0.25f);
    layout->SetModulationColor(Color::RED);

    const boost::shared_ptr<Layout> copy = layout->Duplicate();
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->GetId(), String(L"L"));
    EXPECT_EQ(copy->GetAlphaFactor(), 0.25f);
    EXPECT_EQ(copy->GetModulationColor(), Color::WHITE);
    ASSERT_EQ(copy->GetEntities().size(), 2u);
    const auto fill = copy->GetColoredEntity(L"fill");
    EXPECT_NE(fill, layout->GetColoredEntity(L"fill"));
    EXPECT_EQ(fill->color, Color::GREEN);
    EXPECT_EQ(fill->alphaFactor, 0.25f);
    EXPECT_FALSE(fill->onTap);

    // Neither the source nor the stored layout under it is touched by the
    // copy, before or after it is changed.
    EXPECT_EQ(layout->GetSubLayout(L"sub")->referencedLayout(), inner);
    EXPECT_NE(copy->GetSubLayout(L"sub")->referencedLayout(), inner);
    // "deep" lives in the nested layout, so the lookup goes through the copy's sub-layout. If the
    // copy still shared that layout, the stored text would change with it.
    copy->SetMutableText(L"deep", L"copy");
    copy->OverrideColoredEntityColors(Color::BLUE);
    EXPECT_EQ(inner->GetEntity<qx::layout::MutableText>(L"deep")->text, String(L"stored"));
    EXPECT_EQ(layout->GetColoredEntity(L"fill")->color, Color::GREEN);
}

// A screen with a tinted button inside a panel: the tree the colour
// operations walk.
struct ColouredTree {
    // Members are initialised in the order they are declared, so the button must stay before the
    // panel and the panel before the screen. Each one is passed to the next.
    boost::shared_ptr<Layout> button = LayoutBuilder(L"BUTTON")
                                           .Fill(L"face", At(0, 0), At(1, 1), Color(10, 20, 30, 40))
                                           .Flags(1)
                                           .Point(L"mark", At(0, 0))
                                           .Build();
    boost::shared_ptr<Layout> panel = LayoutBuilder(L"PANEL")
                                          .Sub(L"button", button, At(0, 0), At(1, 1))
                                          .Text(L"caption", At(0, 0), At(1, 1), L"x")
                                          .Flags(2)
                                          .Build();
    boost::shared_ptr<Layout> screen = LayoutBuilder(L"SCREEN")
                                           .Fill(L"back", At(0, 0), At(1, 1), Color(1, 2, 3, 4))
                                           .Flags(3)
                                           .Sub(L"panel", panel, At(0, 0), At(1, 1))
                                           .Build();

    // The accessors look the entity up by id at each call and return a reference into the tree, so
    // the result must not outlive the ColouredTree.
    AbstractColoredEntity& Face() const { return *button->GetColoredEntity(L"face"); }
    AbstractColoredEntity& Caption() const { return *panel->GetColoredEntity(L"caption"); }
    AbstractColoredEntity& Back() const { return *screen->GetColoredEntity(L"back"); }
};

TEST(Layout, TintAndFadeReachEveryColouredEntityAndEveryNestedLayout)
{
    ColouredTree tree;
    tree.screen->SetModulationColor(Color::RED);
    // The three entities sit at three different depths, so a walk that ended early would miss at
    // least one of them.
    for (const AbstractColoredEntity* e : {&tree.Face(), &tree.Caption(), &tree.Back()})
        EXPECT_EQ(e->modulationColor, Color::RED) << e->GetId();
    // Nested layouts record the tint themselves, in addition to their entities.
    for (const auto& layout : {tree.screen, tree.panel, tree.button})
        EXPECT_EQ(layout->GetModulationColor(), Color::RED) << layout->GetId();
    EXPECT_EQ(tree.Face().color, Color(10, 20, 30, 40)) << "the base colour stays";

    tree.screen->SetAlphaFactor(0.5f);
    for (const AbstractColoredEntity* e : {&tree.Face(), &tree.Caption(), &tree.Back()})
        EXPECT_EQ(e->alphaFactor, 0.5f) << e->GetId();
    EXPECT_EQ(tree.button->GetAlphaFactor(), 0.5f);
}

TEST(Layout, TheAlphaFactorIsKeptBetweenZeroAndOneAndNaNIsRefused)
{
    struct Case {
        const char* name;
        float factor;
        float kept;
    };
    const Case cases[] = {
        {"above one", 2.0f, 1.0f},
        {"below zero", -1.0f, 0.0f},
        {"infinity", std::numeric_limits<float>::infinity(), 1.0f},
        {"inside", 0.75f, 0.75f},
    };
    // A fresh tree for each row keeps a factor left by one case from satisfying the next. Checking
    // the face, two sub-layouts down, shows that the clamped value is what travels and not the raw
    // one.
    for (const Case& c : cases) {
        ColouredTree tree;
        tree.screen->SetAlphaFactor(c.factor);
        EXPECT_EQ(tree.screen->GetAlphaFactor(), c.kept) << c.name;
        EXPECT_EQ(tree.Face().alphaFactor, c.kept) << c.name;
    }

    ColouredTree tree;
    // A starting value other than the default of 1 shows that a refused NaN leaves the old factor
    // in place and does not reset it.
    tree.screen->SetAlphaFactor(0.5f);
    std::string log;
    {
        const layouttest::LayoutChannelOn on;
        log = qx::testsupport::CapturedStderr(
            [&] { tree.screen->SetAlphaFactor(std::numeric_limits<float>::quiet_NaN()); });
    }
    EXPECT_NE(log.find("SetAlphaFactor: refused, std::isnan(factor): layout SCREEN"), std::string::npos) << log;
    EXPECT_EQ(tree.screen->GetAlphaFactor(), 0.5f);
    EXPECT_EQ(tree.Face().alphaFactor, 0.5f);
}

TEST(Layout, ColoursAndAlphasAreSetOverTheTreeAndByFlags)
{
    {
        ColouredTree tree;
        // Only the alpha is replaced. The face goes from (10, 20, 30, 40) to (10, 20, 30, 7), and
        // the caption, built without a colour, shows that its default is white.
        tree.screen->SetColoredEntityAlphas(7);
        EXPECT_EQ(tree.Face().color, Color(10, 20, 30, 7));
        EXPECT_EQ(tree.Caption().color, Color(255, 255, 255, 7));
        EXPECT_EQ(tree.Back().color, Color(1, 2, 3, 7));
    }
    {
        ColouredTree tree;
        tree.screen->OverrideColoredEntityColors(Color::GREEN);
        for (const AbstractColoredEntity* e : {&tree.Face(), &tree.Caption(), &tree.Back()})
            EXPECT_EQ(e->color, Color::GREEN) << e->GetId();
    }
    struct Case {
        const char* name;
        int mask;
        bool face;     // flags 1
        bool caption;  // flags 2
        bool back;     // flags 3
    };
    const Case cases[] = {
        {"mask 1", 1, true, false, true},
        {"mask 2", 2, false, true, true},
        {"mask 4: none", 4, false, false, false},
    };
    // An entity is recoloured when its flags share a bit with the mask. The back has flags 3, so
    // it matches both mask 1 and mask 2; the face, with flags 1, gives 2 & 1 = 0 and keeps its
    // colour under mask 2.
    for (const Case& c : cases) {
        ColouredTree tree;
        tree.screen->SetColoredEntityColors(Color::BLUE, c.mask);
        EXPECT_EQ(tree.Face().color == Color::BLUE, c.face) << c.name;
        EXPECT_EQ(tree.Caption().color == Color::BLUE, c.caption) << c.name;
        EXPECT_EQ(tree.Back().color == Color::BLUE, c.back) << c.name;
    }
}

TEST(Layout, ALayoutThatReachesItselfIsWalkedOnceWithALogLine)
{
    const auto loop = LayoutBuilder(L"LOOP").Fill(L"fill", At(0, 0), At(10, 10), Color::RED).Build();
    loop->GetEntities().push_back(boost::make_shared<qx::layout::SubLayout>(loop));
    loop->GetEntities().back()->GetVertices() = {At(0, 0), At(10, 10)};
    // Hit needs a target that answers taps, so the fill gets a callback that does nothing.
    loop->RegisterOnTapCallback(L"fill", [] {});

    std::string log;
    {
        const layouttest::LayoutChannelOn on;
        log = qx::testsupport::CapturedStderr([&] {
            loop->Update(0.1f, true);
            // No entity has this id, so the search cannot stop early and has to go on into the
            // sub-layout that leads back here.
            EXPECT_FALSE(loop->GetEntity(L"nothing"));
            EXPECT_TRUE(loop->Hit(0, 0, 100, 100, 5, 5));
            // (50, 50) lies outside both the fill and the sub-layout's box, which end at 10, so
            // the walk must finish without a hit.
            EXPECT_FALSE(loop->Hit(0, 0, 100, 100, 50, 50));
            loop->SetAlphaFactor(0.5f);
            loop->ResetPointerState(0);
            const auto copy = loop->Duplicate();
            // ASSERT_TRUE returns from the lambda alone, so a failure here still lets the loop be
            // broken at the end of the test.
            ASSERT_TRUE(copy);
            EXPECT_EQ(copy->GetEntities().size(), 2u);
        });
    }
    EXPECT_NE(log.find("Layout: LOOP contains itself through its sub-layouts, not entered"), std::string::npos) << log;
    EXPECT_EQ(loop->GetColoredEntity(L"fill")->alphaFactor, 0.5f);
    // Breaks the loop so that the layout can be destroyed.
    loop->GetEntities().pop_back();
}

TEST(Layout, SetIdKeepsTheIdGiven)
{
    Layout layout;
    layout.SetId(L"HUD_PAUSE");
    EXPECT_EQ(layout.GetId(), String(L"HUD_PAUSE"));
    // Giving the layout its own id back must leave that id intact.
    layout.SetId(layout.GetId());
    EXPECT_EQ(layout.GetId(), String(L"HUD_PAUSE"));
    // A default-constructed layout is fully opaque, untinted and empty, and setting its id changes
    // none of that.
    EXPECT_EQ(layout.GetAlphaFactor(), 1.0f);
    EXPECT_EQ(layout.GetModulationColor(), Color::WHITE);
    EXPECT_TRUE(layout.GetEntities().empty());
}

}  // namespace
