/*
 * Turns a race's progress into positions on the HUD_SPEEDTRAP layout by writing fractions from 0
 * to 1 into the horizontal anchor offsets of its entities. Reset looks the layout up, hides the
 * markers and then shows the ones the race kind calls for; OnDraw moves the arrow and the car to
 * the fraction from GetPlayerRelativePosition. The race is read through the Race interface, which
 * ComponentRace implements over a race component whose type it finds by dynamic_cast. A missing
 * layout or race is accepted and leaves the pieces where they are or at the start.
 */
#include "zarn/layers/LineMap.h"

#include <algorithm>
#include <cmath>
#include <string>

#include <boost/make_shared.hpp>

#include "qx/layout/Entity.h"
#include "qx/layout/Layout.h"
#include "qx/layout/LayoutData.h"
#include "zarn/event/checkpoint/CheckpointRaceComponent.h"
#include "zarn/event/roadrace/RoadRaceComponent.h"
#include "zarn/event/sirenrun/SirenrunComponent.h"

namespace zarn {
namespace layers {

const wchar_t* const LineMap::kLayoutName = L"HUD_SPEEDTRAP";

namespace {

// The order of the tests matters for a NaN: value > 0 is false for it and gives 0, while
// std::min(1.0f, NaN) alone would give 1, the finish.
float Clamp01(float value)
{
    // A NaN reads as the start.
    return value > 0.0f ? std::min(1.0f, value) : 0.0f;
}

boost::shared_ptr<qx::layout::Layout> DatabaseLayout(const wchar_t* name)
{
    // The database may not exist yet; the empty pointer then makes Reset and OnDraw return early.
    qx::layout::LayoutData* data = qx::layout::LayoutData::GetInstance();
    return data ? data->GetLayout(name) : boost::shared_ptr<qx::layout::Layout>();
}

void SetVertexOffsetX(qx::layout::Entity& entity, size_t vertex, float offset)
{
    // A layout entity with fewer vertices than expected is left alone instead of being written
    // past its end.
    if (vertex < entity.vertices.size())
        entity.vertices[vertex].anchorOffsetX = offset;
}

// The race component's queries for its local driver.
class ComponentRace : public LineMap::Race {
public:
    // A failed dynamic_cast gives null, so these pointers double as the type test in the queries
    // below.
    explicit ComponentRace(event::RaceComponent* race)
        : m_Race(race),
          m_Checkpoint(dynamic_cast<event::CheckpointRaceComponent*>(race)),
          m_Sirenrun(dynamic_cast<event::SirenrunComponent*>(race)),
          m_RoadRace(dynamic_cast<event::RoadRaceComponent*>(race))
    {
    }
    Kind GetKind() const override
    {
        if (m_Checkpoint)
            return kCheckpointRace;
        if (m_Sirenrun)
            return kSirenrun;
        return m_RoadRace ? kRoadRace : kOther;
    }
    float GetLocalDriverPercentComplete() const override
    {
        if (m_Checkpoint)
            return m_Checkpoint->GetLocalDriverPercentComplete();
        return m_Sirenrun ? m_Sirenrun->GetLocalDriverPercentComplete() : 0.0f;
    }
    int32_t GetNumCheckpoints() const override { return m_Checkpoint ? m_Checkpoint->GetNumCheckpoints() : 0; }
    float GetCheckpointLocation(int32_t index) const override
    {
        return m_Checkpoint ? m_Checkpoint->GetCheckpointLocation(index) : 0.0f;
    }
    int32_t GetLapsCompleted() const override
    {
        // There may be no local driver; the lap queries then answer 0, which puts the car at the
        // start.
        const event::RaceComponent::DriverPtr local = m_Race->GetLocalDriver();
        return m_RoadRace && local ? m_RoadRace->GetLapsCompleted(local) : 0;
    }
    float GetPercentCompleteForCurrentLap() const override
    {
        const event::RaceComponent::DriverPtr local = m_Race->GetLocalDriver();
        return m_RoadRace && local ? m_RoadRace->GetPercentCompleteForCurrentLap(local) : 0.0f;
    }
    int32_t GetNumLapsRequired() const override { return m_RoadRace ? m_RoadRace->GetNumLapsRequired() : 0; }

private:
    // Not owned: the component must outlive the line map that reads it.
    event::RaceComponent* m_Race;
    event::CheckpointRaceComponent* m_Checkpoint;
    event::SirenrunComponent* m_Sirenrun;
    event::RoadRaceComponent* m_RoadRace;
};

}  // namespace

// Reset is not called here, so there is no layout and OnDraw does nothing until someone calls it.
LineMap::LineMap()
{
}

LineMap::LineMap(event::RaceComponent* race, const boost::shared_ptr<qx::TexturePack>&)
    : m_Race(race ? boost::make_shared<ComponentRace>(race) : boost::shared_ptr<Race>())
{
    Reset();
}

LineMap::LineMap(const boost::shared_ptr<Race>& race) : m_Race(race)
{
    Reset();
}

float LineMap::GetRoadRaceFraction(int32_t lapsCompleted, float percentOfLap, int32_t lapsRequired)
{
    // Also keeps the division below from dividing by zero.
    if (lapsRequired <= 0)
        return 0.0f;
    // One lap done and 50 percent of the next, with 4 required, gives (1 + 0.5) / 4 = 0.375.
    return Clamp01((static_cast<float>(lapsCompleted) + percentOfLap * 0.01f) / static_cast<float>(lapsRequired));
}

float LineMap::GetPlayerRelativePosition() const
{
    if (!m_Race)
        return 0.0f;
    switch (m_Race->GetKind()) {
    case Race::kCheckpointRace:
    case Race::kSirenrun:
        return Clamp01(m_Race->GetLocalDriverPercentComplete());
    case Race::kRoadRace:
        return GetRoadRaceFraction(m_Race->GetLapsCompleted(), m_Race->GetPercentCompleteForCurrentLap(),
                                   m_Race->GetNumLapsRequired());
    default:
        return 0.0f;
    }
}

void LineMap::Reset()
{
    m_Layout = DatabaseLayout(kLayoutName);
    // Cleared before the layout test, so that a failed lookup leaves no markers of an earlier
    // layout behind.
    m_Markers.clear();
    if (!m_Layout)
        return;
    for (int32_t i = 0; i < kMarkerCount; ++i) {
        const std::wstring name = L"CHECKPOINT_" + std::to_wstring(i + 1);
        if (const boost::shared_ptr<qx::layout::Entity> marker = m_Layout->GetEntity(name.c_str())) {
            // Hidden first, because an earlier race may have shown more markers than this one
            // needs.
            marker->visible = false;
            m_Markers.push_back(marker);
        } else {
            // Kept in its place so that marker i stays checkpoint i.
            m_Markers.push_back(boost::shared_ptr<qx::layout::Entity>());
        }
    }
    const Race::Kind kind = m_Race ? m_Race->GetKind() : Race::kOther;
    if (kind == Race::kOther)
        return;
    if (const boost::shared_ptr<qx::layout::Layout> hud = DatabaseLayout(L"HUD_MINIMAP"))
        hud->SetEntityVisible(kLayoutName, true);
    // Needs i below kMarkerCount, which both loops below ensure; a marker the layout lacks is
    // skipped.
    const auto place = [this](int32_t i, float offset) {
        if (const boost::shared_ptr<qx::layout::Entity>& marker = m_Markers[static_cast<size_t>(i)]) {
            marker->visible = true;
            SetVertexOffsetX(*marker, 0, Clamp01(offset));
        }
    };
    if (kind == Race::kCheckpointRace) {
        // The last checkpoint, the finish, gets no marker.
        const int32_t n = std::min(kMarkerCount, m_Race->GetNumCheckpoints());
        // Five checkpoints show markers 0 to 3, which are CHECKPOINT_1 to CHECKPOINT_4.
        for (int32_t i = 0; i + 1 < n; ++i)
            place(i, m_Race->GetCheckpointLocation(i));
    } else if (kind == Race::kRoadRace) {
        // The lap boundaries, as many as there are markers.
        const int32_t laps = m_Race->GetNumLapsRequired();
        // Three laps put markers at 1/3 and 2/3; with one lap or none the loop does not run, so
        // laps is never zero in the division.
        for (int32_t i = 0; i + 1 < laps && i < kMarkerCount; ++i)
            place(i, static_cast<float>(i + 1) / static_cast<float>(laps));
    }
}

void LineMap::OnDraw(qx::SpriteGraphics&)
{
    if (!m_Layout)
        return;
    const float p = GetPlayerRelativePosition();
    if (const boost::shared_ptr<qx::layout::Entity> arrow = m_Layout->GetEntity(L"ARROW"))
        SetVertexOffsetX(*arrow, 0, p);
    if (const boost::shared_ptr<qx::layout::Entity> car = m_Layout->GetEntity(L"CAR")) {
        // Both vertices take the same fraction; moving just one would leave the other at its old
        // anchor.
        SetVertexOffsetX(*car, 0, p);
        SetVertexOffsetX(*car, 1, p);
    }
}

}  // namespace layers
}  // namespace zarn
