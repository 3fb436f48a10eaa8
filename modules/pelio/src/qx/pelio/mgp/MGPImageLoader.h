#pragma once
// The download queue of the more-games page's images: one image at a time
// into "<temp>images/<name>", moved on by the page's 0.05 s ticks (Run).
// Only a 2xx answer with a body is written; any other status, a transfer
// that fails and a connection that cannot be made count as a failure. A
// failed image is tried again after a back-off (0.5 s, doubling, at most
// 8 s) and dropped at its fifth failure in a row, so the queue always moves
// on. At most kMaxQueued images wait; names are the 32 hexadecimal digits
// of an MD5 name. Main thread only; time comes from the given clock.

#include <cstddef>
#include <functional>
#include <map>
#include <string>

#include "qx/pelio/mgp/MgpTransfer.h"

namespace qx {
namespace pelio {

class MGPImageLoader {
public:
    static constexpr double kTickSeconds = 0.05;
    static constexpr size_t kMaxQueued = 200;
    static constexpr int kMaxFailuresInARow = 5;
    static constexpr double kFirstBackOffSeconds = 0.5;
    static constexpr double kMaxBackOffSeconds = 8.0;

    typedef std::function<double()> Clock;

    // `tempFolder` ends with "/"; the images go to tempFolder + "images/".
    MGPImageLoader(const std::string& tempFolder, const std::string& caFile, const Clock& clock);
    ~MGPImageLoader();

    // Queues a download; a name already queued keeps one entry with the
    // newer address. False (logged) for a bad name, a non-https address or
    // a full queue.
    bool addImage(const std::string& address, const std::string& fileName);
    // One step of the queue.
    void Run();

    bool imgLoadingFinished() const { return m_Finished; }
    size_t Queued() const { return m_Queue.size(); }
    size_t Saved() const { return m_Saved; }
    size_t Dropped() const { return m_Dropped; }
    std::string ImagePath(const std::string& fileName) const { return m_TempFolder + "images/" + fileName; }

    static bool IsImageName(const std::string& fileName);

private:
    void downloadImage();
    void InternalFinished();
    void InternalFailed();
    bool InternalWrite(const std::string& body);

    std::string m_TempFolder;
    std::string m_CAFile;
    Clock m_Clock;
    std::map<std::string, std::string> m_Queue;  // cachedImagesList
    std::string m_FileName;
    std::string m_PrevFileName;
    std::string m_ImgURL;
    bool m_RequestStarted = false;
    int m_NoOfAttempts = 0;
    double m_RetryAt = 0.0;
    bool m_Finished = true;
    size_t m_Saved = 0;
    size_t m_Dropped = 0;
    MgpTransfer m_Transfer;
};

}  // namespace pelio
}  // namespace qx
