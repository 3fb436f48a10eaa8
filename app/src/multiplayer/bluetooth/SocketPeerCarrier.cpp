/*
 * Carries messages between processes of one user over Unix datagram sockets: each peer is a socket
 * file named by its numeric id plus ".s" in a common session folder. Open checks the folder, binds
 * a socket under a random id and starts a thread that moves incoming messages into a locked queue.
 * The thread only posts a wake to the main thread; messages reach the receiver when Pump is
 * called, on the caller's thread. Peers are found by listing the folder and addressed by path.
 * Close detaches the wake and receiver first, then stops the thread, and only then closes the
 * socket.
 */
#include "multiplayer/bluetooth/SocketPeerCarrier.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <random>

#include "multiplayer/bluetooth/BluetoothLog.h"
#include "multiplayer/bluetooth/LocalPeerSession.h"
#include "qx/IThread.h"
#include "qx/ThreadLock.h"

namespace multiplayer {
namespace bluetooth {

namespace {

// Leaves room above the largest message: DATA takes at most 1 + 1023 = 1024 bytes, INFO at most 4
// + 255 = 259.
constexpr size_t kMaxMessageBytes = 2048;
// Bounds one turn of reading, so a steady stream of messages cannot keep the thread from posting
// wakes or seeing the stop flag.
constexpr int kMaxReadsPerTurn = 64;
constexpr int kMaxListed = 256;
constexpr int kMaxIdTries = 8;
// Has to stay above kWaitMs, as the thread may sit in poll that long before it looks at the stop
// flag.
constexpr float kStopWaitSeconds = 2.0f;

// Monotonic, so setting the system clock does not disturb the spacing of the wakes.
uint64_t SteadyMs()
{
    return static_cast<uint64_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
            .count());
}

// Refuses a path that does not fit together with its closing zero (on Linux sun_path has 108
// bytes, so 107 characters fit). A shortened path would name a different socket.
bool MakeAddress(const std::string& path, sockaddr_un& address)
{
    std::memset(&address, 0, sizeof(address));
    address.sun_family = AF_UNIX;
    if (path.size() + 1 > sizeof(address.sun_path))
        return false;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    return true;
}

// The peer id of a socket path in the folder, or empty.
std::string PeerIdOfPath(const std::string& folder, const char* path, size_t length)
{
    // The length the kernel reports may count the closing zero, so the text ends at the first zero
    // within it.
    const std::string text(path, strnlen(path, length));
    // With the folder "/run/x/abc-bt", "/run/x/abc-bt/4711.s" leaves "4711.s" and then the id
    // "4711". The slash test keeps out a neighbour such as "/run/x/abc-bt2/4711.s".
    if (text.size() <= folder.size() + 1 || text.compare(0, folder.size(), folder) != 0 || text[folder.size()] != '/')
        return std::string();
    std::string name = text.substr(folder.size() + 1);
    if (name.size() < 3 || name.compare(name.size() - 2, 2, ".s") != 0)
        return std::string();
    name.resize(name.size() - 2);
    return SocketPeerCarrier::IsPeerId(name) ? name : std::string();
}

}  // namespace

// What the carrier and its receive thread share; the posted wakes hold it
// too, so that a wake that runs after the carrier went finds nothing.
struct SocketPeerShared {
    struct Message {
        std::string from;
        std::vector<uint8_t> bytes;
    };

    // Guards every other member of this struct; the receive thread and the carrier's methods both
    // use them.
    qx::ThreadLock lock;
    std::deque<Message> pending;
    size_t dropped = 0;
    // True while a posted wake has not run yet, which keeps the main-thread queue at one wake
    // however many messages arrive.
    bool wakePosted = false;
    boost::function<void()> wake;

    // The flag is cleared before the call, so a message that arrives during it posts a new wake.
    // The function is copied and called outside the lock, because it may use carrier methods that
    // take the lock themselves.
    void RunWake()
    {
        boost::function<void()> work;
        {
            qx::ThreadLockGuard guard(lock);
            wakePosted = false;
            work = wake;
        }
        if (work)
            work();
    }
};

// Reads the socket and fills the shared queue; it never calls the receiver. It also posts a wake
// about every kWaitMs when nothing arrives, so the wake function runs regularly on a silent link
// too.
class SocketPeerThread : public qx::IThread {
public:
    SocketPeerThread(int socket, const std::string& folder, const std::shared_ptr<SocketPeerShared>& shared,
                     const MainThreadPoster& poster)
        : m_Socket(socket), m_Folder(folder), m_Shared(shared), m_Poster(poster)
    {
    }

