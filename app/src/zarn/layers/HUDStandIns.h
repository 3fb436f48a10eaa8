#pragma once
// What the HUD holds in place of the markers over the other cars until
// those exist: each draws nothing and keeps what the HUD asked of it, so
// that the HUD's order of work can be read back.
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
namespace car {
class Driver;
}  // namespace car

namespace layers {

// What a marker over a car behind the player calls while it draws: the
// car's place in the player camera's frame (x lateral, metres) in, the
// marker's colour, spin (radians), alpha and hold out.
class IBehindCarMarkerHook {
public:
    virtual void OnBehindCarMarkerDrawn(const Vectormath::Aos::Vector3& position, qx::Color& colour, float& angle,
                                        float& alpha, bool& hold) = 0;

protected:
    ~IBehindCarMarkerHook() = default;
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

    // The race position shown over the car (-1 none), and whether the
    // marker is held (it keeps its place and label).
    void SetLabel(int32_t label) { m_Label = label; }
    int32_t GetLabel() const { return m_Label; }
    bool IsHeld() const { return m_Held; }
    // Where the car sits in the player camera's frame, and whether it is
    // behind the player: the stand-in is told both.
    void SetCameraPosition(const Vectormath::Aos::Vector3& position, bool behindPlayer)
    {
        m_CameraPosition = position;
        m_BehindPlayer = behindPlayer;
    }
    // The scale the marker draws at (1 until told), which the bars over
    // the car follow.
    void SetScale(float scale) { m_Scale = scale; }
    float GetScale() const { return m_Scale; }
    // A new frame of markers: none drawn in it yet.
    void BeginFrame() { m_DrawnThisFrame = false; }
    bool IsDrawnThisFrame() const { return m_DrawnThisFrame; }
    // Counts the draw; a marker behind the player asks the hook for its
    // look.
    void OnDraw(qx::SpriteGraphics&, IBehindCarMarkerHook* hook)
    {
        ++m_Draws;
        m_DrawnThisFrame = true;
        if (hook && m_BehindPlayer)
            hook->OnBehindCarMarkerDrawn(m_CameraPosition, m_Colour, m_Angle, m_Alpha, m_Held);
    }
    int32_t GetDraws() const { return m_Draws; }
    const qx::Color& GetColour() const { return m_Colour; }
    float GetAngle() const { return m_Angle; }
    float GetAlpha() const { return m_Alpha; }

private:
    boost::weak_ptr<car::Driver> m_Driver;
    const wchar_t* m_Image;
    int32_t m_UpdatedMilliseconds = 0;
    int32_t m_Label = -1;
    bool m_Held = false;
    Vectormath::Aos::Vector3 m_CameraPosition{0.0f, 0.0f, 0.0f};
    bool m_BehindPlayer = false;
    int32_t m_Draws = 0;
    qx::Color m_Colour = qx::Color::WHITE;
    float m_Angle = 0.0f;
    float m_Alpha = 1.0f;
    float m_ScreenX = -1.0f;
    float m_ScreenY = -1.0f;
    float m_HorizonTilt = 0.0f;
    float m_Scale = 1.0f;
    bool m_DrawnThisFrame = false;
};

}  // namespace layers
}  // namespace zarn
