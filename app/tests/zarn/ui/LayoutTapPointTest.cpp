// Where taps on named entities land (the hosts' "tap" and the tests'
// TapEntity): the centre of the rectangle the entity is drawn in, through
// sub-layouts and running slides; and layer points turned back into the
// device's, checked against the engine's own turn.

#include "zarn/ui/LayoutTapPoint.h"

#include <gtest/gtest.h>

#include <cmath>

#include <boost/make_shared.hpp>

#include "qx/Orientation.h"
#include "qx/layout/FillRect.h"
#include "qx/layout/Layout.h"
#include "qx/layout/SubLayout.h"

namespace {

using qx::layout::FillRect;
using qx::layout::Layout;
using qx::layout::SubLayout;

// Two corners from the area's top left.
template <class T>
boost::shared_ptr<T> Boxed(boost::shared_ptr<T> entity, const wchar_t* name, float left, float top, float right,
                           float bottom)
{
    entity->SetId(name);
    entity->vertices.resize(2);
    entity->vertices[0].x = left;
    entity->vertices[0].y = top;
    entity->vertices[1].x = right;
    entity->vertices[1].y = bottom;
    return entity;
}

// A screen: OK at (10, 20) to (50, 40); PANEL (100, 100) to (300, 200)
// holding INNER at (20, 10) to (60, 30) of its box and a sub-layout ROW
// holding LEAF; HIDDEN not visible.
struct Screen {
    boost::shared_ptr<Layout> layout = boost::make_shared<Layout>();
    boost::shared_ptr<Layout> panel = boost::make_shared<Layout>();
    boost::shared_ptr<Layout> row = boost::make_shared<Layout>();
    boost::shared_ptr<SubLayout> panelEntity;

    Screen()
    {
        layout->SetId(L"SCREEN");
        row->GetEntities().push_back(Boxed(boost::make_shared<FillRect>(), L"LEAF", 0, 0, 10, 10));
        panel->GetEntities().push_back(Boxed(boost::make_shared<FillRect>(), L"INNER", 20, 10, 60, 30));
        panel->GetEntities().push_back(Boxed(boost::make_shared<SubLayout>(row), L"ROW", 100, 50, 140, 90));
        panelEntity = Boxed(boost::make_shared<SubLayout>(panel), L"PANEL", 100, 100, 300, 200);
        layout->GetEntities().push_back(Boxed(boost::make_shared<FillRect>(), L"OK", 10, 20, 50, 40));
        layout->GetEntities().push_back(panelEntity);
        layout->GetEntities().push_back(Boxed(boost::make_shared<SubLayout>(boost::shared_ptr<Layout>()), L"EMPTY",
                                              0, 0, 5, 5));
        const auto hidden = Boxed(boost::make_shared<FillRect>(), L"HIDDEN", 0, 0, 4, 4);
        hidden->visible = false;
        layout->GetEntities().push_back(hidden);
    }
};

TEST(LayoutTapPointTest, TheCentreOfTheNamedEntityThroughSubLayoutsAndSlides)
{
    Screen screen;
    const struct {
        const wchar_t* path;
        bool found;
        float x, y;
    } cases[] = {
        {L"OK", true, 30, 30},
        {L"PANEL", true, 200, 150},
        {L"PANEL/INNER", true, 140, 120},      // (120, 110) to (160, 130)
        {L"PANEL/ROW/LEAF", true, 205, 155},   // ROW at (200, 150)
        {L"INNER", false, 0, 0},               // only through PANEL, whose box it lies in
        {L"NOTHING", false, 0, 0},
        {L"PANEL/NOTHING", false, 0, 0},
        {L"OK/INNER", false, 0, 0},            // OK holds no layout
        {L"EMPTY/X", false, 0, 0},             // a sub-layout without one
        {L"HIDDEN", false, 0, 0},
        {L"", false, 0, 0},
        {L"PANEL/", false, 0, 0},
        {L"/OK", false, 0, 0},
        {L"PANEL//INNER", false, 0, 0},
    };
    for (const auto& c : cases) {
        float x = -7.0f, y = -7.0f;
        EXPECT_EQ(c.found, zarn::ui::FindEntityCentre(*screen.layout, c.path, qx::BaseRectangle<float>(0, 0, 1024, 768),
                                                      x, y))
            << qx::StringToStdString(c.path);
        EXPECT_FLOAT_EQ(c.found ? c.x : -7.0f, x) << qx::StringToStdString(c.path);
        EXPECT_FLOAT_EQ(c.found ? c.y : -7.0f, y) << qx::StringToStdString(c.path);
    }
    // A panel half way through a slide from the left, in an area that
    // does not start at the origin: where it is drawn now.
    screen.panelEntity->SetAnchorOffset(-0.5f, 0.0f);
    float x = 0.0f, y = 0.0f;
    ASSERT_TRUE(zarn::ui::FindEntityCentre(*screen.layout, L"PANEL/INNER", qx::BaseRectangle<float>(8, 4, 1024, 768),
                                           x, y));
    EXPECT_FLOAT_EQ(8 + 140 - 512, x);
    EXPECT_FLOAT_EQ(4 + 120, y);
}

// Every angle the platform uses: the device point the helper gives turns,
// by the engine's own Orientation::Transform, back into the layer point.
TEST(LayoutTapPointTest, LayerPointsTurnBackIntoTheDevicesPoints)
{
    const struct {
        int32_t angle;
        int32_t x, y;
    } cases[] = {
        {0, 100, 200}, {90, 888, 704}, {90, 0, 0}, {-90, 888, 704}, {-90, 1023, 1}, {180, 5, 1000},
    };
    for (const auto& c : cases) {
        const auto orientation = boost::make_shared<qx::Orientation>(768, 1024, c.angle);
        float deviceX = 0.0f, deviceY = 0.0f;
        zarn::ui::LayerPointToDevice(orientation, static_cast<float>(c.x), static_cast<float>(c.y), deviceX, deviceY);
        int32_t x = static_cast<int32_t>(deviceX), y = static_cast<int32_t>(deviceY);
        orientation->Transform(x, y);
        EXPECT_EQ(c.x, x) << c.angle;
        EXPECT_EQ(c.y, y) << c.angle;
    }
    float x = 0.0f, y = 0.0f;
    zarn::ui::LayerPointToDevice(boost::shared_ptr<qx::Orientation>(), 3.5f, 4.5f, x, y);
    EXPECT_FLOAT_EQ(3.5f, x);
    EXPECT_FLOAT_EQ(4.5f, y);
}

}  // namespace
