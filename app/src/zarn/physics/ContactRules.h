#pragma once
// The game's surface rules for contact points, applied by the world's
// contact-added callback, and the constraint solver that reads the marks
// the callback leaves on a point.
//
// Marks live in spare high bits of the point's flags (the library uses the
// low five); the library clears the flags whenever it adds or refreshes a
// point, so every mark is made afresh each time. A wall contact is marked
// to act at the car's centre; an overdrive contact is marked with the side
// (first or second body) whose factors apply, the factors themselves being
// the tuning table's.
//
// Game thread only, like the library's collision detection and solver.

#include <BulletDynamics/ConstraintSolver/btSequentialImpulseConstraintSolver.h>
#include <boost/function.hpp>

class btCollisionObjectWrapper;
class btVector3;

namespace zarn {
namespace physics {

class RigidBodyComponent;

// The broadphase groups the callback tells apart.
constexpr int kPropGroup = 1;
constexpr int kDriverCarGroup = 2;
constexpr int kTrafficCarGroup = 4;
constexpr int kGroundGroup = 8;
constexpr int kWallGroup = 16;

constexpr int kContactAtBodyCentre = 1 << 5;
constexpr int kContactFactorsFirstSide = 1 << 6;
constexpr int kContactFactorsSecondSide = 1 << 7;

constexpr float kDefaultContactFriction = 0.05f;

// Whether a body is a racer's car, and whether that racer runs overdrive.
enum class DriverOverdrive { kNoDriver, kOff, kOn };
using DriverOverdriveQuery = boost::function<DriverOverdrive(const RigidBodyComponent* body)>;
// The race installs the lookup of a body's driver; without one, no body
// belongs to a driver.
void SetDriverOverdriveQuery(const DriverOverdriveQuery& query);
DriverOverdrive GetDriverOverdrive(const RigidBodyComponent* body);

// Contact tuning kept beside the contact rules rather than in the tuning
// table: that table holds its own fixed list of rows (debug::Tweaks), which
// these three are not among; only the contact rules and their tests read
// them, so they are not in the debug menu either.
struct ContactTuning {
    // Moves a car's wall contact to the height of its centre instead of
    // marking it.
    bool projectWallContacts = false;
    float wallContactLongitudinalScale = 0.3f;
    float propRestitution = 0.0f;
};
ContactTuning& GetContactTuning();

// The face normal (w = 0), in world space, of the triangle the wrapper
// holds during collision against a triangle mesh.
btVector3 GetTriangleNormal(const btCollisionObjectWrapper& object);

// The (first, second) body factor pairs (linear velocity, angular factor,
// mass) of a point marked for the given side.
void GetContactFactors(int side, float first[3], float second[3]);

// The library's solver, converting marked points the game's way: a wall
// point acts at the car's centre whatever its distance, and an overdrive
// point is built with both bodies' velocity, angular factor and mass
// scaled, which are restored from saved values afterwards.
class ContactSolver : public btSequentialImpulseConstraintSolver {
protected:
    void convertContacts(btPersistentManifold** manifolds, int count, const btContactSolverInfo& info) override;

private:
    void InternalConvertMarked(btPersistentManifold& manifold, const btContactSolverInfo& info);
    void InternalConvertScaled(btPersistentManifold& manifold, const btContactSolverInfo& info, int side);
};

}  // namespace physics
}  // namespace zarn
