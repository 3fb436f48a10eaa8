// Finding entities by name (this layout first, then its sub-layouts depth
// first, the class deciding) and the setters and queries built on it.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include <boost/make_shared.hpp>

#include "LayoutTestKit.h"
#include "qx/layout/AbstractImageEntity.h"
#include "qx/layout/AbstractText.h"
#include "qx/layout/FillRect.h"
#include "qx/layout/HelperPoint.h"
#include "qx/layout/ImageRegion.h"
#include "qx/layout/Layout.h"
#include "qx/layout/MutableText.h"
#include "qx/layout/SubLayout.h"
#include "support/Captured.h"
#include "support/LayoutBuilder.h"

namespace {

using qx::BaseRectangle;
using qx::Color;
using qx::String;
using qx::layout::Entity;
using qx::layout::Layout;
using support::At;
using support::LayoutBuilder;

// "twin" is a text here and an image region in both nested layouts;
// "inner" lives in the first sub-layout only, "deepest" one level further.
struct Tree {
    // Members are initialised in the order they are declared, so the innermost layout has to come
    // first: each later one takes the finished ones as its sub-layouts.
    boost::shared_ptr<Layout> deepest = LayoutBuilder(L"DEEPEST").Fill(L"deepest", At(0, 0), At(1, 1)).Build();
    boost::shared_ptr<Layout> first = LayoutBuilder(L"FIRST")
                                          .Image(L"twin", L"a", At(0, 0), 1, 1)
                                          .Fill(L"inner", At(0, 0), At(1, 1))
                                          .Sub(L"down", deepest, At(0, 0), At(1, 1))
                                          .Build();
    // Holds a second "deepest" at a shallower level than the first. A search that went level by
    // level would find this one, which makes it the decoy for the depth first rule.
    boost::shared_ptr<Layout> second = LayoutBuilder(L"SECOND")
                                           .Image(L"twin", L"b", At(0, 0), 1, 1)
                                           .Fill(L"deepest", At(0, 0), At(1, 1))
                                           .Build();
    // The tests index this list directly: 0 is the text "twin", 1 and 2 are the sub-layouts, 3 and
    // 4 the two fills named "same". Adding or reordering entries breaks those indices.
    boost::shared_ptr<Layout> top = LayoutBuilder(L"TOP")
                                        .Text(L"twin", At(0, 0), At(1, 1), L"text")
                                        .Sub(L"first", first, At(0, 0), At(1, 1))
                                        .Sub(L"second", second, At(0, 0), At(1, 1))
                                        .Fill(L"same", At(0, 0), At(1, 1))
                                        .Fill(L"same", At(0, 0), At(1, 1))
                                        .Build();
};

TEST(LayoutLookup, ANameFindsTheFirstEntityOfTheAskedClassHereBeforeAnyBelow)
{
    Tree tree;
    // Results are compared as pointers with the list's own elements, which tells apart entities
    // that share a name.
    const Layout::EntityList& top = tree.top->GetEntities();
    EXPECT_EQ(tree.top->GetEntity(L"twin"), top[0]) << "a text is an entity";
    EXPECT_EQ(tree.top->GetTextEntity(L"twin"), top[0]);
    EXPECT_EQ(tree.top->GetImageRegion(L"twin"), tree.first->GetEntities()[0])
        << "the text is passed over for an image region; the first sub-layout's is found";
    EXPECT_EQ(tree.top->GetImageRegion(L"twin")->imageName, String(L"a"));
    EXPECT_EQ(tree.top->GetEntity(L"same"), top[3]) << "the earlier of two";
    // The outer list has no "inner", so the search goes on into the first sub-layout, where it is
    // element 1.
    EXPECT_EQ(tree.top->GetColoredEntity(L"inner"), tree.first->GetEntities()[1]);
    EXPECT_EQ(tree.top->GetSubLayout(L"down"), tree.first->GetEntities()[2]);
    // Depth first: the whole first sub-tree before the second sub-layout.
    EXPECT_EQ(tree.top->GetEntity(L"deepest"), tree.deepest->GetEntities()[0]);
    // The two forms differ in what they return: one a shared pointer, the other a plain pointer
    // that keeps nothing alive.
    EXPECT_EQ(tree.top->GetEntityRef<qx::layout::FillRect>(L"inner").get(),
              tree.top->GetEntity<qx::layout::FillRect>(L"inner"));
}

TEST(LayoutLookup, NothingIsFoundForAnotherClassAnotherCaseOrAnotherLength)
{
    Tree tree;
    struct Case {
        const char* name;
        const wchar_t* entity;
    };
    const Case cases[] = {
        {"other case", L"Twin"},
        {"a prefix", L"twi"},
        {"longer", L"twins"},
        {"empty", L""},
        {"unknown", L"nothing"},
    };
    // Both overloads are run on each name, since each could have a comparison of its own.
    for (const Case& c : cases) {
        EXPECT_FALSE(tree.top->GetEntity(c.entity)) << c.name;
        EXPECT_FALSE(tree.top->GetEntity(String(c.entity))) << c.name;
    }
    // Here the name does exist and only the class is wrong, so the search must end empty rather
    // than return an entity of another kind.
    EXPECT_FALSE(tree.top->GetSubLayout(L"inner")) << "a fill is no sub-layout";
    EXPECT_FALSE(tree.top->GetTextEntity(L"inner"));
    EXPECT_FALSE(tree.top->GetEntity<qx::layout::HelperPoint>(L"inner"));
    // There are two entities of this name in the tree, both fills, so passing over the first does
    // not turn up a match further on.
    EXPECT_FALSE(tree.top->GetEntity<qx::layout::MutableText>(L"deepest"));
}

TEST(LayoutLookup, TheWideStringFormsAgreeWithThePointerForms)
{
    Tree tree;
    // Several pairs are misses in both forms, such as "inner" asked for as a sub-layout; agreement
    // on finding nothing counts too.
    for (const wchar_t* name : {L"twin", L"inner", L"deepest", L"down", L"same"}) {
        const String s(name);
        EXPECT_EQ(tree.top->GetEntity(s), tree.top->GetEntity(name)) << s;
        EXPECT_EQ(tree.top->GetColoredEntity(s), tree.top->GetColoredEntity(name)) << s;
        EXPECT_EQ(tree.top->GetImageRegion(s), tree.top->GetImageRegion(name)) << s;
        EXPECT_EQ(tree.top->GetSubLayout(s), tree.top->GetSubLayout(name)) << s;
        EXPECT_EQ(tree.top->GetTextEntity(s), tree.top->GetTextEntity(name)) << s;
    }
    // A name with a character past a NUL is compared whole.
    const String withNul(L"tw\0in", 5);
    // The length was given explicitly, because a string built from the pointer alone would end at
    // the NUL.
    EXPECT_FALSE(tree.top->GetEntity(withNul));
}

TEST(LayoutLookup, ANullNameIsRefusedWithALogLine)
{
    Tree tree;
    const layouttest::LayoutChannelOn on;
    const std::string log = qx::testsupport::CapturedStderr([&] {
        // The cast picks the overload that takes a pointer, since a bare nullptr does not say
        // which form is meant.
        EXPECT_FALSE(tree.top->GetEntity(static_cast<const wchar_t*>(nullptr)));
        // A setter goes through the same lookup, so a null name must leave it with nothing to
        // change and not crash.
        tree.top->SetEntityVisible(static_cast<const wchar_t*>(nullptr), false);
    });
    // The line carries the layout's own name, TOP, which tells a reader of the log where the bad
    // call was made.
    EXPECT_NE(log.find("InternalFind: refused, !name: layout TOP"), std::string::npos) << log;
}

TEST(LayoutLookup, SettersChangeTheEntityTheNameFinds)
{
    Tree tree;
    Layout& top = *tree.top;
    // Called on the outer layout but read back from the first sub-layout, to show that setters
    // search as deep as the lookups do.
    top.SetEntityVisible(L"inner", false);
    EXPECT_FALSE(tree.first->GetEntity(L"inner")->visible);
    top.SetEntityVisible(String(L"inner"), true);
    EXPECT_TRUE(tree.first->GetEntity(L"inner")->visible);

    // One factor sets both axes and marks the entity as transformed.
    top.SetEntityScale(L"same", 2.0f);
    const boost::shared_ptr<Entity> same = top.GetEntity(L"same");
    EXPECT_EQ(same->scaleX, 2.0f);
    EXPECT_EQ(same->scaleY, 2.0f);
    EXPECT_TRUE(same->transformed);
    EXPECT_EQ(top.GetEntities()[4]->scaleX, 1.0f) << "the second of the name is untouched";

    // Moved off its default of 0.5, so that the short form of the rotation call can be seen to
    // leave the pivot alone and the long form to replace it.
    same->pivotX = 0.1f;
    top.SetEntityRotation(L"same", 0.5f);
    EXPECT_EQ(same->rotation, 0.5f);
    EXPECT_EQ(same->pivotX, 0.1f) << "the pivot stays";
    top.SetEntityRotation(L"same", 0.25f, 0.0f, 1.0f);
    EXPECT_EQ(same->rotation, 0.25f);
    EXPECT_EQ(same->pivotX, 0.0f);
    EXPECT_EQ(same->pivotY, 1.0f);

    const auto image = top.GetImageRegion(L"twin");
    // Moved away from the centre first; otherwise the 0.5 expected below would hold even if the
    // call never touched the pivot.
    image->pivotX = 0.0f;
    top.SetImageRotation(L"twin", 1.0f);
    EXPECT_EQ(image->rotation, 1.0f);
    EXPECT_TRUE(image->transformed);
    EXPECT_EQ(image->pivotX, 0.5f) << "an image turns about its centre";
    // The outer "twin" comes first in the search but is a text, so the image call passes over it
    // and must not turn it by mistake.
    EXPECT_EQ(top.GetEntity(L"twin")->rotation, 0.0f) << "the text of the name is no image";

    top.SetColoredEntityColor(L"inner", Color::RED);
    EXPECT_EQ(tree.first->GetColoredEntity(L"inner")->color, Color::RED);
    top.SetColoredEntityColor(String(L"inner"), Color::GREEN);
    // Only the alpha changes: the green set just before keeps its channels and becomes (0, 255, 0,
    // 9).
    top.SetColoredEntityAlpha(L"inner", 9);
    EXPECT_EQ(tree.first->GetColoredEntity(L"inner")->color, Color(0, 255, 0, 9));

    top.SetMutableText(L"twin", L"changed");
    EXPECT_EQ(top.GetTextEntity(L"twin")->GetString(), String(L"changed"));
    top.SetMutableText(String(L"twin"), L"again");
    EXPECT_EQ(top.GetTextEntity(L"twin")->GetString(), String(L"again"));

    // Names that find nothing change nothing and do not fail.
    top.SetEntityScale(L"nothing", 3.0f);
    // The name exists but belongs to another class, which is treated like a missing name.
    top.SetMutableText(L"inner", L"a fill has no text");
    top.SetColoredEntityColor(L"down", Color::RED);
    top.SetImageRotation(L"inner", 1.0f);
    EXPECT_EQ(tree.first->GetEntity(L"inner")->rotation, 0.0f);
}

TEST(LayoutLookup, ValuesThatAreNotFiniteAreRefusedWithALogLine)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        const char* name;
        std::function<void(Layout&)> call;
        const char* line;
    };
    // The pivot row passes a valid angle of 1 along with the bad pivot. The rotation must still
    // read 0 afterwards, so the arguments are checked before any of them is stored.
    const Case cases[] = {
        {"scale NaN", [&](Layout& l) { l.SetEntityScale(L"same", nan); }, "SetEntityScale: refused, not finite"},
        {"rotation infinity", [&](Layout& l) { l.SetEntityRotation(L"same", inf); },
         "SetEntityRotation: refused, not finite"},
        {"pivot NaN", [&](Layout& l) { l.SetEntityRotation(L"same", 1, nan, 0); },
         "SetEntityRotation: refused, not finite"},
        {"image rotation NaN", [&](Layout& l) { l.SetImageRotation(L"twin", nan); },
         "SetImageRotation: refused, not finite"},
    };
    for (const Case& c : cases) {
        // A new tree for each case, so that the default values checked below cannot be the remains
        // of another row.
        Tree tree;
        // Declared outside the inner block so that the text outlives the channel guard, which ends
        // before the checks begin.
        std::string log;
        {
            const layouttest::LayoutChannelOn on;
            log = qx::testsupport::CapturedStderr([&] { c.call(*tree.top); });
        }
        EXPECT_NE(log.find(c.line), std::string::npos) << c.name << ": " << log;
        for (const wchar_t* name : {L"same", L"twin"}) {
            const auto entity = tree.top->GetEntity(name);
            EXPECT_FALSE(entity->transformed) << c.name;
            EXPECT_EQ(entity->scaleX, 1.0f) << c.name;
            EXPECT_EQ(entity->rotation, 0.0f) << c.name;
            EXPECT_EQ(entity->pivotX, 0.5f) << c.name;
        }
    }
}

