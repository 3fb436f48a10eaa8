/*
 * Checks both forms of CalculateBounds: the box of one mesh under a given matrix, and the box of
 * an actor with its descendants in world space. Small helpers build meshes from a few vertices, so
 * the expected corners can be worked out by hand and are compared without tolerance. Where there
 * is nothing to measure, the result must be the empty box, whose minimum is the largest float and
 * whose maximum is its negative. The outputs are overwritten by each call and not merged with what
 * they held.
 */
#include "general/rendering/MeshUtilities.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "microedition/m3g/IndexBuffer.h"
#include "microedition/m3g/Mesh.h"
#include "microedition/m3g/VertexArray.h"
#include "microedition/m3g/VertexBuffer.h"
#include "qx/componentsold/Actor.h"
#include "qx/componentsold/Scene.h"
#include "qx/componentsold/m3g/MeshComponent.h"
#include "qx/componentsold/transforms/TransformComponent.h"
#include "support/VectormathNear.h"

namespace {

namespace cs = qx::componentsold;
using general::rendering::MeshUtilities::CalculateBounds;
using general::rendering::MeshUtilities::kEmptyBoxExtent;
using MeshPtr = midp::ReferenceCountedPointer<m3g::Mesh>;
using Vectormath::Aos::Matrix4;
using Vectormath::Aos::Vector3;

// The empty box is inverted on purpose, so that growing it by a first point gives just that point:
// for x = 5, the smaller of 3.4e38 and 5 is 5, and so is the larger of -3.4e38 and 5. A box around
// the origin would wrongly pull 0 into each result.
const Vector3 kEmptyMinimum(3.4028235e38f, 3.4028235e38f, 3.4028235e38f);
const Vector3 kEmptyMaximum(-3.4028235e38f, -3.4028235e38f, -3.4028235e38f);

// A mesh of one triangle list over the given positions, placed by the
// vertex buffer's scale and bias.
MeshPtr MeshOver(m3g::VertexArray* positions, float scale = 1.0f, Vector3 bias = Vector3(0, 0, 0))
{
    m3g::VertexBuffer* vertices = new m3g::VertexBuffer();
    const float b[] = {bias.getX(), bias.getY(), bias.getZ()};
    // With null positions the buffer exists but stays unfilled, which is a different case from a
    // mesh that has no vertex buffer.
    if (positions)
        vertices->SetPositions(positions, scale, b);
    return MeshPtr(new m3g::Mesh(vertices, new m3g::IndexBuffer(m3g::IndexBuffer::kTriangles, 1, 0), nullptr));
}

// Float positions, three a vertex.
MeshPtr FloatMesh(const std::vector<float>& xyz, float scale = 1.0f, Vector3 bias = Vector3(0, 0, 0))
{
    // The length should be a multiple of 3; the division drops a rest, so 7 floats make 2
    // vertices.
    const int count = static_cast<int>(xyz.size() / 3);
    m3g::VertexArray* positions = new m3g::VertexArray(count, 3, m3g::VertexArray::kFloat);
    positions->Set(0, count, xyz.data());
    return MeshOver(positions, scale, bias);
}

void ExpectBox(const Vector3& minimum, const Vector3& maximum, const Vector3& expectedMinimum,
               const Vector3& expectedMaximum)
{
    // A tolerance of 0 asks for exact values, which the small whole and half numbers in these
    // tests allow.
    qx::testsupport::ExpectNear(minimum, expectedMinimum, 0.0f);
    qx::testsupport::ExpectNear(maximum, expectedMaximum, 0.0f);
}

TEST(MeshUtilitiesBounds, TheEmptyBoxSpansTheLargestFiniteFloat)
{
    EXPECT_EQ(kEmptyBoxExtent, std::numeric_limits<float>::max());
    EXPECT_EQ(kEmptyBoxExtent, 3.4028235e38f);
}

TEST(MeshUtilitiesBounds, AMeshsBoxIsItsPlacedVerticesUnderTheMatrix)
{
    struct Case {
        const char* what;
        // A function and not a mesh, so that each case builds its own mesh when its turn comes.
        std::function<MeshPtr()> mesh;
        Matrix4 transform;
        Vector3 minimum;
        Vector3 maximum;
    };
    // In the first case scale and bias come before the matrix: x is 1 * 2 + 0 + 10 = 12, y is 2 *
    // 2 = 4 and z is 3 * 2 + 1 = 7. In the second the mirroring turns x from 0..1 into -1..0, so
    // minimum and maximum have to be taken after the transform; transforming the two corners of
    // the untransformed box without sorting them again would swap them.
    const Case cases[] = {
        {"one vertex placed by scale and bias, then moved",
         [] { return FloatMesh({1, 2, 3}, 2.0f, Vector3(0, 0, 1)); }, Matrix4::translation(Vector3(10, 0, 0)),
         Vector3(12, 4, 7), Vector3(12, 4, 7)},
        {"vertices spread under a mirroring scale",
         [] { return FloatMesh({0, 0, 0, 1, 0, 0, 0, 2, 0, 1, 1, -3}); }, Matrix4::scale(Vector3(-1, 2, 1)),
         Vector3(-1, 0, -3), Vector3(0, 4, 0)},
        {"16-bit positions in model units",
         [] {
             // Scale and bias turn the stored integers into model units: x gives 100 * 0.5 + 1 =
             // 51 and -4 * 0.5 + 1 = -1, y gives -99 and 4, z gives 151 and 5. Each corner of the
             // box mixes both vertices.
             m3g::VertexArray* positions = new m3g::VertexArray(2, 3, m3g::VertexArray::kShort);
             const short values[] = {100, -200, 300, -4, 6, 8};
             positions->Set(0, 2, values);
             return MeshOver(positions, 0.5f, Vector3(1, 1, 1));
         },
         Matrix4::identity(), Vector3(-1, -99, 5), Vector3(51, 4, 151)},
        {"null mesh", [] { return MeshPtr(); }, Matrix4::identity(), kEmptyMinimum, kEmptyMaximum},
        {"mesh without vertex buffer",
         [] { return MeshPtr(new m3g::Mesh(nullptr, new m3g::IndexBuffer(m3g::IndexBuffer::kTriangles, 1, 0), nullptr)); },
         Matrix4::identity(), kEmptyMinimum, kEmptyMaximum},
        {"vertex buffer without positions", [] { return MeshOver(nullptr); }, Matrix4::identity(), kEmptyMinimum,
         kEmptyMaximum},
        {"positions of two components",
         [] {
             // Without a z the array cannot serve as positions, and the expected answer is the
             // empty box, not a flat one at z 0.
             m3g::VertexArray* flat = new m3g::VertexArray(1, 2, m3g::VertexArray::kFloat);
             const float xy[] = {1, 2};
             flat->Set(0, 1, xy);
             return MeshOver(flat);
         },
         Matrix4::identity(), kEmptyMinimum, kEmptyMaximum},
        {"matrix that is not finite", [] { return FloatMesh({1, 2, 3}); },
         Matrix4::translation(Vector3(std::numeric_limits<float>::infinity(), 0, 0)), kEmptyMinimum, kEmptyMaximum},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Stale values in the outputs must not leak into the result.
        Vector3 minimum(-7, -7, -7);
        Vector3 maximum(7, 7, 7);
        CalculateBounds(c.mesh(), c.transform, minimum, maximum);
        ExpectBox(minimum, maximum, c.minimum, c.maximum);
    }
}

// root (moved by 100 in x, a mesh at (1, 1, 1)) -> child (scaled by 2, a
// mesh component that holds no mesh) -> grandchild (moved by 10 in y, a
// mesh from (0, 0, 0) to (1, 0, 0)); a sibling without components.
class MeshUtilitiesActorBounds : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The root's one vertex ends at (101, 1, 1) in the world once the root is moved below.
        m_Root->AddComponent(cs::component_ptr<cs::Component>(new cs::m3g::MeshComponent(FloatMesh({1, 1, 1}))));
        // A mesh component without a mesh: it must add nothing to the box, yet the walk has to go
        // on to the grandchild beneath it.
        m_Child->AddComponent(cs::m3g::MeshComponent::Create());
        m_Grandchild->AddComponent(
            cs::component_ptr<cs::Component>(new cs::m3g::MeshComponent(FloatMesh({0, 0, 0, 1, 0, 0}))));
        m_Root->AddChild(m_Child);
        m_Root->AddChild(boost::shared_ptr<cs::Actor>(new cs::Actor(L"sibling")));
        m_Child->AddChild(m_Grandchild);
        // The transforms are set after the tree is joined, and the actors already have a transform
        // component without one being added here. The grandchild's world position is 100 in x from
        // the root and 2 * 10 = 20 in y, since the child's scale also stretches its offset.
        m_Root->GetTransformComponent()->SetLocalPosition(Vector3(100, 0, 0));
        m_Child->GetTransformComponent()->SetLocalScale(Vector3(2, 2, 2));
        m_Grandchild->GetTransformComponent()->SetLocalPosition(Vector3(0, 10, 0));
    }

    boost::shared_ptr<cs::Actor> m_Root{new cs::Actor(L"root")};
    boost::shared_ptr<cs::Actor> m_Child{new cs::Actor(L"child")};
    boost::shared_ptr<cs::Actor> m_Grandchild{new cs::Actor(L"grandchild")};
};

