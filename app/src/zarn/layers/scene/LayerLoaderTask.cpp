/*
 * Hands the idle sleep time to the base task at construction.
 */
#include "zarn/layers/scene/LayerLoaderTask.h"

namespace zarn {
namespace layers {

LayerLoaderTask::LayerLoaderTask() : qx::Task(kIdleSleepSeconds) {}

LayerLoaderTask::~LayerLoaderTask() {}

}  // namespace layers
}  // namespace zarn
