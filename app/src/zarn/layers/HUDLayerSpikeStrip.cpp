// The HUD's car markers (which cars are marked, with their race positions)
// and the spike-strip guide that follows the car behind.

#include <algorithm>

#include "qx/BaseRectangle.h"
#include "qx/SpriteGraphics.h"
#include "qx/layout/Entity.h"
#include "qx/layout/Layout.h"
#include "qx/layout/LayoutData.h"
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

powerups::SpikeStripPowerUp* SpikeStripOf(const boost::shared_ptr<car::Driver>& driver)
{
    const powerups::PowerUpManager* gadgets = driver ? driver->GetPowerUpManager().get() : nullptr;
    return gadgets ? dynamic_cast<powerups::SpikeStripPowerUp*>(gadgets->GetPowerUpUnsafe(powerups::SpikeStrip))
                   : nullptr;
}

}  // namespace

bool HUDLayer::IsRoadRaceOrEliminator() const
{
    const qx::componentsold::ComponentType* type = GetRaceType();
    return type && (type == event::RoadRaceComponent::Type() || type == event::EliminatorComponent::Type());
}

int32_t HUDLayer::GetDriverRanking(const boost::shared_ptr<car::Driver>& driver) const
{
    const boost::shared_ptr<IRaceComponent> race = GetRace();
    return race && driver ? race->GetRanking(driver) : -1;
}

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

void HUDLayer::SetSpikeStripDropRequested(bool requested)
{
    if (powerups::SpikeStripPowerUp* strip = SpikeStripOf(m_LocalDriver.lock()))
        strip->SetDropRequested(requested);
}

void HUDLayer::StepMarkersAndSpikeStrip(int32_t milliseconds)
{
    m_AheadHoldTime -= static_cast<float>(milliseconds) * 0.001f;
    m_SpikeStrip.Step(ReadSpikeStrip(), milliseconds);
    SetSpikeStripDropRequested(m_SpikeStrip.IsDropRequested());
}

void HUDLayer::OnDrawMarkers(qx::SpriteGraphics& graphics)
{
    const boost::shared_ptr<IRaceComponent> race = GetRace();
    const boost::shared_ptr<car::Driver> local = m_LocalDriver.lock();
    const int32_t p = GetDriverRanking(local);
    const bool roadRace = IsRoadRaceOrEliminator();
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
                if (p > 0 && r == p - 1) {
                    // The car ahead stays marked for a while before another
                    // can take its place.
                    if (m_AheadHoldTime <= 0.0f) {
                        m_AheadDriver = driver;
                        m_AheadPosition = r;
                        m_AheadHoldTime = kAheadHoldSeconds;
                    }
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
            m_AheadDriver.reset();
            m_BehindDriver.reset();
        }
    }
    for (const boost::shared_ptr<HUDCarMarkerStandIn>& marker : m_CarMarkers)
        if (marker)
            marker->BeginFrame();
    for (const boost::shared_ptr<HUDCarMarkerStandIn>& marker : m_CarMarkers) {
        if (!marker)
            continue;
        if (!marker->IsHeld())
            marker->SetLabel(-1);
        if (!roadRace) {
            marker->OnDraw(graphics, this);
            continue;
        }
        const boost::shared_ptr<car::Driver> driver = marker->GetDriver();
        if (!driver)
            continue;
        if (m_AheadDriver && driver == m_AheadDriver) {
            if (!marker->IsHeld())
                marker->SetLabel(m_AheadPosition);
            marker->OnDraw(graphics, this);
        } else if (m_BehindDriver && driver == m_BehindDriver) {
            if (!marker->IsHeld())
                marker->SetLabel(m_BehindPosition);
            marker->OnDraw(graphics, this);
        }
    }
}

void HUDLayer::OnBehindCarMarkerDrawn(const Vectormath::Aos::Vector3& position, qx::Color& colour, float& angle,
                                      float& alpha, bool& hold)
{
    m_SpikeStrip.OnBehindCarMarkerDrawn(position.getX(), ReadSpikeStrip(), colour, angle, alpha, hold);
    SetSpikeStripDropRequested(m_SpikeStrip.IsDropRequested());
}

void HUDLayer::UpdateSpikeStripHUD()
{
    m_SpikeStrip.Update(ReadSpikeStrip());
    SetSpikeStripDropRequested(m_SpikeStrip.IsDropRequested());
}

bool HUDLayer::OnLocalOilSlick()
{
    if (m_BehindDriver && m_BehindDriver->IsAffectedByPowerUp(powerups::OilSlick))
        m_SpikeStrip.StartHit();
    return true;
}

void HUDLayer::DrawSpikeStripHUD(qx::SpriteGraphics& graphics)
{
    qx::layout::LayoutData* data = qx::layout::LayoutData::GetInstance();
    const boost::shared_ptr<qx::layout::Layout> panel = data ? data->GetLayout(L"HUD_SPIKE_STRIP") : nullptr;
    const boost::shared_ptr<qx::layout::Layout> hud = data ? data->GetLayout(kLayoutName) : nullptr;
    if (panel)
        panel->SetAlphaFactor(m_SpikeStrip.GetPanelFade().GetValue());
    if (!panel || !hud)
        return;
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
