#pragma once
// Stateless helpers over the vertex and index data of the 3D object model.
// The car preparation code merges several meshes into one with them: it
// reads vertex values in model units, shifts one mesh's indices to where its
// vertices land in the merged vertex buffer and appends index buffers; the
// mesh draw cache joins index buffers of one appearance the same way.
//
// Every operation refuses bad input with a log line and a false or empty
// result; nothing is written then.

#include <boost/intrusive_ptr.hpp>

#include "microedition/array.h"
#include "microedition/m3g/IndexBuffer.h"
#include "microedition/m3g/VertexArray.h"

namespace qx {
namespace m3g {

class MeshUtil {
public:
    using IndexBufferPtr = boost::intrusive_ptr<::m3g::IndexBuffer>;
    using VertexArrayPtr = boost::intrusive_ptr<::m3g::VertexArray>;

    // Largest value a 16-bit index can hold.
    static constexpr int kMaxIndex = 0xFFFF;

    // Fills output with every component of every vertex of the array as a
    // float (vertex after vertex), then applies scale and bias to the first
    // three components of each vertex (the first two for arrays of two
    // components; a single component gets bias x only):
    //   value = bias + scale x value.
    // scaleAndBias is {scale, bias x, bias y, bias z}, the layout
    // m3g::VertexBuffer::GetPositions and GetTexCoords give, so positions and
    // texture coordinates come out in model units. output must hold at least
    // vertexCount x componentCount floats; a shorter output, a null array or
    // a null scaleAndBias is refused.
    static bool ApplyScaleAndBias(midp::array<float>& output, const VertexArrayPtr& array, const float* scaleAndBias);

    // A new buffer with the primitives of first followed by those of
    // second: the indices are appended unchanged (both buffers must index
    // the same vertex buffer) and the vertex ranges of both are kept in
    // order. Only explicit buffers without strips and of one primitive type
    // can be joined; otherwise the result is empty and the caller keeps the
    // buffers apart (that is not an error and is not logged).
    static IndexBufferPtr ConcatIndexBuffers(const IndexBufferPtr& first, const IndexBufferPtr& second);

    // A new buffer whose indices are the source's plus offset, for a mesh
    // whose vertices were appended offset places into a merged vertex
    // buffer. Triangle strips come back as the equivalent triangle list (so
    // that the copy can then be joined); other buffers keep their type,
    // count and strips. An implicit source gives an implicit copy starting
    // offset vertices further on. Indices that would leave 0 to 65535 are
    // refused.
    static IndexBufferPtr DuplicateOffsetIndexBuffer(const IndexBufferPtr& source, int offset);
};

}  // namespace m3g
}  // namespace qx
