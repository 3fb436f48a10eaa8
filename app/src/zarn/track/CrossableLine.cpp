/*
 * Stores the given line kind and position pointer as they come, without checking for a null
 * position.
 */
#include "zarn/track/CrossableLine.h"

#include "zarn/track/TrackFixedPositionComponent.h"

namespace zarn {
namespace track {

CrossableLine::CrossableLine(const qx::componentsold::component_ptr<TrackFixedPositionComponent>& at,
                             LineType type)
    : lineType(type), position(at)
{
}

}  // namespace track
}  // namespace zarn
