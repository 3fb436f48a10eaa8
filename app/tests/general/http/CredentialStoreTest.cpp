/*
 * Runs the credential store on real folders and files in a temporary directory and checks both the
 * return values and what is left on disk. A round trip covers storing, fetching, replacing and
 * removing, along with the permission bits. Two parameterized suites then prepare a folder or an
 * entry that the store must refuse, and check that the caller's string comes back empty and that
 * stderr gets a line that leaves out the contents. The remaining tests cover the names an entry
 * may have and how environment variables choose the default folder.
 */
#include "general/http/CredentialStore.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

#include "support/Captured.h"
#include "support/TempDir.h"

namespace {

using general::http::CredentialStore;
using qx::testsupport::CapturedStderr;
using qx::testsupport::TempDir;

const qx::String kName = L"PCLoginToken";
// Not ASCII all through: the entry holds UTF-8.
const qx::String kValue = L"TOK-9f3-\u00e9\u2713";

// Used just where the test runs as root, so it has to differ from 0 for the ownership to count as
// someone else's.
constexpr uid_t kOtherUser = 65534;

// Someone else's folder: as root, a private folder handed to another user;
// otherwise a system folder, which is root's.
std::string ForeignFolder(const TempDir& dir)
{
    if (::geteuid() != 0)
        return "/etc";
    const std::string folder = dir.Path("foreign");
    // The folder stays at 0700, so its owner is the one thing left to object to. An empty return
    // means the setup failed, and the test stops on it instead of taking it for a refusal.
    if (::mkdir(folder.c_str(), 0700) != 0 || ::chown(folder.c_str(), kOtherUser, kOtherUser) != 0)
        return std::string();
    return folder;
}

TEST(CredentialStoreTest, StoresInAPrivateFolderItMakesAndReadsBackRemoves)
{
    TempDir dir;
    ASSERT_TRUE(dir.IsValid());
    // None of these three folders exists yet, so Store has to make the whole chain; the outermost
    // one, "data", must come out private too. The other tests give the path without a trailing
    // slash, so both forms have to work.
    const CredentialStore store(dir.Path("data/zarn/credentials/"));

    ASSERT_TRUE(store.Store(kName, kValue));
    EXPECT_EQ(dir.Permissions("data"), 0700);
    EXPECT_EQ(dir.Permissions("data/zarn/credentials"), 0700);
    EXPECT_EQ(dir.Permissions("data/zarn/credentials/PCLoginToken"), 0600);
    // The ten characters take 13 bytes: eight of ASCII, two for U+00E9 (c3 a9) and three for
    // U+2713 (e2 9c 93).
    EXPECT_EQ(dir.ReadFile("data/zarn/credentials/PCLoginToken"), "TOK-9f3-\xc3\xa9\xe2\x9c\x93");
    // No temporary file is left beside the entry.
    EXPECT_EQ(dir.ListSorted("data/zarn/credentials"), "PCLoginToken");

    qx::String read;
    ASSERT_TRUE(store.Fetch(kName, read));
    EXPECT_EQ(read, kValue);

    ASSERT_TRUE(store.Store(kName, L"second"));
    ASSERT_TRUE(store.Fetch(kName, read));
    EXPECT_EQ(read, L"second");
    EXPECT_EQ(dir.ListSorted("data/zarn/credentials"), "PCLoginToken");

    ASSERT_TRUE(store.Remove(kName));
    EXPECT_FALSE(dir.Exists("data/zarn/credentials/PCLoginToken"));
    // The old text shows that Fetch clears its output. A missing entry counts as success with an
    // empty value, so a caller has to look at the string as well as the return value. Removing an
    // absent entry succeeds too.
    read = L"stale";
    EXPECT_TRUE(store.Fetch(kName, read));
    EXPECT_TRUE(read.empty());
    EXPECT_TRUE(store.Remove(kName));
}

TEST(CredentialStoreTest, NoFolderYetReadsEmptyAndMakesNothing)
{
    TempDir dir;
    ASSERT_TRUE(dir.IsValid());
    const CredentialStore store(dir.Path("credentials"));
    qx::String read = L"stale";
    EXPECT_TRUE(store.Fetch(kName, read));
    EXPECT_TRUE(read.empty());
    EXPECT_TRUE(store.Remove(kName));
    // Reading and removing must leave the disk as it was; making the folder is left to Store.
    EXPECT_FALSE(dir.Exists("credentials"));
}

struct FolderCase {
    // Becomes part of the test's name, so it must be unique and hold just letters, digits or
    // underscores, as GoogleTest requires.
    const char* name;
    // Makes the folder the store is given; its path, empty when it cannot.
    std::function<std::string(const TempDir&)> make;
    // A piece of the message, looked for anywhere in what the three calls write to stderr
    // together.
    const char* logged;
};

std::string PrivateFolderWithMode(const TempDir& dir, mode_t mode)
{
    const std::string folder = dir.Path("credentials");
    // mkdir's mode is cut down by the umask: with 022, a request for 0777 would give 0755. The
    // chmod sets the exact bits the case needs.
    if (::mkdir(folder.c_str(), 0700) != 0 || ::chmod(folder.c_str(), mode) != 0)
        return std::string();
    return folder;
}

class CredentialFolderRefusalTest : public ::testing::TestWithParam<FolderCase> {};

TEST_P(CredentialFolderRefusalTest, EveryCallFailsWithALineAndTouchesNothing)
{
    TempDir dir;
    ASSERT_TRUE(dir.IsValid());
    const std::string folder = GetParam().make(dir);
    ASSERT_FALSE(folder.empty());
    const CredentialStore store(folder);
    qx::String read = L"stale";
    const std::string log = CapturedStderr([&] {
        EXPECT_FALSE(store.Store(kName, kValue));
        EXPECT_FALSE(store.Fetch(kName, read));
        EXPECT_FALSE(store.Remove(kName));
    });
    EXPECT_TRUE(read.empty());
    EXPECT_NE(log.find(GetParam().logged), std::string::npos) << log;
    // The refused Store was given the value, so its message must not repeat it.
    EXPECT_EQ(log.find("TOK-9f3"), std::string::npos) << log;
    struct stat st;
    // stat follows links, so the link case looks inside the real target folder. For the plain file
    // it fails because the parent is no folder.
    EXPECT_NE(::stat((folder + "/PCLoginToken").c_str(), &st), 0);
}

// The three mode cases differ in which bits beyond the owner's are set; in 0701 a single search
// bit for others is enough for a refusal. A relative path is refused as no folder at all.
INSTANTIATE_TEST_SUITE_P(
    Folders, CredentialFolderRefusalTest,
    ::testing::Values(
        FolderCase{"OpenToAll", [](const TempDir& d) { return PrivateFolderWithMode(d, 0777); }, "open to others"},
        FolderCase{"GroupReadable", [](const TempDir& d) { return PrivateFolderWithMode(d, 0750); }, "open to others"},
        FolderCase{"OthersSearchable", [](const TempDir& d) { return PrivateFolderWithMode(d, 0701); },
                   "open to others"},
        FolderCase{"SomeoneElses", ForeignFolder, "belongs to user"},
        FolderCase{"ALink",
                   [](const TempDir& d) {
                       // The target is a proper private folder, so the link itself has to be the
                       // reason for the refusal.
                       const std::string target = PrivateFolderWithMode(d, 0700);
                       const std::string link = d.Path("link");
                       return target.empty() || ::symlink(target.c_str(), link.c_str()) != 0 ? std::string() : link;
                   },
                   "refusing the folder"},
        FolderCase{"APlainFile",
                   [](const TempDir& d) { return d.WriteFile("credentials", "x") ? d.Path("credentials") : ""; },
                   "refusing the folder"},
        FolderCase{"NoPathAtAll", [](const TempDir&) { return std::string("relative/credentials"); }, "no folder"}),
    [](const ::testing::TestParamInfo<FolderCase>& named) { return std::string(named.param.name); });

struct EntryCase {
    // Also compared with "AFolder" in the test body, so renaming that case means changing the
    // comparison too.
    const char* name;
    // Puts something under the entry's name in the private folder.
    std::function<bool(const TempDir&, const std::string& entry)> make;
};

bool WriteEntry(const std::string& path, const std::string& bytes, mode_t mode)
{
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // fclose comes first in the chain so that the file is closed even after a short write, and its
    // result counts because buffered bytes may fail to reach the disk only then.
    return std::fclose(f) == 0 && ok && ::chmod(path.c_str(), mode) == 0;
}

class CredentialEntryRefusalTest : public ::testing::TestWithParam<EntryCase> {};

TEST_P(CredentialEntryRefusalTest, FetchFailsEmptyAndAStoreReplacesTheEntryItself)
{
    TempDir dir;
    ASSERT_TRUE(dir.IsValid());
    ASSERT_TRUE(dir.WriteFile("target", "planted"));
    // With 0600 the target would pass as an entry of its own, so the link case cannot be refused
    // for its target's mode.
    ASSERT_EQ(::chmod(dir.Path("target").c_str(), 0600), 0);
    ASSERT_EQ(::mkdir(dir.Path("credentials").c_str(), 0700), 0);
    ASSERT_TRUE(GetParam().make(dir, dir.Path("credentials/PCLoginToken")));
    const CredentialStore store(dir.Path("credentials"));

    qx::String read = L"stale";
    // A refused entry makes Fetch return false, unlike a missing one, which gives true and an
    // empty string. The message names the entry but must not quote its bytes.
    const std::string log = CapturedStderr([&] { EXPECT_FALSE(store.Fetch(kName, read)); });
    EXPECT_TRUE(read.empty());
    EXPECT_NE(log.find("PCLoginToken"), std::string::npos) << log;
    EXPECT_EQ(log.find("planted"), std::string::npos) << log;

    // A plain entry replaces whatever was there; a link's target is never
    // written through.
    if (std::string(GetParam().name) != "AFolder") {
        ASSERT_TRUE(store.Store(kName, kValue));
        // The replaced entry may have had 0640 or 0666; those bits must not carry over to the new
        // one.
        EXPECT_EQ(dir.Permissions("credentials/PCLoginToken"), 0600);
        EXPECT_TRUE(store.Fetch(kName, read));
        EXPECT_EQ(read, kValue);
    }
    EXPECT_EQ(dir.ReadFile("target"), "planted");
}

INSTANTIATE_TEST_SUITE_P(
    Entries, CredentialEntryRefusalTest,
    ::testing::Values(
        EntryCase{"GroupReadable", [](const TempDir&, const std::string& e) { return WriteEntry(e, "planted", 0640); }},
        EntryCase{"OpenToAll", [](const TempDir&, const std::string& e) { return WriteEntry(e, "planted", 0666); }},
        EntryCase{"SomeoneElses",
                  [](const TempDir&, const std::string& e) {
                      // Only root can give a file away; others write one
                      // for a user who is not them through a link to root's.
                      if (::geteuid() != 0)
                          return ::symlink("/etc/hostname", e.c_str()) == 0;
                      // The mode is private, so under root the owner alone is the reason to refuse
                      // the file.
                      return WriteEntry(e, "planted", 0600) && ::chown(e.c_str(), kOtherUser, kOtherUser) == 0;
                  }},
        EntryCase{"ALinkToAPrivateFile",
                  [](const TempDir& d, const std::string& e) {
                      return ::symlink(d.Path("target").c_str(), e.c_str()) == 0;
                  }},
        EntryCase{"Oversized",
                  [](const TempDir&, const std::string& e) {
                      // One byte over the limit in an otherwise acceptable file, so the size alone
                      // decides.
                      return WriteEntry(e, std::string(CredentialStore::kMaxValueBytes + 1, 'x'), 0600);
                  }},
        EntryCase{"AFolder", [](const TempDir&, const std::string& e) { return ::mkdir(e.c_str(), 0700) == 0; }}),
    [](const ::testing::TestParamInfo<EntryCase>& named) { return std::string(named.param.name); });

TEST(CredentialStoreTest, RefusesNamesThatAreNotPlainWords)
{
    TempDir dir;
    ASSERT_TRUE(dir.IsValid());
    const CredentialStore store(dir.Path("credentials"));
    // The 65 characters are one more than the longest name accepted below. The last name is given
    // its length, since without it the string would end at the null and become the acceptable word
    // "nul".
    const qx::String names[] = {L"",       L"a/b",      L"..",         L".hidden", L"two words",
                                L"caf\u00e9", L"tab\there", qx::String(65, L'a'), qx::String(L"nul\0x", 5)};
    for (const qx::String& name : names) {
        qx::String read = L"stale";
        EXPECT_FALSE(store.Store(name, kValue)) << qx::StringToStdString(name);
        EXPECT_FALSE(store.Fetch(name, read)) << qx::StringToStdString(name);
        EXPECT_TRUE(read.empty());
        EXPECT_FALSE(store.Remove(name)) << qx::StringToStdString(name);
    }
    // Nine refused Store calls have not made the folder, so a name has to be checked before
    // anything is created.
    EXPECT_FALSE(dir.Exists("credentials"));
    EXPECT_TRUE(CredentialStore::IsValidName(qx::String(64, L'Z')));
    EXPECT_TRUE(CredentialStore::IsValidName(L"Persona_01"));
}

// Sets (or, for null, unsets) an environment variable for one scope.
class ScopedEnv {
public:
    // Keeps the pointer and makes no copy, so the name must outlive the object; the string
    // literals used here do.
    ScopedEnv(const char* name, const char* value) : m_Name(name)
    {
        // The old value is copied before setenv or unsetenv runs, because a later change may
        // invalidate the pointer that getenv returned. m_Had tells a variable that was unset from
        // one that was set but empty.
        const char* old = std::getenv(name);
        m_Had = old != nullptr;
        if (old)
            m_Old = old;
        if (value)
            ::setenv(name, value, 1);
        else
            ::unsetenv(name);
    }
    ~ScopedEnv()
    {
        if (m_Had)
            ::setenv(m_Name, m_Old.c_str(), 1);
        else
            ::unsetenv(m_Name);
    }

private:
    const char* m_Name;
    bool m_Had = false;
    std::string m_Old;
};

TEST(CredentialStoreTest, DefaultFolderFollowsTheUsersDataFolder)
{
    // A relative XDG_DATA_HOME is passed over: "relative" with "/home/p" gives the same folder as
    // no XDG_DATA_HOME at all.
    const struct {
        const char* xdg;
        const char* home;
        const char* expected;
    } cases[] = {
        {"/data", "/home/p", "/data/zarn/credentials"},
        {"relative", "/home/p", "/home/p/.local/share/zarn/credentials"},
        {nullptr, "/home/p", "/home/p/.local/share/zarn/credentials"},
        {"", "", ""},
        {nullptr, nullptr, ""},
    };
    for (const auto& c : cases) {
        // Both guards live for one pass of the loop, so a row's values are undone before the next
        // row sets its own.
        const ScopedEnv xdg("XDG_DATA_HOME", c.xdg);
        const ScopedEnv home("HOME", c.home);
        EXPECT_EQ(CredentialStore::GetDefaultFolder(), c.expected) << (c.xdg ? c.xdg : "-");
    }
}

}  // namespace
