#pragma once
// Library bodies made by hand, without components: boxes and a flat ground
// mesh, for tests and benchmarks of the world itself. Each owns its shape,
// motion state and body; the world must let go of the body (RemoveCollisionObject)
// before it is destroyed.

#include <memory>
#include <vector>

#include <BulletCollision/CollisionShapes/btBoxShape.h>
#include <BulletCollision/CollisionShapes/btBvhTriangleMeshShape.h>
#include <BulletCollision/CollisionShapes/btTriangleIndexVertexArray.h>
#include <BulletDynamics/Dynamics/btRigidBody.h>
#include <LinearMath/btDefaultMotionState.h>

namespace physicstest {

struct RawBody {
    std::unique_ptr<btCollisionShape> shape;
    std::unique_ptr<btDefaultMotionState> motionState;
    std::unique_ptr<btRigidBody> body;
};

// A box body at position; mass 0 makes it static. The user index (the
// force-update mark) starts clear, as for every body the game makes.
inline RawBody MakeBox(const btVector3& halfExtents, float mass, const btVector3& position)
{
    RawBody raw;
    raw.shape.reset(new btBoxShape(halfExtents));
    raw.motionState.reset(new btDefaultMotionState(btTransform(btQuaternion::getIdentity(), position)));
    btVector3 inertia(0.0f, 0.0f, 0.0f);
    if (mass > 0.0f)
        raw.shape->calculateLocalInertia(mass, inertia);
    raw.body.reset(new btRigidBody(btRigidBody::btRigidBodyConstructionInfo(mass, raw.motionState.get(),
                                                                           raw.shape.get(), inertia)));
    raw.body->setUserIndex(0);
    return raw;
}

// A square grid of side cells x cells quads (two triangles each) at y = 0,
// centred on the origin, every triangle wound clockwise seen from above,
// as the track's ground meshes are.
struct GroundMesh {
    std::vector<btVector3> vertices;
    std::vector<int> indices;
    std::unique_ptr<btTriangleIndexVertexArray> triangles;
    std::unique_ptr<btBvhTriangleMeshShape> shape;
    std::unique_ptr<btDefaultMotionState> motionState;
    std::unique_ptr<btRigidBody> body;

    int GetTriangleCount() const { return static_cast<int>(indices.size() / 3); }
};

inline std::unique_ptr<GroundMesh> MakeGround(int cells, float side)
{
    std::unique_ptr<GroundMesh> ground(new GroundMesh());
    const float cell = side / static_cast<float>(cells);
    const float origin = -0.5f * side;
    for (int z = 0; z <= cells; ++z) {
        for (int x = 0; x <= cells; ++x)
            ground->vertices.push_back(btVector3(origin + cell * x, 0.0f, origin + cell * z));
    }
    const int row = cells + 1;
    for (int z = 0; z < cells; ++z) {
        for (int x = 0; x < cells; ++x) {
            const int a = z * row + x;
            const int b = a + 1;
            const int c = a + row;
            const int d = c + 1;
            // Seen from above (+y), x to the right and z toward the viewer:
            // a, b, c runs clockwise.
            const int quad[6] = {a, b, c, b, d, c};
            ground->indices.insert(ground->indices.end(), quad, quad + 6);
        }
    }
    ground->triangles.reset(new btTriangleIndexVertexArray(
        ground->GetTriangleCount(), ground->indices.data(), 3 * static_cast<int>(sizeof(int)),
        static_cast<int>(ground->vertices.size()), &ground->vertices[0][0], static_cast<int>(sizeof(btVector3))));
    ground->shape.reset(new btBvhTriangleMeshShape(ground->triangles.get(), true));
    ground->motionState.reset(new btDefaultMotionState());
    ground->body.reset(new btRigidBody(btRigidBody::btRigidBodyConstructionInfo(
        0.0f, ground->motionState.get(), ground->shape.get(), btVector3(0.0f, 0.0f, 0.0f))));
    ground->body->setUserIndex(0);
    return ground;
}

}  // namespace physicstest
