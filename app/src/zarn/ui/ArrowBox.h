#pragma once
// The left/right selector of the set-up screens: one line of text
// ("TEXT_LEFT_RIGHT") between a left and a right arrow (buttons on the
// sub-layouts "BTN_LEFT" and "BTN_RIGHT", pressed look on "ARROW_LEFT_B"
// and "ARROW_RIGHT_B"). An arrow tap, or a horizontal flick recognised
// inside "BTN_SWIPE" (optional), steps to the previous or next item with
// wrap-around, shows its text, tells the owner the item's id and index and
// plays the toggle sound. With fewer than two items, or disabled, the box
// looks disabled (alpha 76, the text 127) and does not step.
//
// A layout that lacks one of the named pieces still makes a box: the
// missing piece is left out with one log line for that box.
//
// Owned by its screen through boost::shared_ptr; the screen passes it every
// event (the swipes come from the screen factory's listeners). Game thread
// only.

#include <cstdint>
#include <vector>

#include <boost/function.hpp>
#include <boost/shared_ptr.hpp>

#include "qx/BaseRectangle.h"
#include "qx/Color.h"
#include "qx/QXString.h"
#include "zarn/ui/WidgetSupport.h"

namespace qx {
class Event;
namespace layout {
class Layout;
class SubLayout;
}  // namespace layout
}  // namespace qx

namespace zarn {
namespace ui {

class Button;

class ArrowBoxItem {
public:
    // Not literal: the text is the string table's text of the id.
    ArrowBoxItem();
    // Literal: shows the text as it stands.
    ArrowBoxItem(const qx::String& id, const qx::String& text);
    static ArrowBoxItem FromStringId(const qx::String& id);

    // The literal text, or the string table's text of the id (empty when
    // the table lacks it).
    qx::String GetText() const;
    const qx::String& GetId() const { return m_Id; }
    bool IsLiteral() const { return m_Literal != 0; }

private:
    int32_t m_Literal;
    qx::String m_Id;
    qx::String m_Text;
};

class ArrowBox {
public:
    typedef boost::function<void(const qx::String& id, int index)> ChangeCallback;
    static const wchar_t* const kLeftButton;    // "BTN_LEFT"
    static const wchar_t* const kRightButton;   // "BTN_RIGHT"
    static const wchar_t* const kLeftArrow;     // "ARROW_LEFT_B"
    static const wchar_t* const kRightArrow;    // "ARROW_RIGHT_B"
    static const wchar_t* const kText;          // "TEXT_LEFT_RIGHT"
    static const wchar_t* const kSwipeArea;     // "BTN_SWIPE"
    static constexpr uint8_t kDisabledTextAlpha = 127;

    ArrowBox();
    ArrowBox(const ArrowBox&) = delete;
    ArrowBox& operator=(const ArrowBox&) = delete;

    // Gives the sub-layout its own copy of its layout and builds the box on
    // it; null for a null sub-layout (with a log line).
    static boost::shared_ptr<ArrowBox> Create(const boost::shared_ptr<qx::layout::SubLayout>& subLayout,
                                              const qx::Color& upColour, const qx::BaseRectangle<float>& parentRect,
                                              const ChangeCallback& callback);

    void SetLayout(const boost::shared_ptr<qx::layout::Layout>& layout);
    void SetParentLayoutRect(const qx::BaseRectangle<float>& rect);
    void SetUpUIEntityColour(const qx::Color& colour);
    void SetEnabled(bool enabled);
    void SetChangeCallback(const ChangeCallback& callback) { m_Callback = callback; }

    void AddItem(const ArrowBoxItem& item);
    void AddItem(const qx::String& stringId);
    void ClearItems();
    // Out of range, or without a layout: ignored.
    void SetCurrentItem(int index);
    // The current item's id; empty when there is none.
    qx::String GetCurrentItem() const;
    int GetCurrentIndex() const { return m_CurrentIndex; }
    int GetItemCount() const { return static_cast<int>(m_Items.size()); }
    // The first item of the id, or -1.
    int FindItem(const qx::String& id) const;
    bool IsEnabled() const { return m_Enabled; }

    void OnEvent(const qx::Event& event);
    void DecrementIndex();
    void IncrementIndex();
    void ItemChanged();
    void UpdateEnabledAppearance();
    void PlayUISound();

    const boost::shared_ptr<qx::layout::Layout>& GetLayout() const { return m_Layout; }
    const boost::shared_ptr<Button>& GetLeftButton() const { return m_LeftButton; }
    const boost::shared_ptr<Button>& GetRightButton() const { return m_RightButton; }

private:
    void InternalShowText(const qx::String& text);
    void InternalStep(int delta);
    // One line for this box per missing piece.
    void InternalReportMissing(const wchar_t* name);

    std::vector<ArrowBoxItem> m_Items;
    int32_t m_CurrentIndex = 0;
    boost::shared_ptr<qx::layout::Layout> m_Layout;
    boost::shared_ptr<Button> m_LeftButton;
    boost::shared_ptr<Button> m_RightButton;
    qx::BaseRectangle<float> m_ParentRect;
    ChangeCallback m_Callback;
    bool m_Enabled = true;
    WidgetMissingPieces m_Reported;
};

}  // namespace ui
}  // namespace zarn
