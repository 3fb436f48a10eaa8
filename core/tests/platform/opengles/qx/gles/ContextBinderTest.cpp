/*
 * Checks that texture names queued for deletion on a worker thread are deleted later by the thread
 * that holds the GL context. The worker only adds to the pending list; CollectGarbage on the test
 * thread then empties it with one GL call, whose arguments a recorder captures.
 */
#include "platform/opengles/qx/gles/ContextBinder.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "platform/linux/qx/gles/EGLContextBinder.h"
#include "support/GLTestContext.h"

namespace {

class DeleteRecorder : public qx::gles::ICallRecorder {
public:
    void OnCall(const char* name, const std::string& arguments) override
    {
        if (std::string(name) == "DeleteTextures")
            deletions.push_back(arguments);
    }
    std::vector<std::string> deletions;
};

TEST(ContextBinderTest, NamesQueuedOnAnotherThreadGoInOneCallOnTheGLThread)
{
    auto context = qx::EGLHeadlessContext::Create();
    ASSERT_NE(context, nullptr);
    qx::gles::EGLContextBinder binder(*context);
    binder.Bind();

    GLuint names[2] = {0, 0};
    qx::gles::GenTextures(2, names);
    std::thread worker([&] {
        binder.DeleteTexture(static_cast<int>(names[1]));
        binder.DeleteTexture(static_cast<int>(names[0]));
    });
    worker.join();
    EXPECT_EQ(binder.GetPendingCount(), 2u);

    DeleteRecorder recorder;
    // Set after the worker is joined, so the list is complete and the recorder sees just the calls
    // of the two collections.
    qx::gles::SetCallRecorder(&recorder);
    binder.CollectGarbage();
    binder.CollectGarbage();
    qx::gles::SetCallRecorder(nullptr);

    ASSERT_EQ(recorder.deletions.size(), 1u);  // the second collection makes no call
    EXPECT_EQ(recorder.deletions[0], "2, ptr");
    EXPECT_EQ(binder.GetPendingCount(), 0u);
    EXPECT_EQ(glIsTexture(names[0]), GL_FALSE);
    EXPECT_EQ(glIsTexture(names[1]), GL_FALSE);
    context->ReleaseCurrent();
}

}  // namespace
