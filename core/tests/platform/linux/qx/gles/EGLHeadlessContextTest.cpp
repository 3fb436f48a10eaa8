/*
 * Checks that an off-screen EGL context provides OpenGL ES 1.1, that cleared pixels read back
 * correctly, and that a second context works after the first is gone. The first test uses
 * EGLHeadlessContext directly, the others GLTestContext.
 */
#include "platform/linux/qx/gles/EGLHeadlessContext.h"

#include <gtest/gtest.h>

#include "support/GLTestContext.h"

namespace {

TEST(EGLHeadlessContextTest, CreatesAnOpenGLES11Context)
{
    auto ctx = qx::EGLHeadlessContext::Create();
    ASSERT_NE(ctx, nullptr);
    ASSERT_TRUE(ctx->MakeCurrent());
    const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    ASSERT_NE(version, nullptr);
    EXPECT_NE(std::string(version).find("OpenGL ES-CM 1.1"), std::string::npos) << version;
    ctx->ReleaseCurrent();
}

TEST(EGLHeadlessContextTest, ClearedFrameBufferReadsBackTheClearColour)
{
    auto gl = support::GLTestContext::Create(16, 8);
    ASSERT_NE(gl, nullptr);
    // 0x10000 is 1.0 in 16.16 fixed point.
    qx::gles::ClearColorx(0x10000, 0, 0x8000, 0x10000);
    qx::gles::Clear(GL_COLOR_BUFFER_BIT);
    const uint32_t corners[] = {gl->PixelAt(0, 0), gl->PixelAt(15, 0), gl->PixelAt(0, 7), gl->PixelAt(15, 7)};
    for (uint32_t c : corners) {
        // PixelAt packs red into the top byte and alpha into the lowest. The blue of 0x8000 is
        // 0.5, or 127.5 of 255, hence 128 give or take 1.
        EXPECT_EQ(c & 0xFFFF00FFu, 0xFF0000FFu);  // red and alpha full, green none
        const uint32_t blue = (c >> 8) & 0xFF;
        EXPECT_NEAR(static_cast<int>(blue), 128, 1);
    }
}

TEST(EGLHeadlessContextTest, TwoContextsInOneProcess)
{
    auto a = support::GLTestContext::Create(4, 4);
    ASSERT_NE(a, nullptr);
    // The first context goes before the second is made, so they never overlap.
    a.reset();
    auto b = support::GLTestContext::Create(4, 4);
    ASSERT_NE(b, nullptr);
    qx::gles::ClearColorx(0, 0x10000, 0, 0x10000);
    qx::gles::Clear(GL_COLOR_BUFFER_BIT);
    EXPECT_EQ(b->PixelAt(2, 2), 0x00FF00FFu);
}

}  // namespace
