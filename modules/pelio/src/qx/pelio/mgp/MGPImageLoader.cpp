/*
 * Downloads queued images one at a time and stores each under the images folder. Callers fill the
 * queue through addImage and then call Run repeatedly; each call polls the running transfer, waits
 * out a back-off, or starts the next image. A transfer ends in InternalFinished or InternalFailed,
 * which both clear m_RequestStarted, the flag that keeps a second transfer from starting. Failures
 * are counted by comparing the current name with the previous one, so both names must be kept in
 * step.
 */
#include "qx/pelio/mgp/MGPImageLoader.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cmath>

#include "qx/pelio/PELIOLog.h"
#include "qx/pelio/mgp/MgpBundle.h"

namespace qx {
namespace pelio {

MGPImageLoader::MGPImageLoader(const std::string& tempFolder, const std::string& caFile, const Clock& clock)
    : m_TempFolder(tempFolder), m_CAFile(caFile), m_Clock(clock)
{
}

MGPImageLoader::~MGPImageLoader()
{
    m_Transfer.Cancel();
}

bool MGPImageLoader::IsImageName(const std::string& name)
{
    // Hexadecimal digits leave no room for "/" or ".", so a name joined on by ImagePath cannot
    // lead out of the images folder.
    if (name.size() != 32)
        return false;
    return std::all_of(name.begin(), name.end(), [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); });
}

bool MGPImageLoader::addImage(const std::string& address, const std::string& name)
{
    if (!IsImageName(name) || !MgpTransfer::IsHttpsAddress(address)) {
        QX_LOG(g_PELIOWarn) << "MGP: image queue: a bad name or address refused\n";
        return false;
    }
    // The limit applies to new names only, since a new address for a queued name does not make the
    // map grow.
    if (m_Queue.find(name) == m_Queue.end() && m_Queue.size() >= kMaxQueued) {
        QX_LOG(g_PELIOWarn) << "MGP: image queue full (" << kMaxQueued << "); image refused\n";
        return false;
    }
    m_Finished = false;
    m_Queue[name] = address;
    return true;
}

void MGPImageLoader::Run()
{
    if (m_RequestStarted) {
        const MgpTransfer::State state = m_Transfer.Poll();
        if (state == MgpTransfer::State::Succeeded)
            InternalFinished();
        else if (state == MgpTransfer::State::Failed)
            InternalFailed();
        return;
    }
    if (m_Queue.empty()) {
        m_Finished = true;
        return;
    }
    // The wait holds up the whole queue, not just the image that failed.
    const double now = m_Clock ? m_Clock() : 0.0;
    if (now < m_RetryAt)
        return;
    if (!m_FileName.empty())
        m_PrevFileName = m_FileName;
    // The map is sorted, so the smallest name goes first, whatever the order of the addImage
    // calls.
    m_FileName = m_Queue.begin()->first;
    m_ImgURL = m_Queue.begin()->second;
    downloadImage();
}

void MGPImageLoader::downloadImage()
{
    m_RequestStarted = true;
    // A connection that cannot be made is a failure like any other.
    if (!m_Transfer.Start(m_ImgURL, nullptr, m_CAFile))
        InternalFailed();
}

bool MGPImageLoader::InternalWrite(const std::string& body)
{
    // Only the last folder level is made here, open to the owner alone; the temporary folder
    // itself must exist already.
    const std::string folder = m_TempFolder + "images";
    struct stat info;
    if (stat(folder.c_str(), &info) != 0) {
        if (mkdir(folder.c_str(), 0700) != 0) {
            QX_LOG(g_PELIOWarn) << "MGP: the images folder cannot be made\n";
            return false;
        }
        QX_LOG(g_PELIOTrace) << "MGP: Images Directory created\n";
    }
    if (!WriteMgpFile(ImagePath(m_FileName), body)) {
        QX_LOG(g_PELIOWarn) << "MGP: image " << m_FileName << " cannot be written\n";
        return false;
    }
    QX_LOG(g_PELIOTrace) << "MGP: File Saved\n";
    return true;
}

void MGPImageLoader::InternalFinished()
{
    const std::string& body = m_Transfer.GetBody();
    if (body.empty() || !InternalWrite(body)) {
        InternalFailed();
        return;
    }
    ++m_Saved;
    m_Queue.erase(m_FileName);
    // Both names are cleared so that the next image starts with no failures behind it.
    m_FileName.clear();
    m_PrevFileName.clear();
    m_NoOfAttempts = 0;
    m_RetryAt = 0.0;
    m_RequestStarted = false;
}

void MGPImageLoader::InternalFailed()
{
    // Must be cleared on each failure, or Run would go on polling a finished transfer and not
    // start another.
    m_RequestStarted = false;
    if (m_PrevFileName == m_FileName) {
        ++m_NoOfAttempts;
    } else {
        m_NoOfAttempts = 0;
    }
    // m_NoOfAttempts counts the repeats: the first failure of an image is 0.
    if (m_NoOfAttempts + 1 >= kMaxFailuresInARow) {
        QX_LOG(g_PELIOWarn) << "MGP: image " << m_FileName << " failed " << kMaxFailuresInARow
                            << " times in a row; dropped\n";
        ++m_Dropped;
        m_Queue.erase(m_FileName);
        m_FileName.clear();
        m_PrevFileName.clear();
        m_NoOfAttempts = 0;
        m_RetryAt = 0.0;
        return;
    }
    // The next attempt of the same image counts as a repeat.
    m_PrevFileName = m_FileName;
    // The waits after the first four failures are 0.5, 1, 2 and 4 s; the fifth drops the image
    // instead.
    const double backOff = std::min(kMaxBackOffSeconds, kFirstBackOffSeconds * std::pow(2.0, m_NoOfAttempts));
    m_RetryAt = (m_Clock ? m_Clock() : 0.0) + backOff;
}

}  // namespace pelio
}  // namespace qx
