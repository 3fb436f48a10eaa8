#pragma once
// The one algorithm behind HBox and VBox, written once over an orientation
// that names the main axis (children follow one another along it) and the
// cross axis (each child gets the whole of it). Internal to the kit.
//
// The arithmetic mixes float and int on purpose and in a fixed order: the
// main axis shares the spare room by a float scale, the cross axis by an
// integer quotient, and every position and size is truncated toward zero.
// Layouts made for the device depend on those exact points.

#include <algorithm>
#include <cstdint>

#include "qx/BaseRectangle.h"
#include "qx/scene2d/Node.h"
#include "qx/ui/Constraint.h"
#include "qx/ui/UILog.h"
#include "qx/ui/Widget.h"

namespace qx::ui::detail {

struct HorizontalOrientation {
    static Constraint& MainSize(Widget& w) { return w.widthConstraint; }
    static Constraint& CrossSize(Widget& w) { return w.heightConstraint; }
    static const Constraint& MainSize(const Widget& w) { return w.widthConstraint; }
    static const Constraint& CrossSize(const Widget& w) { return w.heightConstraint; }
    static const Constraint& MainLeadMargin(const Widget& w) { return w.leftMargin; }
    static const Constraint& CrossLeadMargin(const Widget& w) { return w.topMargin; }
    static const Constraint& Main(const FrameConstraints& f) { return f.horizontal; }
    static const Constraint& Cross(const FrameConstraints& f) { return f.vertical; }
    static int MainPosition(const BaseRectangle<int>& r) { return r.x; }
    static int MainExtent(const BaseRectangle<int>& r) { return r.width; }
    static int CrossPosition(const BaseRectangle<int>& r) { return r.y; }
    static int CrossExtent(const BaseRectangle<int>& r) { return r.height; }
    static BaseRectangle<int> Rectangle(int mainPosition, int mainExtent, int crossPosition, int crossExtent)
    {
        return BaseRectangle<int>(mainPosition, crossPosition, mainExtent, crossExtent);
    }
};

struct VerticalOrientation {
    static Constraint& MainSize(Widget& w) { return w.heightConstraint; }
    static Constraint& CrossSize(Widget& w) { return w.widthConstraint; }
    static const Constraint& MainSize(const Widget& w) { return w.heightConstraint; }
    static const Constraint& CrossSize(const Widget& w) { return w.widthConstraint; }
    static const Constraint& MainLeadMargin(const Widget& w) { return w.topMargin; }
    static const Constraint& CrossLeadMargin(const Widget& w) { return w.leftMargin; }
    static const Constraint& Main(const FrameConstraints& f) { return f.vertical; }
    static const Constraint& Cross(const FrameConstraints& f) { return f.horizontal; }
    static int MainPosition(const BaseRectangle<int>& r) { return r.y; }
    static int MainExtent(const BaseRectangle<int>& r) { return r.height; }
    static int CrossPosition(const BaseRectangle<int>& r) { return r.x; }
    static int CrossExtent(const BaseRectangle<int>& r) { return r.width; }
    static BaseRectangle<int> Rectangle(int mainPosition, int mainExtent, int crossPosition, int crossExtent)
    {
        return BaseRectangle<int>(crossPosition, mainPosition, crossExtent, mainExtent);
    }
};

// Sizing, per child: the child's subtree first, then its frame is added
// along the main axis and widens the box's cross base to the largest.
template <class Orientation>
struct BoxLayoutUpdateSizeConstraints {
    Widget* box;

    void operator()(const scene2d::NodePtr& node) const
    {
        auto* child = dynamic_cast<Widget*>(node.get());
        if (child == nullptr)
            return;
        child->UpdateSizeConstraints();
        const FrameConstraints frame = child->GetFrameConstraints();
        Constraint& main = Orientation::MainSize(*box);
        main = main + Orientation::Main(frame);
        Constraint& cross = Orientation::CrossSize(*box);
        cross.base = std::max(cross.base, Orientation::Cross(frame).base);
    }
};

// Placement, first pass: the main-axis frames of all widget children.
template <class Orientation>
struct Accumulate {
    Constraint* total;

