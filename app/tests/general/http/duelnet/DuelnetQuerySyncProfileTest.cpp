/*
 * Tests the upload of the experience values, mainly the time stamp in its body. The body builder
 * takes the time as an argument and is checked with fixed values. The query itself is then run
 * under a wall clock set by the test, and again under the platform's own, where the stamp is
 * looked for in a window of real time.
 */
#include "general/http/duelnet/DuelnetQuerySyncProfile.h"

#include <gtest/gtest.h>

#include <ctime>
#include <memory>
#include <string>

#include "ComparisonQueryRig.h"
#include "qx/Platform.h"

namespace {

using comparisontest::ComparisonQueryRig;
using comparisontest::Utf8;
using general::http::HTTPQuery;
using general::http::duelnet::DuelnetQuerySyncProfile;

TEST(DuelnetQuerySyncProfileTest, TheBodyCarriesTheLow32BitsOfTheClockSigned)
{
    struct Case {
        int32_t cop, racer;
        uint64_t time;
        const char* body;
    };
    const Case cases[] = {
        {0, 0, 0, "code=XPRS&timestamp=0&copxp=0&spdxp=0&racxp=0"},
        {10, 20, 1234, "code=XPRS&timestamp=1234&copxp=10&spdxp=20&racxp=20"},
        {-5, 7, 0x7FFFFFFFull, "code=XPRS&timestamp=2147483647&copxp=-5&spdxp=7&racxp=7"},
        {1, 2, 0x180000001ull, "code=XPRS&timestamp=-2147483647&copxp=1&spdxp=2&racxp=2"},
        {1, 2, 1450000000000ull, "code=XPRS&timestamp=-1698946048&copxp=1&spdxp=2&racxp=2"},
        {INT32_MIN, INT32_MAX, 0xFFFFFFFFull,
         "code=XPRS&timestamp=-1&copxp=-2147483648&spdxp=2147483647&racxp=2147483647"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.body, Utf8(DuelnetQuerySyncProfile::BuildProfileBody(c.cop, c.racer, c.time))) << c.time;
}

TEST(DuelnetQuerySyncProfileTest, TheExperienceIsPostedWithNowAfterTheSession)
{
    ComparisonQueryRig rig;
    // The monotonic clock is not the stamp's: the wall clock is.
    rig.SetTicks(5000);
    qx::Platform::GetPlatform().SetWallClockSource([] { return 0x1FFFFFFFFull; });
    // Puts the platform's clock back even when an ASSERT returns early; otherwise later tests
    // would see the fixed time.
    struct Restore {
        ~Restore() { qx::Platform::GetPlatform().SetWallClockSource(boost::function<uint64_t()>()); }
    } restore;
    auto query = std::make_shared<DuelnetQuerySyncProfile>(L"K", 10, 20);
    ASSERT_TRUE(ComparisonQueryRig::Run(query));
    EXPECT_EQ(HTTPQuery::kSucceeded, query->GetResult());
    const auto requests = rig.Server().Requests();
    ASSERT_EQ(1u, requests.size());
    EXPECT_EQ("POST", requests[0].method);
    EXPECT_EQ("/game/post_duelnet_event.php?language=en&platform=ios&version=051&session=K&now=1",
              requests[0].target);
    // 0x1FFFFFFFF keeps 0xFFFFFFFF, which is -1 when signed.
    EXPECT_EQ("code=XPRS&timestamp=-1&copxp=10&spdxp=20&racxp=20", requests[0].body);
}

}  // namespace

namespace {

TEST(DuelnetQuerySyncProfileTest, TheStampIsTheTimeOfDaySince1970)
{
    ComparisonQueryRig rig;
    rig.SetTicks(5000);
    const uint64_t before = static_cast<uint64_t>(std::time(nullptr)) * 1000u;
    auto query = std::make_shared<DuelnetQuerySyncProfile>(L"K", 1, 2);
    ASSERT_TRUE(ComparisonQueryRig::Run(query));
    // Whole seconds cut the milliseconds off, so one second is added to keep a stamp taken late in
    // the last second inside the window.
    const uint64_t after = static_cast<uint64_t>(std::time(nullptr) + 1) * 1000u;
    const auto requests = rig.Server().Requests();
    ASSERT_EQ(1u, requests.size());
    const std::string& body = requests[0].body;
    const std::size_t at = body.find("timestamp=");
    ASSERT_NE(std::string::npos, at) << body;
    // 10 is the length of "timestamp="; stol stops at the & that follows the number.
    const int32_t sent = static_cast<int32_t>(std::stol(body.substr(at + 10)));
    bool inWindow = false;
    // Tried millisecond by millisecond, not by comparing bounds: the low 32 bits can pass from
    // INT32_MAX to INT32_MIN inside the window, and then the lower bound would be the greater
    // number.
    for (uint64_t t = before; t <= after && !inWindow; t += 1)
        inWindow = static_cast<int32_t>(static_cast<uint32_t>(t & 0xFFFFFFFFu)) == sent;
    EXPECT_TRUE(inWindow) << body << " is not a stamp between " << before << " and " << after;
}

}  // namespace
