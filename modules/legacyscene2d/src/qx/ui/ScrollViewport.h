#pragma once
// Shows one content widget larger than itself and lets one finger drag it
// horizontally, vertically or both. Drawing is offset by the scroll
// position (no clip is set); pointer events are passed to the content
// translated into its coordinates; the first move of a finger inside a
// scrollable viewport becomes a drag that cancels what it had pressed.

#include "qx/PointerEvent.h"
#include "qx/ui/Widget.h"

namespace qx::ui {

class ScrollViewport : public Widget {
public:
    ScrollViewport(bool scrollHorizontal, bool scrollVertical);
    ~ScrollViewport() override;

    // Pointer events 1 to 4 go to their handlers; nothing else (not even a
    // layer resize) is handled.
    bool OnEvent(const Event& event) override;
    // Push, translate by the scroll position, the group's drawing, Pop.
    void OnDraw(SpriteGraphics& graphics) override;
    // The content's frame constraints; a scrolling axis needs {0, 1}.
    void UpdateSizeConstraints() override;
    // The content gets the viewport's own rectangle.
    void OnRepack(const BaseRectangle<int>& bounds) override;

    // Jumps, clamped per axis to [bounds size - content base, 0] (0 on an
    // axis that does not scroll or whose content fits).
    void SetScroll(int x, int y);

    bool OnPointerPressEvent(const PointerPressEvent& event);
    bool OnPointerMoveEvent(const PointerMoveEvent& event);
    bool OnPointerReleaseEvent(const PointerReleaseEvent& event);
    bool OnPointerCancelEvent(const PointerCancelEvent& event);

    int GetScrollX() const { return m_ScrollX; }
    int GetScrollY() const { return m_ScrollY; }
    // The dragging pointer, -1 for none.
    int GetDragPointerId() const { return m_DragPointerId; }
    const Constraint& GetContentWidth() const { return m_ContentWidth; }
    const Constraint& GetContentHeight() const { return m_ContentHeight; }

private:
    void UpdateSizeConstraintsChild(const scene2d::NodePtr& child);
    void OnRepackChild(const BaseRectangle<int>& bounds, const scene2d::NodePtr& child);

    bool m_ScrollHorizontal;
    bool m_ScrollVertical;
    int m_ScrollX;
    int m_ScrollY;
    int m_DragPointerId;
    int m_LastPointerX;
    int m_LastPointerY;
    Constraint m_ContentWidth;
    Constraint m_ContentHeight;
};

}  // namespace qx::ui
