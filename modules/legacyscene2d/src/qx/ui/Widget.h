#pragma once
// The base of the widget kit: a group node with a name, bounds and size
// constraints. Sizing runs bottom-up (UpdateSizeConstraints), placement
// top-down (SetBounds -> OnRepack). Bounds are in the hosting layer's
// coordinates, not the parent's. Game thread only.

#include "qx/BaseRectangle.h"
#include "qx/QXString.h"
#include "qx/scene2d/GroupBase.h"
#include "qx/ui/Constraint.h"

namespace qx::ui {

// The room a widget occupies in its container: its own size plus margins.
struct FrameConstraints {
    Constraint horizontal;
    Constraint vertical;
};

class Widget : public scene2d::GroupBase {
public:
    // No children, all constraints {0, 0}, bounds 0.
    explicit Widget(const String& name);
    ~Widget() override;

    // A layer-resize event sizes the whole subtree and takes the event's
    // rectangle {0, 0, width, height}, and is consumed; nothing else is.
    bool OnEvent(const Event& event) override;

    // Recomputes widthConstraint and heightConstraint (containers: of their
    // whole subtree). Nothing here.
    virtual void UpdateSizeConstraints();
    // bounds.x <= x < bounds.x + width, the same for y.
    virtual bool HitTest(int x, int y) const;
    // Places the children inside the new bounds. Nothing here.
    virtual void OnRepack(const BaseRectangle<int>& bounds);

    // Horizontal: widthConstraint + leftMargin + rightMargin; vertical:
    // heightConstraint + topMargin + bottomMargin.
    FrameConstraints GetFrameConstraints() const;
    // UpdateSizeConstraints, then OnRepack with the current bounds.
    void Repack();
    // OnRepack(r) first; then bounds = r at once, or, while the animation
    // has keyframes, a bounds value appended to its last keyframe.
    void SetBounds(const BaseRectangle<int>& r);

    Constraint leftMargin;
    Constraint topMargin;
    Constraint rightMargin;
    Constraint bottomMargin;
    Constraint widthConstraint;
    Constraint heightConstraint;
    // Identifies the widget in its click and value-change events.
    String name;
    BaseRectangle<int> bounds;
};

}  // namespace qx::ui
