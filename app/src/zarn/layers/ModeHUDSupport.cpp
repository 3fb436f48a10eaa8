/*
 * Free functions that keep no state of their own: they work on the race or HUD handed to them, or
 * on an engine singleton, and a missing piece gives a null, an empty handle or no call. What has
 * already been shown is remembered by the HUD, so the two functions that feed it ask it first and
 * can be called repeatedly.
 */
#include "zarn/layers/ModeHUDSupport.h"

#include <cmath>
#include <limits>

#include "qx/layout/LayoutData.h"
#include "qx/layout/text/Format.h"
#include "qx/layout/text/FormatOptions.h"
#include "zarn/car/damage/HealthComponent.h"
#include "zarn/car/simulation/RaycastDriver.h"
#include "zarn/event/race/RaceComponent.h"
#include "zarn/event/race/RaceComponentAdapter.h"
#include "zarn/layers/HUDLayer.h"
#include "zarn/layers/scene/IRaceComponent.h"
#include "zarn/ui/LayoutLayerFactory.h"

namespace zarn {
namespace layers {

event::RaceComponent* GetModeRaceComponent(const boost::shared_ptr<IRaceComponent>& race)
{
    const event::RaceComponentAdapter* adapter = dynamic_cast<const event::RaceComponentAdapter*>(race.get());
    return adapter ? adapter->GetRaceComponent() : nullptr;
}

qx::String FormatCount(int32_t value, int32_t total)
{
    // The placeholders are filled one after the other: 3 of 8 goes from "{0}/{1}" to "3/{1}" to
    // "3/8".
    qx::String text(L"{0}/{1}");
    qx::internal::Replace(qx::FormatOptions::Default, text, 0, value);
    qx::internal::Replace(qx::FormatOptions::Default, text, 1, total);
    return text;
}

int32_t TruncateSeconds(float seconds)
{
    // NaN fails both comparisons below and would reach the cast, where converting it to an integer
    // is undefined.
    if (std::isnan(seconds))
        return 0;
    const float limit = 2147483520.0f;  // the largest float below 2^31
    if (seconds >= limit)
        return std::numeric_limits<int32_t>::max();
    if (seconds <= -limit)
        return std::numeric_limits<int32_t>::min();
    // Only values inside the int32 range get here, so the cast is defined: 2.9 gives 2 and -2.9
    // gives -2.
    return static_cast<int32_t>(seconds);
}

qx::componentsold::component_ptr<car::HealthComponent> GetLocalRacerHealth(event::RaceComponent* race)
{
    const car::RaycastDriver* driver =
        race ? dynamic_cast<const car::RaycastDriver*>(race->GetLocalDriver().get()) : nullptr;
    if (!driver || driver->IsCop())
        return qx::componentsold::component_ptr<car::HealthComponent>();
    car::HealthComponent* health = dynamic_cast<car::HealthComponent*>(driver->GetHealthComponent().get());
    if (!health)
        return qx::componentsold::component_ptr<car::HealthComponent>();
    return qx::componentsold::component_ptr<car::HealthComponent>(health, driver->GetActor());
}

void SetPlayerHealthIfChanged(HUDLayer& hud, const qx::componentsold::component_ptr<car::HealthComponent>& health)
{
    const HealthBarState* bar = hud.GetPlayerHealthBar();
    const car::HealthComponent* shown = bar ? bar->GetHealthComponent().get() : nullptr;
    // The comparison is by address. No bar and an empty bar both count as null, so an empty health
    // then causes no call.
    if (shown != health.get())
        hud.SetPlayerHealthBar(health);
}

void FeedIntroCountdown(HUDLayer& hud, const IRaceComponent* race, const wchar_t* counterLayout)
{
    if (!race)
        return;
    if (!race->IsInIntro()) {
        hud.EndCountdown();
        return;
    }
    // Asked again on later calls for as long as the HUD holds no layout, so layout data that
    // appears late is still picked up.
    if (!hud.GetCountdownLayout()) {
        qx::layout::LayoutData* data = qx::layout::LayoutData::GetInstance();
        if (data)
            hud.SetCountdownLayout(data->GetLayout(counterLayout));
    }
    float seconds = 0.0f;
    // The helper cuts any float, here milliseconds: 2.5 seconds feeds 2500. When the race gives no
    // time, the countdown keeps the value it last had.
    if (race->GetCinematicTimeLeftSeconds(seconds))
        hud.SetCountdownTimeLeftMillis(TruncateSeconds(seconds * 1000.0f), HUDLayer::kCountdownFull);
}

boost::shared_ptr<qx::TexturePack> GetInGameTexturePack()
{
    ui::LayoutLayerFactory* factory = ui::LayoutLayerFactory::GetInstance();
    return factory ? factory->GetTexturePack(ui::LayoutLayerFactory::kInGamePackPath)
                   : boost::shared_ptr<qx::TexturePack>();
}

}  // namespace layers
}  // namespace zarn
