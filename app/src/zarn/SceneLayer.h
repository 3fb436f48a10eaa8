#pragma once
// A small component scene drawn over the sample program's picture: a stage
// actor at the top right of the screen, a pivot under it that turns with the
// game's time, and two blades on the pivot, each a mesh component. The
// stage's scale undoes the screen's aspect, so the blades stay square as
// they turn. At the left, under the star, the sample particle effect (a
// fountain of sparks) loops with the game's time once it is loaded.
// Positions are clip coordinates (no camera).

#include <cstdint>

#include <boost/shared_ptr.hpp>

#include "microedition/ReferenceCountedPointer.h"
#include "qx/Layer.h"

namespace m3g {
class Appearance;
class CompositingMode;
}  // namespace m3g

namespace particles {
class ParticleEffect;
}  // namespace particles

namespace qx {
namespace m3g {
class ObjectCache;
}  // namespace m3g
namespace componentsold {
class Actor;
class Scene;
}  // namespace componentsold
}  // namespace qx

namespace zarn {

class SceneLayer : public qx::Layer {
public:
    static constexpr float kTurnDegreesPerSecond = 90.0f;
    // Where the pivot sits, in clip coordinates, and the blades' offset and
    // half size in the pivot's frame.
    static constexpr float kPivotX = 0.75f;
    static constexpr float kPivotY = 0.7f;
    static constexpr float kBladeOffset = 0.12f;
    static constexpr float kBladeHalfSize = 0.05f;
    // 0xAARRGGBB.
    static constexpr uint32_t kBladeColour = 0xFF00FFFFu;

    // The effect make-sample-content writes, and where it plays.
    static const wchar_t* const kEffectPath;
    static constexpr float kFountainX = -0.75f;
    static constexpr float kFountainY = -0.4375f;

    SceneLayer();
    ~SceneLayer() override;

    // Once the files are mounted. Without the effect the scene plays on
    // without it; the loader has said why.
    void LoadEffect(qx::m3g::ObjectCache& cache);

    bool OnUpdate(const qx::Timestep& step) override;
    void OnDraw(const boost::intrusive_ptr<m3g::Renderer>& renderer) override;

    const boost::shared_ptr<qx::componentsold::Scene>& GetScene() const { return m_Scene; }
    float GetAngleDegrees() const { return m_AngleDegrees; }
    const midp::ReferenceCountedPointer<particles::ParticleEffect>& GetEffect() const { return m_Effect; }

private:
    boost::shared_ptr<qx::componentsold::Actor> MakeBlade(const wchar_t* name, float x);

    boost::shared_ptr<qx::componentsold::Scene> m_Scene;
    boost::shared_ptr<qx::componentsold::Actor> m_Pivot;
    midp::ReferenceCountedPointer<m3g::Appearance> m_Look;
    midp::ReferenceCountedPointer<m3g::CompositingMode> m_Flat;
    float m_AngleDegrees = 0.0f;
    midp::ReferenceCountedPointer<particles::ParticleEffect> m_Effect;
    // Game time the effect is animated with.
    int32_t m_Milliseconds = 0;
};

}  // namespace zarn
