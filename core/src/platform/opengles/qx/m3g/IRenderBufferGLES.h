#pragma once
// A render buffer that can attach itself to the bound GL framebuffer.

#include "platform/opengles/qx/m3g/IRenderBuffer.h"

namespace qx {
namespace m3g {

class IRenderBufferGLES : public IRenderBuffer {
public:
    // attachment: a GL attachment point of the bound framebuffer.
    virtual void Attach(unsigned int attachment) = 0;
};

}  // namespace m3g
}  // namespace qx
