/*
 * Starts an effect instance empty, unattached and with its clocks at 0, and reports it as inactive
 * until it holds an effect that is still running.
 */
#include "zarn/rendering/EffectInstance.h"

#include "qx/componentsold/Actor.h"
#include "qx/particles/ParticleEffect.h"

namespace zarn {
namespace rendering {

EffectInstance::EffectInstance()
    : m_FollowTransform(nullptr), m_Offset(Vectormath::Aos::Matrix4::identity()), m_Time(0), m_Pool(nullptr),
      m_SeenUpdates(0), m_DrawnTime(0)
{
}

EffectInstance::~EffectInstance() {}

bool EffectInstance::IsActive() const
{
    return m_Effect && m_Effect->IsActive();
}

}  // namespace rendering
}  // namespace zarn
