#include <gtest/gtest.h>

#include <dirent.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "SocialRig.h"
#include "qx/pelio/social/OfflineSocialToolkit.h"

extern char** environ;

namespace qx {
namespace pelio {
namespace socialnet {
namespace {

using testing::SocialRig;

const char* const kInNamespace = "QX_SOCIAL_OFFLINE_IN_NETNS";

// Sockets this process holds open.
size_t OpenSockets()
{
    size_t count = 0;
    DIR* dir = opendir("/proc/self/fd");
    if (!dir)
        return 0;
    while (dirent* entry = readdir(dir)) {
        char target[256];
        const std::string path = std::string("/proc/self/fd/") + entry->d_name;
        const ssize_t length = readlink(path.c_str(), target, sizeof target - 1);
        if (length > 0 && std::string(target, static_cast<size_t>(length)).compare(0, 7, "socket:") == 0)
            ++count;
    }
    closedir(dir);
    return count;
}

// Runs a program to its end; its exit status, or -1.
int RunProgram(const std::vector<std::string>& arguments, bool setInNamespace)
{
    std::vector<char*> argv;
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    std::vector<std::string> environment;
    for (char** e = environ; *e; ++e)
        environment.push_back(*e);
    if (setInNamespace)
        environment.push_back(std::string(kInNamespace) + "=1");
    std::vector<char*> envp;
    for (std::string& e : environment)
        envp.push_back(&e[0]);
    envp.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), envp.data()) != 0)
        return -1;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

// What the game's social toolkit does, wherever it runs: never signed in,
// every request and dialog failed, no token, no socket opened.
TEST(OfflineSocialToolkitScenario, NeverSignsInAndFailsEveryRequest)
{
    const size_t socketsBefore = OpenSockets();
    OfflineSocialToolkit toolkit;
    SocialRig rig(toolkit);
    SocialnetAgent& agent = *rig.social->mSocialnetAgent;
    agent.socialnetLogin();
    EXPECT_EQ(1u, rig.CountEvents(MTX_EVENT_SOCIAL_LOGIN_ERROR));
    EXPECT_EQ("-1003", rig.LastEvent(MTX_EVENT_SOCIAL_LOGIN_ERROR)->payload.error.at("errorCode"));
    EXPECT_FALSE(agent.isConnected());
    EXPECT_FALSE(rig.social->isConnected());
    EXPECT_EQ("", agent.getSocialnetAccessToken());
    agent.getFriends();
    EXPECT_EQ(1u, rig.CountEvents(MTX_EVENT_SOCIAL_FRIENDS_ERROR));
    EXPECT_TRUE(agent.getUsersInfo("11"));
    EXPECT_EQ(1u, rig.CountEvents(MTX_EVENT_SOCIAL_LEADERBOARD_ERROR));
    EXPECT_TRUE(agent.getLikeResult("42"));
    EXPECT_EQ(1u, rig.CountEvents(MTX_EVENT_SOCIAL_LIKE_ERROR));
    agent.publishFeed("{}", "", "");
    EXPECT_EQ(1u, rig.CountEvents(MTX_EVENT_SOCIAL_POST_ERROR));
    agent.publishFeedDirectly("{}", "");
    EXPECT_EQ(2u, rig.CountEvents(MTX_EVENT_SOCIAL_POST_ERROR));
    agent.askPermission(SocialnetAgent::kPublishStream);
    EXPECT_EQ("0", rig.LastEvent(MTX_EVENT_SOCIAL_PERMISSION_ERROR)->payload.text);
    EXPECT_FALSE(agent.handleOpenURL("socialnet://authorize#token=x"));
    EXPECT_EQ(SocialnetAgent::kIdle, agent.socialnetRequestState);
    EXPECT_TRUE(rig.queued.empty());  // nothing reaches the backend
    EXPECT_EQ(socketsBefore, OpenSockets());
    if (std::getenv(kInNamespace))
        std::printf("offline social toolkit ran in a network namespace of its own\n");
}

TEST(OfflineSocialToolkitNamespace, RunsWithoutANetwork)
{
    char self[4096];
    const ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
    ASSERT_GT(length, 0);
    const std::string program(self, static_cast<size_t>(length));
    if (RunProgram({"unshare", "-rn", "true"}, false) != 0)
        GTEST_SKIP() << "unshare -rn is not allowed on this system (no user and network namespace); the offline "
                        "toolkit's scenario ran outside one only";
    EXPECT_EQ(0, RunProgram({"unshare", "-rn", program, "--gtest_filter=OfflineSocialToolkitScenario.*"}, true));
}

}  // namespace
}  // namespace socialnet
}  // namespace pelio
}  // namespace qx
