/*
 * Sends pointer events to a slider and checks the values it reports, which finger it follows and
 * how it works with its decorator. A position goes through the decorator to become a value, is
 * clamped into the range, and is reported only if it differs from the current one. The table's
 * runner checks each event's answer at once and the list of reports after the last step. The
 * remaining tests cover reports that go to a parent, the default decorator, and one that yields no
 * number.
 */
#include "qx/ui/Slider.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include <boost/core/null_deleter.hpp>
#include <boost/make_shared.hpp>

#include "WidgetTestKit.h"
#include "qx/ui/DefaultDecorator.h"
#include "support/Captured.h"

namespace {

using qx::ui::Slider;
using widgettest::Rect;

// A slider 230 high at the top of the layer, with the default look: the
// knob's centre travels from y = 15 (the maximum) to y = 215 (the minimum).
boost::shared_ptr<Slider> MakeSlider(float minimum, float maximum, float value)
{
    auto slider = boost::make_shared<Slider>(L"volume", minimum, maximum);
    slider->bounds = Rect(0, 0, 40, 230);
    // The start value is set before a test installs its handler, so it does not appear among the
    // reports.
    slider->SetValue(value);
    return slider;
}

using widgettest::PointerKind;

struct Step {
    PointerKind kind;
    int y;
    int pointer;
    bool consumed;
};

struct Case {
    const char* name;
    float minimum;
    float maximum;
    float start;
    std::vector<Step> steps;
    // The reported values in order, without repeats of the current value; an empty list means that
    // no report may come.
    std::vector<float> reported;
};

std::vector<Case> Cases()
{
    using S = PointerKind;
    // With a range from 10 to 0 the value is 10 - 10 * (215 - y) / 200. The press at y = 15 gives
    // 0, y = 500 gives 24.25 and is clamped to 10, and y = -100 gives -5.75 and is clamped to 0.
    // The move to -200 ends at 0 again and so adds no report, though it is consumed. In the last
    // case y = 230 is the first row below the bounds, which cover 0 to 229.
    return {
        {"the top of the travel is the maximum, the bottom the minimum",
         0, 1, 0.25f,
         {{S::Press, 15, 1, true}, {S::Move, 215, 1, true}, {S::Move, 115, 1, true}},
         {1.0f, 0.0f, 0.5f}},
        {"a range from 10 down to 0 clamps into [0, 10]",
         10, 0, 5,
         {{S::Press, 15, 1, true}, {S::Move, 500, 1, true}, {S::Move, -100, 1, true}, {S::Move, -200, 1, true}},
         {0.0f, 10.0f, 0.0f}},
        {"moves are followed outside the bounds and clamped",
         0, 1, 0.5f,
         {{S::Press, 115, 1, true}, {S::Move, -50, 1, true}, {S::Move, 400, 1, true}},
         {1.0f, 0.0f}},
        {"a press on the current value reports nothing but starts the drag",
         0, 1, 0.5f,
         {{S::Press, 115, 1, true}, {S::Move, 15, 1, true}},
         {1.0f}},
        {"a release reports nothing and ends the drag",
         0, 1, 0,
         {{S::Press, 15, 1, true}, {S::Release, 215, 1, true}, {S::Move, 215, 1, false}, {S::Release, 215, 1, false}},
         {1.0f}},
        {"other fingers are declined while one drags",
         0, 1, 0,
         {{S::Press, 15, 1, true}, {S::Press, 215, 2, false}, {S::Move, 215, 2, false}, {S::Release, 215, 2, false},
          {S::Cancel, 215, 2, false}, {S::Move, 115, 1, true}},
         {1.0f, 0.5f}},
        {"a cancel ends the drag without being consumed",
         0, 1, 0,
         {{S::Press, 15, 1, true}, {S::Cancel, 15, 1, false}, {S::Move, 215, 1, false}, {S::Press, 215, 2, true}},
         {1.0f, 0.0f}},
        {"a press outside is refused",
         0, 1, 0,
         {{S::Press, 230, 1, false}, {S::Move, 15, 1, false}},
         {}},
    };
}

TEST(Slider, TurnsOneFingersPositionIntoAClampedValue)
{
    for (const Case& c : Cases()) {
        auto slider = MakeSlider(c.minimum, c.maximum, c.start);
        std::vector<float> reported;
        slider->SetValueChangeHandler([&reported](float v) { reported.push_back(v); });
        int index = 0;
        for (const Step& s : c.steps) {
            const std::string where = std::string(c.name) + ", step " + std::to_string(index++);
            // All steps use x = 20, inside the width of 40, so y alone decides whether a press
            // lands on the slider.
            const bool consumed = widgettest::SendPointer(*slider, s.kind, 20, s.y, s.pointer);
            EXPECT_EQ(consumed, s.consumed) << where;
        }
        EXPECT_EQ(reported, c.reported) << c.name;
        // Without any report there is no last value to compare with, and back() on an empty list
        // would be undefined.
        if (!c.reported.empty()) {
            EXPECT_EQ(slider->GetValue(), c.reported.back()) << c.name;
        }
    }
}

TEST(Slider, WithoutAHandlerTheChangeBubblesUpWithNameAndValue)
{
    auto taker = boost::make_shared<widgettest::ReportTaker>();
    auto slider = MakeSlider(0, 1, 0);
    taker->AppendChild(slider);
    // The press alone reports: (215 - 115) / 200 = 0.5. Unlike a button's click, the change
    // arrives during the event, without an update.
    EXPECT_TRUE(taker->SendEvent(qx::PointerPressEvent(20, 115, 3)));
    ASSERT_EQ(taker->changes.size(), 1u);
    EXPECT_EQ(taker->changes[0].name, qx::String(L"volume"));
    EXPECT_EQ(taker->changes[0].value, 0.5f);
}

TEST(Slider, TheDecoratorSizesAndDrawsIt)
{
    Slider slider(L"s", 0, 1);
    EXPECT_EQ(slider.GetDecorator(), qx::ui::DefaultDecorator::GetDefaultDecorator());
    slider.UpdateSizeConstraints();
    // The width is the default knob's 40 with no stretch; the height starts at the knob's 30 and
    // may grow.
    EXPECT_EQ(slider.widthConstraint, qx::ui::Constraint(40, 0));
    EXPECT_EQ(slider.heightConstraint, qx::ui::Constraint(30, 1));

    // An empty decorator is refused: the slider keeps the one it has.
    const std::string log = qx::testsupport::CapturedStderr([&] { slider.SetDecorator({}); });
    EXPECT_NE(log.find("SetDecorator: refused"), std::string::npos) << log;
    EXPECT_EQ(slider.GetDecorator(), qx::ui::DefaultDecorator::GetDefaultDecorator());
}

// A decorator of the owner's that maps a point to no number: the value is
// kept and nothing is reported, but the finger still drags.
class NaNDecorator : public Slider::IDecorator {
public:
    virtual ~NaNDecorator() = default;
    // Comparisons with NaN are false, so a clamp built on them may let it through; the slider has
    // to test for it separately.
    float SliderPointToValue(const Slider&, int, int) override { return std::nanf(""); }
    void SliderDraw(const Slider&, qx::SpriteGraphics&) override {}
    void SliderUpdateSizeConstraints(Slider&) override {}
};

TEST(Slider, APointThatMapsToNoNumberChangesNothing)
{
    NaNDecorator decorator;
    auto slider = MakeSlider(0, 1, 0.5f);
    // The decorator lives on the stack, so the shared pointer must not delete it. It is declared
    // before the slider and therefore outlives the slider's use of it.
    slider->SetDecorator(boost::shared_ptr<Slider::IDecorator>(&decorator, boost::null_deleter()));
    int reports = 0;
    slider->SetValueChangeHandler([&reports](float) { ++reports; });
    bool consumed = false;
    const std::string log = qx::testsupport::CapturedStderr(
        [&] { consumed = slider->SendEvent(qx::PointerPressEvent(20, 100, 0)); });
    EXPECT_NE(log.find("refused"), std::string::npos) << log;
    EXPECT_TRUE(consumed);
    // 0 is a real finger, distinct from the -1 that stands for none, so the drag has started
    // although the value was refused.
    EXPECT_EQ(slider->GetPointerId(), 0);
    EXPECT_EQ(slider->GetValue(), 0.5f);
    EXPECT_EQ(reports, 0);
}

}  // namespace
