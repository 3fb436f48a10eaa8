#include "zarn/car/ai/RacerBroadphase.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include <BulletDynamics/Dynamics/btRigidBody.h>

#include "qx/componentsold/Actor.h"
#include "zarn/car/simulation/Driver.h"
#include "zarn/physics/RigidBodyComponent.h"
#include "zarn/physics/SweptOBBCollisionAlgorithm.h"
#include "zarn/track/TrackPositionComponent.h"

using Vectormath::Aos::Matrix4;
using Vectormath::Aos::Vector3;

namespace zarn {
namespace car {

namespace {

Vector3 HalfCarSize()
{
    return CAR_SIZE * 0.5f;
}

Vector3 Horizontal(const Vector3& v)
{
    return Vector3(v.getX(), 0.0f, v.getZ());
}

// A box as the broadphase sees it: its centre, its half extent along the
// world axes (with the margin) and where it moves over the look-ahead.
struct Motion {
    float centre[3];
    float extent[3];
    float displacement[3];
};

Motion MotionOf(const Matrix4& transform, const Vector3& displacement)
{
    const Vector3 half = HalfCarSize();
    const Vector3 p = transform.getTranslation();
    Motion motion;
    for (int row = 0; row < 3; ++row) {
        motion.centre[row] = p.getElem(row);
        motion.extent[row] = std::fabs(transform.getElem(0, row)) * half.getX() +
                             std::fabs(transform.getElem(1, row)) * half.getY() +
                             std::fabs(transform.getElem(2, row)) * half.getZ() + RacerBroadphase::kBoundsMarginMetres;
        motion.displacement[row] = displacement.getElem(row);
    }
    return motion;
}

// The exact test runs on the boxes' relative motion: it can only hit
// where the two world-aligned bounds overlap at one moment of it. Each
// axis gives the span of the motion (0 to 1) in which the bounds overlap
// along it; the spans must share a moment. The margins on both boxes
// cover what rounding the exact test allows itself, so a pair refused
// here is one it refuses too.
bool MayMeet(const Motion& query, const Motion& other)
{
    float first = 0.0f;
    float last = 1.0f;
    for (int axis = 0; axis < 3; ++axis) {
        const float gap = query.centre[axis] - other.centre[axis];
        const float reach = query.extent[axis] + other.extent[axis];
        const float closing = query.displacement[axis] - other.displacement[axis];
        if (closing == 0.0f) {
            if (!(std::fabs(gap) <= reach))
                return false;
            continue;
        }
        const float a = (-reach - gap) / closing;
        const float b = (reach - gap) / closing;
        first = std::max(first, std::min(a, b));
        last = std::min(last, std::max(a, b));
        if (!(first <= last))
            return false;
    }
    return true;
}

// What a driver's bounds were taken from: the body's basis rows, origin and
// velocity, kept as bits and compared bit for bit to tell whether the car
// moved since. Every asking car polls every driver, so a vector is read as
// one 8-byte and one 4-byte word, without a copy.
static_assert(sizeof(btScalar) == 4, "the body state is read as 32-bit floats");

struct BodyState {
    static constexpr int kVectors = 5;
    uint64_t xy[kVectors] = {};
    uint32_t z[kVectors] = {};
};

template <typename Visit>
void ForEachStateVector(const btRigidBody& body, Visit visit)
{
    const btTransform& t = body.getWorldTransform();
    for (int row = 0; row < 3; ++row)
        visit(row, &t.getBasis()[row].x());
    visit(3, &t.getOrigin().x());
    visit(4, &body.getLinearVelocity().x());
}

BodyState ReadState(const btRigidBody& body)
{
    BodyState state;
    ForEachStateVector(body, [&state](int i, const btScalar* xyz) {
        std::memcpy(&state.xy[i], xyz, sizeof(state.xy[i]));
        std::memcpy(&state.z[i], xyz + 2, sizeof(state.z[i]));
    });
    return state;
}

bool IsUnchanged(const btRigidBody& body, const BodyState& state)
{
    uint64_t difference = 0;
    ForEachStateVector(body, [&](int i, const btScalar* xyz) {
        uint64_t xy;
        uint32_t z;
        std::memcpy(&xy, xyz, sizeof(xy));
        std::memcpy(&z, xyz + 2, sizeof(z));
        difference |= (xy ^ state.xy[i]) | (z ^ state.z[i]);
    });
    return difference == 0;
}

}  // namespace

bool TestRacerAgainstQuery(const Driver& driver, const RacerQuery& query, AICarController::CollisionInfo& info)
{
    if (!driver.IsEnabled() || !driver.GetVehicle() || driver.GetVehicle().get() == query.self)
        return false;
    const qx::componentsold::component_ptr<physics::RigidBodyComponent>& body = driver.GetRigidBody();
    if (!body || !body->GetBody())
        return false;
    const Matrix4 transform = body->GetWorldTransform();
    // Only cars that have the imagined place behind them: a car behind is
    // its own driver's business.
    const Vector3 forward = -transform.getCol(2).getXYZ();
    if (!(dot(forward, query.transform.getTranslation() - transform.getTranslation()) < 0.0f))
        return false;
    const Vector3 velocity = Horizontal(body->GetLinearVelocity());
    float time = 0.0f;
    if (!physics::SweptOBBCollisionAlgorithm::CalculateTimeOfImpact(HalfCarSize(), query.transform,
                                                                     query.displacement, HalfCarSize(), transform,
                                                                     velocity * query.lookAheadSeconds, time))
        return false;
    if (!(time < info.time))
        return false;
    info.time = time;
    const qx::componentsold::component_ptr<track::TrackPositionComponent>& position =
        driver.GetTrackPositionComponent();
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

// Laid out for the scan every query makes: the swept bounds of all drivers
// side by side (hot, read for every driver), the motion and the state
// apart (read for the few that pass, and on refresh).
struct RacerBroadphase::Impl {
    RacerList drivers;
    // Per driver, in list order; a driver without a body gets empty bounds
    // (lo above hi), which no query overlaps.
    std::vector<float> lo[3];
    std::vector<float> hi[3];
    std::vector<Motion> motions;
    std::vector<const btRigidBody*> bodies;
    std::vector<BodyState> states;
    const qx::componentsold::Actor* lastSelf = nullptr;
    float lookAheadSeconds = 0.0f;
    std::size_t refreshCount = 0;

    void Take(std::size_t i)
    {
        const btRigidBody& body = *bodies[i];
        const btTransform& t = body.getWorldTransform();
        Matrix4 transform = Matrix4::identity();
        for (int column = 0; column < 3; ++column)
            transform.setCol(column, Vectormath::Aos::Vector4(t.getBasis()[0][column], t.getBasis()[1][column],
                                                              t.getBasis()[2][column], 0.0f));
        transform.setTranslation(Vector3(t.getOrigin().x(), t.getOrigin().y(), t.getOrigin().z()));
        const btVector3& v = body.getLinearVelocity();
        motions[i] = MotionOf(transform, Vector3(v.x(), 0.0f, v.z()) * lookAheadSeconds);
        states[i] = ReadState(body);
        SetBounds(i, motions[i]);
    }

    void SetBounds(std::size_t i, const Motion& motion)
    {
        for (int axis = 0; axis < 3; ++axis) {
            const float p = motion.centre[axis];
            const float q = p + motion.displacement[axis];
            lo[axis][i] = std::min(p, q) - motion.extent[axis];
            hi[axis][i] = std::max(p, q) + motion.extent[axis];
        }
    }
};

RacerBroadphase::RacerBroadphase() : m_Impl(new Impl) {}

RacerBroadphase::~RacerBroadphase() = default;

std::size_t RacerBroadphase::GetDriverCount() const
{
    return m_Impl->drivers.size();
}

std::size_t RacerBroadphase::GetRefreshCount() const
{
    return m_Impl->refreshCount;
}

void RacerBroadphase::Build(const RacerList& drivers, float lookAheadSeconds)
{
    Impl& impl = *m_Impl;
    const std::size_t count = drivers.size();
    impl.drivers = drivers;
    for (int axis = 0; axis < 3; ++axis) {
        impl.lo[axis].assign(count, 1.0f);
        impl.hi[axis].assign(count, -1.0f);
    }
    impl.motions.assign(count, Motion());
    impl.bodies.assign(count, nullptr);
    impl.states.assign(count, BodyState());
    impl.lookAheadSeconds = lookAheadSeconds;
    impl.lastSelf = nullptr;
    impl.refreshCount = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const boost::shared_ptr<Driver>& driver = drivers[i];
        if (!driver || !driver->GetRigidBody() || !driver->GetRigidBody()->GetBody())
            continue;
        impl.bodies[i] = driver->GetRigidBody()->GetBody();
        impl.Take(i);
    }
}

void RacerBroadphase::InternalRefresh()
{
    Impl& impl = *m_Impl;
    for (std::size_t i = 0; i < impl.bodies.size(); ++i) {
        if (!impl.bodies[i] || IsUnchanged(*impl.bodies[i], impl.states[i]))
            continue;
        impl.Take(i);
        ++impl.refreshCount;
    }
}

bool RacerBroadphase::FindNearest(const RacerQuery& query, AICarController::CollisionInfo& info)
{
    Impl& impl = *m_Impl;
    // Bounds over another look-ahead would not hold: test every driver.
    if (query.lookAheadSeconds != impl.lookAheadSeconds)
        return FindNearestRacerAllPairs(impl.drivers, query, info);
    if (query.self != impl.lastSelf) {
        InternalRefresh();
        impl.lastSelf = query.self;
    }
    const Motion asking = MotionOf(query.transform, query.displacement);
    float queryLo[3];
    float queryHi[3];
    for (int axis = 0; axis < 3; ++axis) {
        const float p = asking.centre[axis];
        const float q = p + asking.displacement[axis];
        queryLo[axis] = std::min(p, q) - asking.extent[axis];
        queryHi[axis] = std::max(p, q) + asking.extent[axis];
    }
    // A few dozen cars at most: one pass over the bounds in list order
    // costs less than walking a tree, keeps ties falling as the plain loop
    // lets them, and is no dearer than the poll of every body above. The
    // bounds are compared a block at a time with every comparison made, so
    // that the compiler can do several drivers at once.
    constexpr std::size_t kBlock = 64;
    bool found = false;
    const std::size_t count = impl.drivers.size();
    for (std::size_t begin = 0; begin < count; begin += kBlock) {
        const std::size_t size = std::min(kBlock, count - begin);
        const float* __restrict loX = impl.lo[0].data() + begin;
        const float* __restrict loY = impl.lo[1].data() + begin;
        const float* __restrict loZ = impl.lo[2].data() + begin;
        const float* __restrict hiX = impl.hi[0].data() + begin;
        const float* __restrict hiY = impl.hi[1].data() + begin;
        const float* __restrict hiZ = impl.hi[2].data() + begin;
        unsigned char overlaps[kBlock];
        for (std::size_t j = 0; j < size; ++j)
            overlaps[j] = static_cast<unsigned char>((loX[j] <= queryHi[0]) & (hiX[j] >= queryLo[0]) &
                                                     (loY[j] <= queryHi[1]) & (hiY[j] >= queryLo[1]) &
                                                     (loZ[j] <= queryHi[2]) & (hiZ[j] >= queryLo[2]));
        for (std::size_t j = 0; j < size; ++j) {
            const std::size_t i = begin + j;
            if (!overlaps[j] || !MayMeet(asking, impl.motions[i]))
                continue;
            if (TestRacerAgainstQuery(*impl.drivers[i], query, info))
                found = true;
        }
    }
    return found;
}

}  // namespace car
}  // namespace zarn
