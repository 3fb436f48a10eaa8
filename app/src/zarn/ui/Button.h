#pragma once
// The push button of the screens that do not use the layout's own tap
// callbacks (arrows of an arrow box, the minus and plus of a slider box,
// the halves of a toggle, tabs): bound to a sub-layout of the screen's
// layout, it hit-tests touches against it, shows the sub-layout's fill
// entities ("BTN_FILL_L", "BTN_FILL_M", "BTN_FILL_R") while pressed (or
// while selected, for a sticky button), recolours one down entity between
// the up colour and the down colour, and on a completed tap plays its
// sound and calls its callback.
//
//     Normal --press inside--> Pressed <--leave/enter--> PressedOutside
//     any --release--> Released (a tap when inside)     any --cancel--> Cancelled
//
// No drawing of its own: the screen draws its layout; the button changes
// entities inside it. Owned by its screen through boost::shared_ptr. Game
// thread only.

#include <cstdint>
#include <vector>

#include <boost/function.hpp>
#include <boost/shared_ptr.hpp>

#include "qx/BaseRectangle.h"
#include "qx/Color.h"
#include "qx/QXString.h"

namespace qx {
class Event;
namespace layout {
class AbstractColoredEntity;
class Entity;
class Layout;
class SubLayout;
}  // namespace layout
}  // namespace qx

namespace zarn {
namespace ui {

class Button {
public:
    enum ButtonState : int32_t { Normal = 0, Pressed = 1, PressedOutside = 2, Released = 3, Cancelled = 4 };
    static const wchar_t* const kFillLeft;    // "BTN_FILL_L"
    static const wchar_t* const kFillMiddle;  // "BTN_FILL_M"
    static const wchar_t* const kFillRight;   // "BTN_FILL_R"
    // Alpha of the up colour and the coloured entities while disabled.
    static constexpr uint8_t kDisabledAlpha = 76;

    Button();

    // Gives the sub-layout its own copy of its layout, binds a new button to
    // it with the default fills, the named down entity, the callback and the
    // sound (empty: silent); deselected. A null sub-layout gives a button
    // that ignores everything.
    static boost::shared_ptr<Button> Create(const boost::shared_ptr<qx::layout::SubLayout>& subLayout,
                                            const qx::String& downEntity, const boost::function<void()>& callback,
                                            const qx::String& soundName);

    void SetSubLayout(const boost::shared_ptr<qx::layout::SubLayout>& subLayout);
    const boost::shared_ptr<qx::layout::SubLayout>& GetSubLayout() const { return m_SubLayout; }
    // The three fills of the sub-layout's layout that exist.
    void SetupDefaultEntities();
    void AddFillEntity(const boost::shared_ptr<qx::layout::Entity>& entity);
    void AddFillEntity(const qx::String& name);
    void SetDownEntity(const boost::shared_ptr<qx::layout::AbstractColoredEntity>& entity);
    void SetDownEntity(const qx::String& name);
    // RGB of the colour, alpha 255 (76 while disabled); painted at once.
    void SetUpUIEntityColour(const qx::Color& colour);
    // Exactly the colour; shown from the next change of the fill.
    void SetDownUIEntityColour(const qx::Color& colour);
    // The screen area the layout holding the sub-layout is drawn into.
    void SetParentLayoutRect(const qx::BaseRectangle<float>& rect);
    void SetEnabled(bool enabled);
    void SetSelected(bool selected);
    void SetStickySelection(bool sticky) { m_StickySelection = sticky; }
    void SetCallback(const boost::function<void()>& callback) { m_Callback = callback; }
    void SetSoundName(const qx::String& name) { m_SoundName = name; }

    // True only for the release that completes a tap on the button.
    bool OnEvent(const qx::Event& event);

    int32_t GetState() const { return m_State; }
    bool IsEnabled() const { return m_Enabled; }
    bool IsSelected() const { return m_Selected; }
    bool IsStickySelection() const { return m_StickySelection; }
    // Whether the fill shows (the button looks pressed or selected).
    bool IsFillVisible() const { return m_FillVisible; }
    const qx::Color& GetUpColour() const { return m_UpColour; }
    const qx::Color& GetDownColour() const { return m_DownColour; }
    const qx::BaseRectangle<float>& GetParentLayoutRect() const { return m_ParentRect; }
    const std::vector<boost::shared_ptr<qx::layout::Entity>>& GetFillEntities() const { return m_FillEntities; }
    const boost::shared_ptr<qx::layout::AbstractColoredEntity>& GetDownEntity() const { return m_DownEntity; }

private:
    bool InternalContains(float x, float y) const;
    void TransitionButtonState(int32_t state);
    void ButtonFillVisible(bool shown);

    int32_t m_State = Normal;
    boost::shared_ptr<qx::layout::SubLayout> m_SubLayout;
    std::vector<boost::shared_ptr<qx::layout::Entity>> m_FillEntities;
    boost::shared_ptr<qx::layout::AbstractColoredEntity> m_DownEntity;
    qx::Color m_UpColour;
    qx::Color m_DownColour;
    qx::BaseRectangle<float> m_ParentRect;
    bool m_StickySelection = false;
    bool m_Selected = false;
    bool m_Enabled = true;
    bool m_FillVisible = false;
    boost::function<void()> m_Callback;
    qx::String m_SoundName;
};

// Two sticky buttons, the sub-layouts "UI_BUTTON_ROUNDED_ANGLE_LARGE_L" and
// "..._R" of one layout, of which the last tapped stays selected.
class ToggleButton {
public:
    static const wchar_t* const kLeftHalf;   // "UI_BUTTON_ROUNDED_ANGLE_LARGE_L"
    static const wchar_t* const kRightHalf;  // "UI_BUTTON_ROUNDED_ANGLE_LARGE_R"

    ToggleButton();

    void SetLayout(const boost::shared_ptr<qx::layout::Layout>& layout);
    void SetLeftSelected(bool selected);
    void SetRightSelected(bool selected);
    void SetLeftDownEntity(const boost::shared_ptr<qx::layout::AbstractColoredEntity>& entity);
    void SetRightDownEntity(const boost::shared_ptr<qx::layout::AbstractColoredEntity>& entity);
    void SetUpUIEntityColour(const qx::Color& colour);
    void SetParentLayoutRect(const qx::BaseRectangle<float>& rect);
    void OnEvent(const qx::Event& event);

    const boost::shared_ptr<Button>& GetLeftButton() const { return m_Left; }
    const boost::shared_ptr<Button>& GetRightButton() const { return m_Right; }

private:
    boost::shared_ptr<Button> m_Left;
    boost::shared_ptr<Button> m_Right;
    boost::shared_ptr<qx::layout::Layout> m_Layout;
};

}  // namespace ui
}  // namespace zarn
