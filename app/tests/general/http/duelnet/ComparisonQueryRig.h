#pragma once
// The comparison queries' rig: the loopback HTTPS server with the
// service's routes (live session "K"), the service's address pointed at
// it, the language "en", and a counting clock behind the platform's time,
// so that the account service's success stamps can be counted (each stamp
// reads the clock once). Queries run on their own threads and are waited
// for, bounded in time.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>

#include <boost/function.hpp>

#include "../../../microedition/WebTestRig.h"
#include "general/http/HTTPQuery.h"
#include "general/http/corvid/Corvid.h"
#include "general/http/duelnet/Duelnet.h"
#include "qx/Platform.h"
#include "support/ComparisonRoutes.h"
#include "support/LoopbackHttpsServer.h"

namespace comparisontest {

constexpr const char* kLiveSession = "K";

inline qx::String Wide(const std::string& ascii)
{
    return qx::String(ascii.begin(), ascii.end());
}

inline std::string Utf8(const qx::String& text)
{
    return qx::StringToStdString(text);
}

class ComparisonQueryRig {
public:
    ComparisonQueryRig() : m_Routes(m_Server, kLiveSession)
    {
        general::http::duelnet::Duelnet::SetServiceAddress(Wide(m_Server.BaseAddress()));
        general::http::duelnet::Duelnet::SetLocale(L"en");
        m_StampsBefore = general::http::corvid::Corvid::GetInstance()->GetLastSuccessfulQueryTime();
        m_Ticks.store(m_StampsBefore);
        std::atomic<uint64_t>* ticks = &m_Ticks;
        qx::Platform::GetPlatform().SetTimeSource([ticks] { return ++*ticks; });
    }
    ~ComparisonQueryRig()
    {
        qx::Platform::GetPlatform().SetTimeSource(boost::function<uint64_t()>());
        general::http::duelnet::Duelnet::SetServiceAddress(qx::String());
    }
    ComparisonQueryRig(const ComparisonQueryRig&) = delete;
    ComparisonQueryRig& operator=(const ComparisonQueryRig&) = delete;

    // Starts the query on its thread and waits (at most 20 s) for its
    // final result and the end of its thread.
    static bool Run(const std::shared_ptr<general::http::HTTPQuery>& query)
    {
        if (!query->Start())
            return false;
        const auto start = std::chrono::steady_clock::now();
        while (query->GetResult() == general::http::HTTPQuery::kPending &&
               std::chrono::steady_clock::now() - start < std::chrono::seconds(20))
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        return query->GetResult() != general::http::HTTPQuery::kPending && query->WaitForRunEnd(20.0f);
    }

    // Success stamps since the rig was made (the clock is read only by them
    // unless a test reads it itself).
    uint64_t Stamps() const
    {
        const uint64_t last = general::http::corvid::Corvid::GetInstance()->GetLastSuccessfulQueryTime();
        return last > m_StampsBefore ? last - m_StampsBefore : 0;
    }
    void SetTicks(uint64_t ticks) { m_Ticks.store(ticks); }

    support::LoopbackHttpsServer& Server() { return m_Server; }
    support::ComparisonRoutes& Routes() { return m_Routes; }
    std::string LastTarget() const
    {
        const auto requests = m_Server.Requests();
        return requests.empty() ? std::string() : requests.back().target;
    }

private:
    webtest::WebTestRig m_Web;
    support::LoopbackHttpsServer m_Server;
    support::ComparisonRoutes m_Routes;
    std::atomic<uint64_t> m_Ticks{0};
    uint64_t m_StampsBefore = 0;
};

}  // namespace comparisontest