    void Stop() { m_Stop.store(true); }

    void Run() override
    {
        qx::IThread::SetName("peer-session");
        uint64_t lastWake = SteadyMs();
        std::vector<uint8_t> buffer(kMaxMessageBytes);
        // Each turn waits at most kWaitMs; the owner's Stop ends the loop.
        while (!m_Stop.load()) {
            pollfd waitFor = {m_Socket, POLLIN, 0};
            const int ready = poll(&waitFor, 1, SocketPeerCarrier::kWaitMs);
            bool received = false;
            if (ready > 0 && (waitFor.revents & POLLIN)) {
                for (int i = 0; i < kMaxReadsPerTurn; ++i) {
                    sockaddr_un from;
                    socklen_t fromLength = sizeof(from);
                    // MSG_TRUNC returns the datagram's real length even when it was cut: one of
                    // 3000 bytes gives 3000, which InternalKeep sees is more than the buffer's
                    // 2048. MSG_DONTWAIT makes the read fail once the socket is empty, which ends
                    // the loop.
                    const ssize_t n = recvfrom(m_Socket, buffer.data(), buffer.size(), MSG_DONTWAIT | MSG_TRUNC,
                                               reinterpret_cast<sockaddr*>(&from), &fromLength);
                    if (n < 0)
                        break;
                    InternalKeep(from, fromLength, static_cast<size_t>(n), buffer);
                    received = true;
                }
            }
            const uint64_t now = SteadyMs();
            if (received || now - lastWake >= static_cast<uint64_t>(SocketPeerCarrier::kWaitMs)) {
                lastWake = now;
                InternalPostWake();
            }
        }
    }

private:
    void InternalKeep(const sockaddr_un& from, socklen_t fromLength, size_t size, const std::vector<uint8_t>& buffer)
    {
        // A sender whose socket has no path gives a length that covers no path bytes. That makes 0
        // here, an empty peer id, and the message is dropped.
        const size_t pathLength = fromLength > offsetof(sockaddr_un, sun_path)
                                      ? static_cast<size_t>(fromLength) - offsetof(sockaddr_un, sun_path)
                                      : 0;
        const std::string peerId = PeerIdOfPath(m_Folder, from.sun_path, pathLength);
        qx::ThreadLockGuard guard(m_Shared->lock);
        // Messages of no peer of this folder, cut ones (larger than any
        // message) and those past the limit are dropped.
        if (peerId.empty() || size > buffer.size() || m_Shared->pending.size() >= SocketPeerCarrier::kMaxPending) {
            ++m_Shared->dropped;
            return;
        }
        m_Shared->pending.push_back(SocketPeerShared::Message{peerId, std::vector<uint8_t>(buffer.begin(),
                                                                                         buffer.begin() + size)});
    }

    void InternalPostWake()
    {
        {
            qx::ThreadLockGuard guard(m_Shared->lock);
            if (m_Shared->wakePosted || !m_Shared->wake)
                return;
            // Set before posting, since the wake may run on the main thread before the poster
            // returns. Set afterwards, it would undo the clearing in RunWake and block later
            // wakes.
            m_Shared->wakePosted = true;
        }
        // The posted work holds the shared state and not this thread object, which may be gone
        // when it runs.
        const std::shared_ptr<SocketPeerShared> shared = m_Shared;
        if (!m_Poster || !m_Poster([shared] { shared->RunWake(); })) {
            qx::ThreadLockGuard guard(m_Shared->lock);
            // Nothing was queued that would clear the flag, so it is cleared here and a later turn
            // can try again.
            m_Shared->wakePosted = false;
        }
    }

