#pragma once
// One entry of the two-player join list: a host's name in a (scrolling)
// text entity over a highlight sub-layout. The highlight is the touch area
// and its entities are the fill, shown while the finger is down and, after
// an accepted tap, for as long as the entry stays selected; the text is
// drawn in the entry's colour at rest and white while the fill shows.
//
//     disabled   highlight hidden, its colours at alpha 76, text hidden
//     enabled    highlight hidden, text in the entry's colour
//     pressed    highlight shown, text white
//     selected   highlight shown, text white (until SetEnabled or
//                SetSelected(false) clears it)
//
// A new entry is disabled, dimmed and shows no text until SetEnabled(true).
// Draws nothing itself: the screen draws its layout. Made only by Create,
// held by boost::shared_ptr. Game thread only.

#include <boost/function.hpp>
#include <boost/shared_ptr.hpp>

#include "qx/Color.h"
#include "qx/QXString.h"
#include "zarn/ui/Button.h"

namespace qx {
class Event;
namespace layout {
class AbstractText;
class SubLayout;
}  // namespace layout
}  // namespace qx

namespace zarn {
namespace ui {

class MultiplayerButton : private Button {
public:
    // Gives the highlight its own copy of its layout (recolouring one entry
    // leaves the others alone), binds the highlight and the text, takes the
    // callback and the sound (empty: silent), colours the entry, and leaves
    // it disabled, sticky and with its text hidden. Null when the highlight
    // or the text is missing (logged).
    static boost::shared_ptr<MultiplayerButton> Create(const boost::shared_ptr<qx::layout::SubLayout>& highlight,
                                                       const boost::shared_ptr<qx::layout::AbstractText>& text,
                                                       const qx::Color& colour, const boost::function<void()>& callback,
                                                       const qx::String& soundName);

    virtual ~MultiplayerButton();

    // The highlight becomes the touch area; every entity of its layout a
    // fill entity, in layout order.
    void SetHightlight(const boost::shared_ptr<qx::layout::SubLayout>& highlight);
    // The text is the down entity (white while the fill shows); visible as
    // the entry is enabled.
    void SetTextEntity(const boost::shared_ptr<qx::layout::AbstractText>& text);
    // The text's resting colour (alpha 255, 76 while disabled) and every
    // coloured entity of the highlight's layout.
    void SetColour(const qx::Color& colour);
    // Also clears the selection and hides the fill; shows the text exactly
    // when enabled.
    void SetEnabled(bool enabled);
    // Only into a mutable text (which restarts its scrolling).
    void SetText(const qx::String& text);
    // The shown text: empty while disabled or for a text that is not
    // mutable.
    qx::String GetText() const;
    void ResetTextScroll();

    // What the screen uses of the button underneath.
    using Button::IsEnabled;
    using Button::IsFillVisible;
    using Button::IsSelected;
    using Button::OnEvent;
    using Button::SetSelected;
    using Button::GetUpColour;
    using Button::GetDownColour;
    using Button::SetParentLayoutRect;
    const Button& GetButton() const { return *this; }

    const boost::shared_ptr<qx::layout::SubLayout>& GetHighlight() const { return m_Highlight; }
    const boost::shared_ptr<qx::layout::AbstractText>& GetTextEntity() const { return m_TextEntity; }

private:
    MultiplayerButton();

    boost::shared_ptr<qx::layout::SubLayout> m_Highlight;
    boost::shared_ptr<qx::layout::AbstractText> m_TextEntity;
};

}  // namespace ui
}  // namespace zarn
