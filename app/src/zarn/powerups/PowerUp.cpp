#include "zarn/powerups/PowerUp.h"

#include "zarn/car/RaycastDriver.h"
#include "zarn/powerups/PowerUpManager.h"
#include "zarn/powerups/PowerUpState.h"

namespace zarn {
namespace powerups {

void PowerUp::PrepareUpdate(multiplayer::PowerupUpdate& update) const
{
    update.SetActivationCount(m_ActivationCount);
}

void PowerUp::ApplyUpdate(const multiplayer::PowerupUpdate& update)
{
    if (m_State && m_State->IsActive() && update.GetActivationCount() > m_ActivationCount)
        Activate();
}

void PowerUp::Cancel()
{
    if (m_Active)
        Deactivate();
}

bool PowerUp::Update(const qx::Timestep& step)
{
    if (m_Active) {
        // A remote mirror waits for the record that ends its activity.
        if (OnUpdateActive(step) && !m_Remote) {
            Deactivate();
            return true;
        }
        return false;
    }
    OnUpdateInactive(step);
    return false;
}

void PowerUp::Activate()
{
    if (m_Active)
        OnReactivate();
    m_Active = true;
    ++m_ActivationCount;
    OnActivate();
    PlayActivatedVO();
}

void PowerUp::Deactivate()
{
    if (m_Active) {
        m_Active = false;
        OnDeactivate();
    }
    m_ActivationCount = 0;
}

car::RaycastDriver* PowerUp::GetDriver() const
{
    if (!m_State || !m_State->GetManager())
        return nullptr;
    return dynamic_cast<car::RaycastDriver*>(m_State->GetManager()->GetOwner());
}

}  // namespace powerups
}  // namespace zarn