TEST_F(MeshUtilitiesActorBounds, EveryMeshOfTheTreeCountsUnderItsOwnActorsWorldMatrix)
{
    // A default-made Vector3 leaves its components unset, so the call has to write the outputs
    // without reading them.
    Vector3 minimum;
    Vector3 maximum;
    CalculateBounds(m_Root, minimum, maximum);
    // The grandchild's mesh lands at (100, 20, 0) to (102, 20, 0).
    ExpectBox(minimum, maximum, Vector3(100, 1, 0), Vector3(102, 20, 1));

    // Starting from the child leaves out the root's mesh but not the root's movement: the x values
    // still begin at 100, as the world matrix is used and not one relative to the given actor.
    CalculateBounds(m_Child, minimum, maximum);
    ExpectBox(minimum, maximum, Vector3(100, 20, 0), Vector3(102, 20, 0));
}

// The collected list is emptied after each call: a component that has gone
// since is neither counted nor read.
TEST_F(MeshUtilitiesActorBounds, ACallCountsOnlyTheTreeAsItIsNow)
{
    Vector3 minimum;
    Vector3 maximum;
    CalculateBounds(m_Root, minimum, maximum);
    m_Child->RemoveChild(m_Grandchild);
    // The tree let go of the grandchild in the line above; this gives up the fixture's own hold.
    // If its mesh component were still listed from the first call, the second would read an object
    // that may be gone.
    m_Grandchild.reset();
    CalculateBounds(m_Root, minimum, maximum);
    // Just the root's single vertex is left, so both corners are the same point.
    ExpectBox(minimum, maximum, Vector3(101, 1, 1), Vector3(101, 1, 1));
}

TEST(MeshUtilitiesBounds, ATreeWithoutMeshesOrANullActorGivesTheEmptyBox)
{
    boost::shared_ptr<cs::Actor> root(new cs::Actor(L"root"));
    boost::shared_ptr<cs::Actor> child(new cs::Actor(L"child"));
    root->AddChild(child);
    // A component of another kind, which the search for meshes has to pass over.
    child->AddComponent(cs::transforms::TransformComponent::Create());
    child->AddComponent(cs::m3g::MeshComponent::Create());

    // Start values unlike the empty box, so outputs left untouched would be noticed.
    Vector3 minimum(1, 1, 1);
    Vector3 maximum(1, 1, 1);
    CalculateBounds(root, minimum, maximum);
    ExpectBox(minimum, maximum, kEmptyMinimum, kEmptyMaximum);

    // Set again because the first call has already left the empty box here; without this the null
    // actor's check would pass even if that call wrote nothing.
    minimum = maximum = Vector3(1, 1, 1);
    CalculateBounds(boost::shared_ptr<cs::Actor>(), minimum, maximum);
    ExpectBox(minimum, maximum, kEmptyMinimum, kEmptyMaximum);
}

}  // namespace
