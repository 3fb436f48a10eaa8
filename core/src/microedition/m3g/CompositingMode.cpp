/*
 * Keeps the alpha threshold and both depth offsets as 16.16 integers, converting from float in the
 * setters and back in the getters, so a value read back may differ slightly from the one set. The
 * blend mode and the switches are stored as given, and IsBlendingMode decides whether a mode
 * blends.
 */
#include "microedition/m3g/CompositingMode.h"

#include "microedition/m3g/FixedPoint.h"
#include "qx/log/Guard.h"

namespace m3g {

CompositingMode::CompositingMode()
    : m_Blending(REPLACE), m_AlphaThreshold(0), m_DepthTestEnable(true), m_DepthWriteEnable(true),
      m_ColorWriteEnable(true), m_AlphaWriteEnable(true), m_DepthOffsetFactor(0), m_DepthOffsetUnits(0)
{
}

CompositingMode::~CompositingMode() {}

bool CompositingMode::IsBlendingMode(int mode)
{
    // Two runs blend, 64 to 71 and 80 to 87, but REPLACE (68) lies inside the first and must be
    // cut out: 67 passes, 68 and 72 do not.
    return (mode >= ALPHA && mode <= PREMULTIPLIED_ALPHA && mode != REPLACE) ||
           (mode >= DST_COLOR_ONE_MINUS_SRC_ALPHA && mode <= ONE_MINUS_SRC_ALPHA_ONE);
}

void CompositingMode::SetAlphaThreshold(float threshold)
{
    QX_FAIL_NOT_FINITE(qx::log::warn, threshold);
    m_AlphaThreshold = FloatToFixed(threshold);
}

float CompositingMode::GetAlphaThreshold() const
{
    return FixedToFloat(m_AlphaThreshold);
}

void CompositingMode::SetDepthOffset(float factor, float units)
{
    QX_FAIL_NOT_FINITE(qx::log::warn, factor, units);
    // A factor of 1.5 is kept as 1.5 * 65536 = 98304.
    m_DepthOffsetFactor = FloatToFixed(factor);
    m_DepthOffsetUnits = FloatToFixed(units);
}

float CompositingMode::GetDepthOffsetFactor() const
{
    return FixedToFloat(m_DepthOffsetFactor);
}

float CompositingMode::GetDepthOffsetUnits() const
{
    return FixedToFloat(m_DepthOffsetUnits);
}

void CompositingMode::DuplicateTo(Object3D* copy, DuplicateContext* context) const
{
    Object3D::DuplicateTo(copy, context);
    CompositingMode* target = static_cast<CompositingMode*>(copy);
    target->m_Blending = m_Blending;
    // Copied as raw integers, since a trip through float could drop low bits.
    target->m_AlphaThreshold = m_AlphaThreshold;
    target->m_DepthTestEnable = m_DepthTestEnable;
    target->m_DepthWriteEnable = m_DepthWriteEnable;
    target->m_ColorWriteEnable = m_ColorWriteEnable;
    target->m_AlphaWriteEnable = m_AlphaWriteEnable;
    target->m_DepthOffsetFactor = m_DepthOffsetFactor;
    target->m_DepthOffsetUnits = m_DepthOffsetUnits;
}

}  // namespace m3g
