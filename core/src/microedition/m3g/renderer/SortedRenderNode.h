#pragma once
// One submesh draw of a flattened scene. A plain record sorted by value; every
// pointer is borrowed from the scene for the frame it was collected in.

#include <cstdint>

#include "vectormath/Matrix4.h"

namespace m3g {

class AppearanceBase;
class IndexBuffer;
class Mesh;
class VertexBuffer;

struct SortedRenderNode {
    const Mesh* mesh = nullptr;
    const Vectormath::Aos::Matrix4* transform = nullptr;
    int32_t layer = 0;
    // Blend mode of the compositing mode; 68 (replace) without one.
    int32_t blending = 68;
    bool skinned = false;
    AppearanceBase* appearance = nullptr;
    IndexBuffer* indexBuffer = nullptr;
    VertexBuffer* vertexBuffer = nullptr;
};

// The draw order: layer, then opaque before blended, then skinned draws
// grouped by vertex buffer after the unskinned ones, then textures, fog and
// modes, then geometry. Objects compare by the order they were made in
// (Object3D::GetSerial), never by address, so that the same scene made the
// same way is drawn in the same order on every run. Every rule compares one
// key of both nodes, so the order is a strict weak order and safe for the
// standard sorts; ties keep their collection order through a stable sort.
bool RenderNodeLess(const SortedRenderNode& a, const SortedRenderNode& b);

}  // namespace m3g
