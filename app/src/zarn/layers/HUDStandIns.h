#pragma once
// What the HUD holds in place of the rendered minimap and of the markers
// over the other cars until those exist: each draws nothing and keeps what
// the HUD asked of it, so that the HUD's order of work can be read back.
//
// Game thread only, like the HUD.

#include <cstdint>

#include <boost/intrusive_ptr.hpp>
#include <boost/shared_ptr.hpp>
#include <boost/weak_ptr.hpp>

#include "qx/OrvoSTL.h"
#include "qx/Timestep.h"

namespace m3g {
class Renderer;
}  // namespace m3g

namespace qx {
class SpriteGraphics;
}  // namespace qx

namespace zarn {
namespace car {
class Driver;
}  // namespace car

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

class HUDCarMarkerStandIn {
public:
    // The marker of a driver's car (held weakly), drawn with the image.
    HUDCarMarkerStandIn(const boost::shared_ptr<car::Driver>& driver, const wchar_t* image)
        : m_Driver(driver), m_Image(image)
    {
    }

    boost::shared_ptr<car::Driver> GetDriver() const { return m_Driver.lock(); }
    const wchar_t* GetImage() const { return m_Image; }
    void OnUpdate(const qx::Timestep& step) { m_UpdatedMilliseconds += step.GetMilliseconds(); }
    int32_t GetUpdatedMilliseconds() const { return m_UpdatedMilliseconds; }
    // Where the car shows on screen (pixels) and the camera's horizon tilt
    // there (radians; 0 with the tilt option off), as the marker reports
    // them to the health bars; set by whoever places the stand-in.
    void SetScreenPosition(float x, float y)
    {
        m_ScreenX = x;
        m_ScreenY = y;
    }
    float GetScreenX() const { return m_ScreenX; }
    float GetScreenY() const { return m_ScreenY; }
    void SetHorizonTiltRadians(float radians) { m_HorizonTilt = radians; }
    float GetHorizonTiltRadians() const { return m_HorizonTilt; }

private:
    boost::weak_ptr<car::Driver> m_Driver;
    const wchar_t* m_Image;
    int32_t m_UpdatedMilliseconds = 0;
    float m_ScreenX = -1.0f;
    float m_ScreenY = -1.0f;
    float m_HorizonTilt = 0.0f;
};

}  // namespace layers
}  // namespace zarn
