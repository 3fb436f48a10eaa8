#pragma once
// A render target's storage (colour or depth), apart from any GL detail.

namespace qx {
namespace m3g {

class IRenderBuffer {
public:
    virtual ~IRenderBuffer() {}
    // Storage size.
    virtual int GetWidth() const = 0;
    virtual int GetHeight() const = 0;
    // The viewport to draw with.
    virtual int GetViewportWidth() const = 0;
    virtual int GetViewportHeight() const = 0;
};

}  // namespace m3g
}  // namespace qx
