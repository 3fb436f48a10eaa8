/*
 * Clones an invisible point; the class adds no fields, so the base copy is enough.
 */
#include "qx/layout/HelperPoint.h"

#include <boost/make_shared.hpp>

namespace qx {
namespace layout {

boost::shared_ptr<Entity> HelperPoint::Duplicate() const
{
    const boost::shared_ptr<HelperPoint> copy = boost::make_shared<HelperPoint>();
    DuplicateTo(copy);
    return copy;
}

}  // namespace layout
}  // namespace qx
