#pragma once
// The session folder's carrier: each peer is an AF_UNIX datagram socket at
// <runtime folder>/<session id>/<peer id>.s, the runtime folder being
// $XDG_RUNTIME_DIR unless the owner names one (the tests do). Peer ids are
// random decimal strings.
//
// The session folder is made 0700 and refused (30509) when it is not a
// folder (a symbolic link in its place included), not ours, or open to
// group or others: a socket there can be reached by anyone who can reach
// the folder. Sockets are only ever reached, listed or removed after lstat
// has said they are sockets, so a symbolic link in the folder is never
// followed; the socket of a crashed process (ECONNREFUSED) is removed when
// it is ours.
//
// A receive thread of the carrier's own waits at most 100 ms at a time for
// messages, keeps them (at most kMaxPending, later ones dropped) and posts
// the wake to the main thread when some arrived, or every 100 ms without,
// never with more than one post outstanding. Pump, on the main thread,
// hands the kept messages to the receiver.
//
// Main thread, but for the receive thread's own work.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "multiplayer/bluetooth/MainThreadPoster.h"
#include "multiplayer/bluetooth/PeerCarrier.h"

namespace multiplayer {
namespace bluetooth {

struct SocketPeerShared;
class SocketPeerThread;

class SocketPeerCarrier : public PeerCarrier {
public:
    static constexpr size_t kMaxPending = 1024;
    static constexpr int kWaitMs = 100;

    // An empty runtime folder means $XDG_RUNTIME_DIR; an empty poster the
    // one installed for the process.
    explicit SocketPeerCarrier(const std::string& runtimeFolder = std::string(),
                               const MainThreadPoster& poster = MainThreadPoster());
    ~SocketPeerCarrier() override;

    int Open(const std::string& sessionId, const Receiver& receiver) override;
    void Close() override;
    const std::string& GetPeerId() const override { return m_PeerId; }
    int Send(const std::string& to, const uint8_t* bytes, size_t size) override;
    std::vector<std::string> ListPeers() override;
    void Forget(const std::string& peerId) override;
    void Pump() override;
    void SetWake(const boost::function<void()>& wake) override;

    const std::string& GetSessionFolder() const { return m_Folder; }

    // The runtime folder in use: the given one, else $XDG_RUNTIME_DIR;
    // empty when neither is an absolute path.
    static std::string RuntimeFolder(const std::string& given);
    // Makes the folder (0700) when it is missing; true when it is a folder
    // of ours that nobody else may enter, with a log line saying why not.
    static bool PrepareSessionFolder(const std::string& folder);
    // Whether the runtime folder can hold session folders: an existing
    // folder we may write in.
    static bool IsRuntimeFolderUsable(const std::string& given);
    // A peer id as the folder names it: 1 to 20 decimal digits.
    static bool IsPeerId(const std::string& text);

private:
    std::string InternalPath(const std::string& peerId) const;

    std::string m_RuntimeFolder;
    MainThreadPoster m_Poster;
    std::string m_Folder;
    std::string m_PeerId;
    int m_Socket = -1;
    Receiver m_Receiver;
    std::shared_ptr<SocketPeerShared> m_Shared;
    std::unique_ptr<SocketPeerThread> m_Thread;
};

}  // namespace bluetooth
}  // namespace multiplayer
