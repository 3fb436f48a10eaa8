#include "zarn/mainmenu/MainMenuLoaderTask.h"

#include "qx/Layer.h"

namespace zarn {
namespace mainmenu {

MainMenuLoaderTask::~MainMenuLoaderTask() {}

void MainMenuLoaderTask::Run()
{
    SetProgress(1.0f);
}

boost::shared_ptr<qx::Layer> MainMenuLoaderTask::GetGameLayer() const
{
    return boost::shared_ptr<qx::Layer>();
}

}  // namespace mainmenu
}  // namespace zarn
