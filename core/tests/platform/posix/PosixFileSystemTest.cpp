/*
 * Tests the POSIX file system class against real files in a temporary folder. Most checks go one
 * way through the class and the other way through the folder helper, so a fault on one side is not
 * hidden by the same fault on the other. They cover streams, folder creation, listing, renaming,
 * atomic saves and memory maps, with the refusals of each. The interrupted save runs in a forked
 * child, because the file-size limit it needs applies to a whole process.
 */
#include "platform/posix/qx/PosixFileSystem.h"

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "qx/FileOutputStream.h"
#include "support/TempDir.h"

namespace {

using qx::String;

class PosixFileSystemTest : public ::testing::Test {
protected:
    // A fatal failure in SetUp makes gtest skip the test body, so no test runs without its folder.
    void SetUp() override { ASSERT_TRUE(dir.IsValid()); }

    // Gives a marker text when the file cannot be opened, so that a failed open is not mistaken
    // for an empty file.
    std::string ReadThrough(const std::string& relative)
    {
        qx::InputStreamPtr in = fs.OpenInputStream(dir.WidePath(relative));
        if (!in)
            return "<null>";
        std::vector<uint8_t> bytes;
        in->Read(bytes);
        return std::string(bytes.begin(), bytes.end());
    }

    // True only if every byte was taken and the flush worked; after that a read through another
    // stream sees the text.
    bool WriteThrough(const std::string& relative, const std::string& text, bool append = false)
    {
        qx::OutputStreamPtr out =
            append ? fs.OpenOutputStreamAppend(dir.WidePath(relative)) : fs.OpenOutputStream(dir.WidePath(relative));
        if (!out)
            return false;
        const int n = static_cast<int>(text.size());
        return out->Write(text.data(), n) == n && out->Flush();
    }

    // Names of temporary files a save may have left in a folder.
    std::vector<std::string> Leftovers(const std::string& relative)
    {
        std::vector<std::string> found;
        fs.ForEach(dir.WidePath(relative), [&](const String& name) {
            const std::string n = qx::StringToStdString(name);
            // Depends on the marker the file system puts in its temporary names. If that marker
            // changes, change it here too, or the checks for leftovers will pass without finding
            // anything.
            if (n.find(".tmp.") != std::string::npos)
                found.push_back(n);
        });
        return found;
    }

