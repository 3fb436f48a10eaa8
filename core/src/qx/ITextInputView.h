#pragma once
// A one-line text field over the game view (the login and registration
// screens). The caller makes it with the listener its events go to, shows
// it by pushing it on the platform's view stack (which hands it the screen
// orientation) and hides it by popping it. While any field exists the run
// loop is in safe mode.
//
// The field reports each change of its text as a qx::TextInputEvent and the
// end of editing as a qx::TextDismissEvent (TextInputEvent.h), on the game
// thread. Setters may be called from the game thread: they hand their work
// to the platform's main thread and keep the value, so the getters answer at
// once from what was last set. GetText returns what SetText last set: what
// the user types arrives only in the events.

#include <boost/shared_ptr.hpp>

#include "qx/BaseRectangle.h"
#include "qx/Color.h"
#include "qx/IView.h"
#include "qx/QXString.h"

namespace qx {

class IEventListener;
class IFont;

// Selects the keyboard and masking of a field. Any other value behaves as
// kTextInputStyleDefault.
enum TextInputStyle {
    kTextInputStyleDefault = 0,   // default keyboard
    kTextInputStyleEmail = 1,     // e-mail address keyboard
    kTextInputStyleNumbers = 2,   // numbers and punctuation keyboard
    kTextInputStylePassword = 3,  // default keyboard, the text masked
    kTextInputStyleURL = 4,       // URL keyboard
};

class ITextInputView : public IView {
public:
    // In the engine's oriented screen coordinates, points.
    virtual void SetBounds(const BaseRectangle<int>& bounds) = 0;
    virtual BaseRectangle<int> GetBounds() = 0;
    // The placeholder shown while the field is empty.
    virtual void SetPrompt(const String& prompt) = 0;
    virtual String GetPrompt() = 0;
    virtual void SetText(const String& text) = 0;
    virtual String GetText() = 0;
    virtual void SetTextColor(const Color& color) = 0;
    virtual Color GetTextColor() = 0;
    virtual void SetFont(const boost::shared_ptr<IFont>& font) = 0;
    virtual const boost::shared_ptr<IFont>& GetFont() = 0;
    virtual void SetStyle(TextInputStyle style) = 0;
    virtual TextInputStyle GetStyle() = 0;
    virtual void EnableAutoCorrect(bool enable) = 0;
    virtual void EnableAutoCapitalization(bool enable) = 0;
    // Begins editing (the keyboard comes up) and ends it.
    virtual void Focus() = 0;
    virtual void Unfocus() = 0;

    // A new field at the bounds whose events go to the listener (not owned;
    // it must outlive the field). Defined by the platform layer; null, with
    // a log line, when the platform cannot make one.
    static boost::shared_ptr<ITextInputView> CreateTextInputView(IEventListener& listener,
                                                                 const BaseRectangle<int>& bounds);
};

}  // namespace qx
