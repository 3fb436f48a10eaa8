#pragma once
// A 2D drawing context that draws straight into the level-0 pixels of an
// engine image: premultiplied RGBA (format 100) or alpha coverage (format
// 96). Coordinates are points, scaled by the content scale; the origin is
// the top-left corner when the first stored row is seen at the bottom.

#include <boost/intrusive_ptr.hpp>
#include <boost/shared_ptr.hpp>

namespace m3g {
class Image2D;
}

namespace qx {

class IGraphicsContext {
public:
    virtual ~IGraphicsContext() {}
    // The address of the field holding the native drawing surface.
    virtual void* GetGraphicsContextHandle() = 0;
    virtual int GetContentScale() const = 0;
    // Prepares for drawing text: fill colour white.
    virtual void Reset() = 0;
    // Every byte of the image becomes 0.
    virtual void Clear() = 0;

    // Null, with a log line, for an image of another format or without
    // pixels, or a content scale below 1.
    static boost::shared_ptr<IGraphicsContext> Create(const boost::intrusive_ptr<::m3g::Image2D>& image,
                                                      int contentScale);
};

}  // namespace qx
