#pragma once
// The physics world's transform integration. Cars, traffic, gadget objects
// on the road and knock-over props sweep their oriented boxes along their
// displacement over the step; a pair of them of which at least one is a car
// stops at the earliest time of impact found for it (keeping the rotation
// of the start of the step and its velocities, the solver of the next step
// resolving the contact); every other awake dynamic body moves to the
// transform its solved velocities predict. Static, kinematic, sleeping and
// simulation-disabled bodies are not moved, though their boxes still stop
// others.
//
// Game thread only, inside a library step.

#include <memory>
#include <vector>

#include "qx/OrvoSTL.h"
#include "vectormath/Vectormath.h"
#include "zarn/physics/IPhysicsWorldTransformIntegrator.h"

class btRigidBody;

namespace zarn {
namespace physics {

class RigidBodyComponent;

class OBBCCDTransformIntegrator : public IPhysicsWorldTransformIntegrator {
public:
    struct State {
        State() : body(nullptr), timeOfImpact(1.0f) {}
        State(RigidBodyComponent& component, const Vectormath::Aos::Matrix4& start, const Vectormath::Aos::Matrix4& end);

        RigidBodyComponent* body;
        Vectormath::Aos::Matrix4 startTransform;
        Vectormath::Aos::Matrix4 endTransform;
        Vectormath::Aos::Vector3 displacement;
        // Fraction of the step at which the box first touches another's; 1
        // is no impact.
        float timeOfImpact;
    };

    OBBCCDTransformIntegrator();
    ~OBBCCDTransformIntegrator() override;

    // A null world, or a step that is not positive, moves nothing.
    void Update(btDiscreteDynamicsWorld* world, qx::Timestep const& step) override;

    static State CreateState(RigidBodyComponent& body, qx::Timestep const& step);
    // The cheap test: whether the bodies' origins come closer during the
    // step than the sum of their horizontal box radii.
    static bool CollisionPossible(const State& a, const State& b, float seconds);
    static bool DynamicCollisionTest(const State& a, const State& b, float& timeOfImpact);
    // Assigns the times of impact, earliest first; a body keeps the first
    // one it is given.
    static void CalculateImpactTimes(std::vector<State*>& states, qx::Timestep const& step);
    // The buffers of one search for impacts, kept from step to step.
    struct ImpactScratch;

    // The body's collision group, or 0 while its actor (or an ancestor) is
    // disabled.
    static int GetEffectiveCollisionGroup(const RigidBodyComponent& body);
    // Cars, traffic, gadget objects on the road and knock-over props.
    static bool IsSwept(int effectiveGroup);

private:
    static void InternalCalculateImpactTimes(std::vector<State*>& states, qx::Timestep const& step,
                                             ImpactScratch& scratch);

    std::vector<State*> m_StateList;
    std::unique_ptr<ImpactScratch> m_Scratch;
    // One state per body ever handled, reused from step to step so that a
    // step allocates nothing once every body has been seen.
    orvostl::hash_map<btRigidBody*, State> m_States;
};

}  // namespace physics
}  // namespace zarn
