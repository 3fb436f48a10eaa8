// The virtual file system over real folder trees in a temporary folder.

#include "qx/VFS.h"

#include <algorithm>
#include <string>
#include <vector>

#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

#include "platform/posix/qx/PosixFileSystem.h"
#include "support/TempDir.h"

namespace {

using qx::String;

class VFSTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir.IsValid()); }

    void Mount(const std::string& folder, const wchar_t* at, qx::VFS::MountAccess access = qx::VFS::ReadWrite)
    {
        vfs.Mount(fs, dir.WidePath(folder), at, access);
    }

    std::string Read(const String& path)
    {
        qx::InputStreamPtr in = vfs.OpenInputStream(path);
        if (!in)
            return "<null>";
        std::vector<uint8_t> bytes;
        in->Read(bytes);
        return std::string(bytes.begin(), bytes.end());
    }

    bool Write(const String& path, const std::string& text, bool append = false)
    {
        qx::OutputStreamPtr out = vfs.OpenOutputStream(path, append);
        if (!out)
            return false;
        const int n = static_cast<int>(text.size());
        return out->Write(text.data(), n) == n && out->Flush();
    }

    std::vector<std::string> List(const String& path)
    {
        std::vector<std::string> names;
        vfs.ForEach(path, [&](const String& name) { names.push_back(qx::StringToStdString(name)); });
        return names;
    }

    qx::testsupport::TempDir dir;
    boost::shared_ptr<qx::PosixFileSystem> fs{new qx::PosixFileSystem};
    qx::VFS vfs;
};

// Mount A then B at "/var": B's files win, A's other entries stay, and the
// merged listing names every entry once, A's first.
TEST_F(VFSTest, LaterMountWinsFileByFile)
{
    ASSERT_TRUE(dir.WriteFile("A/a.txt", "A-a"));
    ASSERT_TRUE(dir.WriteFile("A/d/x", "A-x"));
    ASSERT_TRUE(dir.WriteFile("B/a.txt", "B-a"));
    ASSERT_TRUE(dir.WriteFile("B/b.txt", "B-b"));
    Mount("A", L"/var");
    Mount("B", L"/var");

    EXPECT_EQ("B-a", Read(L"/var/a.txt"));
    EXPECT_EQ("B-b", Read(L"/var/b.txt"));
    EXPECT_EQ("A-x", Read(L"/var/d/x"));

    const std::vector<std::string> names = List(L"/var");
    ASSERT_EQ(3u, names.size());
    EXPECT_EQ("b.txt", names[2]);
    std::vector<std::string> fromA(names.begin(), names.begin() + 2);
    std::sort(fromA.begin(), fromA.end());
    EXPECT_EQ((std::vector<std::string>{"a.txt", "d"}), fromA);
    EXPECT_EQ((std::vector<std::string>{"x"}), List(L"/var/d"));
}

// A root mount and a mount at "/pub" over its "pub": same-named files are
// replaced, same-named folders merged, a file replaces a whole folder.
TEST_F(VFSTest, NestedOverlayMergesFoldersAndLetsFilesReplaceFolders)
{
    ASSERT_TRUE(dir.WriteFile("C/pub/f.txt", "C-f"));
    ASSERT_TRUE(dir.WriteFile("C/pub/same/one", "C-one"));
    ASSERT_TRUE(dir.WriteFile("C/pub/gone/inner", "C-inner"));
    ASSERT_TRUE(dir.WriteFile("C/top.txt", "C-top"));
    ASSERT_TRUE(dir.WriteFile("D/f.txt", "D-f"));
    ASSERT_TRUE(dir.WriteFile("D/same/two", "D-two"));
    ASSERT_TRUE(dir.WriteFile("D/gone", "D-file"));
    Mount("C", L"/");
    Mount("D", L"/pub");

    EXPECT_EQ("D-f", Read(L"/pub/f.txt"));
    EXPECT_EQ("C-one", Read(L"/pub/same/one"));
    EXPECT_EQ("D-two", Read(L"/pub/same/two"));
    EXPECT_EQ("D-file", Read(L"/pub/gone"));
    EXPECT_EQ("<null>", Read(L"/pub/gone/inner"));
    EXPECT_EQ("C-top", Read(L"/top.txt"));
    std::vector<std::string> same = List(L"/pub/same");
    std::sort(same.begin(), same.end());
    EXPECT_EQ((std::vector<std::string>{"one", "two"}), same);
}

