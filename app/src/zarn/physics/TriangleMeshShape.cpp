/*
 * Copies mesh geometry into world-space arrays, hands those arrays to Bullet as numbered parts,
 * and builds a tree over them that contacts and ray casts use. Data flows in a fixed order:
 * AddVertexBuffer sets the current vertices, the AddIndexBuffer calls that follow refer to them,
 * and Finalise builds the shape once everything is in. The current vertex pointer and count are
 * the state these calls share, so an index buffer belongs to whichever vertex buffer was accepted
 * last. RayTest only reads the finished shape.
 */
#include "zarn/physics/TriangleMeshShape.h"

#include <BulletCollision/CollisionDispatch/btInternalEdgeUtility.h>
#include <BulletCollision/CollisionShapes/btBvhTriangleMeshShape.h>
#include <BulletCollision/CollisionShapes/btTriangleIndexVertexArray.h>
#include <BulletCollision/CollisionShapes/btTriangleInfoMap.h>

#include <utility>
#include <vector>

#include <boost/make_shared.hpp>

#include "microedition/m3g/IndexBuffer.h"
#include "microedition/m3g/VertexArray.h"
#include "microedition/m3g/VertexBuffer.h"
#include "qx/componentsold/Actor.h"
#include "qx/componentsold/transforms/TransformComponent.h"
#include "qx/log/Guard.h"
#include "qx/log/LogBuffer.h"
#include "vectormath/Determinant3x3.h"
#include "zarn/physics/MeshShapeComponent.h"

