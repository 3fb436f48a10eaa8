#include "zarn/car/RaycastDriver.h"

namespace zarn {
namespace car {

RaycastDriver::~RaycastDriver() {}

}  // namespace car
}  // namespace zarn
