/*
 * Places, turns and shows a minimap icon by asking a special object manager about one power-up
 * type. The manager is looked up afresh in each query and held only for that call, so the icon
 * never keeps it alive.
 */
#include "zarn/minimap/PowerUpIcon.h"

#include <cmath>

#include "zarn/Application.h"

namespace zarn {
namespace minimap {

PowerUpIcon::PowerUpIcon(MinimapIconType type, const qx::String& textureFile, const qx::Color& colour, int layer,
                         bool indicator, track::SpecialObjectManager::PowerUpID powerUp,
                         const boost::shared_ptr<track::SpecialObjectManager>& manager)
    : MinimapIcon(type, textureFile, colour, layer, indicator),
      m_PowerUp(powerUp),
      m_Manager(manager),
      m_OwnManager(static_cast<bool>(manager)),
      m_LastPosition(0.0f, 0.0f, 0.0f)
{
}

boost::shared_ptr<track::SpecialObjectManager> PowerUpIcon::InternalManager() const
{
    // An expired weak pointer looks the same as one never set, so the flag remembers which it was.
    // Once a given manager is gone the result is null, not the application's manager.
    if (m_OwnManager)
        return m_Manager.lock();
    qx::app::Application* application = qx::app::Application::GetApplication();
    return application ? application->GetSpecialObjectManager() : boost::shared_ptr<track::SpecialObjectManager>();
}

Vectormath::Aos::Vector3 PowerUpIcon::GetWorldPosition() const
{
    Vectormath::Aos::Vector3 position;
    const boost::shared_ptr<track::SpecialObjectManager> manager = InternalManager();
    if (manager && manager->GetPowerUpWorldPosition(m_PowerUp, 0, position))
        m_LastPosition = position;
    return m_LastPosition;
}

float PowerUpIcon::GetYaw() const
{
    Vectormath::Aos::Vector3 facing;
    const boost::shared_ptr<track::SpecialObjectManager> manager = InternalManager();
    if (!manager || !manager->GetPowerUpFacing(m_PowerUp, 0, facing))
        return 0.0f;
    // A facing of (0, 0, -1) gives yaw 0, and (-1, 0, 0) gives a quarter turn, pi / 2.
    return std::atan2(-facing.getX(), -facing.getZ());
}

void PowerUpIcon::OnUpdate(const qx::Timestep& step)
{
    const boost::shared_ptr<track::SpecialObjectManager> manager = InternalManager();
    // Without a manager the icon is hidden; for a type the manager does not track, the enabled
    // state stays as it was.
    if (!manager)
        SetEnabled(false);
    else if (manager->IsPowerUpTypeTracked(m_PowerUp))
        SetEnabled(manager->ArePowerUpsActive(m_PowerUp));
    MinimapIcon::OnUpdate(step);
}

}  // namespace minimap
}  // namespace zarn