TEST_F(VFSTest, ResolutionVariantIsPreferredOnlyInTheResolvingMount)
{
    ASSERT_TRUE(dir.WriteFile("E/i.png", "i-1x"));
    ASSERT_TRUE(dir.WriteFile("E/i~2x.png", "i-2x"));
    ASSERT_TRUE(dir.WriteFile("E/j.png", "j-1x"));
    ASSERT_TRUE(dir.WriteFile("E/k.png", "k-1x"));
    ASSERT_TRUE(dir.WriteFile("F/k~2x.png", "k-2x-elsewhere"));
    Mount("E", L"/pub");
    Mount("F", L"/pub");

    EXPECT_EQ("i-1x", Read(L"/pub/i.png"));  // scale 1 prefers nothing

    vfs.SetContentScale(2);
    ASSERT_EQ(1u, vfs.GetVariants().size());
    EXPECT_EQ("2x", qx::StringToStdString(vfs.GetVariants()[0]));
    EXPECT_EQ("i-2x", Read(L"/pub/i.png"));
    EXPECT_EQ("j-1x", Read(L"/pub/j.png"));
    EXPECT_EQ("k-1x", Read(L"/pub/k.png"));

    vfs.SetContentScale(0);  // refused
    EXPECT_EQ(2, vfs.GetContentScale());
}

namespace {

// Streams only: maps nothing, as a file system without mapping does.
class StreamOnlyFileSystem : public qx::PosixFileSystem {
public:
    qx::MappedFilePtr MapFile(const String&) override { return qx::MappedFilePtr(); }
    qx::PrivateMappedFilePtr MapFilePrivate(const String&) override { return qx::PrivateMappedFilePtr(); }
};

template <class MappedFilePointer>
std::string MappedText(const MappedFilePointer& file)
{
    return file ? std::string(reinterpret_cast<const char*>(file->GetBytes()), file->GetSize()) : "<null>";
}

}  // namespace

// A mapped file is the one a stream would read: the later mount's, the
// resolution variant first; a mount that does not map gives null, and so
// does a variant that is there but cannot be mapped, rather than the plain
// file behind it. A private map is of the same file, and only where its
// mount is read-only: a file this process may write is never kept mapped.
TEST_F(VFSTest, MapFileMapsTheFileAStreamWouldRead)
{
    ASSERT_TRUE(dir.WriteFile("A/m.bin", "m-a"));
    ASSERT_TRUE(dir.WriteFile("B/m.bin", "m-b"));
    ASSERT_TRUE(dir.WriteFile("B/v.bin", "v-1x"));
    ASSERT_TRUE(dir.WriteFile("B/v~2x.bin", "v-2x"));
    ASSERT_TRUE(dir.WriteFile("B/e.bin", "e-1x"));
    ASSERT_TRUE(dir.WriteFile("B/e~2x.bin", ""));
    ASSERT_TRUE(dir.WriteFile("C/s.bin", "s"));
    ASSERT_TRUE(dir.WriteFile("W/w.bin", "w"));
    Mount("A", L"/pub", qx::VFS::ReadOnly);
    Mount("B", L"/pub", qx::VFS::ReadOnly);
    vfs.Mount(boost::make_shared<StreamOnlyFileSystem>(), dir.WidePath("C"), L"/streams", qx::VFS::ReadOnly);
    Mount("W", L"/var");

    EXPECT_EQ("m-b", MappedText(vfs.MapFile(L"/pub/./m.bin")));
    EXPECT_EQ("m-b", MappedText(vfs.MapFilePrivate(L"/pub/./m.bin")));
    EXPECT_EQ("v-1x", MappedText(vfs.MapFile(L"/pub/v.bin")));
    vfs.SetContentScale(2);
    EXPECT_EQ("v-2x", MappedText(vfs.MapFile(L"/pub/v.bin")));
    EXPECT_EQ("v-2x", MappedText(vfs.MapFilePrivate(L"/pub/v.bin")));
    EXPECT_EQ("<null>", MappedText(vfs.MapFile(L"/pub/e.bin")));
    EXPECT_EQ("<null>", MappedText(vfs.MapFilePrivate(L"/pub/e.bin")));
    EXPECT_EQ("", Read(L"/pub/e.bin"));

    EXPECT_EQ("<null>", MappedText(vfs.MapFile(L"/streams/s.bin")));
    EXPECT_EQ("<null>", MappedText(vfs.MapFilePrivate(L"/streams/s.bin")));
    EXPECT_EQ("s", Read(L"/streams/s.bin"));
    EXPECT_EQ("w", MappedText(vfs.MapFile(L"/var/w.bin")));
    EXPECT_EQ("<null>", MappedText(vfs.MapFilePrivate(L"/var/w.bin")));
    EXPECT_EQ("w", Read(L"/var/w.bin"));
    EXPECT_EQ("<null>", MappedText(vfs.MapFile(L"/pub/none.bin")));
    EXPECT_EQ("<null>", MappedText(vfs.MapFilePrivate(L"/pub/none.bin")));
    EXPECT_EQ("<null>", MappedText(vfs.MapFile(L"/elsewhere/m.bin")));
}