    void operator()(const scene2d::NodePtr& node) const
    {
        const auto* child = dynamic_cast<const Widget*>(node.get());
        if (child != nullptr)
            *total = *total + Orientation::Main(child->GetFrameConstraints());
    }
};

// Placement, second pass: each widget child gets its rectangle at the
// cursor, and the cursor moves past the child's whole frame.
template <class Orientation>
struct Pack {
    struct State {
        BaseRectangle<int> bounds;
        float scale;  // extra points per unit of main-axis stretch; negative when short of room
        int cursor;   // main-axis position of the next frame
    };

    State* state;

    void operator()(const scene2d::NodePtr& node) const
    {
        auto* child = dynamic_cast<Widget*>(node.get());
        if (child == nullptr)
            return;
        const BaseRectangle<int>& r = state->bounds;
        const float scale = state->scale;
        const FrameConstraints frame = child->GetFrameConstraints();
        const Constraint& mainFrame = Orientation::Main(frame);
        const Constraint& crossFrame = Orientation::Cross(frame);

        // Integer division here, unlike the main axis: a cross factor of
        // 50.5 is 50. Taken in 64 bits so a hostile extent cannot overflow.
        float cross = 0.0f;
        if (crossFrame.stretch != 0)
            cross = static_cast<float>((static_cast<int64_t>(Orientation::CrossExtent(r)) - crossFrame.base) /
                                       crossFrame.stretch);

        const Constraint& mainLead = Orientation::MainLeadMargin(*child);
        const Constraint& mainSize = Orientation::MainSize(*child);
        const Constraint& crossLead = Orientation::CrossLeadMargin(*child);
        const Constraint& crossSize = Orientation::CrossSize(*child);
        const int mainPosition = TruncateToInt(static_cast<float>(mainLead.base + static_cast<int64_t>(state->cursor)) +
                                               static_cast<float>(mainLead.stretch) * scale);
        const int mainExtent =
            TruncateToInt(static_cast<float>(mainSize.base) + static_cast<float>(mainSize.stretch) * scale);
        const int crossPosition =
            TruncateToInt(static_cast<float>(crossLead.base + static_cast<int64_t>(Orientation::CrossPosition(r))) +
                          cross * static_cast<float>(crossLead.stretch));
        const int crossExtent =
            TruncateToInt(static_cast<float>(crossSize.base) + cross * static_cast<float>(crossSize.stretch));

        child->SetBounds(Orientation::Rectangle(mainPosition, mainExtent, crossPosition, crossExtent));

        state->cursor = TruncateToInt((static_cast<float>(mainFrame.base) + static_cast<float>(state->cursor)) +
                                      static_cast<float>(mainFrame.stretch) * scale);
    }
};

template <class Orientation>
struct BoxLayout {
    static void UpdateSizeConstraints(Widget& box)
    {
        // The cross stretch is the owner's to set; the rest is recomputed.
        Orientation::MainSize(box) = Constraint();
        Orientation::CrossSize(box).base = 0;
        box.ForEach(BoxLayoutUpdateSizeConstraints<Orientation>{&box});
    }

    static void Repack(Widget& box, const BaseRectangle<int>& r)
    {
        Constraint total;
        box.ForEach(Accumulate<Orientation>{&total});

        typename Pack<Orientation>::State state{r, 0.0f, Orientation::MainPosition(r)};
        if (total.stretch != 0)
            state.scale = static_cast<float>(static_cast<int64_t>(Orientation::MainExtent(r)) - total.base) /
                          static_cast<float>(total.stretch);
        box.ForEach(Pack<Orientation>{&state});
    }
};

}  // namespace qx::ui::detail
