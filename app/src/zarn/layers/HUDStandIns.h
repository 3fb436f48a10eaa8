#pragma once
// What the HUD holds in place of the rendered minimap until it exists: it
// draws nothing and keeps what the HUD asked of it, so that the HUD's order
// of work can be read back.
//
// Game thread only, like the HUD.

#include <cstdint>

#include <boost/intrusive_ptr.hpp>
#include <boost/shared_ptr.hpp>
#include <boost/weak_ptr.hpp>

#include "qx/Color.h"
#include "qx/OrvoSTL.h"
#include "qx/Timestep.h"
#include "vectormath/Vector3.h"

namespace m3g {
class Renderer;
}  // namespace m3g

namespace qx {
class SpriteGraphics;
}  // namespace qx

namespace zarn {
namespace layers {

class HUDMinimapStandIn {
public:
    struct DisabledLayer {
        int32_t layer;
        float seconds;
    };

    void SetAlphaFactor(float alpha) { m_AlphaFactor = alpha; }
    float GetAlphaFactor() const { return m_AlphaFactor; }
    void DisableLayer(int32_t layer, float seconds) { m_Disabled.push_back(DisabledLayer{layer, seconds}); }
    const orvostl::vector<DisabledLayer>& GetDisabledLayers() const { return m_Disabled; }
    void OnUpdate(const qx::Timestep& step) { m_UpdatedMilliseconds += step.GetMilliseconds(); }
    int32_t GetUpdatedMilliseconds() const { return m_UpdatedMilliseconds; }
    void OnDraw(qx::SpriteGraphics&) { ++m_Draws; }
    int32_t GetDraws() const { return m_Draws; }
    void RenderMinimapTexture(const boost::intrusive_ptr<::m3g::Renderer>&) { ++m_TextureRenders; }
    int32_t GetTextureRenders() const { return m_TextureRenders; }

private:
    float m_AlphaFactor = 0.0f;
    orvostl::vector<DisabledLayer> m_Disabled;
    int32_t m_UpdatedMilliseconds = 0;
    int32_t m_Draws = 0;
    int32_t m_TextureRenders = 0;
};

}  // namespace layers
}  // namespace zarn
