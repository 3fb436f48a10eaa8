#include "zarn/physics/OBBCCDTransformIntegrator.h"

#include <algorithm>
#include <cmath>

#include <BulletDynamics/Dynamics/btDiscreteDynamicsWorld.h>
#include <BulletDynamics/Dynamics/btRigidBody.h>

#include "qx/componentsold/Actor.h"
#include "qx/log/LogBuffer.h"
#include "zarn/physics/BulletConversions.h"
#include "zarn/physics/CollisionGroup.h"
#include "zarn/physics/RigidBodyComponent.h"
#include "zarn/physics/SweptOBBCollisionAlgorithm.h"

namespace zarn {
namespace physics {

// The impact search's records: the integrator's scratch keeps them from
// step to step.
namespace ccd {

// A hit between the bodies at these places in the list.
struct ImpactCandidate {
    float time;
    size_t first;
    size_t second;
};

// A body's reach along one ground axis over the step: its origin's path
// widened by its horizontal radius.
struct SweepInterval {
    float low;
    float high;
    size_t index;
};

}  // namespace ccd

using Vectormath::Aos::Matrix4;
using Vectormath::Aos::Vector3;

namespace {

using ccd::ImpactCandidate;
using ccd::SweepInterval;

qx::log::LogBuffer g_Trace("Physics/CarCCDTransformIntegrator/trace", &qx::log::trace, true, false);
qx::log::LogBuffer g_Warn("Physics/CarCCDTransformIntegrator/warn", &qx::log::warn, false, false);
qx::log::LogBuffer g_Fatal("Physics/CarCCDTransformIntegrator/fatal", &qx::log::fatal, true, true);

RigidBodyComponent* ComponentOf(const btRigidBody* body)
{
    return body ? static_cast<RigidBodyComponent*>(body->getUserPointer()) : nullptr;
}

// The box's world transform at the start of the step: the body's rotation,
// the box centre carried along with it.
Matrix4 BoxTransform(const OBBCCDTransformIntegrator::State& state)
{
    Matrix4 box = state.startTransform;
    const Vector3& centre = state.body->GetCCDCentre();
    Vector3 offset(0.0f);
    for (int i = 0; i < 3; ++i)
        offset += SweptOBBCollisionAlgorithm::GetAxis(box, i) * centre.getElem(i);
    box.setTranslation(state.startTransform.getTranslation() + offset);
    return box;
}

// The larger of the box's half extents across the ground plane.
float HorizontalRadius(const OBBCCDTransformIntegrator::State& state)
{
    const Vector3& half = state.body->GetCCDHalfExtents();
    return std::max(half.getX(), half.getZ());
}

// Along the ground axis on which the bodies' starts spread furthest, with
// the margin beyond which two sweeps cannot pass the closest-approach test;
// false, for a search over every pair, when a sweep is not finite.
bool SweepIntervals(const std::vector<OBBCCDTransformIntegrator::State*>& states, std::vector<SweepInterval>& out,
                    float& margin)
{
    float lowX = 0.0f, highX = 0.0f, lowZ = 0.0f, highZ = 0.0f, largest = 0.0f;
    for (size_t i = 0; i < states.size(); ++i) {
        const Vector3 start = states[i]->startTransform.getTranslation();
        const Vector3 end = start + states[i]->displacement;
        for (int axis = 0; axis < 3; ++axis) {
            if (!std::isfinite(start.getElem(axis)) || !std::isfinite(end.getElem(axis)))
                return false;
            largest = std::max(largest, std::max(std::fabs(start.getElem(axis)), std::fabs(end.getElem(axis))));
        }
        lowX = i == 0 ? start.getX() : std::min(lowX, start.getX());
        highX = i == 0 ? start.getX() : std::max(highX, start.getX());
        lowZ = i == 0 ? start.getZ() : std::min(lowZ, start.getZ());
        highZ = i == 0 ? start.getZ() : std::max(highZ, start.getZ());
    }
    const int axis = (highX - lowX) >= (highZ - lowZ) ? 0 : 2;
    // A metre, and a thousandth of the distance from the origin for the
    // rounding of squared distances far from it.
    margin = 1.0f + 1e-3f * largest;
    out.clear();
    out.reserve(states.size());
    for (size_t i = 0; i < states.size(); ++i) {
        const float from = states[i]->startTransform.getTranslation().getElem(axis);
        const float to = from + states[i]->displacement.getElem(axis);
        const float radius = HorizontalRadius(*states[i]);
        if (!std::isfinite(radius) || radius < 0.0f)
            return false;
        out.push_back(SweepInterval{std::min(from, to) - radius, std::max(from, to) + radius, i});
    }
    return true;
}

bool SleepingOrDisabled(const btRigidBody& body)
{
    const int activation = body.getActivationState();
    return activation == ISLAND_SLEEPING || activation == DISABLE_SIMULATION;
}

}  // namespace

OBBCCDTransformIntegrator::State::State(RigidBodyComponent& component, const Matrix4& start, const Matrix4& end)
    : body(&component),
      startTransform(start),
      endTransform(end),
      displacement(end.getTranslation() - start.getTranslation()),
      timeOfImpact(1.0f)
{
}

struct OBBCCDTransformIntegrator::ImpactScratch {
    std::vector<int> groups;
    std::vector<ImpactCandidate> hits;
    std::vector<SweepInterval> sweeps;
};

OBBCCDTransformIntegrator::OBBCCDTransformIntegrator() : m_Scratch(new ImpactScratch) {}

OBBCCDTransformIntegrator::~OBBCCDTransformIntegrator() {}

int OBBCCDTransformIntegrator::GetEffectiveCollisionGroup(const RigidBodyComponent& body)
{
    const qx::componentsold::Actor* actor = body.GetActorPointer();
    if (actor && !actor->IsEnabled())
        return CollisionGroup::None;
    return body.GetCollisionGroup();
}

bool OBBCCDTransformIntegrator::IsSwept(int effectiveGroup)
{
    return effectiveGroup == CollisionGroup::DriverCars || effectiveGroup == CollisionGroup::TrafficCars ||
           effectiveGroup == CollisionGroup::GadgetObjects || effectiveGroup == CollisionGroup::KnockOverProps;
}

OBBCCDTransformIntegrator::State OBBCCDTransformIntegrator::CreateState(RigidBodyComponent& body,
                                                                        qx::Timestep const& step)
{
    const btRigidBody* library = body.GetBody();
    if (library->isStaticOrKinematicObject()) {
        // A kinematic body has been moved by its owner already: its sweep
        // is the move it made since the step began.
        return State(body, body.GetStepStartTransform(), body.GetWorldTransform());
    }
    return State(body, body.GetWorldTransform(), body.PredictTransform(step.GetMilliseconds() * 0.001f));
}

bool OBBCCDTransformIntegrator::CollisionPossible(const State& a, const State& b, float /*seconds*/)
{
    const Vector3 p = b.startTransform.getTranslation() - a.startTransform.getTranslation();
    const Vector3 d = a.displacement - b.displacement;
    const float radii = HorizontalRadius(a) + HorizontalRadius(b);
    const float radiiSquared = radii * radii;
    const float k = dot(p, d);
    const float dd = lengthSqr(d);
    if (k <= 0.0f)
        return radiiSquared > lengthSqr(p);
    if (k >= dd)
        return radiiSquared > lengthSqr(p - d);
    return lengthSqr(p) - k * k / dd < radiiSquared;
}

bool OBBCCDTransformIntegrator::DynamicCollisionTest(const State& a, const State& b, float& timeOfImpact)
{
    return SweptOBBCollisionAlgorithm::CalculateTimeOfImpact(a.body->GetCCDHalfExtents(), BoxTransform(a),
                                                             a.displacement, b.body->GetCCDHalfExtents(),
                                                             BoxTransform(b), b.displacement, timeOfImpact);
}

void OBBCCDTransformIntegrator::CalculateImpactTimes(std::vector<State*>& states, qx::Timestep const& step)
{
    ImpactScratch scratch;
    InternalCalculateImpactTimes(states, step, scratch);
}

void OBBCCDTransformIntegrator::InternalCalculateImpactTimes(std::vector<State*>& states, qx::Timestep const& step,
                                                             ImpactScratch& scratch)
{
    const size_t n = states.size();
    if (n < 2)
        return;
    const float seconds = step.GetMilliseconds() * 0.001f;
    // A pair's time of impact depends only on the two sweeps, which do not
    // change here: every pair is tested once, and the hits are then handed
    // out earliest first, a pair whose bodies both still have none taking
    // its time. A new search over all pairs after every hit would grow with
    // the square of the field for each contact in it.
    std::vector<int>& groups = scratch.groups;
    groups.resize(n);
    for (size_t i = 0; i < n; ++i)
        groups[i] = GetEffectiveCollisionGroup(*states[i]->body);
    std::vector<ImpactCandidate>& hits = scratch.hits;
    hits.clear();
    auto testPair = [&](size_t i, size_t j) {
        const State& a = *states[i];
        const State& b = *states[j];
        const int groupA = groups[i];
        const int groupB = groups[j];
        if (a.timeOfImpact < 1.0f || b.timeOfImpact < 1.0f)
            return;
        if (groupA != CollisionGroup::DriverCars && groupB != CollisionGroup::DriverCars)
            return;
        if (!(groupA & b.body->GetCollisionMask()) || !(groupB & a.body->GetCollisionMask()))
            return;
        if (!CollisionPossible(a, b, seconds) || a.body->IsCollidingWith(*b.body))
            return;
        float hit = 1.0f;
        if (!DynamicCollisionTest(a, b, hit))
            return;
        // Only a time inside the step is a hit.
        if (!std::isfinite(hit) || hit < 0.0f || hit >= 1.0f)
            return;
        hits.push_back(ImpactCandidate{hit, i, j});
    };

    std::vector<SweepInterval>& sweeps = scratch.sweeps;
    float margin = 0.0f;
    if (SweepIntervals(states, sweeps, margin)) {
        // Only bodies whose sweeps overlap along the ground's longer side
        // can pass the closest-approach test; the margin keeps rounding in
        // that test from ever mattering.
        std::sort(sweeps.begin(), sweeps.end(), [](const SweepInterval& x, const SweepInterval& y) {
            return x.low != y.low ? x.low < y.low : x.index < y.index;
        });
        for (size_t k = 0; k < sweeps.size(); ++k) {
            const float reach = sweeps[k].high + margin;
            for (size_t m = k + 1; m < sweeps.size() && sweeps[m].low <= reach; ++m)
                testPair(std::min(sweeps[k].index, sweeps[m].index), std::max(sweeps[k].index, sweeps[m].index));
        }
    } else {
        for (size_t i = 0; i + 1 < n; ++i) {
            for (size_t j = i + 1; j < n; ++j)
                testPair(i, j);
        }
    }
    // Ties go to the pair met first, as in a scan for the strictly earliest.
    std::sort(hits.begin(), hits.end(), [](const ImpactCandidate& x, const ImpactCandidate& y) {
        if (x.time != y.time)
            return x.time < y.time;
        return x.first != y.first ? x.first < y.first : x.second < y.second;
    });
    for (const ImpactCandidate& hit : hits) {
        State& a = *states[hit.first];
        State& b = *states[hit.second];
        if (a.timeOfImpact < 1.0f || b.timeOfImpact < 1.0f)
            continue;
        a.timeOfImpact = hit.time;
        a.body->GetBody()->setHitFraction(hit.time);
        b.timeOfImpact = hit.time;
        b.body->GetBody()->setHitFraction(hit.time);
    }
}

void OBBCCDTransformIntegrator::Update(btDiscreteDynamicsWorld* world, qx::Timestep const& step)
{
    if (!world || step.GetMilliseconds() <= 0)
        return;
    const float seconds = step.GetMilliseconds() * 0.001f;
    btAlignedObjectArray<btRigidBody*>& bodies = world->getNonStaticRigidBodies();
    for (int i = 0; i < bodies.size(); ++i) {
        RigidBodyComponent* component = ComponentOf(bodies[i]);
        if (!component || !IsSwept(GetEffectiveCollisionGroup(*component)))
            continue;
        State& stored = m_States[bodies[i]];
        stored = CreateState(*component, step);
        m_StateList.push_back(&stored);
    }

    InternalCalculateImpactTimes(m_StateList, step, *m_Scratch);

    for (int i = 0; i < bodies.size(); ++i) {
        btRigidBody* body = bodies[i];
        if (SleepingOrDisabled(*body))
            continue;
        RigidBodyComponent* component = ComponentOf(body);
        if (component && IsSwept(GetEffectiveCollisionGroup(*component))) {
            const State& state = m_States[body];
            if (state.timeOfImpact < 1.0f) {
                component->SetPosition(state.startTransform.getTranslation() + state.timeOfImpact * state.displacement);
                component->ForceBroadphaseUpdate();
            } else {
                component->ProceedToTransform(state.endTransform);
            }
            body->setHitFraction(1.0f);
            continue;
        }
        if (body->isStaticOrKinematicObject())
            continue;
        btTransform predicted;
        body->predictIntegratedTransform(seconds, predicted);
        body->proceedToTransform(predicted);
        world->synchronizeSingleMotionState(body);
    }
    m_StateList.clear();
}

}  // namespace physics
}  // namespace zarn
