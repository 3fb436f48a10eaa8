#pragma once
// Per-mesh drawing extras handed to the back end with every draw of a mesh.

namespace m3g {

struct MeshExtensions {
    // Tint multiplied into the drawing colour: red, green, blue, alpha, each
    // nominally 0 to 1.
    float color[4] = {1.0f, 1.0f, 1.0f, 1.0f};
};

}  // namespace m3g
