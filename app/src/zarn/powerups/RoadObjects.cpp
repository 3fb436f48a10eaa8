/*
 * Picks one manager from two sources: a given pointer wins over the host's, and callers get a
 * plain pointer without ownership.
 */
#include "zarn/powerups/RoadObjects.h"

#include "zarn/track/ISimulationHost.h"
#include "zarn/track/SpecialObjectManager.h"

namespace zarn {
namespace powerups {

track::SpecialObjectManager* GetRoadObjects(track::SpecialObjectManager* given, const track::ISimulationHost* host)
{
    if (given)
        return given;
    return host ? host->GetSpecialObjectManager().get() : nullptr;
}

}  // namespace powerups
}  // namespace zarn
