/*
 * Adds to the HUD base's update and countdown steps what must be read afresh from the current
 * race. The health lookup runs before the base's update, so the base already works with the new
 * bar in that step, while the countdown runs the base's step first and then ends or feeds the
 * counter.
 */
#include "zarn/layers/BasicHUDLayer.h"

#include "qx/layout/LayoutData.h"
#include "zarn/car/damage/HealthComponent.h"
#include "zarn/car/simulation/RaycastDriver.h"
#include "zarn/layers/scene/IRaceComponent.h"

namespace zarn {
namespace layers {

void BasicHUDLayer::OnDraw(qx::SpriteGraphics& graphics)
{
    HUDLayer::OnDraw(graphics, true);
}

bool BasicHUDLayer::OnUpdate(const qx::Timestep& step)
{
    const boost::shared_ptr<IRaceComponent> race = GetRace();
    const boost::shared_ptr<car::Driver> driver = race ? race->GetLocalPlayerDriver() : boost::shared_ptr<car::Driver>();
    const car::RaycastDriver* car = dynamic_cast<const car::RaycastDriver*>(driver.get());
    car::HealthComponent* health = car ? dynamic_cast<car::HealthComponent*>(car->GetHealthComponent().get()) : nullptr;
    // The bar is rebuilt only when the car's health component is another object than the one it
    // shows. With no health found, the present bar stays.
    if (health && (!GetPlayerHealthBar() || GetPlayerHealthBar()->GetHealthComponent().get() != health))
        SetPlayerHealthBar(qx::componentsold::component_ptr<car::HealthComponent>(health, car->GetActor()));
    return HUDLayer::OnUpdate(step);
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
    // The side is read only while no layout is set; without layout data the next step tries again.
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
