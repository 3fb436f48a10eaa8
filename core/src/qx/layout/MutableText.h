#pragma once
// A text whose string the screens set at run time (layout kinds
// "MUTABLETEXT" and "MUTABLEWRAPTEXT"), usually a formatted value.

#include "qx/layout/AbstractText.h"

namespace qx {
namespace layout {

class MutableText : public AbstractText {
public:
    MutableText() {}

    String GetString() const override { return text; }
    boost::shared_ptr<Entity> Duplicate() const override;
    // Entity::Reset, then the text is emptied and the display string marked
    // stale, so the old text is not drawn on.
    void Reset() override;

    // A new text marks the display string stale and restarts the scroll; the
    // same text only restarts a finished one-pass scroll, so a running loop
    // is not jerked back every frame a screen sets its value.
    void SetText(const String& newText);
    void DuplicateTo(const boost::shared_ptr<MutableText>& target) const;

    String text;
};

}  // namespace layout
}  // namespace qx
