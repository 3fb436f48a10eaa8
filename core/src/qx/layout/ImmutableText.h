#pragma once
// A text that shows the string of a string id in the current language
// (layout kinds "TEXT" and "WRAPTEXT"). A language change reaches it
// through ClearCachedString: the next draw looks the id up again.

#include "qx/layout/AbstractText.h"

namespace qx {
namespace layout {

class ImmutableText : public AbstractText {
public:
    ImmutableText() {}

    // The text manager's string of stringId; empty when no table holds the
    // id (or the manager is gone).
    String GetString() const override;
    boost::shared_ptr<Entity> Duplicate() const override;

    // A different id marks the display string stale; the scroll goes on.
    void SetStringId(String newId);
    const String& GetStringId() const { return stringId; }
    void DuplicateTo(const boost::shared_ptr<ImmutableText>& target) const;

    String stringId;
};

}  // namespace layout
}  // namespace qx
