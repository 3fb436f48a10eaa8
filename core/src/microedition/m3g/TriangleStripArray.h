#pragma once
// An index buffer of triangle strips, as the model files store them. The
// loader turns every one into a plain triangle list with CommitDuplicate.

#include "microedition/m3g/IndexBuffer.h"

namespace m3g {

class TriangleStripArray : public IndexBuffer {
public:
    TriangleStripArray();
    ~TriangleStripArray() override;

    // A new triangle-list buffer of the strips, this one unchanged. Explicit
    // strips drop degenerate triangles. Null, with a log line, when the
    // strips reach past the stored indices.
    IndexBuffer* CommitDuplicate() const override;

    Object3D* NewInstance() const override { return new TriangleStripArray(); }
    int GetM3GUniqueClassID() const override { return kClassTriangleStripArray; }
};

}  // namespace m3g