TEST_F(VFSTest, PathsAreNormalizedFirst)
{
    ASSERT_TRUE(dir.WriteFile("V/a.txt", "a"));
    Mount("V", L"/var");

    const wchar_t* spellings[] = {L"/var/a.txt", L"/var/../var/a.txt", L"var/a.txt", L"/var/./a.txt", L"/../var/a.txt"};
    for (const wchar_t* path : spellings)
        EXPECT_EQ("a", Read(path)) << String(path);
    EXPECT_EQ("<null>", Read(L"/var/../a.txt"));
}

TEST_F(VFSTest, FileInfoOfExplicitFoldersFilesAndMissingPaths)
{
    ASSERT_TRUE(dir.WriteFile("A/a.txt", "12345"));
    ASSERT_TRUE(dir.WriteFile("B/b.txt", "1"));
    Mount("A", L"/var");
    Mount("B", L"/var");

    qx::FileInfo info;
    info.size = 77;
    ASSERT_TRUE(vfs.GetFileInfo(L"/var", info));  // an explicit folder
    EXPECT_TRUE(info.isDirectory);
    EXPECT_EQ(77u, info.size);

    ASSERT_TRUE(vfs.GetFileInfo(L"/var/a.txt", info));
    EXPECT_FALSE(info.isDirectory);
    EXPECT_EQ(5u, info.size);

    EXPECT_FALSE(vfs.GetFileInfo(L"/var/none.txt", info));
    EXPECT_FALSE(vfs.GetFileInfo(L"/elsewhere", info));
}

// The bundle's defaults are read-only; a save under the merged "/var" is
// created in the documents folder and is readable at once, and a default
// that is written again gets its writable copy there too.
TEST_F(VFSTest, WritesThroughAnOverlayGoToTheWritableMount)
{
    ASSERT_TRUE(dir.WriteFile("bundle/published/var/defaults.sb", "default"));
    ASSERT_TRUE(dir.WriteFile("bundle/published/var/log.txt", "old-"));
    ASSERT_TRUE(dir.WriteFile("documents/var/options.sb", "options"));
    Mount("bundle/published/var", L"/var", qx::VFS::ReadOnly);
    Mount("documents/var", L"/var", qx::VFS::ReadWrite);

    ASSERT_TRUE(Write(L"/var/save.sb", "career"));
    EXPECT_EQ("career", dir.ReadFile("documents/var/save.sb"));
    EXPECT_FALSE(dir.Exists("bundle/published/var/save.sb"));
    EXPECT_EQ("career", Read(L"/var/save.sb"));

    ASSERT_TRUE(Write(L"/var/defaults.sb", "changed"));
    EXPECT_EQ("default", dir.ReadFile("bundle/published/var/defaults.sb"));
    EXPECT_EQ("changed", dir.ReadFile("documents/var/defaults.sb"));
    EXPECT_EQ("changed", Read(L"/var/defaults.sb"));

    // Appending to a read-only file starts the writable copy from its contents.
    ASSERT_TRUE(Write(L"/var/log.txt", "new", true));
    EXPECT_EQ("old-new", dir.ReadFile("documents/var/log.txt"));
    EXPECT_EQ("old-", dir.ReadFile("bundle/published/var/log.txt"));

    // A save in a folder that exists nowhere yet.
    ASSERT_TRUE(vfs.WriteFileAtomically(L"/var/profiles/p1.sb", "p", 1));
    EXPECT_EQ("p", dir.ReadFile("documents/var/profiles/p1.sb"));
    EXPECT_EQ("p", Read(L"/var/profiles/p1.sb"));

    std::vector<std::string> names = List(L"/var");
    std::sort(names.begin(), names.end());
    EXPECT_EQ((std::vector<std::string>{"defaults.sb", "log.txt", "options.sb", "profiles", "save.sb"}), names);
}

