#pragma once
// Axis-aligned bounding boxes of meshes, for the visibility of track pieces
// and anything else that needs to know where a mesh reaches. A box is a
// minimum and a maximum corner; every computation starts from the empty box
// (minimum at the largest finite float, maximum at its negative), which any
// point shrinks to itself, and a result that is still the empty box means
// that there was nothing to measure.
//
// Game thread. The actor form keeps one list of mesh components per thread
// between calls (so that repeated calls do not allocate once it has grown).

#include <limits>

#include <boost/shared_ptr.hpp>

#include "microedition/ReferenceCountedPointer.h"
#include "microedition/m3g/Mesh.h"
#include "vectormath/Vectormath.h"

namespace qx {
namespace componentsold {
class Actor;
}
}  // namespace qx

namespace general {
namespace rendering {
namespace MeshUtilities {

// 3.4028235e38, the largest finite float: the corners of the empty box.
inline constexpr float kEmptyBoxExtent = std::numeric_limits<float>::max();

// The box of the mesh's vertices (bias + scale x position, as the vertex
// buffer places them) under the matrix. The empty box for a null mesh, a
// mesh without vertex buffer or positions, and positions that cannot be
// read; a non-finite matrix, or positions of other than three components,
// are refused with a log line and also give the empty box.
void CalculateBounds(const midp::ReferenceCountedPointer<m3g::Mesh>& mesh, const Vectormath::Aos::Matrix4& transform,
                     Vectormath::Aos::Vector3& minimum, Vectormath::Aos::Vector3& maximum);

// The world-space box of the meshes of every mesh component of the actor
// and its descendants, each under its own actor's world matrix; the empty
// box when there are none. Components without a mesh, or whose actor has no
// transform, take no part. A null actor is refused with a log line.
void CalculateBounds(const boost::shared_ptr<qx::componentsold::Actor>& actor, Vectormath::Aos::Vector3& minimum,
                     Vectormath::Aos::Vector3& maximum);

}  // namespace MeshUtilities
}  // namespace rendering
}  // namespace general
