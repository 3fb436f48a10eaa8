/*
 * Keeps a run-time string and its cached display form in step: a changed text marks the cache
 * stale and restarts scrolling, an unchanged one leaves the cache alone.
 */
#include "qx/layout/MutableText.h"

#include <boost/make_shared.hpp>

namespace qx {
namespace layout {

boost::shared_ptr<Entity> MutableText::Duplicate() const
{
    const boost::shared_ptr<MutableText> copy = boost::make_shared<MutableText>();
    DuplicateTo(copy);
    return copy;
}

void MutableText::Reset()
{
    Entity::Reset();
    text.clear();
    cachedStringStale = true;
}

void MutableText::SetText(const String& newText)
{
    if (newText == text) {
        if (scrollMode == kScrollAcrossDone || scrollMode == kScrollUpDone)
            ResetScrolling();
        return;
    }
    // Stored ahead of ResetScrolling, so the restart already finds the new text in place.
    text = newText;
    cachedStringStale = true;
    ResetScrolling();
}

void MutableText::DuplicateTo(const boost::shared_ptr<MutableText>& target) const
{
    AbstractText::DuplicateTo(target);
    if (target)
        target->text = text;
}

}  // namespace layout
}  // namespace qx
