#include "zarn/powerups/RoadObjects.h"

#include "zarn/track/ISimulationHost.h"
#include "zarn/track/SpecialObjectManager.h"

namespace zarn {
namespace powerups {

track::SpecialObjectManager* GetRoadObjects(track::SpecialObjectManager* given)
{
    if (given)
        return given;
    const track::ISimulationHost* host = track::GetSimulationHost();
    return host ? host->GetSpecialObjectManager().get() : nullptr;
}

}  // namespace powerups
}  // namespace zarn
