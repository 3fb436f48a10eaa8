/*
 * Works out where a car's health bar floats and hands the drawing itself to the HUD. Watch sets up
 * a state over a health component, Update steps it and clears the placement of the frame before,
 * and Draw combines the state with the race camera and the car's marker. Place makes the choice of
 * visibility, alpha and scale from its arguments alone. The HUD's GetCameraView is defined here
 * too and supplies the view Draw measures the car against.
 */
#include "zarn/layers/OpponentHealthBar.h"

#include <cmath>
#include <cstdint>

#include "qx/TexturePack.h"
#include "qx/componentsold/Actor.h"
#include "qx/componentsold/cameras/CameraComponent.h"
#include "qx/componentsold/transforms/TransformComponent.h"
#include "zarn/cameras/CameraControllerManager.h"
#include "zarn/car/simulation/Driver.h"
#include "zarn/debug/Tweaks.h"
#include "zarn/layers/HUDFractions.h"
#include "zarn/layers/HUDLayer.h"
#include "zarn/layers/scene/ZARNScene.h"
#include "zarn/ui/LayoutLayerFactory.h"

namespace zarn {
namespace layers {

using Vectormath::Aos::Vector3;

const wchar_t* const OpponentHealthBar::kEmptyImage = L"hud/hud_damage_straight_empty.tif";
const wchar_t* const OpponentHealthBar::kFullImage = L"hud/hud_damage_straight_full.tif";

qx::Color OpponentHealthBar::GetBlinkColour(float seconds)
{
    // Far beyond any race time (or not a number): no blink, and no cut of
    // an out-of-range float.
    if (!(std::fabs(seconds) < 2.0e6f))
        return qx::Color::WHITE;
    // The bound above keeps the product within 2.0e9, under the int32 limit of 2147483647. At 0.25
    // s m is 250 and the colour red; at 0.5 s m is 500, the remainder 100 and the colour white.
    const int32_t m = static_cast<int32_t>(seconds * 1000.0f);
    return m % 400 > 199 ? qx::Color::RED : qx::Color::WHITE;
}

float OpponentHealthBar::GetFadeAlpha(float ratio, float fadeOut)
{
    if (ratio <= fadeOut)
        return 1.0f;
    // The factor 20 is 1 / kFadeRange, so the two must change together. With fadeOut 0.8 a ratio
    // of 0.825 gives (0.85 - 0.825) × 20 = 0.5, and from 0.85 on the clamp holds alpha at 0.
    return ClampFraction((fadeOut + kFadeRange - ratio) * 20.0f);
}

float OpponentHealthBar::ClampScale(float scale, float minScale, float maxScale)
{
    if (minScale > scale)
        return minScale;
    if (scale > maxScale)
        return maxScale;
    return scale;
}

OpponentHealthBar::Placement OpponentHealthBar::Place(const Vector3& offset, const Vector3& offsetInCamera,
                                                      float markerScale, float visibleDistance, float fadeOut,
                                                      float minScale, float maxScale)
{
    Placement placement;
    const float distanceSquared = Vectormath::Aos::dot(offset, offset);
    const float visibleSquared = visibleDistance * visibleDistance;
    // Written as negated comparisons so that a NaN in the offset or the distance hides the bar. A
    // visible distance of 0 hides it too, as no squared distance is below 0.
    if (!(offsetInCamera.getZ() < 0.0f) || !(distanceSquared < visibleSquared))
        return placement;
    placement.shown = true;
    placement.scale = ClampScale(markerScale, minScale, maxScale);
    // A ratio of squared distances, kept to 0..1.
    const float ratio = visibleSquared > 0.0f ? ClampFraction(distanceSquared / visibleSquared) : 0.0f;
    // With a visible distance of 50, a car 40 away has the ratio 1600 / 2500 = 0.64, not 0.8. With
    // fadeOut 0.8, one 47 away has 0.8836: alpha is 0 while shown stays true.
    placement.alpha = GetFadeAlpha(ratio, fadeOut);
    return placement;
}

namespace {

boost::shared_ptr<qx::TexturePack> InGamePack()
{
    ui::LayoutLayerFactory* factory = ui::LayoutLayerFactory::GetInstance();
    return factory ? factory->GetTexturePack(ui::LayoutLayerFactory::kInGamePackPath)
                   : boost::shared_ptr<qx::TexturePack>();
}

}  // namespace

OpponentHealthBar::OpponentHealthBar() : OpponentHealthBar(InGamePack()) {}

OpponentHealthBar::OpponentHealthBar(const boost::shared_ptr<qx::TexturePack>& pack)
{
    if (pack) {
        m_Empty = pack->GetImage(kEmptyImage, qx::TexturePack::WARN_MISSING);
        m_Full = pack->GetImage(kFullImage, qx::TexturePack::WARN_MISSING);
    }
}

void OpponentHealthBar::Watch(const HealthPtr& health)
{
    if (health)
        m_State.reset(new HealthBarState(health));
    else
        m_State.reset();
}

void OpponentHealthBar::Update(const qx::Timestep& step)
{
    m_Last = Placement();
    // Tested before the step, so that the state is not updated over a component that has gone.
    if (m_State && m_State->IsHealthComponentGone())
        m_State.reset();
    if (m_State)
        m_State->Update(step);
}

bool OpponentHealthBar::Draw(HUDLayer& hud, qx::SpriteGraphics& graphics, const ActorPtr& car)
{
    m_Last = Placement();
    HUDLayer::CameraView camera;
    const qx::componentsold::transforms::TransformComponent* transform = car ? car->GetTransformComponent() : nullptr;
    if (!m_State || !transform || !hud.GetCameraView(camera))
        return false;
    const Vector3 offset = transform->GetWorldPosition() - camera.position;
    // The bar goes over the marker the HUD drew in front this frame.
    boost::shared_ptr<carmarkers::CarMarker> marker;
    // A marker not drawn this frame is passed over, so it cannot displace an earlier one of the
    // same car that was drawn.
    for (size_t i = 0; i < hud.GetCarMarkers().size(); ++i) {
        const boost::shared_ptr<car::Driver> driver = hud.GetCarMarkerDriver(i);
        if (driver && driver->GetActor() == car && hud.IsCarMarkerDrawnThisFrame(i))
            marker = hud.GetCarMarkers()[i];
    }
    if (!marker || !marker->IsFrontDrawn())
        return false;
    const debug::Tweaks* tweaks = debug::Tweaks::GetInstance();
    const Placement placement =
        Place(offset, camera.ToCamera(offset), marker->GetScale(), tweaks->m_HUDCarMarkerVisibleDistanceFront,
              tweaks->m_HUDOpponentCarHealthBarDistanceFactorFadeOut, tweaks->m_HUDOpponentCarHealthBarMinScale,
              tweaks->m_HUDOpponentCarHealthBarMaxScale);
    if (!placement.shown)
        return false;
    m_Last = placement;
    hud.DrawOpponentHealthBar(graphics, m_Empty, m_Full, placement.alpha, placement.scale, marker->GetTopPointX(),
                              marker->GetTopPointY(), marker->GetHorizonTiltRadians(), *m_State);
    return true;
}

// Each lookup hands an empty pointer on to the next, so the one test of the transform covers a
// scene that has gone, a missing camera manager and a camera without an actor. On false the view
// is left as it came.
bool HUDLayer::GetCameraView(CameraView& view) const
{
    const boost::shared_ptr<ZARNScene> scene = m_Scene.lock();
    const boost::shared_ptr<cameras::CameraControllerManager> cameras =
        scene ? scene->GetCameraControllerManager() : boost::shared_ptr<cameras::CameraControllerManager>();
    const qx::componentsold::component_ptr<qx::componentsold::cameras::CameraComponent> camera =
        cameras ? cameras->GetCameraComponent()
                : qx::componentsold::component_ptr<qx::componentsold::cameras::CameraComponent>();
    const qx::componentsold::Actor* actor = camera ? camera->GetActorPointer() : nullptr;
    qx::componentsold::transforms::TransformComponent* transform = actor ? actor->GetTransformComponent() : nullptr;
    if (!transform)
        return false;
    view.position = transform->GetWorldPosition();
    // The world axes are expressed in the camera's own axes, so a world offset can be turned as x
    // × worldX + y × worldY + z × worldZ.
    view.worldX = transform->InverseTransformDirection(Vector3(1.0f, 0.0f, 0.0f));
    view.worldY = transform->InverseTransformDirection(Vector3(0.0f, 1.0f, 0.0f));
    view.worldZ = transform->InverseTransformDirection(Vector3(0.0f, 0.0f, 1.0f));
    // As the race layer draws the race.
    view.viewProjection = camera->GetProjectionTransform() * Vectormath::Aos::inverse(transform->GetWorldTransform());
    view.hasViewProjection = true;
    return true;
}

}  // namespace layers
}  // namespace zarn
