#pragma once
// What the OpenGL ES view is asked for when it is made. The view picks a
// 16-bit (5-6-5) colour buffer unless more red, green or blue bits or any
// alpha bits are asked for, in which case it picks 32-bit RGBA.

#include <cstdint>

namespace qx {

class GLESConfig {
public:
    static constexpr int32_t kApiVersionES1 = 1;
    static constexpr int32_t kApiVersionES2 = 2;

    GLESConfig()
        : redBits(0),
          greenBits(0),
          blueBits(0),
          alphaBits(0),
          depthBits(0),
          stencilBits(0),
          apiVersion(kApiVersionES1),
          samples(0)
    {
    }

    int32_t redBits;
    int32_t greenBits;
    int32_t blueBits;
    int32_t alphaBits;
    // Reserved for the depth and stencil requests; the view does not read
    // them and always makes the buffers it needs.
    int32_t depthBits;
    int32_t stencilBits;
    // 2 asks for an OpenGL ES 2 context first; anything else for 1.1.
    int32_t apiVersion;
    // Reserved for a multisample request; not read by the view.
    int32_t samples;
};

}  // namespace qx
