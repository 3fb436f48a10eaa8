/*
 * Tests what the duelnet queries share: reading a body, the JSON getters and the outcome of bad
 * answers. One small query records what the base class hands on, so that a body which arrived can
 * be told from one which gave a root. Another sends hand-made requests to show that the test
 * server's routes refuse wrong ones. The getters are checked without a server, on one parsed
 * object. Last, hostile bodies go through the query that reads their route.
 */
#include "general/http/duelnet/DuelnetQuery.h"

#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "ComparisonQueryRig.h"
#include "general/http/duelnet/DuelnetQueryFriendList.h"
#include "general/http/duelnet/DuelnetQueryRecommends.h"
#include "general/http/duelnet/DuelnetQueryRefreshRecommends.h"
#include "general/http/duelnet/DuelnetQuerySyncFriends.h"
#include "general/http/duelnet/DuelnetQuerySyncProfile.h"
#include "general/http/duelnet/DuelnetQueryTimeboard.h"
#include "microedition/JsonReader.h"

namespace {

using comparisontest::ComparisonQueryRig;
using comparisontest::Utf8;
using general::http::HTTPQuery;
using general::http::duelnet::DuelnetQuery;
using support::ComparisonRoute;
using support::ComparisonRoutes;
using support::HttpsReply;
namespace HTTPRequestError = general::http::HTTPRequestError;

// A portal query that keeps what reached it: the root's kind and size and
// the text of its member "n".
class BodyQuery : public DuelnetQuery {
public:
    // Plain fields written on the query's thread. The tests read them after Run has waited for
    // that thread to end.
    int deliveries = 0;
    // Stays 0 when the body cannot be parsed or is no object or array; deliveries counts the
    // bodies themselves.
    int roots = 0;
    midp::JsonKind kind = midp::JsonKind::Null;
    uint32_t size = 0;
    qx::String n;

    void OnBuildHTTPRequestDescription() override
    {
        // The component and action must be those of the Timeboard route, or the answers set on it
        // would not reach this query.
        BuildPortalRequest(L"timeboard", L"locationTimeboards");
        BuildURLParameter(L"session", qx::String(L"K"));
    }
    void OnDataReceived(std::vector<unsigned char> data) override
    {
        ++deliveries;
        // The base class parses the bytes and calls OnReceivedJSON for a root; without this call
        // no root would arrive.
        DuelnetQuery::OnDataReceived(std::move(data));
    }
    void OnReceivedJSON(midp::JsonNode& root) override
    {
        ++roots;
        kind = root.GetKind();
        size = root.GetSize();
        n = GetStringFromJSONNode(root, L"n");
    }
};

// A BodyQuery run to its end on an answer of these bytes; null when it
// did not end in time.
std::shared_ptr<BodyQuery> RunOnBody(ComparisonQueryRig& rig, const std::string& body)
{
    rig.Routes().Answer(ComparisonRoute::Timeboard, HttpsReply::Ok(body));
    auto query = std::make_shared<BodyQuery>();
    return ComparisonQueryRig::Run(query) ? query : nullptr;
}

TEST(DuelnetQueryBodyTest, TheBodyIsReadByteForByteAndOnlyALineFeedPageIsAnError)
{
    struct Case {
        const char* name;
        std::string body;
        int roots;
        int result;
        HTTPRequestError::HTTPRequestError code;
    };
    // A body that gives no object or array is still a success, with no root. It fails with
    // kNotJson when it has more than one byte, begins with a line feed and does not parse: the
    // same page without the line feed passes, and so does a line feed alone. Reading stops at the
    // first zero byte, so text after a complete object is ignored, while a zero inside cuts the
    // object short. Such bodies are given with their lengths, 18, 10 and 8, since a plain literal
    // would end at the zero.
    const Case cases[] = {
        {"empty object", "{}", 1, HTTPQuery::kSucceeded, HTTPRequestError::kNone},
        {"array of two numbers", "[1,2]", 1, HTTPQuery::kSucceeded, HTTPRequestError::kNone},
        {"bare number", "42", 0, HTTPQuery::kSucceeded, HTTPRequestError::kNone},
        {"bare true", "true", 0, HTTPQuery::kSucceeded, HTTPRequestError::kNone},
        {"error page after a line feed", "\n<html><body>500</body></html>", 0, HTTPQuery::kFailed,
         HTTPRequestError::kNotJson},
        {"error page", "<html><body>500</body></html>", 0, HTTPQuery::kSucceeded, HTTPRequestError::kNone},
        {"a single line feed", "\n", 0, HTTPQuery::kSucceeded, HTTPRequestError::kNone},
        {"empty body", "", 0, HTTPQuery::kSucceeded, HTTPRequestError::kNone},
        {"JSON after a line feed", "\n{\"n\":1}", 1, HTTPQuery::kSucceeded, HTTPRequestError::kNone},
        {"zero byte after the object", std::string("{\"n\":\"x\"}\0trailing", 18), 1, HTTPQuery::kSucceeded,
         HTTPRequestError::kNone},
        {"zero byte inside the object", std::string("{\"n\":\0\"x\"}", 10), 0, HTTPQuery::kSucceeded,
         HTTPRequestError::kNone},
        {"zero byte inside, after a line feed", std::string("\n{\"n\":\0}", 8), 0, HTTPQuery::kFailed,
         HTTPRequestError::kNotJson},
    };
    ComparisonQueryRig rig;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::shared_ptr<BodyQuery> query = RunOnBody(rig, c.body);
        ASSERT_TRUE(query);
        EXPECT_EQ(c.roots, query->roots);
        EXPECT_EQ(c.result, query->GetResult());
        EXPECT_EQ(c.code, query->GetErrorCode());
    }
}

