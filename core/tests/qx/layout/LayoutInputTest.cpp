// Hit tests and taps: which entity a touch reaches (edges, order, hidden
// entities, sub-layouts), which presses and releases make a tap, and
// callbacks that change the layout while they run.

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include <boost/make_shared.hpp>
#include <boost/weak_ptr.hpp>

#include "LayoutTestKit.h"
#include "qx/layout/Layout.h"
#include "qx/layout/SubLayout.h"
#include "support/Captured.h"
#include "support/LayoutBuilder.h"

namespace {

using qx::String;
using qx::layout::Entity;
using qx::layout::Layout;
using support::At;
using support::LayoutBuilder;

// The area every test lays its layout out in.
constexpr float kX = 0, kY = 0, kW = 320, kH = 240;

// Names the callbacks that ran, in order.
class Taps {
public:
    // The callback holds a pointer to this recorder and the bare name pointer, so the recorder
    // must outlive every call and the name should be a literal. The string is made only when the
    // callback runs.
    boost::function<void()> Named(const char* name)
    {
        return [this, name] { ran.push_back(name); };
    }
    std::vector<std::string> ran;
};

// True means that the press landed on an entity that takes taps. The pointer defaults to 0, so
// tests with one finger need not name it.
bool Press(Layout& layout, float x, float y, int pointer = 0)
{
    return layout.OnPointerPressed(kX, kY, kW, kH, x, y, pointer);
}

// True means that the release completed a tap, so the callback has run by the time this returns.
bool Release(Layout& layout, float x, float y, int pointer = 0)
{
    return layout.OnPointerReleased(kX, kY, kW, kH, x, y, pointer);
}

// Turns a miss into a printable name, so that hits and misses can be compared in one table and a
// failure shows which entity was reached.
String HitName(Layout& layout, float x, float y)
{
    const boost::shared_ptr<Entity> hit = layout.Hit(kX, kY, kW, kH, x, y);
    return hit ? hit->GetId() : String(L"(none)");
}

TEST(LayoutInput, AnEmptyLayoutTakesNoTouch)
{
    // With no entities there is nothing to reach, and all three calls must answer false without
    // any setup of the layout.
    Layout layout;
    EXPECT_FALSE(layout.Hit(kX, kY, kW, kH, 1, 1));
    EXPECT_FALSE(Press(layout, 1, 1));
    EXPECT_FALSE(Release(layout, 1, 1));
}

TEST(LayoutInput, EachKindOfEntityIsHitInsideItsOwnEdges)
{
    // A box (left and top edges in), an image's hit box and a sub-layout
    // with a callback (every edge in), a point (never), one without a
    // callback (never).
    const auto layout = LayoutBuilder()
                            .Fill(L"fill", At(10, 10), At(20, 20))
                            .Image(L"image", L"a", At(30, 10), 10, 10)
                            .Sub(L"sub", LayoutBuilder().Build(), At(50, 10), At(60, 20))
                            .Point(L"point", At(70, 10))
                            .Text(L"text", At(90, 10), At(100, 20), L"")
                            .Rect(L"silent", At(110, 10), At(120, 20))
                            .Build();
    Taps taps;
    // "silent" is left out on purpose: its box is like the others, so the missing callback is the
    // only reason it is not hit.
    for (const wchar_t* name : {L"fill", L"image", L"sub", L"point", L"text"})
        layout->RegisterOnTapCallback(name, taps.Named("tap"));
    struct Case {
        const char* name;
        float x;
        float y;
        const wchar_t* hit;
    };
    // The entities stand at least 10 apart, so a sample just past one edge cannot land on a
    // neighbour. A right or bottom edge at 20 is outside for the fill, while the image and the
    // sub-layout include theirs.
    const Case cases[] = {
        {"fill: top-left corner", 10, 10, L"fill"},
        {"fill: last pixel", 19, 19, L"fill"},
        {"fill: its right edge is outside", 20, 15, L"(none)"},
        {"fill: one pixel above", 15, 9, L"(none)"},
        {"image: left edge", 30, 15, L"image"},
        {"image: bottom-right corner is inside", 40, 20, L"image"},
        {"image: one pixel right", 41, 15, L"(none)"},
        {"sub-layout: bottom-right corner is inside", 60, 20, L"sub"},
        {"sub-layout: one pixel left", 49, 15, L"(none)"},
        {"point: its own position", 70, 10, L"(none)"},
        {"text box: inside", 95, 15, L"text"},
        {"text box: bottom edge outside", 95, 20, L"(none)"},
        {"no callback: no hit", 115, 15, L"(none)"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(HitName(*layout, c.x, c.y), String(c.hit)) << c.name;
}

// The offset is a fraction of the area: 0.5 * 320 moves the box by 160, from x 10 to 20 to x 170
// to 180.
TEST(LayoutInput, AnchorOffsetsMoveTheHitBoxAndRotationsDoNot)
{
    const auto layout = LayoutBuilder().Fill(L"button", At(10, 10), At(20, 20)).Build();
    Taps taps;
    layout->RegisterOnTapCallback(L"button", taps.Named("button"));
    layout->GetEntity(L"button")->SetAnchorOffset(0.5f, 0);
    EXPECT_EQ(HitName(*layout, 15, 15), String(L"(none)"));
    EXPECT_EQ(HitName(*layout, 175, 15), String(L"button"));
    layout->SetEntityRotation(L"button", 1.0f);
    // Tripled about its centre, the box would reach from x 160 to 190 and take in the point at 185
    // even when turned by one radian. The miss there shows that hit tests ignore the transform.
    layout->SetEntityScale(L"button", 3.0f);
    EXPECT_EQ(HitName(*layout, 175, 15), String(L"button"));
    EXPECT_EQ(HitName(*layout, 185, 15), String(L"(none)"));
}

// A maintainer who reorders the list changes both what is seen on top and what is touched first,
// and the two run in opposite directions.
TEST(LayoutInput, OfOverlappingEntitiesTheEarliestInTheListWins)
{
    // "top" is drawn over "bottom", but "bottom" comes first in the list.
    const auto layout =
        LayoutBuilder().Fill(L"bottom", At(0, 0), At(20, 20)).Fill(L"top", At(10, 10), At(30, 30)).Build();
    Taps taps;
    layout->RegisterOnTapCallback(L"bottom", taps.Named("bottom"));
    layout->RegisterOnTapCallback(L"top", taps.Named("top"));
    // Both boxes contain (15, 15), whereas (25, 25) lies in "top" alone and shows that it can be
    // reached at all.
    EXPECT_EQ(HitName(*layout, 15, 15), String(L"bottom"));
    EXPECT_EQ(HitName(*layout, 25, 25), String(L"top"));
}

TEST(LayoutInput, HiddenEntitiesTakeNoTaps)
{
    // The second corner is anchored at the far edge, so this fill takes up whatever box its layout
    // is given.
    const auto inner = LayoutBuilder(L"INNER").Fill(L"inside", At(0, 0), At(0, 0, 1, 1)).Build();
    // Hidden() applies to the fill added just before it, so "covered" comes first in the list but
    // starts invisible.
    const auto layout = LayoutBuilder()
                            .Fill(L"covered", At(0, 0), At(40, 40))
                            .Hidden()
                            .Fill(L"under", At(0, 0), At(40, 40))
                            .Sub(L"panel", inner, At(100, 0), At(140, 40))
                            .Build();
    Taps taps;
    layout->RegisterOnTapCallback(L"covered", taps.Named("covered"));
    layout->RegisterOnTapCallback(L"under", taps.Named("under"));
    // Registered through the outer layout, whose search goes down into the panel.
    layout->RegisterOnTapCallback(L"inside", taps.Named("inside"));

    EXPECT_EQ(HitName(*layout, 10, 10), String(L"under")) << "the hidden one is passed over";
    EXPECT_TRUE(Press(*layout, 10, 10));
    EXPECT_TRUE(Release(*layout, 10, 10));
    EXPECT_EQ(taps.ran, std::vector<std::string>{"under"});

    EXPECT_EQ(HitName(*layout, 120, 20), String(L"inside"));
    layout->SetEntityVisible(L"panel", false);
    EXPECT_EQ(HitName(*layout, 120, 20), String(L"(none)")) << "nothing inside a hidden sub-layout";
    // The two flags are tested apart: now the panel is visible and only the entity inside it is
    // hidden.
    inner->SetEntityVisible(L"inside", false);
    layout->SetEntityVisible(L"panel", true);
    EXPECT_EQ(HitName(*layout, 120, 20), String(L"(none)"));

    layout->SetEntityVisible(L"covered", true);
    EXPECT_EQ(HitName(*layout, 10, 10), String(L"covered")) << "shown again, it is first in the list";
}

// The press is remembered on the entity as a pointer id, and the release must find the same entity
// holding the same id. That explains the rows: sliding to the other button fails, and two fingers
// can each hold a button of their own.
TEST(LayoutInput, ATapIsAPressAndAReleaseOfOnePointerOnOneEntity)
{
    // One touch event and the value that the call must return for it.
    struct Step {
        bool press;
        float x;
        int pointer;
        bool result;
    };
    // The callbacks are compared in order, so the two finger row also checks that the button
    // released first runs first.
    struct Case {
        const char* name;
        std::vector<Step> steps;
        std::vector<std::string> ran;
    };
    // Button A spans x 0 to 20, button B 40 to 60; y is 10 throughout.
    const Case cases[] = {
        {"press and release on A", {{true, 10, 0, true}, {false, 10, 0, true}}, {"A"}},
        {"released by another pointer", {{true, 10, 0, true}, {false, 10, 1, false}}, {}},
        {"pressed on A, released on B", {{true, 10, 0, true}, {false, 50, 0, false}}, {}},
        {"then pressed and released on B",
         {{true, 10, 0, true}, {false, 50, 0, false}, {true, 50, 0, true}, {false, 50, 0, true}},
         {"B"}},
        {"pressed off every button", {{true, 30, 0, false}, {false, 10, 0, false}}, {}},
        {"two fingers hold two buttons",
         {{true, 10, 0, true}, {true, 50, 1, true}, {false, 50, 1, true}, {false, 10, 0, true}},
         {"B", "A"}},
        {"a second press of the pointer forgets the first",
         {{true, 10, 0, true}, {true, 50, 0, true}, {false, 10, 0, false}},
         {}},
        {"a release does not end the press",
         {{true, 10, 0, true}, {false, 10, 0, true}, {false, 10, 0, true}},
         {"A", "A"}},
    };
    for (const Case& c : cases) {
        // A new layout for each case, because a press stays recorded on its entity even after the
        // release, and would leak into the next row.
        const auto layout = LayoutBuilder().Fill(L"A", At(0, 0), At(20, 20)).Fill(L"B", At(40, 0), At(60, 20)).Build();
        Taps taps;
        layout->RegisterOnTapCallback(L"A", taps.Named("A"));
        layout->RegisterOnTapCallback(L"B", taps.Named("B"));
        for (size_t i = 0; i < c.steps.size(); ++i) {
            const Step& s = c.steps[i];
            // The return value is checked at each step and the callbacks once at the end, so a tap
            // that runs but reports false is caught too.
            const bool result = s.press ? Press(*layout, s.x, 10, s.pointer) : Release(*layout, s.x, 10, s.pointer);
            EXPECT_EQ(result, s.result) << c.name << ", step " << i;
        }
        EXPECT_EQ(taps.ran, c.ran) << c.name;
    }
}

TEST(LayoutInput, MovingOffAndBackBeforeTheReleaseStillTaps)
{
    const auto layout = LayoutBuilder().Fill(L"A", At(0, 0), At(20, 20)).Build();
    Taps taps;
    layout->RegisterOnTapCallback(L"A", taps.Named("A"));
    // Pressed at (5, 5) and released at (19, 19), the last pixel inside: the two points need not
    // match, only the entity they reach.
    EXPECT_TRUE(Press(*layout, 5, 5));
    // Moves are not the layout's business: only the release point counts.
    EXPECT_TRUE(Release(*layout, 19, 19));
    EXPECT_EQ(taps.ran.size(), 1u);
}

TEST(LayoutInput, SubLayoutsPassTouchesToTheirEntitiesUnlessTheyHaveACallback)
{
    // The button is laid out in the panel's box (100, 50)-(200, 150): its
    // own box (10, 10)-(30, 30) lies at (110, 60)-(130, 80).
    const auto button = LayoutBuilder(L"BUTTON").Fill(L"ok", At(10, 10), At(30, 30)).Build();
    const auto layout = LayoutBuilder().Sub(L"panel", button, At(100, 50), At(200, 150)).Build();
    Taps taps;
    // The panel itself has no callback yet, so a touch in its box goes on to the entities inside.
    layout->RegisterOnTapCallback(L"ok", taps.Named("ok"));
    EXPECT_EQ(HitName(*layout, 110, 60), String(L"ok"));
    EXPECT_EQ(HitName(*layout, 129, 79), String(L"ok"));
    EXPECT_EQ(HitName(*layout, 130, 79), String(L"(none)"));
    // (15, 15) lies in the button's box as written but outside the panel, so a hit here would mean
    // the panel's origin was not added.
    EXPECT_EQ(HitName(*layout, 15, 15), String(L"(none)")) << "not in the area's own coordinates";
    EXPECT_TRUE(Press(*layout, 120, 70));
    EXPECT_TRUE(Release(*layout, 120, 70));

    // From now on the panel takes the touch itself and the button behind the same point is no
    // longer reached.
    layout->RegisterOnTapCallback(L"panel", taps.Named("panel"));
    EXPECT_TRUE(Press(*layout, 120, 70));
    EXPECT_TRUE(Release(*layout, 120, 70));
    EXPECT_EQ(HitName(*layout, 200, 150), String(L"panel")) << "its whole box, every edge";
    // Each tap ran one callback: the second did not reach "ok" as well.
    EXPECT_EQ(taps.ran, (std::vector<std::string>{"ok", "panel"}));
}

TEST(LayoutInput, ResettingThePointerReachesIntoSubLayouts)
{
    const auto button = LayoutBuilder(L"BUTTON").Fill(L"ok", At(0, 0), At(0, 0, 1, 1)).Build();
    const auto layout = LayoutBuilder().Sub(L"panel", button, At(0, 0), At(50, 50)).Build();
    Taps taps;
    layout->RegisterOnTapCallback(L"ok", taps.Named("ok"));
    // Pointer 3 rather than the default 0, so that the id is seen to be stored and compared.
    EXPECT_TRUE(Press(*layout, 10, 10, 3));
    // The press is kept on the inner entity and not on the panel, which is why a reset has to
    // descend.
    EXPECT_EQ(button->GetEntity(L"ok")->pressedPointer, 3);
    layout->ResetPointerState(2);
    EXPECT_EQ(button->GetEntity(L"ok")->pressedPointer, 3) << "another pointer's press stays";
    layout->ResetPointerState(3);
    // -1 stands for no pointer, the state in which a release finds nothing to complete.
    EXPECT_EQ(button->GetEntity(L"ok")->pressedPointer, -1);
    EXPECT_FALSE(Release(*layout, 10, 10, 3));
    EXPECT_TRUE(taps.ran.empty());
}

TEST(LayoutInput, AfterResetTheCallbacksAreGone)
{
    const auto layout = LayoutBuilder().Fill(L"A", At(0, 0), At(20, 20)).Build();
    Taps taps;
    layout->RegisterOnTapCallback(L"A", taps.Named("A"));
    // Only the callbacks have to go for this: the entity may stay in the list, but without a
    // callback it is not hit.
    layout->Reset();
    EXPECT_FALSE(Press(*layout, 5, 5));
    EXPECT_FALSE(Release(*layout, 5, 5));
    EXPECT_TRUE(taps.ran.empty());
}

// The callback's captures live in the function object: if the layout's
// copy were destroyed under it, reading the long string afterwards would
// read freed memory (the sanitizer build reports it).
TEST(LayoutInput, ACallbackMayResetOrReRegisterCallbacksWhileItRuns)
{
    const auto layout = LayoutBuilder().Fill(L"A", At(0, 0), At(20, 20)).Build();
    std::vector<std::string> ran;
    // 64 characters are more than common string implementations store inline, so the text lives on
    // the heap and a read after destruction can be detected.
    const std::string note(64, 'x');
    // The stored callback owns the layout that owns it, a cycle that lasts until the callback is
    // replaced or dropped. The recorder is captured by reference and must outlive the layout's use
    // of it.
    layout->RegisterOnTapCallback(L"A", [layout, &ran, note] {
        layout->Reset();
        // Read after the reset and again after the new registration, since either step could
        // destroy the stored function.
        ran.push_back(note);
        layout->RegisterOnTapCallback(L"A", [&ran] { ran.push_back("second"); });
        ran.push_back(note + "!");
    });
    EXPECT_TRUE(Press(*layout, 5, 5));
    EXPECT_TRUE(Release(*layout, 5, 5));
    // Fatal on purpose, as the next lines index both elements. A size of 2 also shows that the
    // newly registered callback did not run within the same tap.
    ASSERT_EQ(ran.size(), 2u);
    EXPECT_EQ(ran[0], note);
    EXPECT_EQ(ran[1], note + "!");

    // The callback it registered is the one that runs next.
    EXPECT_TRUE(Press(*layout, 5, 5));
    EXPECT_TRUE(Release(*layout, 5, 5));
    EXPECT_EQ(ran.back(), "second");
    layout->Reset();  // drops the callback holding the layout
}

TEST(LayoutInput, ACallbackMayTakeItsEntityOutOfTheLayout)
{
    const auto layout = LayoutBuilder().Fill(L"A", At(0, 0), At(20, 20)).Build();
    // Weak, so that the test does not itself keep the entity alive and hide an early destruction.
    const boost::weak_ptr<Entity> entity = layout->GetEntity(L"A");
    bool ran = false;
    layout->RegisterOnTapCallback(L"A", [&] {
        // Drops the list's reference to the entity whose callback is running, so something in the
        // release must hold another one.
        layout->GetEntities().clear();
        ran = !entity.expired();
    });
    EXPECT_TRUE(Press(*layout, 5, 5));
    EXPECT_TRUE(Release(*layout, 5, 5));
    EXPECT_TRUE(ran) << "the entity stays alive for the length of the call";
    // Once the release has returned, no reference may be left behind.
    EXPECT_TRUE(entity.expired());
}

TEST(LayoutInput, PointerIdsBelowZeroAndPointsThatAreNotFiniteAreRefused)
{
    const auto layout = LayoutBuilder().Fill(L"A", At(0, 0), At(20, 20)).Build();
    Taps taps;
    layout->RegisterOnTapCallback(L"A", taps.Named("A"));
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Kept in scope for the calls below, whose refusals are looked for in the log.
    const layouttest::LayoutChannelOn on;
    const std::string log = qx::testsupport::CapturedStderr([&] {
        // Without the refusal, -1 (an entity's "no pointer") would release
        // an entity nobody pressed.
        EXPECT_FALSE(Release(*layout, 5, 5, -1));
        EXPECT_FALSE(Press(*layout, 5, 5, -1));
        // A NaN in the touch point is refused here, and one in the area's width in the next call,
        // so both groups of arguments are covered.
        EXPECT_FALSE(Press(*layout, nan, 5, 0));
        EXPECT_FALSE(layout->Hit(kX, kY, nan, kH, 5, 5));
    });
    EXPECT_TRUE(taps.ran.empty());
    // A refused press must leave no trace on the entity, or a later release could complete it.
    EXPECT_EQ(layout->GetEntity(L"A")->pressedPointer, -1);
    // The log line names the entry point and the rule broken, and these checks tie the wording to
    // it: a change to the message must be made here as well.
    EXPECT_NE(log.find("OnPointerReleased: refused, pointer < 0: pointer -1"), std::string::npos) << log;
    EXPECT_NE(log.find("OnPointerPressed: refused, pointer < 0: pointer -1"), std::string::npos) << log;
    EXPECT_NE(log.find("OnPointerPressed: refused, not finite"), std::string::npos) << log;
    EXPECT_NE(log.find("Hit: refused, not finite"), std::string::npos) << log;
}

}  // namespace
