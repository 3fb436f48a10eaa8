/*
 * Pays for leaning on other cars at speed. AddDriver registers the cars to watch; collision events
 * then only set or clear a contact flag per car, and OnUpdate turns the flags into contact times
 * and those into one begin and one end. Events and updates meet in the GrindInfo records held by
 * m_Cars.
 */
#include "zarn/driveractions/GrindAction.h"

#include <boost/make_shared.hpp>

#include "qx/log/Guard.h"
#include "zarn/car/simulation/Driver.h"
#include "zarn/debug/Tweaks.h"
#include "zarn/driveractions/DriverActionsLog.h"

namespace zarn {
namespace driveractions {

GrindAction::GrindAction(const boost::shared_ptr<track::IRaceScene>& scene,
                         const boost::shared_ptr<DriverActionManager>& manager, const qx::String& name,
                         DriverActionType type)
    : DriverActionAccumulative(scene, manager, name, L"UNIVERSAL_ACTION_GRIND", type), m_Probe(scene)
{
    m_Listening.Listen(scene, this);
}

void GrindAction::AddDriver(const boost::shared_ptr<car::Driver>& driver)
{
    QX_FAIL_COND(!driver || !driver->GetActor(), g_DriverActionsWarn, "GrindAction: a driver without a car is not watched");
    auto info = boost::make_shared<GrindInfo>();
    info->driver = driver;
    // A car added twice keeps its first record, with the contact time gathered so far.
    if (m_Cars.Find(driver->GetActor().get()))
        return;
    AddDriverActor(driver->GetActor());
    m_Cars.Add(driver->GetActor(), info, GetTrackObjectQuery(driver->GetActor()));
}

bool GrindAction::OnEvent(const qx::Event& event)
{
    if (!IsEnabled())
        return false;
    if (const auto* stay = dynamic_cast<const physics::OnCollisionStayEvent*>(&event)) {
        OnDriverCollisionStay(*stay);
        return true;
    }
    if (const auto* exit = dynamic_cast<const physics::OnCollisionExitEvent*>(&event)) {
        OnDriverCollisionExit(*exit);
        return true;
    }
    // An enter event is claimed but changes nothing: contact starts with a stay event.
    return dynamic_cast<const physics::OnCollisionEnterEvent*>(&event) != nullptr;
}

void GrindAction::OnDriverCollisionStay(const physics::OnCollisionStayEvent& event)
{
    boost::shared_ptr<qx::componentsold::Actor> actor;
    GrindInfo* car = m_Cars.FindCollider(event.info, actor);
    if (!car)
        return;
    PlayerSample player;
    const bool read = m_Probe.Get().Sample(player);
    // Written afresh at each stay event, so slowing down while touching, or a failed sample,
    // breaks the contact.
    car->inContact = read && player.speed >= debug::Tweaks::GetInstance()->m_DriverActionsGrindMinSpeed;
}

void GrindAction::OnDriverCollisionExit(const physics::OnCollisionExitEvent& event)
{
    boost::shared_ptr<qx::componentsold::Actor> actor;
    if (GrindInfo* car = m_Cars.FindCollider(event.info, actor))
        car->inContact = false;
}

void GrindAction::OnReset()
{
    DriverActionAccumulative::OnReset();
    for (const auto& entry : m_Cars.GetEntries()) {
        entry.info->inContact = false;
        entry.info->contactTime = 0.0f;
    }
    // The grind is dropped without OnEndAction, so the next update has none to close.
    m_Grinding = false;
}

int GrindAction::GetPointsToAward()
{
    return static_cast<int>(debug::Tweaks::GetInstance()->m_DriverActionsGrindPointsPerIteration);
}

float GrindAction::GetPointsIterationTime()
{
    return debug::Tweaks::GetInstance()->m_DriverActionsGrindPointsIterationTime;
}

void GrindAction::OnUpdate(const qx::Timestep& step)
{
    const float seconds = step.GetSeconds();
    // Contact up to this length is no grind: with a limit of 0.5 s and frames of 0.25 s, the third
    // frame is the first to count. Times of different cars are not added up.
    const float longest = debug::Tweaks::GetInstance()->m_DriverActionsNudgeMaximumTime;
    bool grindingNow = false;
    for (const auto& entry : m_Cars.GetEntries()) {
        GrindInfo& car = *entry.info;
        if (car.inContact) {
            car.contactTime += seconds;
            if (car.contactTime > longest)
                grindingNow = true;
        } else {
            car.contactTime = 0.0f;
        }
    }
    // Both tests need the previous frame's m_Grinding, so it changes only after them. If one car
    // leaves while another is past the limit, neither fires and the grind goes on.
    if (grindingNow && !m_Grinding)
        OnBeginAction();
    if (m_Grinding && !grindingNow)
        OnEndAction();
    m_Grinding = grindingNow;
    DriverActionAccumulative::OnUpdate(step);
}

}  // namespace driveractions
}  // namespace zarn
