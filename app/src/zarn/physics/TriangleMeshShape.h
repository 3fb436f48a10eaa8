#pragma once
// One static library triangle mesh baked in world coordinates from the
// collision geometry of one or more mesh shapes: every index buffer added
// becomes one part of the mesh, numbered from 0 in the order added (the
// part number is how a hit finds its ground material). The library refers
// to the vertex and index arrays without copying them; they live as long
// as this object.
//
// Data that would make the library read outside the arrays is refused as
// it comes in, each time with a log line: a vertex buffer without positions
// or with positions that are not finite, and an index buffer with an index
// past its vertices (that part is left out). A mesh without any triangle
// gets no library shape.
//
// Built on the loading thread, read-only afterwards (game thread).

#include <boost/shared_ptr.hpp>

#include "qx/OrvoSTL.h"
#include "qx/componentsold/ComponentPtr.h"
#include "vectormath/Vectormath.h"
#include "zarn/physics/RaycastResult.h"

class btBvhTriangleMeshShape;
class btTriangleIndexVertexArray;
class btVector3;
struct btTriangleInfoMap;

namespace m3g {
class IndexBuffer;
class VertexBuffer;
}  // namespace m3g

namespace zarn {
namespace physics {

class MeshShapeComponent;

class TriangleMeshShape {
public:
    using MeshShapeList = orvostl::vector<qx::componentsold::component_ptr<MeshShapeComponent>>;

    // Empty: no parts and no library shape until Finalise.
    TriangleMeshShape();
    // The whole mesh from the shapes, each baked with its actor's world
    // transform (the identity without actor). Empty entries and shapes
    // without a vertex buffer are skipped with a log line.
    explicit TriangleMeshShape(const MeshShapeList& meshShapes);
    virtual ~TriangleMeshShape();

    TriangleMeshShape(const TriangleMeshShape&) = delete;
    TriangleMeshShape& operator=(const TriangleMeshShape&) = delete;

    // The buffer's positions through m become the vertices the next parts
    // use. False, with a log line, when there are none to use.
    bool AddVertexBuffer(const m3g::VertexBuffer* buffer, Vectormath::Aos::Matrix4 m);
    // The buffer's triangles over the last vertices added, first and third
    // index swapped when flip; the new part's number, or -1 when refused.
    int AddIndexBuffer(const m3g::IndexBuffer* buffer, bool flip);
    // Makes the library shape with its internal-edge information.
    void Finalise();

    // Null before Finalise and for a mesh without triangles.
    btBvhTriangleMeshShape* GetTriangleMeshShape() const { return m_BvhShape; }
    int GetPartCount() const;

    // The closest triangle the ray from start to start + length * direction
    // crosses, either face; the normal is turned towards the start. False,
    // leaving result as it was, on a miss, without a library shape, and
    // (with a log line) for a ray that is not finite.
    bool RayTest(RaycastResult& result, const Vectormath::Aos::Vector3& start,
                 const Vectormath::Aos::Vector3& direction, float length) const;

private:
    btBvhTriangleMeshShape* m_BvhShape;
    btTriangleInfoMap* m_TriangleInfoMap;
    boost::shared_ptr<btTriangleIndexVertexArray> m_IndexVertexArray;
    orvostl::vector<btVector3*> m_VertexArrays;
    orvostl::vector<int*> m_IndexArrays;
    int m_CurrentVertexCount;
    btVector3* m_CurrentVertices;
    int m_TriangleCount;
};

}  // namespace physics
}  // namespace zarn
