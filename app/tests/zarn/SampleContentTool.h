#pragma once
// Runs the built make-sample-content (its path comes from the build as
// QX_SAMPLE_CONTENT_TOOL, relative to the test executable's folder) so that
// tests read the content the program runs on, made by the real tool, and
// mounts it as the program does; and checks that string ids have text in
// both of the content's languages.
//
// The build runs the tool once into a tree of its own after building it
// (QX_SAMPLE_CONTENT_TREE, relative the same way, complete once its stamp
// file is there): a test that wants the content copies that tree, the same
// bytes, instead of running the tool again in every test process.

#include <filesystem>
#include <string>
#include <system_error>
#include <vector>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <boost/make_shared.hpp>

#include "platform/posix/qx/PosixFileSystem.h"
#include "qx/VFS.h"
#include "qx/layout/text/TextManager.h"
#include "support/BesideExecutable.h"
#include "support/TempDir.h"

#ifndef QX_SAMPLE_CONTENT_TOOL
#error "QX_SAMPLE_CONTENT_TOOL names the built make-sample-content"
#endif

namespace zarntest {

// Runs the tool into the folder; its exit status, or -1 when it could not
// be run.
inline int RunSampleContentToolProcess(const std::string& folder)
{
    const std::string tool = qx::testsupport::BesideExecutable(QX_SAMPLE_CONTENT_TOOL);
    const pid_t child = fork();
    if (child == 0) {
        execl(tool.c_str(), tool.c_str(), folder.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

// Writes the sample content into the folder: a copy of the build's run of
// the tool where the build made one, else a run of the tool; 0 when the
// folder holds the content, as the tool's exit status.
inline int RunSampleContentTool(const std::string& folder)
{
#ifdef QX_SAMPLE_CONTENT_TREE
    namespace fs = std::filesystem;
    std::error_code error;
    const std::string tree = qx::testsupport::BesideExecutable(QX_SAMPLE_CONTENT_TREE);
    if (fs::exists(tree + ".stamp", error) && !fs::exists(folder, error)) {
        fs::create_directories(fs::path(folder).parent_path(), error);
        fs::copy(tree, folder, fs::copy_options::recursive, error);
        if (!error)
            return 0;
        fs::remove_all(folder, error);
    }
#endif
    return RunSampleContentToolProcess(folder);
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

// Writes the sample content into the folder's "content" and mounts it as
// the application mounts its bundle: the resource folder at "/" and the
// tablet folder "published_ipad" over "/published", read-only, in an
// emptied engine file system. The caller empties the file system again.
inline ::testing::AssertionResult MountSampleContentAsTheApplication(const qx::testsupport::TempDir& dir)
{
    if (!dir.IsValid())
        return ::testing::AssertionFailure() << "no temporary folder";
    const int status = RunSampleContentTool(dir.Path("content"));
    if (status != 0)
        return ::testing::AssertionFailure() << "make-sample-content ended with " << status;
    qx::VFS* vfs = qx::VFS::GetVFS();
    vfs->Clear();
    const auto fs = boost::make_shared<qx::PosixFileSystem>();
    vfs->Mount(fs, dir.WidePath("content"), L"/", qx::VFS::ReadOnly);
    vfs->Mount(fs, dir.WidePath("content/published_ipad"), L"/published", qx::VFS::ReadOnly);
    return ::testing::AssertionSuccess();
}

// Each id gives text in the English and in the French table below the
// mounted "/published" (the text manager reads a missing id as "").
inline void ExpectTextInBothLanguages(const std::vector<qx::String>& ids)
{
    for (const char* folder : {"ENG_US", "FRE_FR"}) {
        qx::TextManager texts;
        texts.LoadStringTable(qx::StringFromStdString(std::string("/published/stringdata/") + folder +
                                                      "/zarn_sirenrun_iphone.bin"));
        for (const qx::String& id : ids) {
            EXPECT_FALSE(id.empty()) << folder;
            EXPECT_NE("", qx::StringToStdString(texts.GetString(id))) << folder << " " << qx::StringToStdString(id);
        }
    }
}

}  // namespace zarntest
