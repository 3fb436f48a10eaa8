#pragma once
// A small component scene drawn over the sample program's picture: a stage
// actor at the top right of the screen, a pivot under it that turns with the
// game's time, and two blades on the pivot, each a mesh component. The
// stage's scale undoes the screen's aspect, so the blades stay square as
// they turn. Positions are clip coordinates (no camera).

#include <boost/shared_ptr.hpp>

#include "microedition/ReferenceCountedPointer.h"
#include "qx/Layer.h"

namespace m3g {
class Appearance;
class CompositingMode;
}  // namespace m3g

namespace qx {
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

    SceneLayer();
    ~SceneLayer() override;

    bool OnUpdate(const qx::Timestep& step) override;
    void OnDraw(const boost::intrusive_ptr<m3g::Renderer>& renderer) override;

    const boost::shared_ptr<qx::componentsold::Scene>& GetScene() const { return m_Scene; }
    float GetAngleDegrees() const { return m_AngleDegrees; }

private:
    boost::shared_ptr<qx::componentsold::Actor> MakeBlade(const wchar_t* name, float x);

    boost::shared_ptr<qx::componentsold::Scene> m_Scene;
    boost::shared_ptr<qx::componentsold::Actor> m_Pivot;
    midp::ReferenceCountedPointer<m3g::Appearance> m_Look;
    midp::ReferenceCountedPointer<m3g::CompositingMode> m_Flat;
    float m_AngleDegrees = 0.0f;
};

}  // namespace zarn
