// The HUD's car markers (which cars are marked, with their race positions)
// and the spike-strip guide that follows the car behind.

#include <algorithm>
#include <cmath>

#include "qx/BaseRectangle.h"
#include "qx/SpriteGraphics.h"
#include "qx/layout/Entity.h"
#include "qx/layout/Layout.h"
#include "qx/componentsold/Actor.h"
#include "qx/componentsold/transforms/TransformComponent.h"
#include "qx/layout/LayoutData.h"
#include "zarn/cameras/CameraControllerManager.h"
#include "zarn/gamedata/Options.h"
#include "zarn/layers/scene/ZARNScene.h"
#include "zarn/ui/LayoutLayerFactory.h"
#include "zarn/car/simulation/Driver.h"
#include "zarn/debug/Tweaks.h"
#include "zarn/event/eliminator/EliminatorComponent.h"
#include "zarn/event/roadrace/RoadRaceComponent.h"
#include "zarn/layers/HUDLayer.h"
#include "zarn/layers/scene/IRaceComponent.h"
#include "zarn/powerups/PowerUpManager.h"
#include "zarn/powerups/SpikeStripPowerUp.h"
#include "zarn/powerups/ids/PowerUpID.h"

namespace zarn {
namespace layers {

namespace {

// The lens the markers project with when the camera view brings no
// view-projection of its own: a camera's default, 45 degrees of height,
// 0.1 m to 1000 m.
Vectormath::Aos::Matrix4 DefaultLens(int width, int height)
{
    using Vectormath::Aos::Vector4;
    const float n = 0.1f;
    const float f = 1000.0f;
    // Half of 45 degrees gives a focal factor of about 2.414. Dividing it by the aspect for x
    // keeps proportions: at 1280 by 720 the x factor is about 1.358.
    const float focal = 1.0f / std::tan(0.5f * 45.0f * 3.14159265f / 180.0f);
    // A height of zero would divide by zero, so the aspect falls back to 1.
    const float aspect = height > 0 ? static_cast<float>(width) / static_cast<float>(height) : 1.0f;
    // The four vectors are columns. The camera looks along -z: the -1 puts the distance into w,
    // and depth runs from -1 at the near plane to 1 at the far plane.
    return Vectormath::Aos::Matrix4(Vector4(focal / aspect, 0.0f, 0.0f, 0.0f), Vector4(0.0f, focal, 0.0f, 0.0f),
                                    Vector4(0.0f, 0.0f, (f + n) / (n - f), -1.0f),
                                    Vector4(0.0f, 0.0f, 2.0f * f * n / (n - f), 0.0f));
}

}  // namespace


namespace {

// Null when there is no driver, no manager or no spike strip, since dynamic_cast passes a null
// through. The pointer is borrowed: callers use it at once and must not store it.
powerups::SpikeStripPowerUp* SpikeStripOf(const boost::shared_ptr<car::Driver>& driver)
{
    const powerups::PowerUpManager* gadgets = driver ? driver->GetPowerUpManager().get() : nullptr;
    return gadgets ? dynamic_cast<powerups::SpikeStripPowerUp*>(gadgets->GetPowerUpUnsafe(powerups::SpikeStrip))
                   : nullptr;
}

}  // namespace

// Compares for these two exact types. Without a race type the answer is false, and OnDrawMarkers
// then draws its markers without positions.
bool HUDLayer::IsRoadRaceOrEliminator() const
{
    const qx::componentsold::ComponentType* type = GetRaceType();
    return type && (type == event::RoadRaceComponent::Type() || type == event::EliminatorComponent::Type());
}

// Rankings count from 0 for the leader. Without a race or a driver the result is -1, so callers
// have to keep that value out of their arithmetic on neighbouring places.
int32_t HUDLayer::GetDriverRanking(const boost::shared_ptr<car::Driver>& driver) const
{
    const boost::shared_ptr<IRaceComponent> race = GetRace();
    return race && driver ? race->GetRanking(driver) : -1;
}

// Takes a snapshot of the local player's strip for m_SpikeStrip, which therefore needs no access
// to the gadget itself. Without a strip the reading keeps its default values. Armed means
// activated but not yet deployed.
SpikeStripReading HUDLayer::ReadSpikeStrip() const
{
    SpikeStripReading reading;
    if (const powerups::SpikeStripPowerUp* strip = SpikeStripOf(m_LocalDriver.lock())) {
        reading.armed = strip->IsActive() && !strip->HasBeenDeployed();
        reading.sinceActivationMs = strip->TimeSinceActivation();
        reading.remainingMs = strip->RemainingTimeUntilDeployment();
        reading.maximumMs = strip->MaximumTimeUntilDeployment();
    }
    return reading;
}

// Does nothing if the local player has no strip, so callers needn't check first.
void HUDLayer::SetSpikeStripDropRequested(bool requested)
{
    if (powerups::SpikeStripPowerUp* strip = SpikeStripOf(m_LocalDriver.lock()))
        strip->SetDropRequested(requested);
}

void HUDLayer::StepMarkersAndSpikeStrip(int32_t milliseconds)
{
    // May run below zero; OnDrawMarkers just asks whether it is still positive.
    m_AheadHoldTime -= static_cast<float>(milliseconds) * 0.001f;
    m_SpikeStrip.Step(ReadSpikeStrip(), milliseconds);
    // The request is handed to the gadget after the step, so that it gets this step's decision.
    // The other methods that advance m_SpikeStrip follow the same pattern: read, advance, write
    // back.
    SetSpikeStripDropRequested(m_SpikeStrip.IsDropRequested());
}

// Works in two passes: first it settles which cars are ahead and behind, then it draws the
// markers. In a road race or eliminator only those two cars' markers are drawn, in other races
// each existing marker.
void HUDLayer::OnDrawMarkers(qx::SpriteGraphics& graphics)
{
    const boost::shared_ptr<IRaceComponent> race = GetRace();
    const boost::shared_ptr<car::Driver> local = m_LocalDriver.lock();
    const int32_t p = GetDriverRanking(local);
    const bool roadRace = IsRoadRaceOrEliminator();
    // With the local player unranked or below fourth place the block is skipped, and the cars
    // chosen earlier stay as they are.
    if (p >= 0 && p <= 3) {
        if (roadRace) {
            bool foundAhead = false;
            bool foundBehind = false;
            const orvostl::vector<boost::shared_ptr<car::Driver>> drivers =
                race ? race->GetDrivers() : orvostl::vector<boost::shared_ptr<car::Driver>>();
            for (const boost::shared_ptr<car::Driver>& driver : drivers) {
                if (!driver || driver == local)
                    continue;
                const int32_t r = GetDriverRanking(driver);
                // The test for p > 0 matters for the leader: p - 1 would be -1, which is also the
                // ranking of an unranked driver, and such a car would pass for the one ahead.
                if (p > 0 && r == p - 1) {
                    // The car ahead stays marked for a while before another
                    // can take its place.
                    if (m_AheadHoldTime <= 0.0f) {
                        m_AheadDriver = driver;
                        m_AheadPosition = r;
                        m_AheadHoldTime = kAheadHoldSeconds;
                    }
                    // Set even while the hold keeps an earlier car, because that car would
                    // otherwise be dropped by the check after the loop.
                    foundAhead = true;
                    continue;
                }
                // From fourth place no car behind is marked.
                if (p > 2)
                    continue;
                if (r == p + 1) {
                    m_BehindDriver = driver;
                    m_BehindPosition = p + 1;
                    foundBehind = true;
                }
            }
            if (!foundAhead) {
                m_AheadDriver.reset();
                m_AheadPosition = -1;
            }
            if (!foundBehind) {
                m_BehindDriver.reset();
                m_BehindPosition = -1;
            }
        } else {
            // Other races mark no neighbours. The positions can stay, as they are read only
            // together with a driver that is set.
            m_AheadDriver.reset();
            m_BehindDriver.reset();
        }
    }
    // Has to come before the drawing loop, so that IsCarMarkerDrawnThisFrame answers for this pass
    // and not for the one before.
    BeginCarMarkerFrame();
    // Markers, their drivers and the drawn flags are parallel lists that share the index i, so
    // they must be kept at the same length.
    for (size_t i = 0; i < m_CarMarkers.size(); ++i) {
        const boost::shared_ptr<carmarkers::CarMarker>& marker = m_CarMarkers[i];
        if (!marker)
            continue;
        // A held indicator keeps its number.
        if (!marker->IsBehindHeld())
            marker->SetRankingIndex(-1);
        if (!roadRace) {
            marker->OnDraw(graphics);
            m_CarMarkersDrawn[i] = true;
            continue;
        }
        // The list doesn't keep drivers alive. If one is gone, its marker is skipped and its drawn
        // flag stays false.
        const boost::shared_ptr<car::Driver> driver = m_CarMarkerDrivers[i].lock();
        if (!driver)
            continue;
        // For a player in second place (p = 1) the car ahead gets 0 and the car behind gets 2. A
        // driver that is neither leaves through the continue.
        int32_t position = -1;
        if (m_AheadDriver && driver == m_AheadDriver)
            position = m_AheadPosition;
        else if (m_BehindDriver && driver == m_BehindDriver)
            position = m_BehindPosition;
        else
            continue;
        if (!marker->IsBehindHeld())
            marker->SetRankingIndex(position);
        marker->OnDraw(graphics);
        m_CarMarkersDrawn[i] = true;
    }
}

void HUDLayer::BeginCarMarkerFrame()
{
    std::fill(m_CarMarkersDrawn.begin(), m_CarMarkersDrawn.end(), false);
}

// An index past the end counts as not drawn.
bool HUDLayer::IsCarMarkerDrawnThisFrame(size_t index) const
{
    return index < m_CarMarkersDrawn.size() && m_CarMarkersDrawn[index];
}

// Null can mean an index past the end or a driver that no longer exists; callers can't tell the
// two apart.
boost::shared_ptr<car::Driver> HUDLayer::GetCarMarkerDriver(size_t index) const
{
    return index < m_CarMarkerDrivers.size() ? m_CarMarkerDrivers[index].lock() : boost::shared_ptr<car::Driver>();
}

// Matches by the identity of the actor and returns the first hit. A null car matches nothing, not
// even a marker whose transform has no actor.
boost::shared_ptr<carmarkers::CarMarker> HUDLayer::FindCarMarker(const qx::componentsold::Actor* car) const
{
    for (const boost::shared_ptr<carmarkers::CarMarker>& marker : m_CarMarkers) {
        if (car && marker && marker->GetCarTransform() && marker->GetCarTransform()->GetActorPointer() == car)
            return marker;
    }
    return boost::shared_ptr<carmarkers::CarMarker>();
}

// Gathers what the markers need to project themselves for one frame. Without a camera view it
// returns false before writing to the frame, so the caller must not use the frame then.
bool HUDLayer::GetCarMarkerFrame(carmarkers::CarMarker::Frame& frame)
{
    CameraView view;
    if (!GetCameraView(view))
        return false;
    const boost::shared_ptr<IRaceComponent> race = GetRace();
    frame.inRace = race && race->IsInRaceState();
    frame.hasCamera = true;
    frame.cameraPosition = view.position;
    frame.worldX = view.worldX;
    frame.worldY = view.worldY;
    frame.worldZ = view.worldZ;
    frame.width = GetWidth();
    frame.height = GetHeight();
    if (view.hasViewProjection) {
        frame.viewProjection = view.viewProjection;
    } else {
        // The camera's axes, through the default lens of a camera.
        using Vectormath::Aos::Matrix4;
        using Vectormath::Aos::Vector4;
        // The translation is the camera's position in its own axes, negated, so that the finished
        // matrix puts the camera at the origin.
        const Vectormath::Aos::Vector3 t = -view.ToCamera(view.position);
        const Matrix4 toCamera(Vector4(view.worldX, 0.0f), Vector4(view.worldY, 0.0f), Vector4(view.worldZ, 0.0f),
                               Vector4(t, 1.0f));
        // With column vectors the right-hand matrix acts first: the point goes into camera space
        // and then through the lens.
        frame.viewProjection = DefaultLens(frame.width, frame.height) * toCamera;
    }
    const ui::LayoutLayerFactory* factory = ui::LayoutLayerFactory::GetInstance();
    const gamedata::Options* options = factory ? factory->GetOptions().get() : nullptr;
    // Without the factory or its options, the horizon tilt counts as switched off.
    frame.horizonTiltOption = options && options->m_HorizonTilt.GetValue();
    const boost::shared_ptr<ZARNScene> scene = m_Scene.lock();
    const boost::shared_ptr<cameras::CameraControllerManager> cameras =
        scene ? scene->GetCameraControllerManager() : boost::shared_ptr<cameras::CameraControllerManager>();
    frame.cameraTiltRadians = cameras ? cameras->GetTiltRadians() : 0.0f;
    // A plain pointer to this layer, so the frame must not be used once the layer is gone.
    frame.hook = this;
    return true;
}

// Colour, angle, alpha and hold are references, which lets the guide change how the marker behind
// is shown. Of the position just x is passed on.
void HUDLayer::OnBehindCarMarkerDrawn(const Vectormath::Aos::Vector3& position, qx::Color& colour, float& angle,
                                      float& alpha, bool& hold)
{
    m_SpikeStrip.OnBehindCarMarkerDrawn(position.getX(), ReadSpikeStrip(), colour, angle, alpha, hold);
    SetSpikeStripDropRequested(m_SpikeStrip.IsDropRequested());
}

void HUDLayer::UpdateSpikeStripHUD()
{
    // Reads the strip afresh, since its times and its armed state may have moved on since the last
    // step.
    m_SpikeStrip.Update(ReadSpikeStrip());
    SetSpikeStripDropRequested(m_SpikeStrip.IsDropRequested());
}

// The hit starts only if the car currently marked behind is the one in the oil. With no car marked
// there, as in fourth place, the event passes without effect. The result is true either way, so
// the event counts as handled.
bool HUDLayer::OnLocalOilSlick()
{
    if (m_BehindDriver && m_BehindDriver->IsAffectedByPowerUp(powerups::OilSlick))
        m_SpikeStrip.StartHit();
    return true;
}

// The panel is a layout of its own, while the HUD layout holds the entity that places it. Both
// must be there before anything is drawn.
void HUDLayer::DrawSpikeStripHUD(qx::SpriteGraphics& graphics)
{
    qx::layout::LayoutData* data = qx::layout::LayoutData::GetInstance();
    const boost::shared_ptr<qx::layout::Layout> panel = data ? data->GetLayout(L"HUD_SPIKE_STRIP") : nullptr;
    const boost::shared_ptr<qx::layout::Layout> hud = data ? data->GetLayout(kLayoutName) : nullptr;
    if (panel)
        panel->SetAlphaFactor(m_SpikeStrip.GetPanelFade().GetValue());
    if (!panel || !hud)
        return;
    // The needle shifts sideways only, and it is hidden while no car behind is seen; the rest of
    // the panel is drawn regardless.
    if (const boost::shared_ptr<qx::layout::Entity> needle = panel->GetEntity(L"SPIKE_STRIP_GUIDE")) {
        needle->SetAnchorOffset(m_SpikeStrip.GetNeedleOffset(), 0.0f);
        needle->visible = m_SpikeStrip.IsBehindSeen();
    }
    panel->SetColoredEntityColor(L"SPIKE_STRIP_GUIDE", m_SpikeStrip.GetColour());
    panel->SetColoredEntityColor(L"SPIKE_STRIP_FRAME", m_SpikeStrip.GetColour());
    const float width = static_cast<float>(GetWidth());
    const float height = static_cast<float>(GetHeight());
    const qx::BaseRectangle<float> area = hud->GetEntityRect(L"HUD_SPIKE_STRIP", 0.0f, 0.0f, width, height);
    panel->Draw(graphics, m_Pack, area.x, area.y, width, height, 255);
}

}  // namespace layers
}  // namespace zarn
