#pragma once
// Linear or exponential fog settings, applied by an appearance or the
// renderer. Values are not range-checked; a NaN or an infinity is refused
// with a log line and the old values stay.

#include <cstdint>

#include "microedition/m3g/Object3D.h"

namespace m3g {

class Fog : public Object3D {
public:
    enum Mode {
        EXPONENTIAL = 80,
        LINEAR = 81,
    };

    Fog();

    void SetMode(int mode) { m_Mode = mode; }
    void SetDensity(float density);
    void SetLinear(float nearDistance, float farDistance);
    // 32-bit ARGB.
    void SetColor(int argb) { m_Color = argb; }
    int GetMode() const { return m_Mode; }
    float GetDensity() const { return m_Density; }
    float GetNearDistance() const { return m_NearDistance; }
    float GetFarDistance() const { return m_FarDistance; }
    int GetColor() const { return m_Color; }

    Object3D* NewInstance() const override { return new Fog(); }
    int GetM3GUniqueClassID() const override { return kClassFog; }

private:
    int32_t m_Mode;
    float m_Density;
    float m_NearDistance;
    float m_FarDistance;
    int32_t m_Color;
};

}  // namespace m3g
