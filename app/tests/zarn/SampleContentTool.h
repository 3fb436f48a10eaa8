#pragma once
// Runs the built make-sample-content (its path comes from the build as
// QX_SAMPLE_CONTENT_TOOL) so that tests read the content the program runs
// on, made by the real tool, and mounts it as the program does.

#include <string>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <boost/make_shared.hpp>

#include "platform/posix/qx/PosixFileSystem.h"
#include "qx/VFS.h"
#include "support/TempDir.h"

#ifndef QX_SAMPLE_CONTENT_TOOL
#error "QX_SAMPLE_CONTENT_TOOL names the built make-sample-content"
#endif

namespace zarntest {

// Writes the sample content into the folder; the tool's exit status, or -1
// when it could not be run.
inline int RunSampleContentTool(const std::string& folder)
{
    const pid_t child = fork();
    if (child == 0) {
        execl(QX_SAMPLE_CONTENT_TOOL, QX_SAMPLE_CONTENT_TOOL, folder.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

// Writes the sample content into the folder's "content" and mounts its
// "published" at "/published", read-only, in an emptied engine file system.
// The caller empties the file system again when done.
inline ::testing::AssertionResult MountSampleContent(const qx::testsupport::TempDir& dir)
{
    if (!dir.IsValid())
        return ::testing::AssertionFailure() << "no temporary folder";
    const int status = RunSampleContentTool(dir.Path("content"));
    if (status != 0)
        return ::testing::AssertionFailure() << "make-sample-content ended with " << status;
    qx::VFS::GetVFS()->Clear();
    qx::VFS::GetVFS()->Mount(boost::make_shared<qx::PosixFileSystem>(), dir.WidePath("content/published"),
                             L"/published", qx::VFS::ReadOnly);
    return ::testing::AssertionSuccess();
}

}  // namespace zarntest
