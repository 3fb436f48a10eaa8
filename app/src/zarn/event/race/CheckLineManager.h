#pragma once
// Watches the race's drivers against the check lines of the track and
// posts the crossing event (1113) for each driver whose main-path distance
// went over a line since the previous frame. The event loader makes one per
// race and registers the race component as a listener; the race scene runs
// it once per frame after the effects, as its layers::ICheckLineWatch.
//
// The driver list is fixed at construction: drivers added later are never
// tested. A driver's first update only records its distance.
//
// Threads: game thread only; listeners run synchronously inside OnUpdate.
// Owner: the race scene (shared pointer); the listeners are not owned and
// must outlive the manager or the race.

#include <boost/shared_ptr.hpp>

#include "qx/IEventListener.h"
#include "qx/OrvoSTL.h"
#include "qx/Timestep.h"
#include "qx/componentsold/ComponentPtr.h"
#include "zarn/layers/scene/ICheckLineWatch.h"

namespace zarn {
namespace car {
class Driver;
}
namespace track {
class CheckLineComponent;
class TrackComponent;
}  // namespace track

namespace event {

class CheckLineManager : public layers::ICheckLineWatch {
public:
    typedef qx::componentsold::component_ptr<track::CheckLineComponent> CheckLinePtr;
    typedef orvostl::vector<CheckLinePtr> CheckLineList;
    typedef orvostl::vector<boost::shared_ptr<car::Driver>> DriverList;

    // Previous distance of a driver that has not been measured yet.
    static constexpr float kNoDistance = -1.0f;

    struct ChecklinePoint {
        // Along the main path, metres.
        float distance;
        CheckLinePtr checkLine;
    };

    struct DriverInfo {
        boost::shared_ptr<car::Driver> driver;
        // Main-path distance at the previous update, metres; kNoDistance
        // before the first.
        float previousDistance;
    };

    // No lines, no drivers: posts nothing.
    CheckLineManager();
    // A null line, or one without a position, gets a log line and is left
    // out; so does an empty driver. Without a track the course is taken as
    // not looped.
    CheckLineManager(const CheckLineList& checkLines, const DriverList& drivers,
                     const qx::componentsold::component_ptr<track::TrackComponent>& track);
    virtual ~CheckLineManager();

    // A null listener or one already registered is ignored. Listeners are
    // never removed.
    void RegisterEventListener(qx::IEventListener* listener);

    // The crossing test; the step is not used.
    void OnUpdate(const qx::Timestep& step) override;

    const CheckLineList& GetCheckLines() const { return m_CheckLines; }
    const orvostl::vector<ChecklinePoint>& GetPoints() const { return m_Points; }
    const orvostl::vector<DriverInfo>& GetDrivers() const { return m_Drivers; }
    bool IsLooped() const { return m_Looped; }
    float GetLoopLength() const { return m_LoopLength; }

private:
    void InternalPost(const ChecklinePoint& point, const boost::shared_ptr<car::Driver>& driver, int32_t direction);

    CheckLineList m_CheckLines;
    orvostl::vector<ChecklinePoint> m_Points;
    orvostl::vector<DriverInfo> m_Drivers;
    orvostl::vector<qx::IEventListener*> m_Listeners;
    bool m_Looped;
    float m_LoopLength;
};

}  // namespace event
}  // namespace zarn
