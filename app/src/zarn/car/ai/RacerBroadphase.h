#pragma once
// The racer avoidance query of the AI controllers, answered without running
// the exact test on every pair of cars: once per fixed step, before the
// drivers' pass, the race takes every driver's swept box over the
// look-ahead time; a query then runs the exact test (the forward filter
// and the swept-box time of impact) only on drivers whose swept bounds meet
// its own and whose bounds, moving relative to the asking car's, overlap at
// some moment, in driver-list order, on live values. The answer is the one
// the plain loop over every driver gives, ties kept by the earlier driver.
//
// Drivers step one after another, and each car's step changes its body's
// velocity (and a respawn or a hold its place), so before a query from a
// new car every driver whose body moved since its bounds were taken gets
// fresh bounds.
//
// Owner and thread: one per race, shared by its AI controllers; game thread
// only, inside the fixed step.

#include <cstddef>
#include <memory>

#include <boost/shared_ptr.hpp>

#include "qx/OrvoSTL.h"
#include "vectormath/Vectormath.h"
#include "zarn/car/ai/AICarController.h"

namespace qx {
namespace componentsold {
class Actor;
}
}  // namespace qx

namespace zarn {
namespace car {

class Driver;

// One racer query: the asking car imagined at a place, moving by a
// displacement over the look-ahead time.
struct RacerQuery {
    // The asking car's actor; its own driver is never tested.
    const qx::componentsold::Actor* self = nullptr;
    Vectormath::Aos::Matrix4 transform = Vectormath::Aos::Matrix4::identity();
    Vectormath::Aos::Vector3 displacement = Vectormath::Aos::Vector3(0.0f);
    float lookAheadSeconds = 0.0f;
};

typedef orvostl::vector<boost::shared_ptr<Driver>> RacerList;

// The exact test of one driver: enabled, not the asking car, the imagined
// place behind it, and a swept-box hit earlier than info.time (a fraction
// of the motion) replaces info. True when it did.
bool TestRacerAgainstQuery(const Driver& driver, const RacerQuery& query, AICarController::CollisionInfo& info);

// Every driver in list order: the plain answer the broadphase must equal.
bool FindNearestRacerAllPairs(const RacerList& drivers, const RacerQuery& query,
                              AICarController::CollisionInfo& info);

class RacerBroadphase {
public:
    // Slack round every bound (m), so that rounding never drops a touch.
    static constexpr float kBoundsMarginMetres = 0.05f;

    RacerBroadphase();
    ~RacerBroadphase();

    RacerBroadphase(const RacerBroadphase&) = delete;
    RacerBroadphase& operator=(const RacerBroadphase&) = delete;

    // Once per fixed step, before the drivers step: the drivers' swept
    // bounds over the look-ahead time. The list is copied.
    void Build(const RacerList& drivers, float lookAheadSeconds);
    // The nearest hit as FindNearestRacerAllPairs gives it over the drivers
    // of the last build.
    bool FindNearest(const RacerQuery& query, AICarController::CollisionInfo& info);

    std::size_t GetDriverCount() const;
    // Drivers whose bounds were taken again since the build.
    std::size_t GetRefreshCount() const;

private:
    struct Impl;

    void InternalRefresh();

    std::unique_ptr<Impl> m_Impl;
};

}  // namespace car
}  // namespace zarn
