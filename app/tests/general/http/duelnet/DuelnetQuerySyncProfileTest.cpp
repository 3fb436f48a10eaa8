#include "general/http/duelnet/DuelnetQuerySyncProfile.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "ComparisonQueryRig.h"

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
    // The clock ticks once before the body reads it.
    rig.SetTicks(0x1FFFFFFFEull);
    auto query = std::make_shared<DuelnetQuerySyncProfile>(L"K", 10, 20);
    ASSERT_TRUE(ComparisonQueryRig::Run(query));
    EXPECT_EQ(HTTPQuery::kSucceeded, query->GetResult());
    const auto requests = rig.Server().Requests();
    ASSERT_EQ(1u, requests.size());
    EXPECT_EQ("POST", requests[0].method);
    EXPECT_EQ("/game/post_duelnet_event.php?language=en&platform=ios&version=051&session=K&now=1",
              requests[0].target);
    EXPECT_EQ("code=XPRS&timestamp=-1&copxp=10&spdxp=20&racxp=20", requests[0].body);
}

}  // namespace
