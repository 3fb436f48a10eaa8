#pragma once
// A small component scene drawn over the sample program's picture: a stage
// actor at the top right of the screen, a pivot under it that turns with the
// game's time, and two blades on the pivot, each a mesh component. The
// stage's scale undoes the screen's aspect, so the blades stay square as
// they turn. At the left, under the star, the sample particle effect (a
// fountain of sparks) loops with the game's time once it is loaded. In the
// middle, over the blue rectangle, the sample model's lamp bobs up and down
// with its first clip and, at a set time, cross-fades into its second clip,
// a sweep from side to side. The lamp's component ticks in the update layer
// "AnimationComponent" of the scene's update manager, ahead of "Default".
// Positions are clip coordinates (no camera).

#include <cstdint>

#include <boost/shared_ptr.hpp>

#include "general/components/ComponentUpdateManager.h"
#include "microedition/ReferenceCountedPointer.h"
#include "qx/Layer.h"

class Model;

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

class AnimatedModelComponent;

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

    // The model make-sample-content writes, its clips and the node of its
    // tree the lamp's actor follows; where its stage stands, and when the
    // first clip hands over to the second, in game time.
    static const wchar_t* const kBeaconPath;
    static const wchar_t* const kFirstClip;
    static const wchar_t* const kSecondClip;
    static const wchar_t* const kLampNode;
    static constexpr float kBeaconX = 0.0f;
    static constexpr float kBeaconY = 0.0f;
    static constexpr int32_t kCrossFadeAtMilliseconds = 1000;
    // The update layer of the animated models, ticked before "Default".
    static constexpr int32_t kAnimationLayerOrder = 5;

    SceneLayer();
    ~SceneLayer() override;

    // Once the files are mounted. Without the effect the scene plays on
    // without it; the loader has said why.
    void LoadEffect(qx::m3g::ObjectCache& cache);
    // Once the files are mounted, through the engine's default 3D object
    // cache. Without the model, its lamp or its clips the scene plays on
    // without the beacon, and a line says so.
    void LoadBeacon();

    bool OnUpdate(const qx::Timestep& step) override;
    void OnDraw(const boost::intrusive_ptr<m3g::Renderer>& renderer) override;

    const boost::shared_ptr<qx::componentsold::Scene>& GetScene() const { return m_Scene; }
    float GetAngleDegrees() const { return m_AngleDegrees; }
    const midp::ReferenceCountedPointer<particles::ParticleEffect>& GetEffect() const { return m_Effect; }
    general::components::ComponentUpdateManager& GetUpdateManager() { return m_Updates; }
    // Null until the beacon has loaded.
    AnimatedModelComponent* GetBeacon() const { return m_Beacon; }
    int32_t GetMilliseconds() const { return m_Milliseconds; }

private:
    boost::shared_ptr<qx::componentsold::Actor> MakeBlade(const wchar_t* name, float x);

    boost::shared_ptr<qx::componentsold::Scene> m_Scene;
    boost::shared_ptr<qx::componentsold::Actor> m_Pivot;
    midp::ReferenceCountedPointer<m3g::Appearance> m_Look;
    midp::ReferenceCountedPointer<m3g::CompositingMode> m_Flat;
    float m_AngleDegrees = 0.0f;
    midp::ReferenceCountedPointer<particles::ParticleEffect> m_Effect;
    // Game time the effect is animated with and the cross-fade is timed by.
    int32_t m_Milliseconds = 0;
    // Declared after the scene, so that it goes first: its layers only
    // point at the scene's components.
    general::components::ComponentUpdateManager m_Updates;
    boost::shared_ptr<Model> m_Model;
    // Owned by its actor in the scene.
    AnimatedModelComponent* m_Beacon = nullptr;
    bool m_CrossFaded = false;
};

}  // namespace zarn
