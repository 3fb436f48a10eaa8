#pragma once
// The clear colour and which buffers the renderer clears before it draws a
// world.

#include <cstdint>

#include "microedition/m3g/Object3D.h"

namespace m3g {

class Background : public Object3D {
public:
    Background();

    // 32-bit ARGB.
    void SetColor(int argb) { m_Color = argb; }
    void SetColorClearEnable(bool enable) { m_ColorClearEnabled = enable; }
    void SetDepthClearEnable(bool enable) { m_DepthClearEnabled = enable; }
    int GetColor() const { return m_Color; }
    bool IsColorClearEnabled() const { return m_ColorClearEnabled; }
    bool IsDepthClearEnabled() const { return m_DepthClearEnabled; }

    Object3D* NewInstance() const override { return new Background(); }
    int GetM3GUniqueClassID() const override { return kClassBackground; }

private:
    int32_t m_Color;
    bool m_ColorClearEnabled;
    bool m_DepthClearEnabled;
};

}  // namespace m3g
