#pragma once
// A track gadget's object on the minimap (roadblock, oil slick, spike
// strip): shown while an object of its gadget is out, where the first one
// lies and turned as it faces.

#include <boost/shared_ptr.hpp>
#include <boost/weak_ptr.hpp>

#include "zarn/minimap/MinimapIcon.h"
#include "zarn/track/SpecialObjectManager.h"

namespace zarn {
namespace minimap {

class PowerUpIcon : public MinimapIcon {
public:
    // Without a manager the application's is asked.
    PowerUpIcon(MinimapIconType type, const qx::String& textureFile, const qx::Color& colour, int layer,
                bool indicator, track::SpecialObjectManager::PowerUpID powerUp,
                const boost::shared_ptr<track::SpecialObjectManager>& manager = {});

    // The first object's position; while none is out, the last one seen
    // (the origin before any).
    Vectormath::Aos::Vector3 GetWorldPosition() const override;
    void SetWorldPosition(const Vectormath::Aos::Vector3&) override {}
    // atan2(-f.x, -f.z) of the first object's facing f; 0 while none is out.
    float GetYaw() const override;
    void OnUpdate(const qx::Timestep& step) override;

    track::SpecialObjectManager::PowerUpID GetPowerUp() const { return m_PowerUp; }

private:
    boost::shared_ptr<track::SpecialObjectManager> InternalManager() const;

    track::SpecialObjectManager::PowerUpID m_PowerUp;
    boost::weak_ptr<track::SpecialObjectManager> m_Manager;
    bool m_OwnManager;
    mutable Vectormath::Aos::Vector3 m_LastPosition;
};

}  // namespace minimap
}  // namespace zarn