    qx::testsupport::TempDir dir;
    qx::PosixFileSystem fs;
};

TEST_F(PosixFileSystemTest, OpensFilesButNotFoldersOrMissingEntries)
{
    ASSERT_TRUE(dir.WriteFile("data/ten.bin", "0123456789"));

    qx::InputStreamPtr file = fs.OpenInputStream(dir.WidePath("data/ten.bin"));
    ASSERT_TRUE(file);
    EXPECT_EQ(10, file->GetSize());
    // On Linux a folder can be opened for reading and fails only at the first read, so the refusal
    // needs a check of its own.
    EXPECT_FALSE(fs.OpenInputStream(dir.WidePath("data")));
    EXPECT_FALSE(fs.OpenInputStream(dir.WidePath("data/none.bin")));
}

TEST_F(PosixFileSystemTest, FileStreamReadAllTakesTheRestAndRefusesNegativeSeeks)
{
    ASSERT_TRUE(dir.WriteFile("ten.bin", "0123456789"));
    qx::InputStreamPtr file = fs.OpenInputStream(dir.WidePath("ten.bin"));
    ASSERT_TRUE(file);

    ASSERT_TRUE(file->SetPosition(4, qx::IInputStream::SeekStart));
    // From 4 this would land at -16. The seek is refused and the position stays at 4, so the read
    // below returns the 6 bytes from there to the end.
    EXPECT_FALSE(file->SetPosition(-20, qx::IInputStream::SeekCurrent));
    EXPECT_EQ(4, file->GetPosition());

    std::vector<uint8_t> rest;
    EXPECT_EQ(6, file->Read(rest));
    EXPECT_EQ("456789", std::string(rest.begin(), rest.end()));
}

TEST_F(PosixFileSystemTest, WritingMakesMissingFoldersPrivately)
{
    ASSERT_TRUE(WriteThrough("one/two/save.sb", "abc"));

    EXPECT_EQ("abc", dir.ReadFile("one/two/save.sb"));
    // Each folder made on the way gets mode 0700, not just the last one, and the file gets 0600:
    // access for the owner alone.
    EXPECT_EQ(0700, dir.Permissions("one"));
    EXPECT_EQ(0700, dir.Permissions("one/two"));
    EXPECT_EQ(0600, dir.Permissions("one/two/save.sb"));
}

TEST_F(PosixFileSystemTest, WriteReplacesAndAppendAdds)
{
    ASSERT_TRUE(WriteThrough("log.txt", "first"));
    ASSERT_TRUE(WriteThrough("log.txt", "second"));
    EXPECT_EQ("second", ReadThrough("log.txt"));
    ASSERT_TRUE(WriteThrough("log.txt", "+more", true));
    EXPECT_EQ("second+more", ReadThrough("log.txt"));
}

TEST_F(PosixFileSystemTest, OutputOpenFailures)
{
    ASSERT_TRUE(dir.WriteFile("plain", "x"));
    ASSERT_TRUE(dir.MakeDirectory("folder"));

    // The parent exists but is a file: the open itself fails.
    EXPECT_FALSE(fs.OpenOutputStream(dir.WidePath("plain/child.txt")));
    // A folder cannot be opened as a file.
    EXPECT_FALSE(fs.OpenOutputStream(dir.WidePath("folder")));
    // Modes the C library does not know are refused before touching the disk.
    const char* badModes[] = {nullptr, "", "q", "wz", "rw"};
    // Both wz and rw begin with a letter that is valid by itself, so looking at the first
    // character is not enough to refuse them.
    for (const char* mode : badModes)
        EXPECT_FALSE(fs.OpenOutputStream(dir.WidePath("made-by-bad-mode"), mode)) << (mode ? mode : "null");
    // A w mode that slipped through would have created the file, even if the call had then
    // returned null.
    EXPECT_FALSE(dir.Exists("made-by-bad-mode"));
}

TEST_F(PosixFileSystemTest, CreateDirectoryResults)
{
    ASSERT_TRUE(dir.MakeDirectory("there"));
    struct Case {
        String path;
        bool made;
    };
    // Only a path that starts with a slash and is not there yet counts as made. The second case
    // lacks two levels, new and deeper, and both are created.
    const Case cases[] = {
        {dir.WidePath("there"), false},
        {dir.WidePath("new/deeper"), true},
        {L"relative-without-slash", false},
        {L"", false},
        {L"/", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.made, fs.CreateDirectory(c.path)) << c.path;
    EXPECT_EQ(0700, dir.Permissions("new"));
}

TEST_F(PosixFileSystemTest, ForEachSkipsDotAndDoubleDotNames)
{
    ASSERT_TRUE(dir.WriteFile("list/.hidden", ""));
    // Starts with two dots without being the parent entry. It is skipped like the parent entry
    // itself, while .hidden, with one dot, is reported.
    ASSERT_TRUE(dir.WriteFile("list/..sneaky", ""));
    ASSERT_TRUE(dir.WriteFile("list/plain", ""));
    ASSERT_TRUE(dir.MakeDirectory("list/sub"));

    std::vector<std::string> names;
    fs.ForEach(dir.WidePath("list"), [&](const String& name) { names.push_back(qx::StringToStdString(name)); });
    // The order of entries in a folder is not defined, so the names are sorted before they are
    // compared.
    std::sort(names.begin(), names.end());
    EXPECT_EQ((std::vector<std::string>{".hidden", "plain", "sub"}), names);

    int calls = 0;
    // A missing folder is treated as an empty one: the callback is not called.
    fs.ForEach(dir.WidePath("missing"), [&](const String&) { ++calls; });
    EXPECT_EQ(0, calls);
}

TEST_F(PosixFileSystemTest, FileInfoReportsKindAndSize)
{
    ASSERT_TRUE(dir.WriteFile("f.bin", "12345"));
    ASSERT_TRUE(dir.MakeDirectory("d"));

    qx::FileInfo info;
    ASSERT_TRUE(fs.GetFileInfo(dir.WidePath("f.bin"), info));
    EXPECT_EQ(5u, info.size);
    EXPECT_FALSE(info.isDirectory);
    ASSERT_TRUE(fs.GetFileInfo(dir.WidePath("d"), info));
    EXPECT_TRUE(info.isDirectory);

    qx::FileInfo untouched;
    // A value no lookup here would give, which shows that a failed call leaves the caller's struct
    // as it was.
    untouched.size = 99;
    EXPECT_FALSE(fs.GetFileInfo(dir.WidePath("nothing"), untouched));
    EXPECT_EQ(99u, untouched.size);
    EXPECT_FALSE(untouched.isDirectory);
}

TEST_F(PosixFileSystemTest, AtomicWriteReplacesWholeAndLeavesNoTemporaryFile)
{
    ASSERT_TRUE(dir.WriteFile("var/save.sb", "old contents"));
    // Shorter than the old contents, so writing over the old bytes without replacing the file
    // would leave a tail behind.
    const std::string fresh = "new";

    EXPECT_TRUE(fs.WriteFileAtomically(dir.WidePath("var/save.sb"), fresh.data(), static_cast<int>(fresh.size())));

    EXPECT_EQ("new", dir.ReadFile("var/save.sb"));
    EXPECT_EQ(0600, dir.Permissions("var/save.sb"));
    EXPECT_TRUE(Leftovers("var").empty());

    // A save into a folder that does not exist yet makes it.
    EXPECT_TRUE(fs.WriteFileAtomically(dir.WidePath("var/profiles/p1.sb"), "p", 1));
    EXPECT_EQ("p", dir.ReadFile("var/profiles/p1.sb"));
    EXPECT_EQ(0700, dir.Permissions("var/profiles"));
    // An empty save is a valid, empty file.
    EXPECT_TRUE(fs.WriteFileAtomically(dir.WidePath("var/empty.sb"), nullptr, 0));
    EXPECT_EQ("", dir.ReadFile("var/empty.sb"));
}

TEST_F(PosixFileSystemTest, RenameReplacesTheTargetAndRefusesWhatItCannotMove)
{
    ASSERT_TRUE(dir.WriteFile("var/save.sb", "new"));
    ASSERT_TRUE(dir.WriteFile("var/save.sb.bad", "old"));
    ASSERT_TRUE(dir.MakeDirectory("var/folder/inner"));

    EXPECT_TRUE(fs.RenameFile(dir.WidePath("var/save.sb"), dir.WidePath("var/save.sb.bad")));
    EXPECT_EQ("new", dir.ReadFile("var/save.sb.bad"));
    // The file has to be gone for the first refused case below, which uses this same path as its
    // missing source.
    EXPECT_FALSE(dir.Exists("var/save.sb"));

    const struct {
        const char* from;
        const char* to;
    } refused[] = {
        {"var/save.sb", "var/other.sb"},       // missing
        {"var/save.sb.bad", "var/folder"},     // over a folder that is not empty
        {"var/save.sb.bad", "var/"},           // names no file
    };
    for (const auto& c : refused)
        EXPECT_FALSE(fs.RenameFile(dir.WidePath(c.from), dir.WidePath(c.to))) << c.from << " -> " << c.to;
    // The second and third cases use this file as their source, so a refused rename must leave it
    // where it was.
    EXPECT_EQ("new", dir.ReadFile("var/save.sb.bad"));
}

TEST_F(PosixFileSystemTest, AtomicWriteRefusalsKeepTheOldFile)
{
    ASSERT_TRUE(dir.WriteFile("var/save.sb", "old"));
    ASSERT_TRUE(dir.MakeDirectory("var/folder.sb"));
    ASSERT_TRUE(dir.WriteFile("var/folder.sb/keep", "k"));
    struct Case {
        const char* relative;
        const void* bytes;
        int count;
    };
    const char data[] = "xyz";
    // The first three cases have arguments that cannot be saved. The last has good arguments and a
    // real target name but fails at the rename, so it also tests that the temporary file is
    // removed after a late failure.
    const Case cases[] = {
        {"var/save.sb", data, -1},       // negative count
        {"var/save.sb", nullptr, 3},     // no data
        {"var/", data, 3},               // names no file
        {"var/folder.sb", data, 3},      // rename over a folder fails
    };
    for (const Case& c : cases)
        EXPECT_FALSE(fs.WriteFileAtomically(dir.WidePath(c.relative), c.bytes, c.count)) << c.relative;
    EXPECT_EQ("old", dir.ReadFile("var/save.sb"));
    // A folder with something in it shows that the failed save did not clear the target to make
    // room.
    EXPECT_EQ("k", dir.ReadFile("var/folder.sb/keep"));
    EXPECT_TRUE(Leftovers("var").empty());
}

// A save that the disk cannot hold (here a file-size limit, as with a full
// disk) fails part-way: the call says so and the old save survives whole.
TEST_F(PosixFileSystemTest, InterruptedAtomicWriteReturnsFalseAndKeepsTheOldFile)
{
    // The old save of 64 bytes is below the limit of 1000 set later and the new one of 4096 is
    // above it, so only the new one runs into it.
    const std::string old(64, 'o');
    ASSERT_TRUE(dir.WriteFile("var/save.sb", old));
    const std::string big(4096, 'n');
    const String target = dir.WidePath("var/save.sb");

    // The limit holds for the whole process, and a lowered hard limit cannot be raised again
    // without privileges. Setting it in a child keeps it away from the other tests.
    const pid_t child = ::fork();
    ASSERT_NE(-1, child);
    if (child == 0) {
        // Past the limit write() fails with EFBIG instead of killing us.
        std::signal(SIGXFSZ, SIG_IGN);
        struct rlimit limit;
        limit.rlim_cur = 1000;
        limit.rlim_max = 1000;
        // The child leaves through _exit, which skips destructors and the flushing of stdio
        // buffers copied from the parent, and keeps it from running the rest of the tests. Code 2
        // means the limit could not be set, and 0 that both writes failed as expected.
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0)
            ::_exit(2);
        const bool saved = fs.WriteFileAtomically(target, big.data(), static_cast<int>(big.size()));

        // The plain stream reports the same failure instead of success.
        qx::OutputStreamPtr plain = fs.OpenOutputStream(dir.WidePath("var/plain.bin"));
        // With buffering, the error may show in the write, the flush or the close. A short count
        // is a failure as well, and one failure anywhere is enough.
        bool plainOk = plain && plain->Write(big.data(), static_cast<int>(big.size())) == static_cast<int>(big.size()) &&
                       plain->Flush();
        // Close is the last chance for the error to appear, so it is asked only when the write and
        // the flush both claimed success.
        if (plainOk)
            plainOk = static_cast<qx::FileOutputStream*>(plain.get())->Close();
        ::_exit(saved ? 1 : (plainOk ? 3 : 0));
    }
    int status = 0;
    ASSERT_EQ(child, ::waitpid(child, &status, 0));
    // False if a signal ended the child, as SIGXFSZ would do if it were not ignored; the exit code
    // has a meaning only after this check.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(0, WEXITSTATUS(status)) << "1: save reported success; 3: plain stream reported success";
    EXPECT_EQ(old, dir.ReadFile("var/save.sb"));
    EXPECT_TRUE(Leftovers("var").empty());
}

}  // namespace

