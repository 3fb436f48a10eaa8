// The services' sample answers served by the loopback HTTPS server on their
// routes, fetched with the game's synchronous request as the queries fetch
// them, and read by the reader of their service: the bodies that arrive are
// the bodies served, and they read to the same trees.

#include <gtest/gtest.h>

#include <string>

#include "WebTestRig.h"
#include "microedition/JsonReader.h"
#include "microedition/XMLDocument.h"
#include "support/OnlineAnswers.h"

namespace {

using midp::SafeReferenceCountedPointer;
using support::OnlineAnswer;
using support::OnlineAnswers;

TEST(OnlineAnswersServerTest, EveryRouteIsFetchedAndRead)
{
    webtest::WebTestRig rig;
    support::LoopbackHttpsServer server;
    // Fatal, since the requests below need a listening server to reach.
    ASSERT_TRUE(server.IsListening());

    // Held in one vector, because the second loop matches the server's log against the same
    // answers by index.
    const std::vector<OnlineAnswer> answers = OnlineAnswers::All();
    for (const OnlineAnswer& answer : answers) {
        support::HttpsReply reply = support::HttpsReply::Ok(answer.body);
        reply.headers.push_back({"Content-Type", answer.contentType});
        // Each reply is set just before its request, so one answer is served, fetched and compared
        // before the next is registered. The route takes a leading slash, while the request
        // address is joined without one, so BaseAddress has to end in a slash.
        server.Serve("/" + answer.path, reply);

        webtest::Fields parameters = {{"language", "en"}, {"platform", "ios"}, {"version", "051"}};
        // The selectors go after the three fixed parameters. The log check at the end looks for
        // them by name and value, so their place in the list is free.
        for (const auto& selector : answer.selectors)
            parameters.push_back(selector);
        const webtest::Outcome outcome = webtest::Perform(webtest::Describe(server.BaseAddress() + answer.path,
                                                                            parameters));
        // Status and body are settled before any reading, so a failure further down points at the
        // reader and not at the transfer.
        ASSERT_EQ(outcome.httpStatus, 200) << answer.name;
        ASSERT_EQ(outcome.body, answer.body) << answer.name;

        // The body arrives as characters, and TextFromBytes is given unsigned bytes, hence the
        // copy.
        const std::vector<uint8_t> bytes(outcome.body.begin(), outcome.body.end());
        if (answer.format == OnlineAnswer::Format::Json) {
            // Parse is called without a preceding Check, so the null test must come before
            // GetRoot.
            const SafeReferenceCountedPointer<midp::JsonDocument> document =
                midp::JsonReader::Parse(midp::JsonReader::TextFromBytes(bytes.data(), bytes.size()));
            ASSERT_TRUE(document) << answer.name;
            EXPECT_TRUE(document->GetRoot().IsContainer()) << answer.name;
            // More than one node means that the container holds something. An empty object or
            // array would pass the container check alone.
            EXPECT_GT(document->GetNodeCount(), 1u) << answer.name;
        } else {
            const SafeReferenceCountedPointer<midp::XMLDocument> document(
                new midp::XMLDocument(bytes.data(), bytes.size()));
            ASSERT_TRUE(document->IsValidXml()) << answer.name;
            EXPECT_TRUE(document->GetRootElement()) << answer.name;
        }
    }

    // Each route was asked for once, with the portal's selectors.
    const std::vector<support::LoggedRequest> requests = server.Requests();
    // Equal counts make requests[i] valid for each answer. The requests are synchronous, one after
    // another, so the log should follow the order of the answers.
    ASSERT_EQ(requests.size(), answers.size());
    for (size_t i = 0; i < answers.size(); ++i) {
        EXPECT_EQ(requests[i].path, "/" + answers[i].path) << answers[i].name;
        for (const auto& selector : answers[i].selectors) {
            bool sent = false;
            // Goes through all parameters of the request and keeps the flag once the pair has been
            // found, wherever it stands.
            for (const auto& parameter : requests[i].parameters)
                sent = sent || parameter == selector;
            EXPECT_TRUE(sent) << answers[i].name << " " << selector.first;
        }
    }
}

// What the readers make of the two routes read most: the wall's rows and
// the friend list's members, fetched whole at the sizes of a full answer.
TEST(OnlineAnswersServerTest, FullWallAndFriendListArriveAndReadWhole)
{
    webtest::WebTestRig rig;
    support::LoopbackHttpsServer server;
    ASSERT_TRUE(server.IsListening());
    // Both routes are registered before the first fetch, so the wall and the list are available
    // side by side on one server.
    server.Serve(std::string("/") + OnlineAnswers::kPortalPath, support::HttpsReply::Ok(OnlineAnswers::TimeboardJson(100)));
    server.Serve("/wal/associationlists/getLists", support::HttpsReply::Ok(OnlineAnswers::FriendListXml(100)));

    const webtest::Outcome wall = webtest::Perform(webtest::Describe(
        server.BaseAddress() + OnlineAnswers::kPortalPath, {{"getComponent", "timeboard"}, {"action", "locationTimeboards"}}));
    const std::vector<uint8_t> wallBytes(wall.body.begin(), wall.body.end());
    const SafeReferenceCountedPointer<midp::JsonDocument> board =
        midp::JsonReader::Parse(midp::JsonReader::TextFromBytes(wallBytes.data(), wallBytes.size()));
    ASSERT_TRUE(board);
    const midp::JsonNode* items = board->GetRoot().GetElement(0)->GetMember(L"Items");
    ASSERT_TRUE(items);
    EXPECT_EQ(items->GetSize(), 100u);
    // Looks at the last row, since a body cut short would lose its end first: index 99 has
    // position 100.
    EXPECT_EQ(items->GetElement(99)->GetMember(L"Position")->GetNumber(), 100.0f);

    const webtest::Outcome list = webtest::Perform(webtest::Describe(server.BaseAddress() + "wal/associationlists/getLists"));
    // The body goes in as characters here, while the test above passes unsigned bytes. The
    // constructor takes either.
    const SafeReferenceCountedPointer<midp::XMLDocument> friends(new midp::XMLDocument(list.body.data(), list.body.size()));
    ASSERT_TRUE(friends->IsValidXml());
    const SafeReferenceCountedPointer<midp::XMLElement> members =
        friends->GetRootElement()->FindChild("listmembersvector/listmembers/listmemberinfovector");
    ASSERT_TRUE(members);
    // Fatal, because the last member is fetched by its index, 99, right after.
    ASSERT_EQ(members->GetChildCount(), 100u);
    long long id = 0;
    EXPECT_TRUE(members->GetChild(99)->FindValue("listmemberid/corvidid", id));
    EXPECT_EQ(id, OnlineAnswers::PlayerId(99));
}

}  // namespace