namespace zarn {
namespace physics {

namespace {

qx::log::LogBuffer g_Warn("Physics/TriangleMeshShape/warn", &qx::log::warn, true, false);

// Positions are read three components a vertex.
constexpr int kPositionComponents = 3;

}  // namespace

using Vectormath::Aos::Matrix4;
using Vectormath::Aos::Point3;
using Vectormath::Aos::Vector4;

TriangleMeshShape::TriangleMeshShape()
    : m_BvhShape(nullptr),
      m_TriangleInfoMap(nullptr),
      m_IndexVertexArray(boost::make_shared<btTriangleIndexVertexArray>()),
      m_CurrentVertexCount(0),
      m_CurrentVertices(nullptr),
      m_TriangleCount(0)
{
}

// Delegating to the default constructor means the object counts as constructed before this body
// runs, so if something here throws, the destructor still runs and frees the arrays gathered so
// far.
TriangleMeshShape::TriangleMeshShape(const MeshShapeList& meshShapes) : TriangleMeshShape()
{
    for (size_t i = 0; i < meshShapes.size(); ++i) {
        const MeshShapeComponent* shape = meshShapes[i].get();
        if (!shape) {
            QX_LOG(g_Warn) << "TriangleMeshShape: mesh shape " << i << " is missing; left out\n";
            continue;
        }
        Matrix4 transform = Matrix4::identity();
        bool flip = false;
        qx::componentsold::Actor* actor = shape->GetActorPointer();
        if (actor && actor->GetTransformComponent()) {
            transform = actor->GetTransformComponent()->GetWorldTransform();
            // A mirroring transform reverses the winding; swapping two
            // indices of each triangle turns it back.
            flip = Vectormath::Aos::determinant3x3(transform) < 0.0f;
        }
        // A refused vertex buffer skips its index buffers too, so they use up no part numbers and
        // the next accepted part follows on directly.
        if (!AddVertexBuffer(shape->GetVertexBuffer().get(), transform))
            continue;
        for (const MeshShapeComponent::IndexBufferPtr& indices : shape->GetIndexBuffers())
            AddIndexBuffer(indices.get(), flip);
    }
    Finalise();
}

TriangleMeshShape::~TriangleMeshShape()
{
    // The shape goes before the arrays and the edge map, because it holds plain pointers to them
    // and owns none of them.
    delete m_BvhShape;
    for (btVector3* vertices : m_VertexArrays)
        delete[] vertices;
    for (int* indices : m_IndexArrays)
        delete[] indices;
    delete m_TriangleInfoMap;
}

bool TriangleMeshShape::AddVertexBuffer(const m3g::VertexBuffer* buffer, Matrix4 m)
{
    // Parts added after a refused buffer must not land on the previous
    // buffer's vertices.
    m_CurrentVertices = nullptr;
    m_CurrentVertexCount = 0;
    QX_FAIL_COND_V(!buffer, g_Warn, false, "no vertex buffer");
    QX_FAIL_COND_V(!qx::IsFinite(m.data(), 16), g_Warn, false, "transform not finite");
    float scaleBias[4] = {};
    const m3g::VertexArray* positions = buffer->GetPositions(scaleBias);
    QX_FAIL_COND_V(!positions, g_Warn, false, "vertex buffer without positions");
    const int components = positions->GetComponentCount();
    QX_FAIL_COND_V(components < kPositionComponents, g_Warn, false, components << " position components");
    const int count = positions->GetVertexCount();
    QX_FAIL_COND_V(count < 1, g_Warn, false, "no vertices");

    // Sized by the array's own component count, which may be above three; the loop below steps by
    // that count and reads the first three of each vertex.
    std::vector<float> values(static_cast<size_t>(count) * static_cast<size_t>(components));
    QX_FAIL_COND_V(!positions->Get(0, count, values.data()), g_Warn, false, "positions unreadable");
    // These checks come before the allocation below, so a refusal has nothing to free.
    QX_FAIL_COND_V(!qx::IsFinite(values.data(), static_cast<int>(values.size())) ||
                       !qx::IsFinite(scaleBias, 4),
                   g_Warn, false, "positions not finite");

    btVector3* vertices = new btVector3[count];
    const float scale = scaleBias[0];
    for (int v = 0; v < count; ++v) {
        const float* p = &values[static_cast<size_t>(v) * static_cast<size_t>(components)];
        // Stored positions are decoded as bias plus scale times value: with scale 0.5 and x bias
        // 10, a stored 4 becomes 12. Only then is the world transform applied.
        const Point3 local(scaleBias[1] + scale * p[0], scaleBias[2] + scale * p[1], scaleBias[3] + scale * p[2]);
        const Vector4 world = m * local;
        vertices[v] = btVector3(world.getX(), world.getY(), world.getZ());
        // The fourth float is padding that the vertex stride steps over.
        vertices[v].setW(0.0f);
    }
    m_VertexArrays.push_back(vertices);
    m_CurrentVertices = vertices;
    m_CurrentVertexCount = count;
    return true;
}

int TriangleMeshShape::AddIndexBuffer(const m3g::IndexBuffer* buffer, bool flip)
{
    QX_FAIL_COND_V(!m_CurrentVertices, g_Warn, -1, "no vertices to index");
    QX_FAIL_COND_V(!buffer, g_Warn, -1, "no index buffer");
    const int count = buffer->GetIndexCount();
    // Integer division drops an incomplete last triangle: 7 indices give 2 triangles, and the
    // seventh is fetched but neither checked nor used.
    const int triangles = count / 3;
    QX_FAIL_COND_V(triangles < 1, g_Warn, -1, count << " indices make no triangle");

    int* indices = new int[count];
    buffer->GetIndices(indices, count);
    for (int i = 0; i < triangles * 3; ++i) {
        if (indices[i] < 0 || indices[i] >= m_CurrentVertexCount) {
            QX_LOG(g_Warn) << "AddIndexBuffer: refused, index " << indices[i] << " at " << i << " past "
                           << m_CurrentVertexCount << " vertices\n";
            // The array is not yet in m_IndexArrays, so the destructor would not free it.
            delete[] indices;
            return -1;
        }
    }
    if (flip) {
        // A triangle 4, 5, 6 becomes 6, 5, 4: the same corners, facing the other way.
        for (int t = 0; t < triangles; ++t)
            std::swap(indices[3 * t], indices[3 * t + 2]);
    }

    btIndexedMesh part;
    part.m_numTriangles = triangles;
    part.m_triangleIndexBase = reinterpret_cast<const unsigned char*>(indices);
    // One triangle is three packed ints, so with 4-byte ints the library steps 12 bytes from one
    // triangle to the next.
    part.m_triangleIndexStride = 3 * static_cast<int>(sizeof(int));
    part.m_numVertices = m_CurrentVertexCount;
    part.m_vertexBase = reinterpret_cast<const unsigned char*>(m_CurrentVertices);
    part.m_vertexStride = static_cast<int>(sizeof(btVector3));
    part.m_indexType = PHY_INTEGER;
    part.m_vertexType = PHY_FLOAT;
    m_IndexVertexArray->addIndexedMesh(part, PHY_INTEGER);
    m_IndexArrays.push_back(indices);
    m_TriangleCount += triangles;
    // The part was just appended at the end, so its number is the count less one.
    return m_IndexVertexArray->getNumSubParts() - 1;
}

void TriangleMeshShape::Finalise()
{
    // Clearing the current vertices makes a later AddIndexBuffer fail unless a new vertex buffer
    // is accepted first. A second Finalise keeps the existing shape.
    m_CurrentVertexCount = 0;
    m_CurrentVertices = nullptr;
    if (m_BvhShape)
        return;
    // The library cannot build a tree over nothing.
    QX_FAIL_COND(m_TriangleCount == 0, g_Warn, "a mesh without triangles has no shape");
    // The two flags ask for quantized bounds in the tree and for the tree to be built right away,
    // which reads the arrays and so needs them complete.
    m_BvhShape = new btBvhTriangleMeshShape(m_IndexVertexArray.get(), true, true);
    m_TriangleInfoMap = new btTriangleInfoMap();
    // Fills the map with the angles between neighbouring triangles and attaches it to the shape,
    // which lets contact normals at inner edges be corrected. The shape keeps only a pointer to
    // the map.
    btGenerateInternalEdgeInfo(m_BvhShape, m_TriangleInfoMap);
}

bool TriangleMeshShape::RayTest(RaycastResult& result, const Vectormath::Aos::Vector3& start,
                                const Vectormath::Aos::Vector3& direction, float length) const
{
    if (!m_BvhShape)
        return false;
    const Vectormath::Aos::Vector3 end = start + length * direction;
    // Testing the end point rather than the length also catches a product or sum that overflows.
    QX_FAIL_COND_V(!qx::IsFinite(start.getX(), start.getY(), start.getZ(), end.getX(), end.getY(), end.getZ()),
                   g_Warn, false, "ray not finite");
    const btVector3 from(start.getX(), start.getY(), start.getZ());
    const btVector3 to(end.getX(), end.getY(), end.getZ());
    ClosestGroundRayResultCallback closest(from, to);
    // The identity transform is right because the vertices are already in world coordinates, so
    // hits need no conversion.
    TriangleMeshRaycastCallback triangles(from, to, &closest, m_BvhShape, btTransform::getIdentity());
    m_BvhShape->performRaycast(&triangles, from, to);
    // The fraction starts at 1 and drops with each closer hit, so a value still at 1 is a miss.
    // For a ray of 20 units, 0.25 means a hit 5 units from the start. The negated test also treats
    // NaN as a miss.
    if (!(closest.m_closestHitFraction < 1.0f))
        return false;
    const btVector3& point = closest.m_hitPointWorld;
    const btVector3& normal = closest.m_hitNormalWorld;
    result = RaycastResult(start, end, closest.m_closestHitFraction,
                           Vectormath::Aos::Vector3(point.getX(), point.getY(), point.getZ()),
                           Vectormath::Aos::Vector3(normal.getX(), normal.getY(), normal.getZ()), closest.partIndex,
                           closest.triangleIndex);
    return true;
}

int TriangleMeshShape::GetPartCount() const
{
    // Refused index buffers are not counted, and parts are counted before Finalise as well.
    return m_IndexVertexArray->getNumSubParts();
}

}  // namespace physics
}  // namespace zarn
