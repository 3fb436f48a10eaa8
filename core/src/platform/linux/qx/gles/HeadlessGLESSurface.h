#pragma once
// The headless host's surface: an EGL surfaceless context, a colour buffer
// of the configured pixel size, and a present that reads the frame back and
// hands it to the host (which writes PNG frames and paces the game thread
// with it).

#include <cstdint>
#include <memory>
#include <vector>

#include <boost/function.hpp>

#include "platform/linux/qx/gles/GLESSurface.h"

namespace qx {

class EGLHeadlessContext;

namespace gles {

class HeadlessGLESSurface : public GLESSurface {
public:
    // RGBA bytes as GL reads them back: bottom row first.
    typedef boost::function<void(int width, int height, const std::vector<uint8_t>& rgbaBottomUp)> FrameCallback;

    // Size in points and the scale between points and pixels. Sizes or a
    // scale that are not positive numbers are refused with a log line and
    // leave the surface without storage. The callback may be empty.
    HeadlessGLESSurface(float widthPoints, float heightPoints, float contentScale, const FrameCallback& onFrame);

    // Asked after each present, once the frame callback has returned:
    // whether anyone will look at the next frame. While it answers false the
    // frames are not rasterised (their clears and draws into the presented
    // frame buffer are dropped, see qx::gles::SetDroppedFramebuffer) nor
    // read back: the callback gets their size and no pixels. Empty (the
    // default): every frame is drawn.
    typedef boost::function<bool()> NextFrameQuery;
    void SetNextFrameQuery(const NextFrameQuery& query) { m_IsNextFrameLookedAt = query; }
    ~HeadlessGLESSurface() override;

    float GetWidth() const override { return m_Width; }
    float GetHeight() const override { return m_Height; }

    bool HasContentScale() const override { return true; }
    float GetContentScale() const override { return m_ContentScale; }
    // A scale that is not a positive number is refused with a log line.
    void SetContentScale(float scale) override;

    void SetDrawableProperties(bool retainedBacking, ColorFormat format) override;
    ColorFormat GetColorFormat() const { return m_Format; }

    // Only version 1: the engine draws with OpenGL ES 1.1 alone, so an ES 2
    // context could never be drawn into and is refused.
    bool CreateContext(int apiVersion) override;
    bool HasContext() const override { return m_Context != nullptr; }
    bool MakeCurrent() override;
    bool IsCurrent() const override;
    void ReleaseCurrent() override;
    void DestroyContext() override;

    bool AllocateRenderbufferStorage() override;
    // Reads the bound frame buffer (RGBA), at the size of the bound render
    // buffer, and hands it to the callback.
    bool PresentRenderbuffer() override;

    // The pixel size storage is given: points times scale, toward zero; 0
    // when the size or the scale is unusable.
    int GetPixelWidth() const;
    int GetPixelHeight() const;

private:
    float m_Width;
    float m_Height;
    float m_ContentScale;
    FrameCallback m_OnFrame;
    NextFrameQuery m_IsNextFrameLookedAt;
    // The frame being drawn is one no one looks at.
    bool m_Dropping = false;
    ColorFormat m_Format = kColorFormatRGBA8;
    std::unique_ptr<EGLHeadlessContext> m_Context;
    // The last frame read back, kept so that each present reads into the
    // same storage.
    std::vector<uint8_t> m_Pixels;
};

}  // namespace gles
}  // namespace qx
