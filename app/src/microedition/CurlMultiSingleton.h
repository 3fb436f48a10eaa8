#pragma once
// The libcurl multi handle that drives the shared easy handle, and the
// results of the transfers it finished, by easy handle. Made by
// CurlEasySingleton::StartUp; used by the thread of the one query in its
// transfer.

#include <curl/curl.h>

#include <unordered_map>

#include "microedition/CurlEasy.h"

namespace general {
namespace http {

class CurlMultiSingleton {
public:
    // Null before CurlEasySingleton::StartUp.
    static CurlMultiSingleton* GetInstance();

    bool Add(midp::CurlEasy* easy);
    // One perform call, then every finished transfer's result stored under
    // its easy handle (replacing an earlier one).
    void Update();
    // Waits for activity on the transfers for at most `milliseconds`, or
    // until Wakeup.
    void Wait(int milliseconds);
    // Ends a Wait early; the one call that any thread may make.
    void Wakeup();
    bool IsFinished(midp::CurlEasy* easy) const;
    // Takes the handle out; its stored result (erased), or CURLE_OK.
    CURLcode Remove(midp::CurlEasy* easy);
    int GetRunningCount() const { return m_Running; }

    // For CurlEasySingleton::StartUp only.
    static bool InternalCreate();

private:
    CurlMultiSingleton();
    CURLM* m_Multi;
    std::unordered_map<const midp::CurlEasy*, CURLcode> m_Results;
    int m_Running = 0;
};

}  // namespace http
}  // namespace general