TEST(LayoutLookup, RectanglesAndPositionsInAnArea)
{
    // The anchors cover the right edge, the middle and the far corner, so origin, size and offset
    // all enter the results.
    const auto layout = LayoutBuilder()
                            .Fill(L"box", At(-30, 10, 1, 0), At(-10, 30, 1, 0))
                            .Image(L"icon", L"a", At(5, 6, 0.5f, 0.5f), 16, 8)
                            .Point(L"spot", At(1, 2, 1, 1))
                            .Build();
    // Left is 10 + 200 - 30 = 180 and right 10 + 200 - 10 = 200, which gives the width of 20; the
    // top is 20 + 10 = 30.
    EXPECT_EQ(layout->GetEntityRect(L"box", 10, 20, 200, 100), BaseRectangle<float>(180, 30, 20, 20));
    // An image has one vertex, so its size is its hit box: 10 + 100 + 5 = 115 and 20 + 50 + 6 =
    // 76, then 16 by 8.
    EXPECT_EQ(layout->GetEntityRect(String(L"icon"), 10, 20, 200, 100), BaseRectangle<float>(115, 76, 16, 8));
    EXPECT_EQ(layout->GetEntityRect(L"spot", 10, 20, 200, 100), BaseRectangle<float>(211, 122, 0, 0));
    // A missing name gives the same default rectangle as a refused call, so the result alone does
    // not tell the two apart.
    EXPECT_EQ(layout->GetEntityRect(L"nothing", 10, 20, 200, 100), BaseRectangle<float>());

    const Layout::Point box = layout->GetEntityPosition(L"box", 10, 20, 200, 100);
    EXPECT_EQ(box.getX(), 180.0f);
    EXPECT_EQ(box.getY(), 30.0f);
    const Layout::Point none = layout->GetEntityPosition(L"nothing", 10, 20, 200, 100);
    EXPECT_EQ(none.getX(), 0.0f);
    EXPECT_EQ(none.getY(), 0.0f);

    // A moved entity reports where it is now.
    layout->GetEntity(L"box")->SetAnchorOffset(-0.5f, 0.25f);
    // The offsets are fractions of the area: -0.5 * 200 moves x from 180 to 80 and 0.25 * 100
    // moves y from 30 to 55. The size is unchanged.
    EXPECT_EQ(layout->GetEntityRect(L"box", 10, 20, 200, 100), BaseRectangle<float>(80, 55, 20, 20));

    const float nan = std::numeric_limits<float>::quiet_NaN();
    const layouttest::LayoutChannelOn on;
    const std::string log = qx::testsupport::CapturedStderr([&] {
        // The NaN is in the area's width here and in its y in the next call; neither may spread
        // into the result.
        EXPECT_EQ(layout->GetEntityRect(L"box", 0, 0, nan, 100), BaseRectangle<float>());
        EXPECT_EQ(layout->GetEntityPosition(L"box", 0, nan, 100, 100).getX(), 0.0f);
    });
    EXPECT_NE(log.find("GetEntityRect: refused, not finite"), std::string::npos) << log;
    EXPECT_NE(log.find("GetEntityPosition: refused, not finite"), std::string::npos) << log;
}

TEST(LayoutLookup, ACallbackIsRegisteredOnlyOnAnEntityTheNameFinds)
{
    Tree tree;
    int calls = 0;
    EXPECT_TRUE(tree.top->RegisterOnTapCallback(L"deepest", [&] { ++calls; }));
    // Registration follows the same search, so the callback lands on the entity in the first
    // sub-tree and the one of the same name in the second stays bare.
    EXPECT_TRUE(tree.deepest->GetEntity(L"deepest")->onTap);
    EXPECT_FALSE(tree.second->GetEntity(L"deepest")->onTap);
    EXPECT_TRUE(tree.top->RegisterOnTapCallback(String(L"deepest"), [&] { calls += 10; }));
    // Called directly, without any touch. A total of 11 would mean that both callbacks were kept.
    tree.deepest->GetEntity(L"deepest")->onTap();
    EXPECT_EQ(calls, 10) << "the later callback replaced the earlier";
    // The result is the caller's only sign of a misspelt name, as nothing is stored for later.
    EXPECT_FALSE(tree.top->RegisterOnTapCallback(L"nothing", [] {}));
    EXPECT_FALSE(tree.top->RegisterOnTapCallback(String(L"nothing"), [] {}));
}

}  // namespace
