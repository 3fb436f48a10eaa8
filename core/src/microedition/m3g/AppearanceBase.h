#pragma once
// What every appearance has: the rendering layer (the first key of the draw
// order), the polygon mode and the compositing mode. Null modes mean the
// defaults: cull back faces, counter-clockwise front faces, no blending,
// depth test and every write on.

#include <cstdint>

#include "microedition/m3g/Object3D.h"

namespace m3g {

class CompositingMode;
class PolygonMode;

class AppearanceBase : public Object3D {
public:
    AppearanceBase();
    ~AppearanceBase() override;

    void SetLayer(int layer) { m_Layer = layer; }
    int GetLayer() const { return m_Layer; }
    // Counted; the new mode is held before the old one is released. Null is
    // allowed.
    void SetPolygonMode(PolygonMode* mode);
    void SetCompositingMode(CompositingMode* mode);
    PolygonMode* GetPolygonMode() const { return m_PolygonMode; }
    CompositingMode* GetCompositingMode() const { return m_CompositingMode; }

    // Copies the layer; the copy shares both modes.
    void DuplicateTo(Object3D* copy, DuplicateContext* context) const override;
    // After the base's: the compositing mode, then the polygon mode.
    int GetReferences(midp::array<Object3D*>& references) const override;

protected:
    // Lets the subclass release the modes in its own order on destruction.
    void InternalReleaseModes();

private:
    int32_t m_Layer;
    PolygonMode* m_PolygonMode;
    CompositingMode* m_CompositingMode;
};

}  // namespace m3g
