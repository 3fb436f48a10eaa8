/*
 * Only the constructor and destructor live here; child handling is inherited from GroupBase.
 */
#include "qx/scene2d/Group.h"

namespace qx::scene2d {

Group::Group() {}

Group::~Group() {}

}  // namespace qx::scene2d
