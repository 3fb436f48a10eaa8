/*
 * Finds the racer that an imagined car box would hit soonest within a look-ahead time. Build puts
 * a box around each car's coming motion into a Bullet bounding-volume tree. FindNearest brings the
 * boxes of moved cars up to date, collects those that overlap the query and hands them to
 * TestRacerAgainstQuery for the exact swept test, which FindNearestRacerAllPairs runs over a whole
 * list instead. The info argument is input as well as output: info.time holds the time to beat,
 * and each nearer hit lowers it.
 */
#include "zarn/car/RacerBroadphase.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include <BulletCollision/BroadphaseCollision/btDbvt.h>
#include <BulletDynamics/Dynamics/btRigidBody.h>

#include "qx/componentsold/Actor.h"
#include "zarn/car/Driver.h"
#include "zarn/physics/RigidBodyComponent.h"
#include "zarn/physics/SweptOBBCollisionAlgorithm.h"
#include "zarn/track/TrackPositionComponent.h"

using Vectormath::Aos::Matrix4;
using Vectormath::Aos::Vector3;

namespace zarn {
namespace car {

namespace {

// Every car is tested as the same CAR_SIZE box, whatever its model.
Vector3 HalfCarSize()
{
    return CAR_SIZE * 0.5f;
}

Vector3 Horizontal(const Vector3& v)
{
    return Vector3(v.getX(), 0.0f, v.getZ());
}

// The box's bounds over the whole motion, with the margin.
btDbvtVolume SweptBounds(const Matrix4& transform, const Vector3& displacement)
{
    const Vector3 half = HalfCarSize();
    const Vector3 p = transform.getTranslation();
    float extent[3];
    // Half extent of the turned box along one world axis: each local half size weighted by how far
    // its axis points that way. With half sizes 1, 0.5 and 2, a quarter turn about the vertical
    // gives 2 along x and 1 along z, plus the margin.
    for (int row = 0; row < 3; ++row)
        extent[row] = std::fabs(transform.getElem(0, row)) * half.getX() +
                      std::fabs(transform.getElem(1, row)) * half.getY() +
                      std::fabs(transform.getElem(2, row)) * half.getZ() + RacerBroadphase::kBoundsMarginMetres;
    const Vector3 q = p + displacement;
    const btVector3 lo(std::min(p.getX(), q.getX()) - extent[0], std::min(p.getY(), q.getY()) - extent[1],
                       std::min(p.getZ(), q.getZ()) - extent[2]);
    const btVector3 hi(std::max(p.getX(), q.getX()) + extent[0], std::max(p.getY(), q.getY()) + extent[1],
                       std::max(p.getZ(), q.getZ()) + extent[2]);
    return btDbvtVolume::FromMM(lo, hi);
}

// What a driver's bounds were taken from: the body's pose and velocity,
// compared bit for bit to tell whether the car moved since.
struct BodyState {
    // Basis rows, origin, velocity.
    float values[15] = {};

    bool operator==(const BodyState& other) const
    {
        // A bitwise comparison lets an unchanged NaN count as unchanged; 0 against -0 counts as
        // moved, which costs only a needless refresh.
        return std::memcmp(values, other.values, sizeof(values)) == 0;
    }
};

BodyState ReadState(const btRigidBody& body)
{
    BodyState state;
    const btTransform& t = body.getWorldTransform();
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column)
            state.values[row * 3 + column] = t.getBasis()[row][column];
    const btVector3& v = body.getLinearVelocity();
    for (int i = 0; i < 3; ++i) {
        state.values[9 + i] = t.getOrigin()[i];
        state.values[12 + i] = v[i];
    }
    return state;
}

struct Collector : btDbvt::ICollide {
    explicit Collector(std::vector<std::size_t>& out) : indices(out) {}
    void Process(const btDbvtNode* leaf) override
    {
        indices.push_back(static_cast<std::size_t>(leaf->dataAsInt));
    }
    std::vector<std::size_t>& indices;
};

}  // namespace

bool TestRacerAgainstQuery(const Driver& driver, const RacerQuery& query, AICarController::CollisionInfo& info)
{
    // The querying car is in the driver list too and must not be found as its own obstacle.
    if (!driver.IsEnabled() || !driver.GetVehicle() || driver.GetVehicle().get() == query.self)
        return false;
    const qx::componentsold::component_ptr<physics::RigidBodyComponent>& body = driver.GetRigidBody();
    if (!body || !body->GetBody())
        return false;
    const Matrix4 transform = body->GetWorldTransform();
    // Only cars that have the imagined place behind them: a car behind is
    // its own driver's business.
    const Vector3 forward = -transform.getCol(2).getXYZ();
    // Cars face their local -z. A car at z = -20 facing -z, with the imagined place at the origin,
    // gives -20 and is kept; one at z = 20 facing the same way gives 20 and is skipped.
    if (!(dot(forward, query.transform.getTranslation() - transform.getTranslation()) < 0.0f))
        return false;
    const Vector3 velocity = Horizontal(body->GetLinearVelocity());
    float time = 0.0f;
    if (!physics::SweptOBBCollisionAlgorithm::CalculateTimeOfImpact(HalfCarSize(), query.transform,
                                                                     query.displacement, HalfCarSize(), transform,
                                                                     velocity * query.lookAheadSeconds, time))
        return false;
    // Strictly sooner, so on a tie the earlier driver stays: if drivers 2 and 5 both give 0.4, 2
    // is recorded and 5 is refused.
    if (!(time < info.time))
        return false;
    info.time = time;
    const qx::componentsold::component_ptr<track::TrackPositionComponent>& position =
        driver.GetTrackPositionComponent();
    // A car without a track position is reported at offset 0.
    info.offset = position ? position->pathCoordinate.offset : 0.0f;
    info.width = CAR_SIZE.getX();
    info.speed = length(velocity);
    return true;
}

bool FindNearestRacerAllPairs(const RacerList& drivers, const RacerQuery& query, AICarController::CollisionInfo& info)
{
    bool found = false;
    for (const boost::shared_ptr<Driver>& driver : drivers)
        if (driver && TestRacerAgainstQuery(*driver, query, info))
            found = true;
    return found;
}

struct RacerBroadphase::Impl {
    struct Entry {
        btDbvtNode* leaf = nullptr;
        const btRigidBody* body = nullptr;
        BodyState state;
    };

