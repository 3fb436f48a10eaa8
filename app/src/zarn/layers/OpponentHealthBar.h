#pragma once
// The straight health bar that floats over another car in the chase modes
// (the other driver of a one-on-one chase or a Sirenrun chase, the racer in
// play of a multi-takedown race, the chasing cop of a speed trap): the bar
// state of that car's health, the two bar images of the in-game pack, and
// where and how the bar is drawn. It shows only while the car is in front
// of the race camera and nearer than the markers' front distance V, over
// the car's marker when that marker was drawn this frame, at the marker's
// scale kept to the bar's range, fully opaque up to F of V² (squared
// distances) and fading out over the next 0.05.
//
// The state is owned here and watches the car's health component weakly:
// a component whose car has gone (a respawn, an elimination) drops the
// bar. Also the race-timer blink the chase HUDs share.
//
// Game thread only, inside its mode HUD.

#include <memory>

#include <boost/shared_ptr.hpp>

#include "qx/Color.h"
#include "qx/Timestep.h"
#include "qx/componentsold/ComponentPtr.h"
#include "vectormath/Vector3.h"
#include "zarn/layers/HealthBarState.h"

namespace qx {
class SpriteGraphics;
class TexturePack;
class TextureImage;
namespace componentsold {
class Actor;
}  // namespace componentsold
}  // namespace qx

namespace zarn {
namespace car {
class HealthComponent;
}  // namespace car

namespace layers {

class HUDLayer;

class OpponentHealthBar {
public:
    typedef qx::componentsold::component_ptr<car::HealthComponent> HealthPtr;
    typedef boost::shared_ptr<qx::componentsold::Actor> ActorPtr;

    static const wchar_t* const kEmptyImage;  // "hud/hud_damage_straight_empty.tif"
    static const wchar_t* const kFullImage;   // "hud/hud_damage_straight_full.tif"
    // The fade runs over this much of the squared-distance ratio.
    static constexpr float kFadeRange = 0.05f;

    // The race timer's blink, 0.4 s round, white then red: m = t × 1000
    // cut toward zero; red when m's remainder by 400 (with m's sign) is
    // above 199, so a time below zero stays white.
    static qx::Color GetBlinkColour(float seconds);

    // 1 up to the fade-out ratio, then down to 0 over kFadeRange.
    static float GetFadeAlpha(float ratio, float fadeOut);
    // The marker's scale kept to [smin, smax] (smin winning a crossed
    // range).
    static float ClampScale(float scale, float smin, float smax);

    // Where a bar goes this frame: whether it shows at all, its alpha and
    // scale.
    struct Placement {
        bool shown = false;
        float alpha = 0.0f;
        float scale = 0.0f;
    };
    // From the car's offset from the camera in world space and in the
    // camera's axes, the marker's scale and the tuning (V, F, smin, smax):
    // shown only when the car is in front (z < 0) and |d|² < V², both
    // strict.
    static Placement Place(const Vectormath::Aos::Vector3& offset, const Vectormath::Aos::Vector3& offsetInCamera,
                           float markerScale, float visibleDistance, float fadeOut, float minScale, float maxScale);

    // The bar images from the in-game pack (missing ones draw nothing).
    OpponentHealthBar();
    explicit OpponentHealthBar(const boost::shared_ptr<qx::TexturePack>& pack);

    // A fresh state over the health component replaces the bar's (no flash
    // carries over); an empty one drops it.
    void Watch(const HealthPtr& health);
    void Drop() { m_State.reset(); }
    // A new frame: the state's step (a component whose car has gone drops
    // the bar), and no placement drawn yet.
    void Update(const qx::Timestep& step);
    const HealthBarState* GetState() const { return m_State.get(); }

    // Over the marker of the car (the last of the HUD's markers that
    // follows it), when the marker was drawn this frame and the placement
    // shows the bar; the tuning read now. True when the HUD was asked to
    // draw it (alpha 0 included).
    bool Draw(HUDLayer& hud, qx::SpriteGraphics& graphics, const ActorPtr& car);
    // The placement drawn since the last update (shown false when none).
    const Placement& GetLastPlacement() const { return m_Last; }

    const boost::shared_ptr<qx::TextureImage>& GetEmptyImage() const { return m_Empty; }
    const boost::shared_ptr<qx::TextureImage>& GetFullImage() const { return m_Full; }

private:
    std::unique_ptr<HealthBarState> m_State;
    boost::shared_ptr<qx::TextureImage> m_Empty;
    boost::shared_ptr<qx::TextureImage> m_Full;
    Placement m_Last;
};

}  // namespace layers
}  // namespace zarn
