#pragma once
// A clipped, scrolling column (or row) of equal rows, each drawn from its
// own copy of one row sub-layout. The list follows a dragging finger (at
// half speed past either end), glides on after a flick with friction
// (4 per second), springs back at 5 times the overshoot per second, and
// slides in from 20 views away when made. A touch is a possible tap until
// it moves more than 3 pixels; then it is a drag and the rows get one
// pointer cancel (so they drop their pressed look) and nothing more of it.
//
//     List list(List::kVertical, viewRect, pack, firstRowRect);
//     list.AddItem(boost::make_shared<TimeboardListItem>(...));
//     // every frame: list.OnUpdate(step); list.OnDraw(graphics);
//     // every event: list.OnEvent(event);
//
// Rows without a sub-layout are counted and positioned but draw nothing.
// Owned by its screen through boost::shared_ptr, like its rows. Game thread
// only.

#include <cstdint>
#include <vector>

#include <boost/function.hpp>
#include <boost/shared_ptr.hpp>

#include "qx/BaseRectangle.h"
#include "qx/Color.h"
#include "qx/QXString.h"

namespace qx {
class Event;
class SpriteGraphics;
class TexturePack;
class Timestep;
namespace layout {
class Entity;
class MutableText;
class SubLayout;
}  // namespace layout
}  // namespace qx

namespace zarn {
namespace ui {

class ListItem {
public:
    // Keeps its own duplicate of the entity when that is a sub-layout.
    ListItem(const boost::shared_ptr<qx::layout::Entity>& subLayout, const qx::BaseRectangle<float>& itemRect,
             const qx::BaseRectangle<float>& clipRect);
    virtual ~ListItem();
    ListItem(const ListItem&) = delete;
    ListItem& operator=(const ListItem&) = delete;

    virtual bool OnEvent(const qx::Event& event) = 0;
    // Advances the row's layout (scrolling texts).
    virtual void OnUpdate(const qx::Timestep& step);

    const boost::shared_ptr<qx::layout::SubLayout>& GetSubLayout() const { return m_SubLayout; }
    float GetDrawnOffsetX() const { return m_DrawnX; }
    float GetDrawnOffsetY() const { return m_DrawnY; }
    void SetDrawnOffset(float x, float y);
    const qx::BaseRectangle<float>& GetItemRect() const { return m_ItemRect; }
    const qx::BaseRectangle<float>& GetClipRect() const { return m_ClipRect; }
    int32_t GetIndex() const { return m_Index; }
    void SetIndex(int32_t index) { m_Index = index; }

protected:
    // The point lies in the item rectangle moved to where the row was drawn.
    bool IsInside(float x, float y) const;
    boost::shared_ptr<qx::layout::MutableText> InternalFindText(const qx::String& name) const;

    boost::shared_ptr<qx::layout::SubLayout> m_SubLayout;
    float m_DrawnX = 0.0f;
    float m_DrawnY = 0.0f;
    qx::BaseRectangle<float> m_ItemRect;
    qx::BaseRectangle<float> m_ClipRect;
    int32_t m_Index = -1;
};

// A leaderboard row: five texts and a tap callback (the row index).
class TimeboardListItem : public ListItem {
public:
    typedef boost::function<bool(int32_t index)> TapCallback;

    TimeboardListItem(const boost::shared_ptr<qx::layout::Entity>& subLayout, const qx::BaseRectangle<float>& itemRect,
                      const qx::BaseRectangle<float>& clipRect, const qx::String& heading,
                      const qx::String& subHeading, const qx::String& value, const qx::String& subValue,
                      const qx::String& position, const TapCallback& callback);

    void SetHeadingText(const qx::String& text);
    void SetSubHeadingText(const qx::String& text);
    void SetValueText(const qx::String& text);
    void SetSubValueText(const qx::String& text);
    void SetPositionText(const qx::String& text);
    // A release on the row runs the callback; the result is the row's own.
    bool OnEvent(const qx::Event& event) override;

private:
    void InternalSetScrolling(const boost::shared_ptr<qx::layout::MutableText>& text, const qx::String& value);

    boost::shared_ptr<qx::layout::MutableText> m_Heading;
    boost::shared_ptr<qx::layout::MutableText> m_SubHeading;
    boost::shared_ptr<qx::layout::MutableText> m_Value;
    boost::shared_ptr<qx::layout::MutableText> m_SubValue;
    boost::shared_ptr<qx::layout::MutableText> m_Position;
    TapCallback m_Callback;
};

// A recommendation row: two texts, lit white while pressed, in the cop or
// racer colour at rest.
class RecommendsListItem : public ListItem {
public:
    typedef boost::function<bool(int32_t index)> TapCallback;

