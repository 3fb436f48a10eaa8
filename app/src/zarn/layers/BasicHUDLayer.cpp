#include "zarn/layers/BasicHUDLayer.h"

namespace zarn {
namespace layers {

void BasicHUDLayer::OnDraw(qx::SpriteGraphics& graphics)
{
    HUDLayer::OnDraw(graphics, true);
}

}  // namespace layers
}  // namespace zarn
