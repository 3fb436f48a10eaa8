#pragma once
// The small sprite the race's HUD draws over another car so that the player
// finds it: above the car while it is in front of the race camera, and as an
// indicator on the bottom edge of the screen while it is close behind. The
// markers of the cars directly ahead of and behind the player also carry
// their race position (a number image above the marker) while the HUD sets
// a ranking index.
//
//   CarMarker marker(race, CarMarker::kBehindImage, CarMarker::kBehindImage, carTransform, pack);
//   marker.SetRankingIndex(2);   // the HUD, before drawing: "3" above it
//   marker.OnDraw(graphics);     // inside the HUD's sprite drawing
//   marker.IsFrontDrawn();       // the health bars read the front drawing
//
// The race is read through a frame source each drawing (the race camera,
// its view-projection, the layer's size in pixels, whether the race is in
// its in-race state, the horizon tilt and the HUD's behind hook), so that a
// marker holds no layer of the race. Tuning is read at each drawing from
// the "HUD/Car Marker/*" tweaks.
//
// A marker image missing from the pack (an empty image) is logged when the
// marker is made, and a 1 x 1 white point stands in for it, since an
// image's size sets the drawn size.
//
// Game thread only; owned by the HUD.

#include <boost/function.hpp>
#include <boost/shared_ptr.hpp>

#include "qx/Color.h"
#include "qx/QXString.h"
#include "qx/Timestep.h"
#include "qx/componentsold/ComponentPtr.h"
#include "vectormath/Matrix4.h"
#include "vectormath/Vector3.h"

namespace qx {
class SpriteGraphics;
class TextureImage;
class TexturePack;
namespace componentsold {
namespace transforms {
class TransformComponent;
}  // namespace transforms
}  // namespace componentsold
}  // namespace qx

namespace zarn {
namespace car {
class HealthComponent;
}  // namespace car

namespace carmarkers {

class IBehindCarMarkerHook;

class CarMarker {
public:
    static const wchar_t* const kBehindImage;      // "hud/hud_car_marker_behind.tif"
    static const wchar_t* const kNumberImages[4];  // "hud/hud_car_marker_number1.tif" .. "number4.tif"
    static constexpr int kNumberCount = 4;

    using TransformPtr = qx::componentsold::component_ptr<qx::componentsold::transforms::TransformComponent>;

    // What one drawing reads of the race.
    struct Frame {
        // The race's current state is its in-race state.
        bool inRace = false;
        // The race camera: no drawing without one. Its world position, the
        // images of the world's x, y and z directions in its own frame
        // (which looks along its -z), and its view-projection.
        bool hasCamera = false;
        Vectormath::Aos::Vector3 cameraPosition{0.0f, 0.0f, 0.0f};
        Vectormath::Aos::Vector3 worldX{1.0f, 0.0f, 0.0f};
        Vectormath::Aos::Vector3 worldY{0.0f, 1.0f, 0.0f};
        Vectormath::Aos::Vector3 worldZ{0.0f, 0.0f, 1.0f};
        Vectormath::Aos::Matrix4 viewProjection = Vectormath::Aos::Matrix4::identity();
        // The race layer's size in pixels.
        int width = 0;
        int height = 0;
        // The user's horizon-tilt option, and the tilt of the race camera.
        bool horizonTiltOption = false;
        float cameraTiltRadians = 0.0f;
        // The HUD, told of each drawing behind; may be null.
        IBehindCarMarkerHook* hook = nullptr;

        // A world direction in the camera's frame.
        Vectormath::Aos::Vector3 ToCamera(const Vectormath::Aos::Vector3& direction) const
        {
            return worldX * direction.getX() + worldY * direction.getY() + worldZ * direction.getZ();
        }
    };
    // Fills the frame; false when there is no race to draw in.
    using FrameSource = boost::function<bool(Frame&)>;

    // A rectangle in pixels.
    struct Rect {
        float left = 0.0f;
        float top = 0.0f;
        float right = 0.0f;
        float bottom = 0.0f;
    };
    // What the last drawing put on screen.
    struct Drawing {
        bool marker = false;  // a marker image was drawn
        bool behind = false;  // ... the behind indicator
        Rect rect;
        qx::Color colour;
        float angle = 0.0f;   // the turn it was drawn with, radians
        int number = -1;      // the number image drawn (0 to 3), -1 none
        Rect numberRect;
    };

    CarMarker(const FrameSource& race, const qx::String& frontImage, const qx::String& behindImage,
              const TransformPtr& carTransform, const boost::shared_ptr<qx::TexturePack>& pack);
    virtual ~CarMarker();

    CarMarker(const CarMarker&) = delete;
    CarMarker& operator=(const CarMarker&) = delete;

    void OnUpdate(const qx::Timestep& step);
    void OnDraw(qx::SpriteGraphics& graphics);
    // The race camera's horizon tilt with the user's option on, else 0.
    float GetHorizonTiltRadians() const;

    // The number image to draw, 0 to 3; -1 (or any other value) none.
    void SetRankingIndex(int index) { m_RankingIndex = index; }
    int GetRankingIndex() const { return m_RankingIndex; }

    const TransformPtr& GetCarTransform() const { return m_CarTransform; }
    bool IsFrontDrawn() const { return m_FrontDrawn; }
    bool IsBehindHeld() const { return m_BehindHeld; }
    // Of the last front drawing (pixels; 0, 0 before the first).
    float GetCentreX() const { return m_CentreX; }
    float GetCentreY() const { return m_CentreY; }
    float GetTopPointX() const { return m_TopX; }
    float GetTopPointY() const { return m_TopY; }
    float GetBasePointX() const { return m_BaseX; }
    float GetBasePointY() const { return m_BaseY; }
    float GetScale() const { return m_Scale; }
    const Rect& GetHeldRect() const { return m_Held; }
    float GetBehindOpacity() const { return m_BehindOpacity; }
    const Drawing& GetLastDrawing() const { return m_Drawing; }

private:
    // Each ends with the number image; false when nothing was drawn.
    bool InternalDrawFront(qx::SpriteGraphics& graphics, const Frame& frame, const Vectormath::Aos::Vector3& car,
                           float distanceSquared, float tilt, qx::Color& colour);
    bool InternalDrawBehind(qx::SpriteGraphics& graphics, const Frame& frame, const Vectormath::Aos::Vector3& local,
                            float distanceSquared, qx::Color& colour);
    void InternalDrawNumber(qx::SpriteGraphics& graphics, const qx::Color& colour, float tilt);

    FrameSource m_Race;
    boost::shared_ptr<qx::TextureImage> m_FrontImage;
    boost::shared_ptr<qx::TextureImage> m_BehindImage;
    boost::shared_ptr<qx::TextureImage> m_NumberImages[kNumberCount];
    TransformPtr m_CarTransform;
    qx::componentsold::component_ptr<car::HealthComponent> m_CarHealth;
    float m_CentreX = 0.0f;
    float m_CentreY = 0.0f;
    float m_TopX = 0.0f;
    float m_TopY = 0.0f;
    float m_BaseX = 0.0f;
    float m_BaseY = 0.0f;
    Rect m_Held;
    float m_BehindOpacity = 1.0f;
    bool m_BehindHeld = false;
    float m_Scale = 1.0f;
    bool m_FrontDrawn = false;
    int m_RankingIndex = -1;
    Drawing m_Drawing;
};

}  // namespace carmarkers
}  // namespace zarn
