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

using Vectormath::Aos::Matrix4;
using Vectormath::Aos::Vector3;

namespace {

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

OBBCCDTransformIntegrator::OBBCCDTransformIntegrator() {}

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
    const size_t n = states.size();
    if (n < 2)
        return;
    const float seconds = step.GetMilliseconds() * 0.001f;
    for (;;) {
        float best = 1.0f;
        bool found = false;
        size_t bestI = 0;
        size_t bestJ = 0;
        for (size_t i = 0; i + 1 < n; ++i) {
            State& a = *states[i];
            if (a.timeOfImpact < 1.0f)
                continue;
            const int groupA = GetEffectiveCollisionGroup(*a.body);
            for (size_t j = i + 1; j < n; ++j) {
                State& b = *states[j];
                const int groupB = GetEffectiveCollisionGroup(*b.body);
                if (groupA != CollisionGroup::DriverCars && groupB != CollisionGroup::DriverCars)
                    continue;
                if (a.body->IsCollidingWith(*b.body))
                    continue;
                if (!(groupA & b.body->GetCollisionMask()) || !(groupB & a.body->GetCollisionMask()))
                    continue;
                if (!CollisionPossible(a, b, seconds))
                    continue;
                float hit = 1.0f;
                if (b.timeOfImpact < 1.0f || !DynamicCollisionTest(a, b, hit))
                    continue;
                // Only a time inside the step is a hit: anything else would
                // leave the pass without a pair to assign, and the passes
                // would never end.
                if (!std::isfinite(hit) || hit < 0.0f || hit >= 1.0f)
                    continue;
                found = true;
                if (hit < best) {
                    best = hit;
                    bestI = i;
                    bestJ = j;
                }
            }
        }
        if (!found)
            return;
        State& a = *states[bestI];
        State& b = *states[bestJ];
        a.timeOfImpact = best;
        a.body->GetBody()->setHitFraction(best);
        if (b.timeOfImpact >= 1.0f) {
            b.timeOfImpact = best;
            b.body->GetBody()->setHitFraction(best);
        }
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

    CalculateImpactTimes(m_StateList, step);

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
