/*
 * Stores the density and the linear distances only when finite; SetLinear checks both distances
 * before storing either, so a refused pair changes neither.
 */
#include "microedition/m3g/Fog.h"

#include "qx/log/Guard.h"

namespace m3g {

Fog::Fog() : m_Mode(LINEAR), m_Density(1.0f), m_NearDistance(0.0f), m_FarDistance(1.0f), m_Color(0) {}

void Fog::SetDensity(float density)
{
    QX_FAIL_NOT_FINITE(qx::log::warn, density);
    m_Density = density;
}

void Fog::SetLinear(float nearDistance, float farDistance)
{
    QX_FAIL_NOT_FINITE(qx::log::warn, nearDistance, farDistance);
    m_NearDistance = nearDistance;
    m_FarDistance = farDistance;
}

}  // namespace m3g
