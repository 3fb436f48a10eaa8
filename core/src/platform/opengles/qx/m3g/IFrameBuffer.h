#pragma once
// A render target: a colour target (a render buffer or a texture) and an
// optional depth buffer, apart from any GL detail.

#include <boost/intrusive_ptr.hpp>
#include <boost/shared_ptr.hpp>

#include "microedition/m3g/Texture2D.h"
#include "platform/opengles/qx/m3g/IRenderBuffer.h"

namespace qx {
namespace m3g {

class IFrameBuffer {
public:
    virtual ~IFrameBuffer() {}
    virtual int GetWidth() const = 0;
    virtual int GetHeight() const = 0;
    virtual int GetViewportWidth() const = 0;
    virtual int GetViewportHeight() const = 0;
    // Setting one colour target drops the other.
    virtual void SetColorTexture2D(const boost::intrusive_ptr<::m3g::Texture2D>& texture) = 0;
    virtual void SetColorBuffer(const boost::shared_ptr<IRenderBuffer>& buffer) = 0;
    virtual void SetDepthBuffer(const boost::shared_ptr<IRenderBuffer>& buffer) = 0;
    virtual const boost::intrusive_ptr<::m3g::Texture2D>& GetColorTexture2D() const = 0;
    virtual const boost::shared_ptr<IRenderBuffer>& GetColorBuffer() const = 0;
    virtual const boost::shared_ptr<IRenderBuffer>& GetDepthBuffer() const = 0;
    virtual bool IsValid() = 0;
    // Resolves a multisampled target into another frame buffer.
    virtual void Resolve(const boost::shared_ptr<IFrameBuffer>& target) = 0;
};

}  // namespace m3g
}  // namespace qx
