/*
 * Checks the socket carrier against real folders and Unix datagram sockets. Three tests drive a
 * SocketPeerCarrier directly: which session folders it accepts, which runtime paths it refuses,
 * and how it treats dead sockets, links and plain files beside its own socket. The last puts a
 * LocalPeerSession on top of each of two carriers and walks them from discovery to parting. There
 * the receive threads only post work, and the callbacks run when the test turns its queue, so what
 * the test expects has to be waited for.
 */
#include "multiplayer/bluetooth/SocketPeerCarrier.h"

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "multiplayer/bluetooth/LocalPeerSession.h"
#include "platform/linux/qx/MainThreadQueue.h"

namespace multiplayer {
namespace bluetooth {
namespace {

// A runtime folder of the test's own, removed afterwards.
class RuntimeFolder {
public:
    RuntimeFolder()
    {
        // mkdtemp overwrites the X's in place, so this must be a writable array and not a pointer
        // to a literal. The folder is made with mode 0700. On failure m_Path stays empty, which
        // the tests can assert on and which makes the destructor remove nothing.
        char path[] = "/tmp/bt-run-XXXXXX";
        if (mkdtemp(path))
            m_Path = path;
    }
    ~RuntimeFolder()
    {
        // The overload with an error code reports a failed removal there instead of throwing out
        // of a destructor.
        std::error_code ignored;
        if (!m_Path.empty())
            std::filesystem::remove_all(m_Path, ignored);
    }
    const std::string& Path() const { return m_Path; }

private:
    std::string m_Path;
};

// A socket bound at the path (left there when the descriptor closes, as a
// crashed process leaves it); -1 when it cannot be made.
int BindAt(const std::string& path)
{
    const int fd = socket(AF_UNIX, SOCK_DGRAM, 0);
    sockaddr_un address;
    // Zeroing first and copying at most size - 1 bytes keeps the path terminated. A longer path
    // would be cut short, so callers must pass paths that fit sun_path.
    std::memset(&address, 0, sizeof(address));
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.c_str(), sizeof(address.sun_path) - 1);
    // bind creates the socket file, and closing the descriptor does not remove it. On success the
    // caller owns the descriptor; on failure it is closed here.
    if (fd < 0 || bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0) {
        if (fd >= 0)
            close(fd);
        return -1;
    }
    return fd;
}

bool Exists(const std::string& path)
{
    // lstat looks at the entry itself, so a symbolic link counts as existing whatever its target
    // is.
    struct stat info;
    return lstat(path.c_str(), &info) == 0;
}

const PeerCarrier::Receiver kIgnore = [](const std::string&, const uint8_t*, size_t) {};

// Each case prepares the place where the session folder belongs and then opens a carrier there.
// Only a missing folder or a real directory of mode 0700 may open; the other cases must give
// kCannotEnable and leave the peer id empty.
TEST(SocketPeerCarrierTest, TheSessionFolderMustBeAPrivateFolderOfOurs)
{
    const struct {
        const char* label;
        // Gets the runtime folder and the session folder's path. The latter does not exist yet, so
        // a case that does nothing tests the missing folder.
        std::function<void(const std::string& runtime, const std::string& folder)> prepare;
        int result;
    } cases[] = {
        {"missing: made 0700", [](const std::string&, const std::string&) {}, 0},
        {"ours, 0700", [](const std::string&, const std::string& f) { mkdir(f.c_str(), 0700); }, 0},
        {"open to all (0777)",
         [](const std::string&, const std::string& f) {
             // The mode given to mkdir is reduced by the umask: 0777 under umask 022 would become
             // 0755. The chmod sets the exact bits the case is about.
             mkdir(f.c_str(), 0700);
             chmod(f.c_str(), 0777);
         },
         LocalPeerSession::kCannotEnable},
        {"open to the group (0750)",
         [](const std::string&, const std::string& f) {
             mkdir(f.c_str(), 0700);
             chmod(f.c_str(), 0750);
         },
         LocalPeerSession::kCannotEnable},
        {"others may pass (0701)",
         [](const std::string&, const std::string& f) {
             mkdir(f.c_str(), 0700);
             chmod(f.c_str(), 0701);
         },
         LocalPeerSession::kCannotEnable},
        {"a symbolic link to a private folder",
         [](const std::string& r, const std::string& f) {
             // The link's target is itself a fitting 0700 folder, so a check that followed the
             // link would pass. The case holds only if the link itself is refused.
             mkdir((r + "/elsewhere").c_str(), 0700);
             ASSERT_EQ(0, symlink((r + "/elsewhere").c_str(), f.c_str()));
         },
         LocalPeerSession::kCannotEnable},
        {"a file", [](const std::string&, const std::string& f) { std::ofstream(f) << "x"; },
         LocalPeerSession::kCannotEnable},
    };
    for (const auto& c : cases) {
        // A new runtime folder for each case, so nothing one case leaves behind can decide the
        // next.
        RuntimeFolder runtime;
        ASSERT_FALSE(runtime.Path().empty());
        const std::string folder = runtime.Path() + "/QXGame-bt";
        c.prepare(runtime.Path(), folder);
        SocketPeerCarrier carrier(runtime.Path(), MainThreadPoster());
        EXPECT_EQ(c.result, carrier.Open("QXGame-bt", kIgnore)) << c.label;
        if (c.result == 0) {
            struct stat info;
            // The mask keeps the permission bits and drops the file type, so this shows that group
            // and others have no access at all.
            ASSERT_EQ(0, lstat(folder.c_str(), &info)) << c.label;
            EXPECT_EQ(0700u, info.st_mode & 0777) << c.label;
            EXPECT_TRUE(SocketPeerCarrier::IsPeerId(carrier.GetPeerId())) << c.label;
            EXPECT_TRUE(Exists(folder + "/" + carrier.GetPeerId() + ".s")) << c.label;
            carrier.Close();
            EXPECT_FALSE(Exists(folder + "/" + carrier.GetPeerId() + ".s")) << c.label << ": removed at close";
        } else {
            EXPECT_TRUE(carrier.GetPeerId().empty()) << c.label;
        }
    }
}

TEST(SocketPeerCarrierTest, AMissingOrUnfitRuntimeFolderCannotEnableTheSession)
{
    RuntimeFolder runtime;
    // The 120 characters are legal as one folder name, so mkdir can make it, but they alone exceed
    // the 108 bytes Linux gives a socket path.
    const std::string tooLong = runtime.Path() + "/" + std::string(120, 'd');
    mkdir(tooLong.c_str(), 0700);
    const struct {
        const char* label;
        std::string runtime;
    } cases[] = {
        {"missing", runtime.Path() + "/gone"},
        {"relative", "relative/run"},
        {"too long a path for a socket", tooLong},
    };
    for (const auto& c : cases) {
        SocketPeerCarrier carrier(c.runtime, MainThreadPoster());
        EXPECT_EQ(LocalPeerSession::kCannotEnable, carrier.Open("QXGame-bt", kIgnore)) << c.label;
    }
}

TEST(SocketPeerCarrierTest, StaleSocketsAreRemovedAndLinksNeverFollowed)
{
    RuntimeFolder runtime;
    SocketPeerCarrier carrier(runtime.Path(), MainThreadPoster());
    ASSERT_EQ(0, carrier.Open("QXGame-bt", kIgnore));
    const std::string folder = carrier.GetSessionFolder();
    // A crashed peer's socket, a link to a live socket outside the folder,
    // a file and a socket of a name that is no peer id.
    const int crashed = BindAt(folder + "/123.s");
    ASSERT_GE(crashed, 0);
    // With the descriptor closed the file stays but nobody receives on it, which is why the send
    // to 123 below is refused.
    close(crashed);
    // Kept open until the end, so a datagram that got through the link would wait here and be
    // found by the recv below.
    const int outside = BindAt(runtime.Path() + "/outside.s");
    ASSERT_GE(outside, 0);
    ASSERT_EQ(0, symlink((runtime.Path() + "/outside.s").c_str(), (folder + "/456.s").c_str()));
    std::ofstream(folder + "/789.s") << "x";
    const int oddName = BindAt(folder + "/abc.s");
    ASSERT_GE(oddName, 0);

    // The dead socket is still listed, since only sending shows that nobody is there. The link,
    // the file, the odd name and the carrier's own socket are left out.
    EXPECT_EQ(std::vector<std::string>{"123"}, carrier.ListPeers());
    const uint8_t hello[] = {1};
    EXPECT_EQ(ECONNREFUSED, carrier.Send("123", hello, sizeof(hello)));
    EXPECT_EQ(ENOENT, carrier.Send("456", hello, sizeof(hello))) << "a link is not followed";
    EXPECT_EQ(ENOENT, carrier.Send("789", hello, sizeof(hello)));
    // With ".s" added this id would lead from the session folder to the live outside.s, so it must
    // be refused as an id before a path is made of it.
    EXPECT_EQ(EINVAL, carrier.Send("../outside", hello, sizeof(hello)));
    uint8_t got[8];
    // MSG_DONTWAIT makes an empty socket return -1 at once instead of blocking the test.
    EXPECT_LT(recv(outside, got, sizeof(got), MSG_DONTWAIT), 0) << "nothing reached the link's target";

    // Forget is asked for all three names, but may remove only the entry that is really a socket.
    for (const char* id : {"123", "456", "789"})
        carrier.Forget(id);
    EXPECT_FALSE(Exists(folder + "/123.s")) << "the crashed peer's socket is removed";
    EXPECT_TRUE(Exists(folder + "/456.s")) << "a link is left alone";
    EXPECT_TRUE(Exists(runtime.Path() + "/outside.s"));
    EXPECT_TRUE(Exists(folder + "/789.s")) << "a file is left alone";
    close(outside);
    close(oddName);
}

// A delegate that keeps each callback as a line ("state 1001 0", "request
// 1001", "failed 1001 30502", "session 30509").
struct LineDelegate : LocalPeerSession::Delegate {
    void OnPeerStateChanged(const std::string& id, int state) override
    {
        lines.push_back("state " + id + " " + std::to_string(state));
    }
    void OnConnectionRequest(const std::string& id) override { lines.push_back("request " + id); }
    void OnSessionFailed(const LocalPeerSession::Error& e) override
    {
        lines.push_back("session " + std::to_string(e.code));
    }
    void OnConnectionWithPeerFailed(const std::string& id, const LocalPeerSession::Error& e) override
    {
        lines.push_back("failed " + id + " " + std::to_string(e.code));
    }
    // Searches the whole history, which is never cleared, so a state that was passed through
    // quickly is still found.
    bool Has(const std::string& line) const { return std::find(lines.begin(), lines.end(), line) != lines.end(); }
    std::vector<std::string> lines;
};

// Two sessions of one process over the sockets, their receive threads
// posting to the test's main-thread queue.
TEST(SocketPeerCarrierTest, TwoSessionsMeetJoinExchangeAndPart)
{
    RuntimeFolder runtime;
    // Declared before the sessions and so destroyed after them, because the poster they hold
    // refers to it.
    qx::MainThreadQueue queue;
    const MainThreadPoster post = [&queue](const boost::function<void()>& work) { return queue.Post(work); };
    LocalPeerSession host(std::unique_ptr<PeerCarrier>(new SocketPeerCarrier(runtime.Path(), post)));
    LocalPeerSession client(std::unique_ptr<PeerCarrier>(new SocketPeerCarrier(runtime.Path(), post)));
    LineDelegate hostSees, clientSees;
    // Delegates and receive handlers are set before Start, so no early callback is missed.
    host.SetDelegate(&hostSees);
    client.SetDelegate(&clientSees);
    std::vector<std::string> hostData, clientData;
    host.SetReceiveHandler([&](const uint8_t* d, size_t n, const std::string& from) {
        hostData.push_back(from + ":" + std::string(reinterpret_cast<const char*>(d), n));
    });
    client.SetReceiveHandler([&](const uint8_t* d, size_t n, const std::string& from) {
        clientData.push_back(from + ":" + std::string(reinterpret_cast<const char*>(d), n));
    });
    ASSERT_TRUE(host.Start("QXGame-bt", L"3,0,0,Host", LocalPeerSession::kServer));
    ASSERT_TRUE(client.Start("QXGame-bt", qx::String(), LocalPeerSession::kClient));
    host.SetAvailable(true);
    client.SetAvailable(true);
    const std::string h = host.GetPeerId(), c = client.GetPeerId();

    // Runs the queue until the condition holds: at most 400 turns of at most
    // 25 ms, and 10 s in all.
    auto until = [&](const std::function<bool()>& done) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        for (int turn = 0; turn < 400 && !done() && std::chrono::steady_clock::now() < end; ++turn)
            queue.RunNextFor(25);
        // Asks once more, so that what the last turn brought still counts.
        return done();
    };
    ASSERT_TRUE(until([&] { return clientSees.Has("state " + h + " 0"); }));
    EXPECT_EQ(qx::String(L"3,0,0,Host"), client.DisplayNameForPeer(h));
    EXPECT_TRUE(hostSees.lines.empty()) << "a host hears nothing of a client that only looks";