TEST(DuelnetQueryBodyTest, RootsArriveWithTheirKindSizeAndBytesAsCharacters)
{
    struct Case {
        const char* name;
        std::string body;
        midp::JsonKind kind;
        uint32_t size;
        qx::String n;
    };
    // Size is the number of members or elements. Bytes become characters one for one, so C3 A9
    // gives two, while the escape gives the single character E9. In the last case the brace after
    // the zero byte would spoil the text if it were read.
    const Case cases[] = {
        {"empty object", "{}", midp::JsonKind::Object, 0, L""},
        {"array of two numbers", "[1,2]", midp::JsonKind::Array, 2, L""},
        // No UTF-8 decoding: two bytes give two characters.
        {"UTF-8 bytes", "{\"n\":\"\xC3\xA9\"}", midp::JsonKind::Object, 1, qx::String{wchar_t(0xC3), wchar_t(0xA9)}},
        {"escape", "{\"n\":\"\\u00e9\"}", midp::JsonKind::Object, 1, qx::String{wchar_t(0xE9)}},
        {"zero byte ends the text", std::string("{\"n\":\"x\"}\0{", 11), midp::JsonKind::Object, 1, L"x"},
    };
    ComparisonQueryRig rig;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::shared_ptr<BodyQuery> query = RunOnBody(rig, c.body);
        ASSERT_TRUE(query);
        ASSERT_EQ(1, query->roots);
        EXPECT_EQ(c.kind, query->kind);
        EXPECT_EQ(c.size, query->size);
        EXPECT_EQ(c.n, query->n);
    }
}

TEST(DuelnetQueryBodyTest, AFailedTransferNeverReachesTheBody)
{
    ComparisonQueryRig rig;
    // The body is good JSON, so only the status can keep it from being delivered.
    rig.Routes().Answer(ComparisonRoute::Timeboard, HttpsReply::Status(404, "{}"));
    auto missing = std::make_shared<BodyQuery>();
    ASSERT_TRUE(ComparisonQueryRig::Run(missing));
    EXPECT_EQ(HTTPQuery::kFailed, missing->GetResult());
    EXPECT_EQ(HTTPRequestError::kRequestFailed, missing->GetErrorCode());
    EXPECT_EQ(0, missing->deliveries);
    // A session the service no longer knows is refused the same way.
    rig.Routes().Answer(ComparisonRoute::Timeboard, HttpsReply::Ok("{}"));
    // BodyQuery sends session K; with an Ok answer in place again, the changed live session alone
    // causes the refusal.
    rig.Routes().SetLiveSession("other");
    auto stale = std::make_shared<BodyQuery>();
    ASSERT_TRUE(ComparisonQueryRig::Run(stale));
    EXPECT_EQ(HTTPRequestError::kRequestFailed, stale->GetErrorCode());
    EXPECT_EQ(0, stale->deliveries);
}

// A query with a frame of its own, to see the routes refuse broken ones.
class FrameQuery : public DuelnetQuery {
public:
    FrameQuery(std::string script, std::vector<std::pair<std::string, std::string>> parameters, bool post)
        : m_Script(std::move(script)), m_Parameters(std::move(parameters)), m_Post(post)
    {
    }
    void OnBuildHTTPRequestDescription() override
    {
        // The whole address comes from the test and the parameters follow in the given order, so a
        // broken order reaches the server unchanged.
        BuildURL(comparisontest::Wide(m_Script));
        for (const auto& p : m_Parameters)
            BuildURLParameter(comparisontest::Wide(p.first), comparisontest::Wide(p.second));
        // A body turns the request into a POST; without one it is a GET.
        if (m_Post)
            BuildURLBody(L"a=1");
    }
    void OnReceivedJSON(midp::JsonNode&) override {}

private:
    std::string m_Script;
    std::vector<std::pair<std::string, std::string>> m_Parameters;
    bool m_Post;
};

