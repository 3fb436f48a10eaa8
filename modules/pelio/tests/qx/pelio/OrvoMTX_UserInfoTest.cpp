/*
 * Tests the user record in its three forms: as text, as a file and as a queue of messages in
 * memory. ToText and FromText convert the record, Save and Load keep it in a file named mtxprods
 * in a given folder, and GetPrivateFolder finds that folder from the environment. The file tests
 * work in a TempDir whose mode is first set to 0700, since Save refuses a folder that others may
 * read. Whole records are compared through their text.
 */
#include "qx/pelio/OrvoMTX_UserInfo.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/TempDir.h"

namespace {

using qx::testsupport::TempDir;
using qx::pelio::OrvoMTX_UserInfo;
using qx::pelio::ServerMessage;

// The bytes are read unchanged, and a file that cannot be opened gives an empty string.
std::string ReadWhole(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Hidden files are listed too, so a leftover temporary file shows whatever its name. The order is
// whatever readdir gives, and a folder that cannot be opened looks the same as an empty one.
std::vector<std::string> Names(const std::string& folder)
{
    std::vector<std::string> names;
    if (DIR* dir = opendir(folder.c_str())) {
        while (const dirent* entry = readdir(dir)) {
            const std::string name = entry->d_name;
            if (name != "." && name != "..")
                names.push_back(name);
        }
        closedir(dir);
    }
    return names;
}

// Points the folder variables at a test's own folder and back.
class Environment {
public:
    // A null pointer removes the variable, while an empty string sets it to empty. The environment
    // belongs to the whole process, so no other thread should be reading it while an instance is
    // alive.
    Environment(const char* runtime, const char* cache, const char* home)
    {
        Save("XDG_RUNTIME_DIR", runtime);
        Save("XDG_CACHE_HOME", cache);
        Save("HOME", home);
    }
    ~Environment()
    {
        for (const auto& saved : m_Saved) {
            if (saved.had)
                setenv(saved.name.c_str(), saved.value.c_str(), 1);
            else
                unsetenv(saved.name.c_str());
        }
    }

private:
    struct Saved {
        std::string name;
        // Tells a variable that was unset from one that was empty, so the destructor can restore
        // either exactly.
        bool had;
        std::string value;
    };
    void Save(const char* name, const char* value)
    {
        const char* old = std::getenv(name);
        // The old value is copied before setenv runs, because changing the environment may
        // invalidate the pointer getenv returned.
        m_Saved.push_back({name, old != nullptr, old ? old : ""});
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    std::vector<Saved> m_Saved;
};

OrvoMTX_UserInfo FilledRecord()
{
    OrvoMTX_UserInfo record;
    record.m_iOrvoUID = 77;
    record.m_iHWID = 9879;
    record.m_iAppSellId = 12;
    record.m_bUserRegistered = true;
    record.m_BundleId = "com.example.zarn";
    record.m_LangCode = "fr";
    record.m_DeviceToken = "ab12";
    // The quotes and the two-byte character make the round trip cover JSON escaping and UTF-8 as
    // well.
    record.m_UserName = "Dana \"D\" \xC3\xA9";
    record.m_TrackingData["e1"] = {{"session", "s"}, {"eventType", "3"}};
    record.m_EventsCounter["3"] = "1";
    record.m_bUserLoggingDisabled = true;
    record.m_DisabledEvents = {"5", "9"};
    record.addMessage({4, "Title", "Text", "https://example.invalid/x"});
    record.m_ExcludedMessageIds = {2, 3};
    record.m_SocialnetAppId = "fb1";
    return record;
}

TEST(OrvoMTX_UserInfo, TheRecordComesBackAsItWasSaved)
{
    TempDir dir;
    ASSERT_EQ(0, chmod(dir.Path().c_str(), 0700));
    const OrvoMTX_UserInfo saved = FilledRecord();
    ASSERT_TRUE(saved.Save(dir.Path()));
    OrvoMTX_UserInfo read;
    ASSERT_TRUE(read.Load(dir.Path()));
    // Equal texts cannot reveal a field that ToText leaves out, so several fields are also checked
    // one by one.
    EXPECT_EQ(saved.ToText(), read.ToText());
    EXPECT_EQ(9879, read.m_iHWID);
    EXPECT_EQ("Dana \"D\" \xC3\xA9", read.m_UserName);
    ASSERT_EQ(1u, read.m_Messages.size());
    EXPECT_EQ(4, read.m_Messages[0].messageId);
    EXPECT_EQ("3", read.m_TrackingData["e1"]["eventType"]);
    EXPECT_TRUE(read.m_bUserLoggingDisabled);
    // Written whole, owner only, nothing left beside it.
    struct stat info;
    ASSERT_EQ(0, stat(dir.Path("mtxprods").c_str(), &info));
    EXPECT_EQ(0600u, info.st_mode & 0777);
    EXPECT_EQ(std::vector<std::string>{"mtxprods"}, Names(dir.Path()));
}

// Two programs saving their records into one folder at once (tests run
// side by side share the user's folder): every save succeeds, and what is
// left is one of the two records, whole, with no temporary file beside it.
TEST(OrvoMTX_UserInfo, TwoWritersSavingAtOnceEachWriteWholeRecords)
{
    TempDir dir;
    ASSERT_EQ(0, chmod(dir.Path().c_str(), 0700));
    OrvoMTX_UserInfo first = FilledRecord();
    OrvoMTX_UserInfo second = FilledRecord();
    second.m_UserName = "Sam";
    // Both threads may add to it at the same time.
    std::atomic<int> failed{0};
    const auto save = [&](const OrvoMTX_UserInfo& record) {
        // Repeated so that the saves of the two threads have many chances to overlap.
        for (int i = 0; i < 200; ++i) {
            if (!record.Save(dir.Path()))
                ++failed;
        }
    };
    // std::cref keeps std::thread from copying the record. Both records outlive the threads, which
    // are joined below.
    std::thread a(save, std::cref(first));
    std::thread b(save, std::cref(second));
    a.join();
    b.join();
    EXPECT_EQ(0, failed.load());
    OrvoMTX_UserInfo read;
    ASSERT_TRUE(read.Load(dir.Path()));
    EXPECT_TRUE(read.ToText() == first.ToText() || read.ToText() == second.ToText()) << read.ToText();
    EXPECT_EQ(std::vector<std::string>{"mtxprods"}, Names(dir.Path()));
}

// A record file is an array of three objects. Each of these texts breaks that or is not JSON at
// all, and the refused record must keep its defaults, seen here as a hwid of 0.
TEST(OrvoMTX_UserInfo, FilesThatAreNoRecordGiveANewOne)
{
    struct Case {
        const char* what;
        std::string text;
    };
    const Case cases[] = {
        {"two objects", "[{\"hwid\":\"5\"},{}]"},
        {"not an array", "{\"hwid\":\"5\"}"},
        {"first no object", "[1,{},{}]"},
        {"truncated", "[{\"hwid\":\"5\"},{},"},
        {"deep", std::string(100, '[') + std::string(100, ']')},
        {"not JSON", "\x01\x02garbage"},
        {"empty", ""},
    };
    for (const Case& c : cases) {
        OrvoMTX_UserInfo record;
        EXPECT_FALSE(record.FromText(c.text)) << c.what;
        EXPECT_EQ(0, record.m_iHWID) << c.what;
    }
    // Older files: missing fields read as 0, false or empty; numbers as text
    // or as numbers.
    OrvoMTX_UserInfo record;
    // An id may be the number 9879 or the text "12", and "1" reads as true. The text x, which is
    // no number, gives 0 and does not make the whole file refused.
    ASSERT_TRUE(record.FromText("[{\"hwid\":9879,\"appSellId\":\"12\",\"registered\":\"1\",\"orvouid\":\"x\"},{},{}]"));
    EXPECT_EQ(9879, record.m_iHWID);
    EXPECT_EQ(12, record.m_iAppSellId);
    EXPECT_TRUE(record.m_bUserRegistered);
    EXPECT_EQ(0, record.m_iOrvoUID);
    EXPECT_TRUE(record.m_Messages.empty());
}

// Fields the record does not know are dropped on reading, so an old file loses them with the next
// save. Both the field names and their values are searched for in the new text.
TEST(OrvoMTX_UserInfo, NoEmailOrPasswordIsKeptOrWritten)
{
    OrvoMTX_UserInfo record;
    ASSERT_TRUE(record.FromText(
        "[{\"email\":\"me@example.invalid\",\"passcode\":\"hunter2\",\"dob\":\"2000-01-01\",\"hwid\":\"5\"},{},{}]"));
    const std::string text = record.ToText();
    for (const char* gone : {"email", "passcode", "dob", "hunter2", "me@example"})
        EXPECT_EQ(std::string::npos, text.find(gone)) << gone;
}

TEST(OrvoMTX_UserInfo, TheFileIsNotReadThroughALinkOrPastItsCap)
{
    TempDir dir;
    ASSERT_EQ(0, chmod(dir.Path().c_str(), 0700));
    TempDir elsewhere;
    const OrvoMTX_UserInfo saved = FilledRecord();
    // The temporary stream is destroyed at the end of this statement, so the text is on disk
    // before the file is used.
    std::ofstream(elsewhere.Path("real")) << saved.ToText();
    ASSERT_EQ(0, symlink(elsewhere.Path("real").c_str(), dir.Path("mtxprods").c_str()));
    OrvoMTX_UserInfo read;
    // The file behind the link holds a complete record, so it is the link that makes Load refuse.
    EXPECT_FALSE(read.Load(dir.Path()));
    // Saving replaces the link, never writes through it.
    ASSERT_TRUE(saved.Save(dir.Path()));
    struct stat info;
    // lstat describes the name itself; stat would follow a link and report the regular file behind
    // it.
    ASSERT_EQ(0, lstat(dir.Path("mtxprods").c_str(), &info));
    EXPECT_TRUE(S_ISREG(info.st_mode));
    EXPECT_EQ(saved.ToText(), ReadWhole(elsewhere.Path("real")));

    std::ofstream(dir.Path("mtxprods"), std::ios::trunc)
        << std::string(OrvoMTX_UserInfo::kMaxFileBytes + 1, ' ');
    EXPECT_FALSE(read.Load(dir.Path()));
}

// The runtime folder is preferred, then the cache folder, then .cache under the home folder, each
// with zarn added. A path that is empty or not absolute is passed over, so "relative" with /c
// gives /c/zarn, and with nothing usable the result is an empty string.
TEST(OrvoMTX_UserInfo, ThePrivateFolderIsOursAloneAndNeverTheSharedOne)
{
    struct Case {
        const char* runtime;
        const char* cache;
        const char* home;
        const char* folder;
    };
    const Case cases[] = {
        {"/run/user/7", "/c", "/h", "/run/user/7/zarn"}, {nullptr, "/c", "/h", "/c/zarn"},
        {"relative", "/c", "/h", "/c/zarn"},             {nullptr, nullptr, "/h", "/h/.cache/zarn"},
        {nullptr, nullptr, nullptr, ""},                 {"", "", "", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.folder, OrvoMTX_UserInfo::ChoosePrivateFolder(c.runtime, c.cache, c.home));

    TempDir runtime;
    {
        Environment environment(runtime.Path().c_str(), nullptr, nullptr);
        const std::string folder = OrvoMTX_UserInfo::GetPrivateFolder();
        // The zarn folder did not exist in the new TempDir; GetPrivateFolder made it, and the mode
        // checked below is the one it was given.
        ASSERT_EQ(runtime.Path("zarn"), folder);
        struct stat info;
        ASSERT_EQ(0, stat(folder.c_str(), &info));
        EXPECT_EQ(0700u, info.st_mode & 0777);
        EXPECT_TRUE(FilledRecord().Save(folder));
    }
    {
        // A folder others may read is refused, and so is a link to one.
        TempDir open;
        ASSERT_EQ(0, mkdir(open.Path("zarn").c_str(), 0755));
        // mkdir's mode is cut by the umask: under 077, 0755 would become 0700 and the folder would
        // be accepted. chmod sets the bits regardless.
        ASSERT_EQ(0, chmod(open.Path("zarn").c_str(), 0755));
        Environment environment(open.Path().c_str(), nullptr, nullptr);
        EXPECT_EQ("", OrvoMTX_UserInfo::GetPrivateFolder());
        // Save checks the folder itself and does not count on the caller having gone through
        // GetPrivateFolder.
        EXPECT_FALSE(FilledRecord().Save(open.Path("zarn")));
        EXPECT_TRUE(Names(open.Path("zarn")).empty());
    }
    {
        TempDir linked;
        // The target is the folder accepted above, with mode 0700, so being a link is the only
        // reason left to refuse it.
        ASSERT_EQ(0, symlink(runtime.Path("zarn").c_str(), linked.Path("zarn").c_str()));
        Environment environment(linked.Path().c_str(), nullptr, nullptr);
        EXPECT_EQ("", OrvoMTX_UserInfo::GetPrivateFolder());
    }
    {
        Environment environment(nullptr, nullptr, nullptr);
        EXPECT_EQ("", OrvoMTX_UserInfo::GetPrivateFolder());
        // Having no folder means the save fails, not that the file lands in the working directory.
        EXPECT_FALSE(FilledRecord().Save(""));
    }
}

// showMessages hands over only the first waiting message, and none when the queue is empty.
// addMessage ignores an id that already waits or was finished, whatever the other fields say.
TEST(OrvoMTX_UserInfo, MessagesQueueOnceAndFinishedOnesStayAway)
{
    OrvoMTX_UserInfo record;
    std::vector<int32_t> shown;
    const auto show = [&shown](const ServerMessage& message) { shown.push_back(message.messageId); };
    record.showMessages(show);
    EXPECT_TRUE(shown.empty());
    record.addMessage({1, "a", "", ""});
    record.addMessage({1, "another object, same id", "", ""});
    record.addMessage({2, "b", "", ""});
    ASSERT_EQ(2u, record.m_Messages.size());
    record.showMessages(show);
    EXPECT_EQ(std::vector<int32_t>{1}, shown);
    // With true the message stays in the queue; with false it is removed and its id goes to
    // m_ExcludedMessageIds, which is what turns away the later attempt to add id 1.
    record.messageFinished(record.m_Messages[0], true);
    EXPECT_EQ(2u, record.m_Messages.size());
    // The argument is an element of the very vector this call shrinks, so messageFinished has to
    // work when its message lives there.
    record.messageFinished(record.m_Messages[0], false);
    ASSERT_EQ(1u, record.m_Messages.size());
    EXPECT_EQ(2, record.m_Messages[0].messageId);
    record.addMessage({1, "again", "", ""});
    EXPECT_EQ(1u, record.m_Messages.size());
    EXPECT_EQ(std::vector<int32_t>{1}, record.m_ExcludedMessageIds);
}

}  // namespace
