#include "zarn/showroom/ShowroomLoaderTask.h"

#include "qx/Layer.h"

namespace zarn {
namespace showroom {

ShowroomLoaderTask::~ShowroomLoaderTask() {}

void ShowroomLoaderTask::Run()
{
    SetProgress(1.0f);
}

boost::shared_ptr<qx::Layer> ShowroomLoaderTask::GetGameLayer() const
{
    return boost::shared_ptr<qx::Layer>();
}

}  // namespace showroom
}  // namespace zarn