TEST_F(VFSTest, ReadOnlyMountsAreNeverWritten)
{
    ASSERT_TRUE(dir.WriteFile("bundle/data/a.sb", "a"));
    Mount("bundle", L"/", qx::VFS::ReadOnly);

    EXPECT_FALSE(Write(L"/data/a.sb", "x"));
    EXPECT_FALSE(Write(L"/data/new.sb", "x"));
    EXPECT_FALSE(vfs.WriteFileAtomically(L"/data/a.sb", "x", 1));
    EXPECT_EQ("a", dir.ReadFile("bundle/data/a.sb"));
    EXPECT_FALSE(dir.Exists("bundle/data/new.sb"));
    // A folder is not a file to write.
    EXPECT_FALSE(Write(L"/data", "x"));
}

// A rename stays inside the writable mount the file resolves to; the new
// name reads at once and the old one is gone.
TEST_F(VFSTest, RenameMovesAFileWithinItsWritableMount)
{
    ASSERT_TRUE(dir.WriteFile("bundle/published/var/defaults.sb", "default"));
    ASSERT_TRUE(dir.WriteFile("documents/var/save.sb", "damaged"));
    ASSERT_TRUE(dir.WriteFile("documents/var/save.sb.bad", "older"));
    Mount("bundle/published/var", L"/var", qx::VFS::ReadOnly);
    Mount("documents/var", L"/var", qx::VFS::ReadWrite);

    ASSERT_TRUE(vfs.RenameFile(L"/var/save.sb", L"/var/save.sb.bad"));
    EXPECT_EQ("damaged", Read(L"/var/save.sb.bad"));
    EXPECT_EQ("<null>", Read(L"/var/save.sb"));
    qx::FileInfo info;
    EXPECT_FALSE(vfs.GetFileInfo(L"/var/save.sb", info));
    EXPECT_EQ("damaged", dir.ReadFile("documents/var/save.sb.bad"));

    ASSERT_TRUE(vfs.RenameFile(L"/var/save.sb.bad", L"/var/sub/../moved.sb"));
    EXPECT_EQ("damaged", Read(L"/var/moved.sb"));

    const struct {
        const char* name;
        const wchar_t* from;
        const wchar_t* to;
    } refused[] = {
        {"missing source", L"/var/nothing.sb", L"/var/x.sb"},
        {"source in a read-only mount", L"/var/defaults.sb", L"/var/x.sb"},
        {"no mount for the target", L"/var/moved.sb", L"/elsewhere/x.sb"},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(vfs.RenameFile(c.from, c.to));
    }
    EXPECT_EQ("default", dir.ReadFile("bundle/published/var/defaults.sb"));
    EXPECT_EQ("damaged", Read(L"/var/moved.sb"));
}

// Two writable mounts merged at one place: a new file goes to the later one.
TEST_F(VFSTest, NewFileUnderMergedWritableMountsGoesToTheLatest)
{
    ASSERT_TRUE(dir.WriteFile("A/a.txt", "A-a"));
    ASSERT_TRUE(dir.WriteFile("B/b.txt", "B-b"));
    Mount("A", L"/var");
    Mount("B", L"/var");

    ASSERT_TRUE(Write(L"/var/new.txt", "n"));
    EXPECT_EQ("n", dir.ReadFile("B/new.txt"));
    EXPECT_FALSE(dir.Exists("A/new.txt"));
    // An existing file is written where it resolves.
    ASSERT_TRUE(Write(L"/var/a.txt", "A2"));
    EXPECT_EQ("A2", dir.ReadFile("A/a.txt"));
}

