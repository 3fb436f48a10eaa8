#include "zarn/powerups/RoadObjects.h"

#include "zarn/Application.h"
#include "zarn/track/SpecialObjectManager.h"

namespace zarn {
namespace powerups {

track::SpecialObjectManager* GetRoadObjects(track::SpecialObjectManager* given)
{
    if (given)
        return given;
    const qx::app::Application* application = qx::app::Application::GetApplication();
    return application ? application->GetSpecialObjectManager().get() : nullptr;
}

}  // namespace powerups
}  // namespace zarn