TEST(DuelnetQueryRoutesTest, TheTestRoutesRefuseABrokenFrameOrAStaleSession)
{
    const std::string portal = "_services/json_portal.ws.php";
    const std::string upload = "game/friend_upload.php";
    using Fields = std::vector<std::pair<std::string, std::string>>;
    // The positions matter: the cases below replace pairs by index, 0 the language, 1 the
    // platform, 4 the action and 5 the session.
    const Fields good = {{"language", "en"}, {"platform", "ios"}, {"version", "051"}, {"getComponent", "friends"},
                         {"action", "GetFriendData"}, {"session", "K"}};
    // The good frame with one pair replaced.
    const auto with = [&good](size_t position, const char* key, const char* value) {
        Fields fields = good;
        fields[position] = {key, value};
        return fields;
    };
    Fields swapped = good;
    std::swap(swapped[1], swapped[2]);
    // The first three pairs are common to portal and upload requests; an upload has no component
    // or action.
    const Fields uploadFrame(good.begin(), good.begin() + 3);
    Fields uploadGood = uploadFrame;
    uploadGood.push_back({"session", "K"});
    struct Case {
        const char* name;
        std::string script;
        Fields parameters;
        bool post;
        int result;
    };
    // Each refused case differs from an accepted one in a single point, so that point is what the
    // route refuses.
    const Case cases[] = {
        {"good portal request", portal, good, false, HTTPQuery::kSucceeded},
        {"another platform", portal, with(1, "platform", "android"), false, HTTPQuery::kFailed},
        {"version before platform", portal, swapped, false, HTTPQuery::kFailed},
        {"empty language", portal, with(0, "language", ""), false, HTTPQuery::kFailed},
        {"no session", portal, Fields(good.begin(), good.end() - 1), false, HTTPQuery::kFailed},
        {"stale session", portal, with(5, "session", "J"), false, HTTPQuery::kFailed},
        {"unknown action", portal, with(4, "action", "GetEverything"), false, HTTPQuery::kFailed},
        {"a POST to the portal", portal, good, true, HTTPQuery::kFailed},
        {"good upload", upload, uploadGood, true, HTTPQuery::kSucceeded},
        {"upload without session", upload, uploadFrame, true, HTTPQuery::kFailed},
        {"a GET of the upload", upload, uploadGood, false, HTTPQuery::kFailed},
    };
    ComparisonQueryRig rig;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto query = std::make_shared<FrameQuery>(rig.Server().BaseAddress() + c.script, c.parameters, c.post);
        ASSERT_TRUE(ComparisonQueryRig::Run(query));
        EXPECT_EQ(c.result, query->GetResult());
    }
}

// The getters on one parsed object.
class DuelnetQueryGetterTest : public ::testing::Test {
protected:
    // gtest skips the test body after a fatal failure here, so Root is not called on a null
    // document.
    void SetUp() override
    {
        m_Document = midp::JsonReader::Parse(
            L"{\"f\":3.9,\"nf\":-3.9,\"s7\":\"7\",\"t\":true,\"fa\":false,\"nul\":null,\"big\":1e40,\"nbig\":-1e40,"
            L"\"u32\":4294967296,\"exact\":16777217,\"lead\":\" -12abc\",\"word\":\"abc\",\"huge\":\"99999999999\","
            L"\"arr\":[1],\"zero\":0,\"two\":2,\"st\":\"true\",\"half\":12.5,\"esc\":\"a\\u00e9\",\"neg\":-2147483648}");
        ASSERT_TRUE(m_Document);
    }
    const midp::JsonNode& Root() const { return m_Document->GetRoot(); }

    midp::SafeReferenceCountedPointer<midp::JsonDocument> m_Document;
};

TEST_F(DuelnetQueryGetterTest, IntsTruncateTowardZeroWithinTheInt32Range)
{
    // Numbers pass through single precision, where 16777217 (2^24 + 1) becomes 16777216. Values
    // out of range stop at the bounds, in strings too: "99999999999" gives INT32_MAX. A string
    // gives its leading integer after spaces, so " -12abc" is -12 and "abc" is 0. Of these members
    // only the missing one gives -1; null, false and an array give 0.
    const std::pair<const wchar_t*, int32_t> cases[] = {
        {L"f", 3},           {L"nf", -3},          {L"s7", 7},          {L"t", 1},
        {L"fa", 0},          {L"nul", 0},          {L"missing", -1},    {L"big", INT32_MAX},
        {L"nbig", INT32_MIN}, {L"u32", INT32_MAX}, {L"exact", 16777216}, {L"lead", -12},
        {L"word", 0},        {L"huge", INT32_MAX}, {L"arr", 0},         {L"neg", INT32_MIN},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.second, DuelnetQuery::GetIntFromJSONNode(Root(), c.first)) << Utf8(c.first);
}