namespace {

// Builds the text from a pointer and a length, so zero bytes inside the file are kept. A null map
// gives a marker text, which makes a failed map show up as a plain mismatch.
std::string MappedText(const qx::MappedFilePtr& file)
{
    return file ? std::string(reinterpret_cast<const char*>(file->GetBytes()), file->GetSize()) : "<null>";
}

}  // namespace

// A file is mapped whole, as a stream reads it, and stays readable after the
// file is removed; folders, missing and empty files are not mapped.
TEST_F(PosixFileSystemTest, MapsWholeFilesButNotFoldersMissingOrEmptyOnes)
{
    std::string big(70000, '\0');
    // Only the low byte is kept, so the values wrap: byte 0 is 3, byte 1 is 10 and byte 37 is 262
    // - 256 = 6. With 4096-byte pages the file takes 18, the last one partly filled.
    for (size_t i = 0; i < big.size(); ++i)
        big[i] = static_cast<char>(i * 7 + 3);
    ASSERT_TRUE(dir.WriteFile("data/ten.bin", "0123456789"));
    ASSERT_TRUE(dir.WriteFile("data/big.bin", big));
    ASSERT_TRUE(dir.WriteFile("data/empty.bin", ""));

    EXPECT_EQ("0123456789", MappedText(fs.MapFile(dir.WidePath("data/ten.bin"))));
    qx::MappedFilePtr mapped = fs.MapFile(dir.WidePath("data/big.bin"));
    // Removing a file takes away its name; the system keeps the data as long as a map refers to
    // it. The comparison comes after the removal for that reason.
    ASSERT_EQ(0, std::remove(qx::StringToStdString(dir.WidePath("data/big.bin")).c_str()));
    EXPECT_EQ(big, MappedText(mapped));

    EXPECT_FALSE(fs.MapFile(dir.WidePath("data")));
    EXPECT_FALSE(fs.MapFile(dir.WidePath("data/none.bin")));
    // mmap does not accept a length of zero, so an empty file has no map to give.
    EXPECT_FALSE(fs.MapFile(dir.WidePath("data/empty.bin")));
    // A pipe with no writer is refused at once, not waited on.
    ASSERT_EQ(0, mkfifo(qx::StringToStdString(dir.WidePath("data/pipe")).c_str(), 0600));
    EXPECT_FALSE(fs.MapFile(dir.WidePath("data/pipe")));
}