// The start-up sequence: bundle defaults and documents at "/var", the
// bundle at "/" and the tablet folder over its "published".
TEST_F(VFSTest, StartupMountsOverlayAsConfigured)
{
    ASSERT_TRUE(dir.WriteFile("bundle/published/var/options.sb", "bundle-options"));
    ASSERT_TRUE(dir.WriteFile("bundle/published/ui/button.png", "phone"));
    ASSERT_TRUE(dir.WriteFile("bundle/published/ui/other.png", "phone-other"));
    ASSERT_TRUE(dir.WriteFile("bundle/published_ipad/ui/button.png", "tablet"));
    ASSERT_TRUE(dir.WriteFile("documents/var/options.sb", "saved-options"));
    const String bundle = dir.WidePath("bundle");
    const String documents = dir.WidePath("documents");

    vfs.Mount(fs, bundle + L"/published/var", L"/var", qx::VFS::ReadOnly);
    vfs.Mount(fs, documents + L"/var", L"/var", qx::VFS::ReadWrite);
    vfs.Mount(fs, bundle, L"/", qx::VFS::ReadOnly);
    vfs.Mount(fs, bundle + L"/published_ipad", L"/published", qx::VFS::ReadOnly);

    EXPECT_EQ("saved-options", Read(L"/var/options.sb"));
    EXPECT_EQ("tablet", Read(L"/published/ui/button.png"));
    EXPECT_EQ("phone-other", Read(L"/published/ui/other.png"));
    ASSERT_TRUE(vfs.WriteFileAtomically(L"/var/save.sb", "s", 1));
    EXPECT_EQ("s", dir.ReadFile("documents/var/save.sb"));
    EXPECT_FALSE(Write(L"/published/ui/button.png", "x"));
}

TEST_F(VFSTest, ClearDropsEveryMount)
{
    ASSERT_TRUE(dir.WriteFile("V/a.txt", "a"));
    Mount("V", L"/var");
    vfs.SetContentScale(2);

    vfs.Clear();

    EXPECT_EQ("<null>", Read(L"/var/a.txt"));
    EXPECT_TRUE(List(L"/").empty());
    EXPECT_EQ(2, vfs.GetContentScale());
}

TEST_F(VFSTest, MountEdgeCases)
{
    ASSERT_TRUE(dir.WriteFile("R/r.txt", "r"));
    vfs.Mount(boost::shared_ptr<qx::IFileSystem>(), dir.WidePath("R"), L"/x");  // refused
    EXPECT_EQ("<null>", Read(L"/x/r.txt"));

    vfs.Mount(fs, dir.WidePath("R"), L"");  // the root
    EXPECT_EQ("r", Read(L"/r.txt"));

    vfs.Mount(fs, dir.WidePath("does-not-exist"), L"/ghost");
    EXPECT_EQ("<null>", Read(L"/ghost/anything"));
}

// A language folder mounted over another and then replaced: unmounting
// the place lifts every mount made there, so a file only the old folder
// had is gone, while the mounts around it (a wider one below, a deeper
// one inside) stay in their order.
TEST_F(VFSTest, UnmountLiftsEveryMountAtThePlaceAndKeepsTheOthers)
{
    ASSERT_TRUE(dir.WriteFile("bundle/strings/base.txt", "bundle"));
    ASSERT_TRUE(dir.WriteFile("EN/table.bin", "EN"));
    ASSERT_TRUE(dir.WriteFile("EN/only-en.txt", "EN-only"));
    ASSERT_TRUE(dir.WriteFile("FR/table.bin", "FR"));
    ASSERT_TRUE(dir.WriteFile("deep/d.txt", "deep"));
    Mount("bundle", L"/");
    Mount("EN", L"/strings");
    Mount("FR", L"/strings/");
    Mount("deep", L"/strings/deep");
    EXPECT_EQ("FR", Read(L"/strings/table.bin"));
    EXPECT_EQ("EN-only", Read(L"/strings/only-en.txt"));

    EXPECT_EQ(2, vfs.Unmount(L"/strings"));
    EXPECT_EQ("<null>", Read(L"/strings/table.bin"));
    EXPECT_EQ("bundle", Read(L"/strings/base.txt"));
    EXPECT_EQ("deep", Read(L"/strings/deep/d.txt"));

    Mount("FR", L"/strings");
    EXPECT_EQ("FR", Read(L"/strings/table.bin"));
    EXPECT_EQ("<null>", Read(L"/strings/only-en.txt"));
    EXPECT_EQ("bundle", Read(L"/strings/base.txt"));
    // Nothing mounted there: nothing changes.
    EXPECT_EQ(0, vfs.Unmount(L"/nowhere"));
    EXPECT_EQ("FR", Read(L"/strings/table.bin"));
}

TEST(VFSInstance, IsOneSharedObject)
{
    qx::VFS* first = qx::VFS::GetVFS();
    ASSERT_NE(nullptr, first);
    EXPECT_EQ(first, qx::VFS::GetVFS());
}

}  // namespace
