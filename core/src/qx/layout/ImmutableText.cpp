/*
 * Resolves a string id through the text manager at each GetString call, while SetStringId flags
 * the cached display string as outdated.
 */
#include "qx/layout/ImmutableText.h"

#include <boost/make_shared.hpp>

#include "qx/layout/text/TextManager.h"

namespace qx {
namespace layout {

String ImmutableText::GetString() const
{
    const TextManager* texts = TextManager::GetInstance();
    return texts ? texts->GetString(stringId) : String();
}

boost::shared_ptr<Entity> ImmutableText::Duplicate() const
{
    const boost::shared_ptr<ImmutableText> copy = boost::make_shared<ImmutableText>();
    DuplicateTo(copy);
    return copy;
}

void ImmutableText::SetStringId(String newId)
{
    // Setting the same id again leaves the cached string valid, so repeated calls cost no new
    // lookup.
    if (newId == stringId)
        return;
    stringId = newId;
    cachedStringStale = true;
}

void ImmutableText::DuplicateTo(const boost::shared_ptr<ImmutableText>& target) const
{
    AbstractText::DuplicateTo(target);
    if (target)
        target->stringId = stringId;
}

}  // namespace layout
}  // namespace qx