    RacerList drivers;
    // One entry per driver at the same index, with a null leaf for a driver that has no body.
    std::vector<Entry> entries;
    std::vector<std::size_t> candidates;
    btDbvt tree;
    btNodeStack stack;
    // Only compared with the next query's car, never dereferenced.
    const qx::componentsold::Actor* lastSelf = nullptr;
    float lookAheadSeconds = 0.0f;
    std::size_t refreshCount = 0;

    btDbvtVolume Bounds(const btRigidBody& body) const
    {
        const btTransform& t = body.getWorldTransform();
        Matrix4 transform = Matrix4::identity();
        // Bullet's basis is indexed row first, while the matrix here is filled by columns.
        for (int column = 0; column < 3; ++column)
            transform.setCol(column, Vectormath::Aos::Vector4(t.getBasis()[0][column], t.getBasis()[1][column],
                                                              t.getBasis()[2][column], 0.0f));
        transform.setTranslation(Vector3(t.getOrigin().x(), t.getOrigin().y(), t.getOrigin().z()));
        const btVector3& v = body.getLinearVelocity();
        // Vertical speed is left out as in the exact test, so the box covers the same motion that
        // test sweeps.
        return SweptBounds(transform, Vector3(v.x(), 0.0f, v.z()) * lookAheadSeconds);
    }
};

RacerBroadphase::RacerBroadphase() : m_Impl(new Impl) {}

RacerBroadphase::~RacerBroadphase() = default;

std::size_t RacerBroadphase::GetDriverCount() const
{
    return m_Impl->entries.size();
}

std::size_t RacerBroadphase::GetRefreshCount() const
{
    return m_Impl->refreshCount;
}

void RacerBroadphase::Build(const RacerList& drivers, float lookAheadSeconds)
{
    Impl& impl = *m_Impl;
    // Clearing frees the leaves, so the entries pointing at them are replaced below before
    // anything uses them.
    impl.tree.clear();
    impl.drivers = drivers;
    impl.entries.assign(drivers.size(), Impl::Entry());
    impl.lookAheadSeconds = lookAheadSeconds;
    impl.lastSelf = nullptr;
    impl.refreshCount = 0;
    for (std::size_t i = 0; i < drivers.size(); ++i) {
        const boost::shared_ptr<Driver>& driver = drivers[i];
        if (!driver || !driver->GetRigidBody() || !driver->GetRigidBody()->GetBody())
            continue;
        Impl::Entry& entry = impl.entries[i];
        entry.body = driver->GetRigidBody()->GetBody();
        entry.state = ReadState(*entry.body);
        entry.leaf = impl.tree.insert(impl.Bounds(*entry.body), nullptr);
        // The index, not a pointer, lets FindNearest sort its candidates back into list order.
        entry.leaf->dataAsInt = static_cast<int>(i);
    }
}

void RacerBroadphase::InternalRefresh()
{
    Impl& impl = *m_Impl;
    for (Impl::Entry& entry : impl.entries) {
        if (!entry.leaf)
            continue;
        // Only cars whose pose or velocity changed are moved in the tree; a parked car costs one
        // comparison.
        const BodyState now = ReadState(*entry.body);
        if (now == entry.state)
            continue;
        entry.state = now;
        btDbvtVolume bounds = impl.Bounds(*entry.body);
        impl.tree.update(entry.leaf, bounds);
        ++impl.refreshCount;
    }
}

bool RacerBroadphase::FindNearest(const RacerQuery& query, AICarController::CollisionInfo& info)
{
    Impl& impl = *m_Impl;
    // Bounds over another look-ahead would not hold: test every driver.
    if (query.lookAheadSeconds != impl.lookAheadSeconds)
        return FindNearestRacerAllPairs(impl.drivers, query, info);
    // A run of queries by one car shares a single refresh, which relies on the bodies standing
    // still during the run. The first query by another car reads them again.
    if (query.self != impl.lastSelf) {
        InternalRefresh();
        impl.lastSelf = query.self;
    }
    impl.candidates.clear();
    // The root is null when no driver had a body at Build.
    if (impl.tree.m_root) {
        Collector collect(impl.candidates);
        impl.tree.collideTVNoStackAlloc(impl.tree.m_root, SweptBounds(query.transform, query.displacement),
                                        impl.stack, collect);
    }
    // The plain loop's order, so that ties fall the same way.
    std::sort(impl.candidates.begin(), impl.candidates.end());
    bool found = false;
    // Overlapping bounds only make a candidate; the exact test may still refuse it, so the result
    // can be false with candidates present.
    for (std::size_t index : impl.candidates)
        if (TestRacerAgainstQuery(*impl.drivers[index], query, info))
            found = true;
    return found;
}

}  // namespace car
}  // namespace zarn
