// The two transfer singletons: made together at start-up, never destroyed
// (the game's web requests may run until the process ends).
#include <csignal>

#include "microedition/CurlEasySingleton.h"
#include "microedition/CurlMultiSingleton.h"
#include "microedition/WebLog.h"
#include "qx/ThreadLock.h"

namespace general {
namespace http {

namespace {

// Written once by StartUp on the main thread before any query runs; the
// lock orders that write before the queries' reads and guards the settings.
qx::ThreadLock& InternalLock()
{
    // Allocated and never freed, so a request thread still running at process exit finds a live
    // lock.
    static qx::ThreadLock* lock = new qx::ThreadLock();
    return *lock;
}
midp::CurlEasy* g_Easy = nullptr;
CurlMultiSingleton* g_Multi = nullptr;
midp::HTTPSettings* g_Settings = nullptr;

}  // namespace

bool CurlEasySingleton::StartUp(const midp::HTTPSettings& settings)
{
    qx::ThreadLockGuard hold(InternalLock());
    // g_Easy is assigned last, so it marks a complete start-up. After a failure StartUp can be
    // called again and reuses a multi handle already made.
    if (g_Easy != nullptr)
        return true;
    // Settings stored earlier by SetSettings win over the argument.
    if (g_Settings == nullptr)
        g_Settings = new midp::HTTPSettings(settings);
    // Needed process-wide because the handle runs with NOSIGNAL, under which libcurl does not
    // shield its transfers from SIGPIPE itself.
    std::signal(SIGPIPE, SIG_IGN);
    const CURLcode init = curl_global_init(CURL_GLOBAL_DEFAULT);
    if (init != CURLE_OK) {
        QX_LOG(midp::g_WebWarn) << "CurlEasySingleton: libcurl's set-up failed (" << static_cast<int>(init) << ")\n";
        return false;
    }
    // Made before the easy handle, so whoever gets a CurlEasy from GetInstance also finds a multi
    // handle.
    if (!CurlMultiSingleton::InternalCreate())
        return false;
    midp::CurlEasy* easy = new midp::CurlEasy();
    if (!easy->IsValid()) {
        delete easy;
        return false;
    }
    easy->_incRef();  // the process's reference: never released
    g_Easy = easy;
    return true;
}

midp::SafeReferenceCountedPointer<midp::CurlEasy> CurlEasySingleton::GetInstance()
{
    qx::ThreadLockGuard hold(InternalLock());
    return midp::SafeReferenceCountedPointer<midp::CurlEasy>(g_Easy);
}

midp::HTTPSettings CurlEasySingleton::GetSettings()
{
    qx::ThreadLockGuard hold(InternalLock());
    // Returned by value, so a later SetSettings cannot alter the settings under a request being
    // configured. Before any are stored, the defaults are given.
    return g_Settings != nullptr ? *g_Settings : midp::HTTPSettings();
}

void CurlEasySingleton::SetSettings(const midp::HTTPSettings& settings)
{
    qx::ThreadLockGuard hold(InternalLock());
    if (g_Settings == nullptr)
        g_Settings = new midp::HTTPSettings(settings);
    else
        *g_Settings = settings;
}

CurlMultiSingleton* CurlMultiSingleton::GetInstance()
{
    qx::ThreadLockGuard hold(InternalLock());
    return g_Multi;
}

bool CurlMultiSingleton::InternalCreate()
{
    // Takes no lock itself: StartUp calls it with the lock held.
    if (g_Multi != nullptr)
        return true;
    CurlMultiSingleton* multi = new CurlMultiSingleton();
    if (multi->m_Multi == nullptr) {
        QX_LOG(midp::g_WebWarn) << "CurlMultiSingleton: libcurl made no multi handle\n";
        delete multi;
        return false;
    }
    g_Multi = multi;
    return true;
}

CurlMultiSingleton::CurlMultiSingleton() : m_Multi(curl_multi_init()) {}

bool CurlMultiSingleton::Add(midp::CurlEasy* easy)
{
    // A result left from an earlier transfer would make IsFinished true before this one has run.
    m_Results.erase(easy);
    return curl_multi_add_handle(m_Multi, easy->GetHandle()) == CURLM_OK;
}

void CurlMultiSingleton::Update()
{
    curl_multi_perform(m_Multi, &m_Running);
    int left = 0;
    // Bounded by the messages the handle holds, each read once.
    while (CURLMsg* message = curl_multi_info_read(m_Multi, &left)) {
        // The result is copied out at once, since libcurl's message is only valid until the handle
        // is removed. A timed-out transfer stores 28 (CURLE_OPERATION_TIMEDOUT); IsFinished then
        // turns true and Remove returns 28.
        if (message->msg != CURLMSG_DONE)
            continue;
        midp::CurlEasy* easy = nullptr;
        if (curl_easy_getinfo(message->easy_handle, CURLINFO_PRIVATE, &easy) == CURLE_OK && easy != nullptr)
            m_Results[easy] = message->data.result;
    }
}

void CurlMultiSingleton::Wait(int milliseconds)
{
    // Unlike curl_multi_wait, curl_multi_poll sleeps even when there is no socket to watch, so a
    // loop around it does not spin.
    curl_multi_poll(m_Multi, nullptr, 0, milliseconds, nullptr);
}

void CurlMultiSingleton::Wakeup()
{
    // A wakeup sent while no Wait is running is kept and ends the next one at once.
    curl_multi_wakeup(m_Multi);
}

bool CurlMultiSingleton::IsFinished(midp::CurlEasy* easy) const
{
    return m_Results.find(easy) != m_Results.end();
}

CURLcode CurlMultiSingleton::Remove(midp::CurlEasy* easy)
{
    // Removing a handle in mid-transfer stops that transfer. It has no stored result then and
    // CURLE_OK comes back, so a caller must ask IsFinished before Remove to tell this from
    // success.
    curl_multi_remove_handle(m_Multi, easy->GetHandle());
    const auto found = m_Results.find(easy);
    if (found == m_Results.end())
        return CURLE_OK;
    const CURLcode result = found->second;
    m_Results.erase(found);
    return result;
}

}  // namespace http
}  // namespace general
