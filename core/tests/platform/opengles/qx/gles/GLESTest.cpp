/*
 * Runs the GL wrapper functions on a 4x4 headless context and checks three things: the text each
 * call hands to the installed recorder, the answers of the two extension queries, and the
 * multisample calls on a driver that lacks them.
 */
#include "platform/opengles/qx/gles/GLES.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/GLTestContext.h"

namespace {

class Recorder : public qx::gles::ICallRecorder {
public:
    void OnCall(const char* name, const std::string& arguments) override
    {
        calls.push_back(std::string(name) + "(" + arguments + ")");
    }
    std::vector<std::string> calls;
};

TEST(GLESTest, RecorderSeesEveryCallWithItsArguments)
{
    auto gl = support::GLTestContext::Create(4, 4);
    ASSERT_NE(gl, nullptr);
    Recorder recorder;
    qx::gles::SetCallRecorder(&recorder);
    GLuint texture = 0;
    qx::gles::GenTextures(1, &texture);
    qx::gles::BindTexture(GL_TEXTURE_2D, texture);
    qx::gles::ColorMask(1, 0, 1, 0);
    qx::gles::LoadIdentity();
    qx::gles::DeleteTextures(1, &texture);
    // The recorder is a local object held by pointer, so it is uninstalled before it goes out of
    // scope.
    qx::gles::SetCallRecorder(nullptr);

    // Enums are logged as decimal numbers, so GL_TEXTURE_2D (0x0DE1) appears as 3553, and pointers
    // as the word ptr.
    const std::vector<std::string> expected = {
        "GenTextures(1, ptr)",
        "BindTexture(3553, " + std::to_string(texture) + ")",
        "ColorMask(1, 0, 1, 0)",
        "LoadIdentity()",
        "DeleteTextures(1, ptr)",
    };
    EXPECT_EQ(recorder.calls, expected);
}

TEST(GLESTest, HasExtensionAnswersFalseEvenForOffersOfTheDriver)
{
    auto gl = support::GLTestContext::Create(4, 4);
    ASSERT_NE(gl, nullptr);
    // Shows that the driver does offer the extension, so the false answer below comes from
    // HasExtension itself.
    ASSERT_TRUE(qx::gles::DriverHasExtension("GL_OES_framebuffer_object"));
    EXPECT_FALSE(qx::gles::HasExtension("GL_OES_framebuffer_object"));
}

TEST(GLESTest, DriverExtensionMatchesWholeNamesOnly)
{
    auto gl = support::GLTestContext::Create(4, 4);
    ASSERT_NE(gl, nullptr);
    // A prefix of GL_OES_framebuffer_object: a plain substring search would find it, and the empty
    // string too.
    EXPECT_FALSE(qx::gles::DriverHasExtension("GL_OES_framebuffer"));
    EXPECT_FALSE(qx::gles::DriverHasExtension(""));
    EXPECT_FALSE(qx::gles::DriverHasExtension(nullptr));
}

TEST(GLESTest, MissingMultisampleExtensionIsNeverCalled)
{
    auto gl = support::GLTestContext::Create(4, 4);
    ASSERT_NE(gl, nullptr);
    if (qx::gles::DriverHasExtension("GL_APPLE_framebuffer_multisample"))
        GTEST_SKIP() << "this driver offers multisampling";
    // Without the extension the driver's stub must not be reached; the call
    // does nothing and leaves no GL error behind.
    qx::gles::ResolveMultisampleFramebufferAPPLE();
    qx::gles::RenderbufferStorageMultisampleAPPLE(GL_RENDERBUFFER_OES, 4, GL_RGBA8_OES, 4, 4);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

}  // namespace