    client.ConnectToPeer(h, 10.0f);
    ASSERT_TRUE(until([&] { return hostSees.Has("request " + c); }));
    LocalPeerSession::Error error;
    ASSERT_TRUE(host.AcceptConnectionFromPeer(c, error));
    ASSERT_TRUE(until([&] { return clientSees.Has("state " + h + " 2"); }));
    // Comparing the whole list also catches repeated or extra callbacks. The client sees the host
    // appear (0), its own attempt begin (4) and the link stand (2).
    EXPECT_EQ((std::vector<std::string>{"state " + h + " 0", "state " + h + " 4", "state " + h + " 2"}),
              clientSees.lines);

    const std::string ping = "ping", pong = "pong";
    EXPECT_EQ(0, client.SendDatagram(reinterpret_cast<const uint8_t*>(ping.data()), ping.size(), h));
    EXPECT_EQ(0, host.SendDatagram(reinterpret_cast<const uint8_t*>(pong.data()), pong.size(), c));
    ASSERT_TRUE(until([&] { return !hostData.empty() && !clientData.empty(); }));
    EXPECT_EQ(std::vector<std::string>{c + ":ping"}, hostData);
    EXPECT_EQ(std::vector<std::string>{h + ":pong"}, clientData);

    // The client leaves first, so that the host, still running, can report the parting as state 3.
    client.Close();
    ASSERT_TRUE(until([&] { return hostSees.Has("state " + c + " 3"); }));
    host.Close();
    // Runs what the receive threads had still posted while both sessions exist.
    queue.RunPending();
}

}  // namespace
}  // namespace bluetooth
}  // namespace multiplayer
