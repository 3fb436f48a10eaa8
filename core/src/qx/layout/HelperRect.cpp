/*
 * Clones an invisible box; with no fields of its own, the inherited copy is enough.
 */
#include "qx/layout/HelperRect.h"

#include <boost/make_shared.hpp>

namespace qx {
namespace layout {

boost::shared_ptr<Entity> HelperRect::Duplicate() const
{
    const boost::shared_ptr<HelperRect> copy = boost::make_shared<HelperRect>();
    DuplicateTo(copy);
    return copy;
}

}  // namespace layout
}  // namespace qx
