#include "zarn/layers/BasicHUDLayer.h"

#include "qx/layout/LayoutData.h"
#include "zarn/layers/scene/IRaceComponent.h"

namespace zarn {
namespace layers {

void BasicHUDLayer::OnDraw(qx::SpriteGraphics& graphics)
{
    HUDLayer::OnDraw(graphics, true);
}

void BasicHUDLayer::OnUpdateCountdown(const qx::Timestep& step)
{
    HUDLayer::OnUpdateCountdown(step);
    const boost::shared_ptr<IRaceComponent> race = GetRace();
    if (!race)
        return;
    if (!race->IsInIntro()) {
        EndCountdown();
        return;
    }
    if (!GetCountdownLayout()) {
        qx::layout::LayoutData* data = qx::layout::LayoutData::GetInstance();
        if (data)
            SetCountdownLayout(data->GetLayout(IsLocalPlayerCop() ? kCopCounterLayout : kRacerCounterLayout));
    }
    float seconds = 0.0f;
    if (race->GetCinematicTimeLeftSeconds(seconds))
        SetCountdownTimeLeftMillis(static_cast<int32_t>(seconds * 1000.0f), kCountdownFull);
}

}  // namespace layers
}  // namespace zarn
