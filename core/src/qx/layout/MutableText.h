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
    // Entity::Reset, then the text is emptied.
    void Reset() override;

    void SetText(const String& newText);
    void DuplicateTo(const boost::shared_ptr<MutableText>& target) const;

    String text;
};

}  // namespace layout
}  // namespace qx
