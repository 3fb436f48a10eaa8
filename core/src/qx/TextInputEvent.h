#pragma once
// What a text field reports to the listener it was made with: every change
// of its text (event 15, the field's whole text after the change) and the
// end of editing (event 16). The field lives on the host's main thread and
// its listener on the game thread, so both events are copied into the
// input queue and delivered there on the game thread, in the order they
// happened, among the touches around them; that is why, unlike the other
// engine events but the pointer events, they have a real copy.
//
// Both name the field they come from (not owned); a receiver compares it
// with the field it made. Their text form is the empty name of events
// without a name of their own.

#include <boost/make_shared.hpp>

#include "qx/BaseEvent.h"
#include "qx/EngineEvents.h"
#include "qx/QXString.h"

namespace qx {

class ITextInputView;

class TextInputEvent : public BaseEvent<kTextInputEventId, &_BaseEventName> {
public:
    TextInputEvent(ITextInputView* source, const String& text) : m_Source(source), m_Text(text) {}

    ITextInputView* GetSource() const { return m_Source; }
    // The field's whole text after the change.
    const String& GetText() const { return m_Text; }

    boost::shared_ptr<Event> Clone() const override { return boost::make_shared<TextInputEvent>(*this); }

private:
    ITextInputView* m_Source;
    String m_Text;
};

class TextDismissEvent : public BaseEvent<kTextDismissEventId, &_BaseEventName> {
public:
    explicit TextDismissEvent(ITextInputView* source) : m_Source(source) {}

    ITextInputView* GetSource() const { return m_Source; }

    boost::shared_ptr<Event> Clone() const override { return boost::make_shared<TextDismissEvent>(*this); }

private:
    ITextInputView* m_Source;
};

}  // namespace qx