    // Borrowed: the carrier closes it once this thread has ended.
    int m_Socket;
    std::string m_Folder;
    std::shared_ptr<SocketPeerShared> m_Shared;
    MainThreadPoster m_Poster;
    std::atomic<bool> m_Stop{false};
};

// Without a given poster, the main-thread poster is taken as it is now; one installed later is not
// picked up. The folder is only resolved in Open.
SocketPeerCarrier::SocketPeerCarrier(const std::string& runtimeFolder, const MainThreadPoster& poster)
    : m_RuntimeFolder(runtimeFolder), m_Poster(poster ? poster : GetMainThreadPoster()),
      m_Shared(std::make_shared<SocketPeerShared>())
{
}

SocketPeerCarrier::~SocketPeerCarrier()
{
    Close();
}

// Gives an absolute folder without trailing slashes, or an empty string: "/run/x//" becomes
// "/run/x", "/" stays, and a relative path is refused. The environment is asked only when no
// folder was given.
std::string SocketPeerCarrier::RuntimeFolder(const std::string& given)
{
    std::string folder = given;
    if (folder.empty()) {
        const char* env = std::getenv("XDG_RUNTIME_DIR");
        folder = env ? env : "";
    }
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    return !folder.empty() && folder[0] == '/' ? folder : std::string();
}

// Write and search permission are both needed to create the session folder inside it.
bool SocketPeerCarrier::IsRuntimeFolderUsable(const std::string& given)
{
    const std::string folder = RuntimeFolder(given);
    struct stat info;
    return !folder.empty() && stat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode) &&
           access(folder.c_str(), W_OK | X_OK) == 0;
}

// One to twenty digits, enough for any unsigned 64-bit number. As neither a slash nor a dot
// passes, a path built from an accepted id stays directly in the session folder.
bool SocketPeerCarrier::IsPeerId(const std::string& text)
{
    if (text.empty() || text.size() > 20)
        return false;
    for (char c : text) {
        if (c < '0' || c > '9')
            return false;
    }
    return true;
}

bool SocketPeerCarrier::PrepareSessionFolder(const std::string& folder)
{
    struct stat info;
    // lstat does not follow a link, so a link in the folder's place shows up as one and is refused
    // below.
    if (lstat(folder.c_str(), &info) != 0) {
        // EEXIST is no failure: another peer may have made the folder since the check above. The
        // second lstat then examines whatever is there, and the tests below apply to it as well.
        if (errno != ENOENT || (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)) {
            QX_LOG(warn) << "SocketPeerCarrier: cannot make the session folder " << folder << ": "
                         << std::strerror(errno) << "\n";
            return false;
        }
        if (lstat(folder.c_str(), &info) != 0) {
            QX_LOG(warn) << "SocketPeerCarrier: the session folder " << folder << " went away\n";
            return false;
        }
    }
    if (!S_ISDIR(info.st_mode)) {
        QX_LOG(warn) << "SocketPeerCarrier: " << folder << " is no folder (a link or a file in its place): refused\n";
        return false;
    }
    if (info.st_uid != geteuid()) {
        QX_LOG(warn) << "SocketPeerCarrier: the session folder " << folder << " belongs to user " << info.st_uid
                     << ": refused\n";
        return false;
    }
    // No permission may be left for group or others: 0700 & 077 is 0 and passes, 0750 & 077 is 050
    // and is refused.
    if ((info.st_mode & 077) != 0) {
        QX_LOG(warn) << "SocketPeerCarrier: the session folder " << folder << " is open to others (mode "
                     << std::oct << (info.st_mode & 0777) << std::dec << "): refused\n";
        return false;
    }
    return true;
}

std::string SocketPeerCarrier::InternalPath(const std::string& peerId) const
{
    return m_Folder + "/" + peerId + ".s";
}

