/*
 * Starts a submesh's culling, winding and lighting state at back-face culling with
 * counter-clockwise fronts and the switches off, and carries that state over to duplicates.
 */
#include "microedition/m3g/PolygonMode.h"

namespace m3g {

PolygonMode::PolygonMode()
    : m_Culling(CULL_BACK), m_Winding(WINDING_CCW), m_TwoSidedLightingEnable(false),
      m_LocalCameraLightingEnable(false), m_PerspectiveCorrectionEnable(false)
{
}

PolygonMode::~PolygonMode() {}

void PolygonMode::DuplicateTo(Object3D* copy, DuplicateContext* context) const
{
    Object3D::DuplicateTo(copy, context);
    // The cast is unchecked, so copy must already be a PolygonMode.
    PolygonMode* target = static_cast<PolygonMode*>(copy);
    target->m_Culling = m_Culling;
    target->m_Winding = m_Winding;
    target->m_TwoSidedLightingEnable = m_TwoSidedLightingEnable;
    target->m_LocalCameraLightingEnable = m_LocalCameraLightingEnable;
    target->m_PerspectiveCorrectionEnable = m_PerspectiveCorrectionEnable;
}

}  // namespace m3g