// A private map holds the file's bytes and takes changes in memory: the
// file, a map made before the change and one made after keep the bytes on
// disk. It refuses what a read-only map refuses.
TEST_F(PosixFileSystemTest, PrivateMapsTakeChangesThatNeverReachTheFile)
{
    std::string big(70000, '\0');
    // Gives 1 for the first byte and 349996 mod 256 = 44 for the last. Neither equals the X or Y
    // written below, so both writes really change a byte.
    for (size_t i = 0; i < big.size(); ++i)
        big[i] = static_cast<char>(i * 5 + 1);
    ASSERT_TRUE(dir.WriteFile("data/big.bin", big));
    ASSERT_TRUE(dir.WriteFile("data/empty.bin", ""));
    const qx::String path = dir.WidePath("data/big.bin");

    // Made before the change and compared after it, so a write that reached the shared file pages
    // would show up here.
    qx::MappedFilePtr before = fs.MapFile(path);
    qx::PrivateMappedFilePtr changed = fs.MapFilePrivate(path);
    ASSERT_TRUE(changed);
    ASSERT_EQ(big.size(), changed->GetSize());
    EXPECT_EQ(0, std::memcmp(big.data(), changed->GetBytes(), big.size()));
    // One byte in the first page and one in the last.
    changed->GetBytes()[0] = 'X';
    // At offset 69999, in the partly filled last page; a map that was writable only in part would
    // fail here.
    changed->GetBytes()[big.size() - 1] = 'Y';
    EXPECT_EQ('X', changed->GetBytes()[0]);
    EXPECT_EQ('Y', changed->GetBytes()[big.size() - 1]);

    EXPECT_EQ(big, dir.ReadFile("data/big.bin"));
    EXPECT_EQ(big, MappedText(before));
    // A second private map starts again from the file and does not inherit the changes held by the
    // first.
    qx::PrivateMappedFilePtr after = fs.MapFilePrivate(path);
    ASSERT_TRUE(after);
    EXPECT_EQ(0, std::memcmp(big.data(), after->GetBytes(), big.size()));

    EXPECT_FALSE(fs.MapFilePrivate(dir.WidePath("data")));
    EXPECT_FALSE(fs.MapFilePrivate(dir.WidePath("data/none.bin")));
    EXPECT_FALSE(fs.MapFilePrivate(dir.WidePath("data/empty.bin")));
    ASSERT_EQ(0, mkfifo(qx::StringToStdString(dir.WidePath("data/pipe")).c_str(), 0600));
    // Opening a pipe for reading normally blocks until a writer appears, so a plain open would
    // hang the test at this call.
    EXPECT_FALSE(fs.MapFilePrivate(dir.WidePath("data/pipe")));
}

// A mapped file read as a stream gives its bytes and then ends.
TEST_F(PosixFileSystemTest, MappedFileStreamReadsTheFile)
{
    ASSERT_TRUE(dir.WriteFile("data/ten.bin", "0123456789"));
    // The map handle passed in is a temporary, so the stream itself has to keep the map alive for
    // the reads below.
    qx::MappedFileInputStream in(fs.MapFile(dir.WidePath("data/ten.bin")));
    EXPECT_EQ(10, in.GetSize());
    std::vector<uint8_t> bytes;
    in.Read(bytes);
    EXPECT_EQ("0123456789", std::string(bytes.begin(), bytes.end()));
    // The vector still holds 10 bytes, so there is room for one more read; at the end the stream
    // answers 0 and not an error value.
    EXPECT_EQ(0, in.Read(bytes.data(), 1));

    // A stream over a null map counts as empty. The braces are needed: with round brackets this
    // line would declare a function.
    qx::MappedFileInputStream none{qx::MappedFilePtr()};
    EXPECT_EQ(0, none.GetSize());
}
