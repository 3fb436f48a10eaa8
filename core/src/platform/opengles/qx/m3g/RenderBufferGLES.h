#pragma once
// A GL render buffer, owned: deleted with this object (with its context
// current).

#include <cstdint>

#include "platform/opengles/qx/m3g/IRenderBufferGLES.h"

namespace qx {
namespace m3g {

class RenderBufferGLES : public IRenderBufferGLES {
public:
    // Takes ownership of an existing GL render buffer. Viewport sizes that
    // are not both positive are read from the buffer's storage.
    RenderBufferGLES(int name, int viewportWidth, int viewportHeight);
    ~RenderBufferGLES() override;

    RenderBufferGLES(const RenderBufferGLES&) = delete;
    RenderBufferGLES& operator=(const RenderBufferGLES&) = delete;

    // Asked from GL each time.
    int GetWidth() const override;
    int GetHeight() const override;
    int GetViewportWidth() const override { return m_ViewportWidth; }
    int GetViewportHeight() const override { return m_ViewportHeight; }
    void Attach(unsigned int attachment) override;

    uint32_t GetName() const { return m_Name; }

private:
    int QueryParameter(unsigned int parameter) const;

    uint32_t m_Name;
    int32_t m_ViewportWidth;
    int32_t m_ViewportHeight;
};

}  // namespace m3g
}  // namespace qx