TEST_F(DuelnetQueryGetterTest, BoolsAndTextsFollowTheMembersKind)
{
    // Numbers are true unless 0. Text is false, even "true", and so are null, an array and a
    // missing member.
    const std::pair<const wchar_t*, bool> bools[] = {
        {L"zero", false}, {L"two", true}, {L"st", false}, {L"t", true},
        {L"fa", false},   {L"nul", false}, {L"missing", false}, {L"arr", false},
    };
    for (const auto& c : bools)
        EXPECT_EQ(c.second, DuelnetQuery::GetBoolFromJSONNode(Root(), c.first)) << Utf8(c.first);
    // A number's text is as written, so 1e40 stays 1e40 though no int can hold it. A null gives
    // the word null, while a missing member and an array give empty text.
    const std::pair<const wchar_t*, qx::String> texts[] = {
        {L"half", L"12.5"}, {L"nul", L"null"}, {L"missing", L""}, {L"t", L"true"},
        {L"esc", qx::String{L'a', wchar_t(0xE9)}}, {L"big", L"1e40"}, {L"arr", L""},
    };
    for (const auto& c : texts)
        EXPECT_EQ(c.second, DuelnetQuery::GetStringFromJSONNode(Root(), c.first)) << Utf8(c.first);
}

TEST_F(DuelnetQueryGetterTest, ANodeThatIsNoContainerGivesTheDefaults)
{
    // If the getter read the node itself, 3.9 would give 3; asked for a member, a number answers
    // like an object without it.
    const midp::JsonNode& number = *Root().GetMember(L"f");
    EXPECT_EQ(-1, DuelnetQuery::GetIntFromJSONNode(number, L"f"));
    EXPECT_FALSE(DuelnetQuery::GetBoolFromJSONNode(number, L"f"));
    EXPECT_EQ(L"", DuelnetQuery::GetStringFromJSONNode(number, L"f"));
}

// Every route's hostile bodies, through the query that reads that route:
// each ends in a final result, code 9 only for the page after a line feed,
// and otherwise a success.
std::shared_ptr<HTTPQuery> QueryFor(ComparisonRoute route)
{
    using namespace general::http::duelnet;
    // A new route needs a case here: Run calls through the pointer without testing it, so the null
    // below would crash the test.
    switch (route) {
    case ComparisonRoute::Recommends:
        return std::make_shared<DuelnetQueryRecommends>(L"K", false);
    case ComparisonRoute::Refresh:
        return std::make_shared<DuelnetQueryRefreshRecommends>(L"K", false);
    case ComparisonRoute::Timeboard:
        return std::make_shared<DuelnetQueryTimeboard>(L"K", DuelnetEventID(1234), true, false);
    case ComparisonRoute::FriendData:
        return std::make_shared<DuelnetQueryFriendList>(L"K");
    case ComparisonRoute::FriendUpload:
        return std::make_shared<DuelnetQuerySyncFriends>(
            L"K", std::vector<boost::shared_ptr<general::http::corvid::FriendDetails>>());
    case ComparisonRoute::ProfileUpload:
        return std::make_shared<DuelnetQuerySyncProfile>(L"K", 1, 2);
    }
    return nullptr;
}

TEST(DuelnetQueryHostileTest, EveryRoutesHostileBodiesEndInTheReadersOutcome)
{
    ComparisonQueryRig rig;
    for (ComparisonRoute route : ComparisonRoutes::All()) {
        for (const support::HostileBody& hostile : ComparisonRoutes::HostileBodies(route)) {
            SCOPED_TRACE(ComparisonRoutes::Name(route) + ": " + hostile.name);
            rig.Routes().Answer(route, HttpsReply::Ok(hostile.body));
            const std::shared_ptr<HTTPQuery> query = QueryFor(route);
            ASSERT_TRUE(ComparisonQueryRig::Run(query));
            // The reader's rule for bodies that do not parse. A good object after a line feed
            // would succeed, so hostile bodies that begin with one must not hold good JSON if this
            // expectation is to fit.
            const bool page = hostile.body.size() > 1 && hostile.body[0] == '\n';
            EXPECT_EQ(page ? HTTPRequestError::kNotJson : HTTPRequestError::kNone, query->GetErrorCode());
            EXPECT_EQ(page ? HTTPQuery::kFailed : HTTPQuery::kSucceeded, query->GetResult());
        }
    }
}

}  // namespace
