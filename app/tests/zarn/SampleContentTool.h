#pragma once
// Runs the built make-sample-content (its path comes from the build as
// QX_SAMPLE_CONTENT_TOOL, relative to the test executable's folder) so that
// tests read the content the program runs on, made by the real tool, and
// mounts it as the program does; and checks that string ids have text in
// both of the content's languages.
//
// The build runs the tool once into a tree of its own after building it
// (QX_SAMPLE_CONTENT_TREE, relative the same way, complete once its stamp
// file is there): a test that wants the content gets a copy of that tree
// instead of running the tool again in every test process. The copy is
// fresh folders holding hard links to the tree's files, so no bytes move
// (with its removal, a byte copy of the 31 MB took about 30 ms of CPU time
// in every process that asked for it, a linked copy about 13). Making,
// deleting or renaming files in the copy leaves the tree alone; writing
// into one of its files would write into the tree under every later test,
// so a test that edits a content file in place first gives it bytes of
// its own with OwnContentFile.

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

// Copies the tree into the folder, which must not exist yet: its folders
// made afresh and its files hard-linked, or, where a link cannot be made
// (the folder on another file system), copied byte for byte. True when the
// folder holds the whole tree; else the folder is gone again.
inline bool LinkContentTree(const std::string& tree, const std::string& folder)
{
    namespace fs = std::filesystem;
    std::error_code error;
    fs::create_directories(fs::path(folder).parent_path(), error);
    fs::copy(tree, folder, fs::copy_options::recursive | fs::copy_options::create_hard_links, error);
    if (!error)
        return true;
    fs::remove_all(folder, error);
    fs::copy(tree, folder, fs::copy_options::recursive, error);
    if (!error)
        return true;
    fs::remove_all(folder, error);
    return false;
}

// Gives a file of a content copy bytes of its own, the same as before, so
// that writing into it (a truncation, an edit in place) leaves the tree the
// copy was linked from, and every other copy of it, as they are: the bytes
// go to a new file beside it, which then takes its name.
inline ::testing::AssertionResult OwnContentFile(const std::string& path)
{
    namespace fs = std::filesystem;
    std::error_code error;
    const std::string own = path + ".own";
    fs::copy_file(path, own, fs::copy_options::overwrite_existing, error);
    if (!error)
        fs::rename(own, path, error);
    if (error) {
        fs::remove(own, error);
        return ::testing::AssertionFailure() << path << " could not be given bytes of its own";
    }
    return ::testing::AssertionSuccess();
}

// Writes the sample content into the folder: a copy of the build's run of
// the tool where the build made one, else a run of the tool; 0 when the
// folder holds the content, as the tool's exit status.
inline int RunSampleContentTool(const std::string& folder)
{
#ifdef QX_SAMPLE_CONTENT_TREE
    std::error_code error;
    const std::string tree = qx::testsupport::BesideExecutable(QX_SAMPLE_CONTENT_TREE);
    if (std::filesystem::exists(tree + ".stamp", error) && !std::filesystem::exists(folder, error) &&
        LinkContentTree(tree, folder))
        return 0;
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
