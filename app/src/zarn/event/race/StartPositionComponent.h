#pragma once
// Where on the track one car starts, and the act of putting it there: at the
// start of a race and at every restart. The spot is a fixed position on the
// start line's path, some metres behind the line and to the side, measured
// once when the position is made.
//
// Held by a shared pointer by the race mode that lays out the grid; keeps
// only a weak hold on its car, so a car destroyed first is skipped. Game
// thread only.

#include <cstdint>
#include <memory>

#include <boost/shared_ptr.hpp>
#include <boost/weak_ptr.hpp>

#include "qx/componentsold/Component.h"
#include "zarn/track/TrackSplinePointInfo.h"

namespace zarn {
namespace car {
class RaycastDriver;
}
namespace track {
class TrackComponent;
class TrackFixedPositionComponent;
}  // namespace track

namespace event {

class StartPositionComponent {
public:
    // The line must lie on a path with nodes; otherwise the spot's point is
    // the zero point and a log line says so.
    StartPositionComponent(const boost::shared_ptr<car::RaycastDriver>& car,
                           const qx::componentsold::component_ptr<track::TrackComponent>& track,
                           const qx::componentsold::component_ptr<track::TrackFixedPositionComponent>& startLine,
                           int32_t gridSlot, float distanceBehind, float sidewaysOffset);
    ~StartPositionComponent();

    StartPositionComponent(const StartPositionComponent&) = delete;
    StartPositionComponent& operator=(const StartPositionComponent&) = delete;

    // Faces the car along the track (against it when reversed), stops it and
    // stands it on the ground at the spot.
    void SetDriverToStartPosition(bool reversed);

    int32_t GetGridSlot() const { return m_GridSlot; }
    const track::TrackSplinePointInfo& GetSplinePointInfo() const { return m_SplinePoint; }
    const track::TrackFixedPositionComponent& GetStartSpot() const { return *m_StartSpot; }

private:
    boost::weak_ptr<car::RaycastDriver> m_Car;
    qx::componentsold::component_ptr<track::TrackComponent> m_Track;
    // Made here and owned here; no actor holds it.
    std::unique_ptr<track::TrackFixedPositionComponent> m_StartSpot;
    int32_t m_GridSlot;
    track::TrackSplinePointInfo m_SplinePoint;
};

}  // namespace event
}  // namespace zarn