    RecommendsListItem(const boost::shared_ptr<qx::layout::Entity>& subLayout,
                       const qx::BaseRectangle<float>& itemRect, const qx::BaseRectangle<float>& clipRect,
                       const qx::String& heading, const qx::String& subHeading, bool cop, const TapCallback& callback);

    void SetHeadingText(const qx::String& text);
    void SetSubHeadingText(const qx::String& text);
    bool OnEvent(const qx::Event& event) override;
    bool IsPressed() const { return m_Pressed; }
    const qx::Color& GetRestColour() const { return m_RestColour; }

private:
    void InternalLight(bool pressed);

    boost::shared_ptr<qx::layout::MutableText> m_Heading;
    boost::shared_ptr<qx::layout::MutableText> m_SubHeading;
    qx::Color m_RestColour;
    bool m_Pressed = false;
    TapCallback m_Callback;
};

class List {
public:
    enum Flags : uint8_t { kHorizontal = 1, kVertical = 2, kScrollingSuspended = 4 };
    // A touch further than this on either axis is a drag.
    static constexpr int32_t kTapSlopPixels = 3;
    // Where a new list starts, in views.
    static constexpr float kSlideInViews = 20.0f;
    static constexpr float kSpringPerSecond = 5.0f;
    static constexpr float kFrictionPerSecond = 4.0f;

    List(uint8_t flags, const qx::BaseRectangle<float>& viewRect, const boost::shared_ptr<qx::TexturePack>& pack,
         const qx::BaseRectangle<float>& itemRect);
    List(const List&) = delete;
    List& operator=(const List&) = delete;

    void AddItem(const boost::shared_ptr<ListItem>& item);
    // Pointer events; true when the list used the event.
    bool OnEvent(const qx::Event& event);
    void OnUpdate(const qx::Timestep& step);
    void OnDraw(qx::SpriteGraphics& graphics);
    void SetUIColor(const qx::Color& colour);

    float GetScrollOffsetX() const { return m_OffsetX; }
    float GetScrollOffsetY() const { return m_OffsetY; }
    void SetScrollOffset(float x, float y);
    float GetVelocityX() const { return m_VelocityX; }
    float GetVelocityY() const { return m_VelocityY; }
    const qx::BaseRectangle<float>& GetContentRect() const { return m_ContentRect; }
    const qx::BaseRectangle<float>& GetItemRect() const { return m_ItemRect; }
    const std::vector<boost::shared_ptr<ListItem>>& GetItems() const { return m_Items; }
    int32_t GetActivePointer() const { return m_ActivePointer; }
    bool IsDragging() const { return m_Dragging; }
    uint8_t GetFlags() const { return m_Flags; }
    // The lowest offset allowed on each axis (the upper one is 0).
    float GetLowerBoundX() const;
    float GetLowerBoundY() const;

private:
    bool OnPointerPressEvent(int32_t x, int32_t y, int32_t pointer, const qx::Event& event);
    bool OnPointerMoveEvent(int32_t x, int32_t y, int32_t pointer, const qx::Event& event);
    bool OnPointerReleaseEvent(int32_t x, int32_t y, int32_t pointer, const qx::Event& event);
    bool OnPointerCancelEvent(int32_t pointer);
    bool InternalInView(int32_t x, int32_t y) const;
    bool InternalOutOfBoundsX() const;
    bool InternalOutOfBoundsY() const;
    void InternalToRows(const qx::Event& event);
    float InternalAxisVelocity(float offset, float lower, float velocity) const;

    qx::BaseRectangle<float> m_ViewRect;
    qx::BaseRectangle<float> m_ItemRect;
    qx::BaseRectangle<float> m_ContentRect;
    boost::shared_ptr<qx::TexturePack> m_Pack;
    float m_OffsetX = 0.0f;
    float m_OffsetY = 0.0f;
    float m_VelocityX = 0.0f;
    float m_VelocityY = 0.0f;
    std::vector<boost::shared_ptr<ListItem>> m_Items;
    int32_t m_LastStep = 0;
    uint8_t m_Flags;
    int32_t m_ActivePointer = -1;
    int32_t m_LastX = 0;
    int32_t m_LastY = 0;
    bool m_Dragging = false;
};

}  // namespace ui
}  // namespace zarn
