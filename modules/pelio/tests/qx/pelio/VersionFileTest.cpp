/*
 * Tests the UTF-8 encoding of a version string and the version check that PELIO::Init makes at
 * set-up. The encoding cases compare exact bytes and also pass each result through a hand-written
 * validator, so the encoder is not judged by its own rules. The check cases mount a temporary
 * folder as /var, start PELIO with a fake service library and compare the recorded LogOrvoServer
 * calls and last_version.txt with what is expected. The file left by one run is the input of the
 * next, so the order of runs within a test matters.
 */
#include "qx/pelio/VersionFile.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <utime.h>

#include <memory>
#include <string>
#include <vector>

#include "FakeServiceLibrary.h"
#include "platform/linux/qx/MainThreadQueue.h"
#include "qx/Platform.h"
#include "qx/VFS.h"
#include "qx/pelio/PELIO.h"
#include "support/TempDir.h"

namespace {

using qx::pelio::EncodeVersionUTF8;
using qx::pelio::PELIO;
using qx::pelio::testing::FakeServiceLibrary;

// Whether the bytes are well-formed UTF-8 (shortest forms, no surrogates,
// nothing beyond U+10FFFF), read by hand.
bool IsWellFormedUTF8(const std::string& bytes)
{
    size_t i = 0;
    while (i < bytes.size()) {
        const uint8_t b = static_cast<uint8_t>(bytes[i]);
        int extra = 0;
        uint32_t value = 0;
        uint32_t minimum = 0;
        if (b < 0x80) {
            ++i;
            continue;
        } else if ((b & 0xE0) == 0xC0) {
            // extra is the number of continuation bytes and minimum the smallest value that needs
            // this length. An overlong form such as C0 80 decodes to 0, which is below 0x80, and
            // fails the range test at the end.
            extra = 1, value = b & 0x1F, minimum = 0x80;
        } else if ((b & 0xF0) == 0xE0) {
            extra = 2, value = b & 0x0F, minimum = 0x800;
        } else if ((b & 0xF8) == 0xF0) {
            extra = 3, value = b & 0x07, minimum = 0x10000;
        } else {
            // A continuation byte with no lead before it, or a byte from F8 up, ends here.
            return false;
        }
        // The last continuation byte sits at i + extra and must exist: a two-byte lead at index 79
        // of 80 bytes gives 80 >= 80 and is rejected as cut in half.
        if (i + extra >= bytes.size())
            return false;
        for (int k = 1; k <= extra; ++k) {
            const uint8_t c = static_cast<uint8_t>(bytes[i + k]);
            if ((c & 0xC0) != 0x80)
                return false;
            // Six bits join per byte: E2 82 AC goes from 0x2 to 0x82 to 0x20AC.
            value = (value << 6) | (c & 0x3F);
        }
        if (value < minimum || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
            return false;
        i += extra + 1;
    }
    return true;
}

// The inputs put each code point in a single wchar_t, which needs the 32-bit wchar_t of Linux.
// Values that are no character, a lone surrogate or 0x110000, must come out as U+FFFD (EF BF BD).
TEST(VersionFileEncodingTest, VersionsBecomeRealUTF8CutAtACharacterWithinEightyBytes)
{
    const struct {
        const char* name;
        qx::String version;
        std::string bytes;
    } cases[] = {
        {"plain", L"1.2.3", "1.2.3"},
        {"empty", L"", ""},
        {"two and four bytes", qx::String(L"\u00e9") + wchar_t(0x1F600), "\xC3\xA9\xF0\x9F\x98\x80"},
        {"three bytes", L"v\u20ac", "v\xE2\x82\xAC"},
        {"a lone surrogate", qx::String(1, wchar_t(0xD800)), "\xEF\xBF\xBD"},
        {"beyond the last character", qx::String(1, wchar_t(0x110000)), "\xEF\xBF\xBD"},
        {"100 ASCII", qx::String(100, L'7'), std::string(80, '7')},
        // 79 bytes, then a character of two that would end at 81.
        {"two bytes at the edge", qx::String(79, L'a') + L"\u00e9", std::string(79, 'a')},
        // 78 bytes, then one of four that would end at 82.
        {"four bytes at the edge", qx::String(78, L'a') + wchar_t(0x1F600), std::string(78, 'a')},
        {"exactly eighty", qx::String(76, L'a') + wchar_t(0x1F600), std::string(76, 'a') + "\xF0\x9F\x98\x80"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string bytes = EncodeVersionUTF8(c.version);
        EXPECT_EQ(bytes, c.bytes);
        EXPECT_LE(bytes.size(), 80u);
        EXPECT_TRUE(IsWellFormedUTF8(bytes));
    }
    // 100 characters of two bytes each: 40 of them, never half of one.
    const std::string cut = EncodeVersionUTF8(qx::String(100, L'\u00e9'));
    EXPECT_EQ(cut.size(), 80u);
    EXPECT_TRUE(IsWellFormedUTF8(cut));
    const std::string threes = EncodeVersionUTF8(qx::String(100, L'\u20ac'));
    // 80 is no multiple of 3: 26 characters fill 78 bytes and a 27th would end at 81.
    EXPECT_EQ(threes.size(), 78u);
    EXPECT_TRUE(IsWellFormedUTF8(threes));
}

// The module's version check at set-up, against the documents' "var" in a
// temporary folder.
class VersionCheckTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Module and file system are reached through static calls and outlast a fixture, so both
        // are reset before this test's folder is mounted.
        PELIO::Shutdown();
        ASSERT_TRUE(m_Dir.MakeDirectory("documents"));
        qx::VFS::GetVFS()->Clear();
        qx::VFS::GetVFS()->Mount(qx::Platform::GetPlatform().GetFileSystem(), m_Dir.WidePath("documents"), L"/var",
                                 qx::VFS::ReadWrite);
    }
    void TearDown() override
    {
        // PELIO was given a pointer to m_MainThread and the mount names a folder of m_Dir, so both
        // are let go while those members still exist.
        PELIO::Shutdown();
        qx::VFS::GetVFS()->Clear();
    }
    // One run of the game at that version: the events the check recorded.
    std::vector<std::string> Run(const qx::String& version)
    {
        // Without this, a second Run in the same test would meet a module already set up, and its
        // Init would make no check.
        PELIO::Shutdown();
        std::shared_ptr<FakeServiceLibrary> library = std::make_shared<FakeServiceLibrary>();
        qx::pelio::ModuleSetup setup;
        setup.library = library;
        setup.mainThread = &m_MainThread;
        setup.version = version;
        EXPECT_TRUE(PELIO::Init(100, setup));
        // Read straight after Init with no pumping of m_MainThread, so the check must have been
        // recorded by the time Init returns.
        std::vector<std::string> recorded = library->Calls("LogOrvoServer");
        // A second Init is no second check.
        EXPECT_TRUE(PELIO::Init(100, setup));
        EXPECT_EQ(library->Calls("LogOrvoServer"), recorded);
        return recorded;
    }
    std::string File() const { return m_Dir.ReadFile("documents/last_version.txt"); }

    qx::testsupport::TempDir m_Dir;
    qx::MainThreadQueue m_MainThread;
};

TEST_F(VersionCheckTest, FirstRunSameVersionAndNewVersion)
{
    EXPECT_EQ(Run(L"1.2.3"), std::vector<std::string>{"LogOrvoServer 10002 0 '' 0 ''"});
    EXPECT_EQ(File(), "1.2.3");

    // The same version leaves the file as it was.
    const std::string path = m_Dir.Path("documents/last_version.txt");
    // The file is dated far in the past, so that a rewrite, even with the same text, would show as
    // a newer modification time.
    struct utimbuf old = {1000000000, 1000000000};
    ASSERT_EQ(utime(path.c_str(), &old), 0);
    EXPECT_EQ(Run(L"1.2.3"), std::vector<std::string>{"LogOrvoServer 10000 0 '' 0 ''"});
    struct stat info;
    ASSERT_EQ(stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mtime, 1000000000);

    EXPECT_EQ(Run(L"1.3.0"), std::vector<std::string>{"LogOrvoServer 10003 15 '1.3.0' 0 ''"});
    EXPECT_EQ(File(), "1.3.0");
    EXPECT_EQ(Run(L"1.3.0"), std::vector<std::string>{"LogOrvoServer 10000 0 '' 0 ''"});
}

TEST_F(VersionCheckTest, LongAndWideVersionsAreKeptAsTheyWillBeReadBack)
{
    const qx::String wide = qx::String(L"2.0\u00e9") + wchar_t(0x1F600);
    Run(wide);
    EXPECT_EQ(File(), "2.0\xC3\xA9\xF0\x9F\x98\x80");
    // The stored UTF-8 must compare equal to the wide version passed in, or this run would report
    // 10003.
    EXPECT_EQ(Run(wide), std::vector<std::string>{"LogOrvoServer 10000 0 '' 0 ''"});

    // Cut to its first 80 bytes, a long version is still the same version
    // on the next run.
    const qx::String longVersion = qx::String(100, L'9');
    Run(longVersion);
    EXPECT_EQ(File(), std::string(80, '9'));
    EXPECT_EQ(Run(longVersion), std::vector<std::string>{"LogOrvoServer 10000 0 '' 0 ''"});
}

TEST_F(VersionCheckTest, AnUnreadableOrEmptyFileIsAFirstRunAndAnUnwritableOneStaysAsItWas)
{
    // An empty file counts as no earlier version (10002), not as a change from an empty one
    // (10003).
    ASSERT_TRUE(m_Dir.WriteFile("documents/last_version.txt", ""));
    EXPECT_EQ(Run(L"1.2.3"), std::vector<std::string>{"LogOrvoServer 10002 0 '' 0 ''"});
    EXPECT_EQ(File(), "1.2.3");

    // Nowhere to write: the change is reported again on the next run.
    qx::VFS::GetVFS()->Clear();
    // The old version can still be read through this mount, so 1.4 is seen as a change. Only the
    // write fails, and Run still expects Init to succeed.
    qx::VFS::GetVFS()->Mount(qx::Platform::GetPlatform().GetFileSystem(), m_Dir.WidePath("documents"), L"/var",
                             qx::VFS::ReadOnly);
    EXPECT_EQ(Run(L"1.4"), std::vector<std::string>{"LogOrvoServer 10003 15 '1.4' 0 ''"});
    EXPECT_EQ(File(), "1.2.3");
    EXPECT_EQ(Run(L"1.4"), std::vector<std::string>{"LogOrvoServer 10003 15 '1.4' 0 ''"});
}

}  // namespace
