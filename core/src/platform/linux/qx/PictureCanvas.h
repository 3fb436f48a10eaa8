#pragma once
// Where a view that draws itself (a text field, a web page) paints its
// picture: an RGBA image of the view's size in points at the window's
// pixels per point (whole pixels per point, as the drawing context scales),
// with the Linux drawing context over it.

#include <boost/intrusive_ptr.hpp>
#include <boost/shared_ptr.hpp>
#include <memory>

#include "microedition/m3g/Image2D.h"
#include "platform/linux/qx/GraphicsContextLinux.h"

namespace qx {

struct ViewPicture;

class PictureCanvas {
public:
    // Larger than any view a screen shows.
    static constexpr float kMaxSidePixels = 4096.0f;

    // Nothing to draw on (IsValid false) for a size or scale that is not a
    // positive number, or a picture above kMaxSidePixels (logged for who).
    PictureCanvas(float widthPoints, float heightPoints, float pixelsPerPoint, const char* who);

    bool IsValid() const { return m_Context != nullptr; }
    GraphicsContextLinux& GetContext() { return *m_Context; }
    // The painted pixels, the size in points; the caller places it.
    boost::shared_ptr<ViewPicture> TakePicture() const;

private:
    float m_Width;
    float m_Height;
    boost::intrusive_ptr<m3g::Image2D> m_Image;
    std::unique_ptr<GraphicsContextLinux> m_Context;
};

}  // namespace qx
