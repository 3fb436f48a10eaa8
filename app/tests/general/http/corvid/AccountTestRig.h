#pragma once
// The account query tests' rig: the web rig, a loopback server whose
// address (under "wal/") is the service base while the rig lives, and
// bounded runs of a query.

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "../../../microedition/WebTestRig.h"
#include "general/http/HTTPQuery.h"
#include "general/http/corvid/Corvid.h"
#include "support/LoopbackHttpsServer.h"

namespace accounttest {

inline qx::String Wide(const std::string& ascii)
{
    return qx::String(ascii.begin(), ascii.end());
}

inline std::string Narrow(const qx::String& text)
{
    std::string out;
    for (const wchar_t ch : text)
        out += static_cast<char>(ch);
    return out;
}

// Starts the query and waits (at most 10 s) for its result and the end of
// its thread; false when either does not come.
inline bool RunToEnd(const std::shared_ptr<general::http::HTTPQuery>& query)
{
    if (!query->Start())
        return false;
    const auto start = std::chrono::steady_clock::now();
    while (query->GetResult() == general::http::HTTPQuery::kPending &&
           std::chrono::steady_clock::now() - start < std::chrono::seconds(10))
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return query->GetResult() != general::http::HTTPQuery::kPending && query->WaitForRunEnd(10.0f);
}

class AccountServerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_Server.IsListening());
        general::http::corvid::Corvid::SetServiceAddresses(Wide(m_Server.BaseAddress() + "wal/"), qx::String(),
                                                          qx::String());
    }
    void TearDown() override
    {
        general::http::corvid::Corvid::SetServiceAddresses(qx::String(), qx::String(), qx::String());
    }

    webtest::WebTestRig m_Rig;
    support::LoopbackHttpsServer m_Server;
};

}  // namespace accounttest
