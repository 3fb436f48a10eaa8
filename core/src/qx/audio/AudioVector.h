#pragma once
// The audio layer's 3-vector: three floats, in the layer's own axes. The
// layer works in right-handed coordinates unless Init is told otherwise;
// callers convert their vectors to those axes themselves.

namespace qx {
namespace audio {

struct Vector3 {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
};

inline bool operator==(const Vector3& a, const Vector3& b)
{
    return a.x == b.x && a.y == b.y && a.z == b.z;
}

}  // namespace audio
}  // namespace qx