// Returns 0 or a LocalPeerSession error code. Close keeps m_PeerId, so once a socket has been
// bound a further Open gives kInProgress.
int SocketPeerCarrier::Open(const std::string& sessionId, const Receiver& receiver)
{
    if (m_Socket >= 0 || !m_PeerId.empty())
        return LocalPeerSession::kInProgress;
    const std::string runtime = RuntimeFolder(m_RuntimeFolder);
    if (runtime.empty() || !IsRuntimeFolderUsable(runtime)) {
        QX_LOG(warn) << "SocketPeerCarrier: no runtime folder to hold the session (XDG_RUNTIME_DIR unset or "
                        "unusable)\n";
        return LocalPeerSession::kCannotEnable;
    }
    m_Folder = runtime + "/" + sessionId;
    if (!PrepareSessionFolder(m_Folder))
        return LocalPeerSession::kCannotEnable;
    const int fd = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        QX_LOG(warn) << "SocketPeerCarrier: no socket: " << std::strerror(errno) << "\n";
        return LocalPeerSession::kCannotEnable;
    }
    std::random_device device;
    // Mixes two device values with the clock, so that processes started together are unlikely to
    // draw the same ids.
    std::mt19937_64 random((static_cast<uint64_t>(device()) << 32) ^ device() ^ SteadyMs());
    std::string peerId;
    for (int attempt = 0; attempt < kMaxIdTries && peerId.empty(); ++attempt) {
        // The remainder runs from 0 to 9999999998, so the id lies between 1 and 9999999999: never
        // 0 and at most ten digits.
        const std::string candidate = std::to_string(1 + random() % 9999999999ull);
        sockaddr_un address;
        if (!MakeAddress(InternalPath(candidate), address)) {
            QX_LOG(warn) << "SocketPeerCarrier: the session folder's path is too long for a socket\n";
            break;
        }
        // Binding creates the socket file and fails with EADDRINUSE if the path exists, so the
        // file itself claims the id. Only that error is worth another number; others end the
        // search.
        if (bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0)
            peerId = candidate;
        else if (errno != EADDRINUSE)
            QX_LOG(warn) << "SocketPeerCarrier: cannot bind " << address.sun_path << ": " << std::strerror(errno)
                         << "\n";
        if (errno != EADDRINUSE && peerId.empty())
            break;
    }
    if (peerId.empty()) {
        close(fd);
        return LocalPeerSession::kCannotEnable;
    }
    m_Socket = fd;
    m_PeerId = peerId;
    m_Receiver = receiver;
    m_Thread.reset(new SocketPeerThread(m_Socket, m_Folder, m_Shared, m_Poster));
    if (!m_Poster)
        QX_LOG(warn) << "SocketPeerCarrier: no main-thread poster installed; messages wait for Pump\n";
    if (!m_Thread->Start()) {
        QX_LOG(warn) << "SocketPeerCarrier: no receive thread\n";
        // Dropped first, so that Close does not wait for a thread that never started and goes
        // straight on to closing and unlinking the socket.
        m_Thread.reset();
        Close();
        return LocalPeerSession::kCannotEnable;
    }
    return 0;
}

// Can be called repeatedly, and the destructor calls it too. A wake that is already queued on the
// main thread then finds no function to run.
void SocketPeerCarrier::Close()
{
    {
        qx::ThreadLockGuard guard(m_Shared->lock);
        m_Shared->wake.clear();
        m_Shared->pending.clear();
    }
    // A Pump that is in the middle of delivering sees the empty receiver and discards the rest.
    m_Receiver.clear();
    if (m_Thread) {
        m_Thread->Stop();
        // The wait comes before the join so that a stuck thread cannot hang the caller.
        if (m_Thread->WaitForRunEnd(kStopWaitSeconds)) {
            m_Thread->Join();
            m_Thread.reset();
        } else {
            // Never: each wait is bounded. The socket stays open for the
            // thread rather than be closed under it.
            QX_LOG(warn) << "SocketPeerCarrier: the receive thread did not stop; its socket is left open\n";
            // Released rather than destroyed, because the thread still runs on this object's
            // members.
            m_Thread.release();
            m_Socket = -1;
        }
    }
    if (m_Socket >= 0) {
        close(m_Socket);
        m_Socket = -1;
        // Closing a Unix socket leaves its file behind, and other peers would go on listing it.
        if (!m_PeerId.empty())
            unlink(InternalPath(m_PeerId).c_str());
    }
}

// Until a function is set the thread posts no wakes, and messages wait in the queue for Pump.
// Close removes it again.
void SocketPeerCarrier::SetWake(const boost::function<void()>& wake)
{
    qx::ThreadLockGuard guard(m_Shared->lock);
    m_Shared->wake = wake;
}

