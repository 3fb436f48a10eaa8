#pragma once
// The drawing surface of the Linux build behind qx::IGraphicsContext: the
// image's own pixel memory in one of the two layouts, a scale transform and
// a fill colour. The fonts draw glyphs into it through FillRect and
// BlendCoverage.

#include <cstdint>

#include <boost/intrusive_ptr.hpp>

#include "microedition/m3g/Image2D.h"
#include "qx/IGraphicsContext.h"

namespace qx {

// The native surface: pixel memory over an image's level 0.
struct PixelSurface {
    unsigned char* pixels = nullptr;
    int width = 0;
    int height = 0;
    int bytesPerPixel = 0;  // 4: premultiplied RGBA; 1: alpha coverage
    int rowStride = 0;
    float scale = 1.0f;
    float fill[4] = {0.0f, 0.0f, 0.0f, 1.0f};  // straight RGBA, 0 to 1
};

class GraphicsContextLinux : public IGraphicsContext {
public:
    GraphicsContextLinux(const boost::intrusive_ptr<m3g::Image2D>& image, int contentScale);

    void* GetGraphicsContextHandle() override { return &m_SurfacePointer; }
    int GetContentScale() const override { return m_ContentScale; }
    void Reset() override;
    void Clear() override;

    void SetFillColor(float r, float g, float b, float a);
    // Fills a rectangle given in points with the fill colour.
    void FillRect(float x, float y, float width, float height);
    // The pixel a point lands on: column and stored row; false outside.
    bool MapPoint(float x, float y, int& column, int& storedRow) const;
    // Composites an 8-bit coverage bitmap (rows top first, as a rasteriser
    // hands them out; pitch bytes from one row to the next) with the fill
    // colour. Its top-left pixel lands on pixel (left, top) counted from the
    // view's top-left corner, y down, in pixels rather than points: glyphs
    // are rasterised at the pixel size already. Each pixel takes the source
    // "over" what it holds, c being coverage times fill alpha: premultiplied
    // colour c * fill + d * (1 - c) and alpha c + a * (1 - c) for RGBA,
    // c + a * (1 - c) for alpha pages, so overlapping glyphs add up rather
    // than cut holes into each other. Pixels outside the image are skipped.
    void BlendCoverage(const unsigned char* coverage, int width, int rows, int pitch, int left, int top);

    const PixelSurface& GetSurface() const { return m_Surface; }

private:
    void InternalPaint(int column, int storedRow);

    PixelSurface m_Surface;
    PixelSurface* m_SurfacePointer;
    boost::intrusive_ptr<m3g::Image2D> m_Image;
    int m_ContentScale;
};

}  // namespace qx
