/*
 * Checks that a DiscBacking finds the disc inside a countdown layout and then turns and shifts the
 * right parts of it. The builders assemble small entity trees in memory, and a test hands one to
 * SetLayout, calls the rotation and offset setters, and reads the outcome from the entities, which
 * it looks up by id. The setters act on the layout given last, so SetLayout comes first wherever
 * an effect is expected. The second test covers calls with no disc to act on.
 */
#include "zarn/ui/DiscBacking.h"

#include <gtest/gtest.h>

#include <string>

#include <boost/make_shared.hpp>

#include "qx/layout/FillRect.h"
#include "qx/layout/ImageRegion.h"
#include "qx/layout/Layout.h"
#include "qx/layout/SubLayout.h"

namespace zarn {
namespace ui {
namespace disctest {

using qx::layout::Entity;
using qx::layout::Layout;

// Returns the pointer it was given, so the makers below can build, name and size an entity in one
// expression.
boost::shared_ptr<Entity> Box(const boost::shared_ptr<Entity>& entity, const wchar_t* id)
{
    entity->SetId(id);
    entity->vertices.resize(2);
    entity->vertices[1].x = 100.0f;
    entity->vertices[1].y = 100.0f;
    return entity;
}

boost::shared_ptr<Layout> MakeLayout(const wchar_t* id, std::initializer_list<boost::shared_ptr<Entity>> entities)
{
    auto layout = boost::make_shared<Layout>();
    layout->SetId(id);
    for (const auto& e : entities)
        layout->GetEntities().push_back(e);
    return layout;
}

boost::shared_ptr<Entity> Fill(const wchar_t* id)
{
    return Box(boost::make_shared<qx::layout::FillRect>(), id);
}

boost::shared_ptr<Entity> Image(const wchar_t* id)
{
    return Box(boost::make_shared<qx::layout::ImageRegion>(qx::String(L"disc")), id);
}

boost::shared_ptr<Entity> Sub(const wchar_t* id, const boost::shared_ptr<Layout>& layout)
{
    return Box(boost::make_shared<qx::layout::SubLayout>(layout), id);
}

// A countdown layout holding one disc; the cop disc with or without its
// star ring.
boost::shared_ptr<Layout> Countdown(const wchar_t* disc, bool stars)
{
    // The four parts each disc has. The star ring is appended after them only when asked for, so a
    // lookup of its id can come up empty.
    auto parts = MakeLayout(L"DISC", {Image(L"UI_DISC_BG_HUD"), Image(L"DISC_BG"), Image(L"DISC_NUMBERS"),
                                      Image(L"DISC_LOGO")});
    if (stars)
        parts->GetEntities().push_back(Sub(L"DISC_STARS_HUD", MakeLayout(L"STARS", {Fill(L"STAR")})));
    // "NUMBER" sits beside the disc, not in it, as a control: it must stay put when the disc
    // moves.
    return MakeLayout(L"COUNTDOWN", {Fill(L"NUMBER"), Sub(disc, parts)});
}

TEST(DiscBackingTest, TheDiscTurnsItsFaceAndRingWhileTheLogoStaysUpright)
{
    struct Case {
        const char* what;
        const wchar_t* disc;
        bool stars;
        const wchar_t* turned;    // the ring that turns
        // Null when the numbers themselves are the ring that turns; their pivot is checked then
        // instead.
        const wchar_t* untouched;
    };
    // The third case shows that the ring is chosen by the presence of the stars, not by the disc's
    // id.
    const Case cases[] = {
        {"cop disc", L"DISC_COP", true, L"DISC_STARS_HUD", L"DISC_NUMBERS"},
        {"racer disc", L"DISC_RACER", false, L"DISC_NUMBERS", nullptr},
        {"cop disc without stars", L"DISC_COP", false, L"DISC_NUMBERS", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto countdown = Countdown(c.disc, c.stars);
        DiscBacking backing;
        backing.SetLayout(countdown);
        ASSERT_TRUE(backing.GetDiscLayout());
        EXPECT_EQ(c.stars, static_cast<bool>(backing.GetStarsLayout()));
        const auto& disc = *backing.GetDiscLayout();
        // A rotation other than zero is put in first, so the zero expected below proves that the
        // logo is set upright and not merely left alone.
        disc.GetEntity(L"DISC_LOGO")->rotation = 0.5f;
        backing.SetCountdownRotation(1.25f);
        EXPECT_FLOAT_EQ(1.25f, disc.GetEntity(L"DISC_BG")->rotation);
        EXPECT_FLOAT_EQ(0.5f, disc.GetEntity(L"DISC_BG")->pivotY);
        EXPECT_FLOAT_EQ(0.0f, disc.GetEntity(L"DISC_LOGO")->rotation);
        EXPECT_FLOAT_EQ(1.25f, disc.GetEntity(c.turned)->rotation);
        EXPECT_FLOAT_EQ(0.0f, disc.GetEntity(L"UI_DISC_BG_HUD")->rotation) << "the plate never turns";
        // With stars the numbers must keep still; without them they turn, about a pivot of 0.568
        // where the face has 0.5.
        if (c.untouched) {
            EXPECT_FLOAT_EQ(0.0f, disc.GetEntity(c.untouched)->rotation);
        } else {
            EXPECT_FLOAT_EQ(0.568f, disc.GetEntity(L"DISC_NUMBERS")->pivotY);
        }

        backing.SetLayoutOffset(0.25f, -0.5f);
        // The logo and the plate do not turn with the disc but must shift with it, so both are in
        // this list.
        for (const wchar_t* part : {L"DISC_BG", L"DISC_LOGO", L"UI_DISC_BG_HUD", c.turned}) {
            EXPECT_FLOAT_EQ(0.25f, disc.GetEntity(part)->GetAnchorOffsetX()) << qx::StringToStdString(part);
            EXPECT_FLOAT_EQ(-0.5f, disc.GetEntity(part)->GetAnchorOffsetY()) << qx::StringToStdString(part);
        }
        if (c.untouched) {
            EXPECT_FLOAT_EQ(0.0f, disc.GetEntity(c.untouched)->GetAnchorOffsetX());
        }
        EXPECT_FLOAT_EQ(0.0f, countdown->GetEntity(L"NUMBER")->GetAnchorOffsetX()) << "only the disc moves";
    }
}

TEST(DiscBackingTest, WithoutADiscEveryCallDoesNothing)
{
    DiscBacking backing;
    // No layout has been set yet; getting past these two calls is the whole check.
    backing.SetCountdownRotation(1.0f);
    backing.SetLayoutOffset(1.0f, 1.0f);
    // "DISC_BG" lies directly in the countdown here, with no disc layout around it, so it must not
    // be taken for a disc's face.
    const auto bare = MakeLayout(L"COUNTDOWN", {Fill(L"DISC_BG")});
    for (const boost::shared_ptr<Layout>& layout : {boost::shared_ptr<Layout>(), bare}) {
        // A real disc is set at the start of each round, so that the empty result below comes from
        // the second SetLayout.
        backing.SetLayout(Countdown(L"DISC_RACER", false));
        ASSERT_TRUE(backing.GetDiscLayout());
        backing.SetLayout(layout);
        EXPECT_FALSE(backing.GetDiscLayout()) << "the old disc is forgotten";
        backing.SetCountdownRotation(1.0f);
        backing.SetLayoutOffset(1.0f, 1.0f);
    }
    EXPECT_FLOAT_EQ(0.0f, bare->GetEntity(L"DISC_BG")->rotation);
    EXPECT_FLOAT_EQ(0.0f, bare->GetEntity(L"DISC_BG")->GetAnchorOffsetX());
}

}  // namespace disctest
}  // namespace ui
}  // namespace zarn