// Returns 0 or an errno value, and success means only that the message was queued at the receiving
// socket.
int SocketPeerCarrier::Send(const std::string& to, const uint8_t* bytes, size_t size)
{
    if (m_Socket < 0)
        return ENOTCONN;
    if (!IsPeerId(to) || !bytes || size == 0)
        return EINVAL;
    const std::string path = InternalPath(to);
    struct stat info;
    // A missing file means that the peer has left. A link is seen as a link and refused below.
    if (lstat(path.c_str(), &info) != 0)
        return ENOENT;
    if (!S_ISSOCK(info.st_mode)) {
        QX_LOG(warn) << "SocketPeerCarrier: " << path << " is no socket: not followed\n";
        return ENOENT;
    }
    sockaddr_un address;
    if (!MakeAddress(path, address))
        return ENAMETOOLONG;
    // Does not block: a full receiving queue comes back as an error such as EAGAIN. A socket file
    // whose process has died gives ECONNREFUSED, which tells it apart from a peer that is merely
    // busy.
    const ssize_t sent = sendto(m_Socket, bytes, size, MSG_DONTWAIT | MSG_NOSIGNAL,
                                reinterpret_cast<const sockaddr*>(&address), sizeof(address));
    return sent < 0 ? errno : 0;
}

// Goes by the files alone, so the socket of a process that crashed is listed until Forget removes
// it. The own id is left out, and the order is whatever the folder gives.
std::vector<std::string> SocketPeerCarrier::ListPeers()
{
    std::vector<std::string> peers;
    if (m_Folder.empty())
        return peers;
    DIR* folder = opendir(m_Folder.c_str());
    if (!folder)
        return peers;
    int seen = 0;
    while (dirent* entry = readdir(folder)) {
        // Counts every entry read, "." and ".." and foreign files included, which bounds the work
        // in a crowded folder.
        if (++seen > kMaxListed)
            break;
        std::string name = entry->d_name;
        if (name.size() < 3 || name.compare(name.size() - 2, 2, ".s") != 0)
            continue;
        name.resize(name.size() - 2);
        if (!IsPeerId(name) || name == m_PeerId)
            continue;
        struct stat info;
        if (lstat(InternalPath(name).c_str(), &info) == 0 && S_ISSOCK(info.st_mode))
            peers.push_back(name);
    }
    closedir(folder);
    return peers;
}

void SocketPeerCarrier::Forget(const std::string& peerId)
{
    if (!IsPeerId(peerId) || peerId == m_PeerId || m_Folder.empty())
        return;
    const std::string path = InternalPath(peerId);
    struct stat info;
    // Removes nothing but a socket owned by this user; the check above already spares the
    // carrier's own.
    if (lstat(path.c_str(), &info) != 0 || !S_ISSOCK(info.st_mode) || info.st_uid != geteuid())
        return;
    if (unlink(path.c_str()) == 0)
        QX_LOG(warn) << "SocketPeerCarrier: removed the socket of a peer that is gone, " << path << "\n";
}

void SocketPeerCarrier::Pump()
{
    // At most what is kept now: a receiver that sends cannot keep this
    // loop going.
    std::deque<SocketPeerShared::Message> taken;
    size_t dropped = 0;
    {
        qx::ThreadLockGuard guard(m_Shared->lock);
        // Swapping empties the queue in one step and keeps the lock short. The receiver then runs
        // without the lock and may send or close.
        taken.swap(m_Shared->pending);
        dropped = m_Shared->dropped;
        // Reset under the same lock that read it, so each dropped message is reported once.
        m_Shared->dropped = 0;
    }
    if (dropped)
        QX_LOG(warn) << "SocketPeerCarrier: " << dropped << " message(s) dropped (no peer of the folder, too large, "
                     << "or too many waiting)\n";
    for (const SocketPeerShared::Message& message : taken) {
        if (!m_Receiver)
            return;
        // A copy: the receiver may close this carrier.
        const Receiver receiver = m_Receiver;
        // The bytes belong to the local queue and last only for this call. The loop reads
        // m_Receiver again afterwards, so a receiver may close the carrier but must not destroy it
        // here.
        receiver(message.from, message.bytes.data(), message.bytes.size());
    }
}

}  // namespace bluetooth
}  // namespace multiplayer
