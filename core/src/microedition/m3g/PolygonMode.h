#pragma once
// Face culling and winding of a submesh, with the lighting switches that are
// kept for the model data although the renderer does not light.

#include <cstdint>

#include "microedition/m3g/Object3D.h"

namespace m3g {

class PolygonMode : public Object3D {
public:
    enum Culling {
        CULL_BACK = 160,
        CULL_FRONT = 161,
        CULL_NONE = 162,  // any value other than 160 and 161 culls nothing
    };
    enum Winding {
        WINDING_CCW = 168,
        WINDING_CW = 169,
    };

    PolygonMode();
    ~PolygonMode() override;

    // Values are stored unchecked.
    void SetCulling(int culling) { m_Culling = culling; }
    void SetWinding(int winding) { m_Winding = winding; }
    void SetTwoSidedLightingEnable(bool enable) { m_TwoSidedLightingEnable = enable; }
    void SetLocalCameraLightingEnable(bool enable) { m_LocalCameraLightingEnable = enable; }
    void SetPerspectiveCorrectionEnable(bool enable) { m_PerspectiveCorrectionEnable = enable; }
    int GetCulling() const { return m_Culling; }
    int GetWinding() const { return m_Winding; }
    bool IsTwoSidedLightingEnabled() const { return m_TwoSidedLightingEnable; }
    bool IsLocalCameraLightingEnabled() const { return m_LocalCameraLightingEnable; }
    bool IsPerspectiveCorrectionEnabled() const { return m_PerspectiveCorrectionEnable; }

    Object3D* NewInstance() const override { return new PolygonMode(); }
    void DuplicateTo(Object3D* copy, DuplicateContext* context) const override;
    int GetM3GUniqueClassID() const override { return kClassPolygonMode; }

private:
    int32_t m_Culling;
    int32_t m_Winding;
    bool m_TwoSidedLightingEnable;
    bool m_LocalCameraLightingEnable;
    bool m_PerspectiveCorrectionEnable;
};

}  // namespace m3g
