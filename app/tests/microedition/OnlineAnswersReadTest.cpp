// The sample answers of both web services, read as the queries read them:
// the comparison service's JSON through the byte-per-character text, the
// account service's XML through the document and its path lookups.

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "microedition/JsonReader.h"
#include "microedition/XMLDocument.h"
#include "support/OnlineAnswers.h"

namespace {

using midp::JsonDocument;
using midp::JsonNode;
using midp::JsonReader;
using midp::SafeReferenceCountedPointer;
using midp::XMLDocument;
using midp::XMLElement;
using support::OnlineAnswer;
using support::OnlineAnswers;

// Checks the text before parsing it and returns null when the check refuses it. Callers therefore
// have to test the pointer before they reach for GetRoot.
SafeReferenceCountedPointer<JsonDocument> ReadJson(const std::string& body)
{
    // The body is passed as a pointer with its length, so the end of the text comes from the count
    // and not from a terminating zero.
    const qx::String text = JsonReader::TextFromBytes(reinterpret_cast<const uint8_t*>(body.data()), body.size());
    if (!JsonReader::Check(text))
        return nullptr;
    return JsonReader::Parse(text);
}

// The expected name is decoded from UTF-8 to wide characters because JsonNode::GetText is compared
// as a qx::String. The XML tests compare in UTF-8 through Value instead and use PlayerName as it
// is.
qx::String WideName(int index)
{
    const std::string utf8 = OnlineAnswers::PlayerName(index);
    return qx::StringFromUTF8(utf8.data(), static_cast<int32_t>(utf8.size()));
}

std::string Value(const SafeReferenceCountedPointer<XMLElement>& root, const char* path)
{
    midp::SafeReferenceCountedPointer<midp::String> value;
    return root->FindValue(path, value) ? value->ToUTF8() : std::string("<none>");
}

// Returns a reference into the caller's vector, so that vector has to outlive the result. The
// search stops at the first answer with the name.
const OnlineAnswer& Answer(const std::vector<OnlineAnswer>& answers, const std::string& name)
{
    for (const OnlineAnswer& answer : answers) {
        if (answer.name == name)
            return answer;
    }
    // Static because the function returns a reference, and a local object would be gone by the
    // time the caller reads it.
    static const OnlineAnswer kMissing{"missing", "", {}, OnlineAnswer::Format::Json, "", ""};
    // ADD_FAILURE records the failure and carries on. The fatal FAIL cannot be used here, since it
    // returns without a value and this function has to return one.
    ADD_FAILURE() << "no sample answer " << name;
    return kMissing;
}

TEST(OnlineAnswersReadTest, EverySampleIsReadByItsReader)
{
    // The trailing answer name in each check tells which sample failed, as the loop itself gives
    // no other hint.
    for (const OnlineAnswer& answer : OnlineAnswers::All()) {
        if (answer.format == OnlineAnswer::Format::Json) {
            const SafeReferenceCountedPointer<JsonDocument> document = ReadJson(answer.body);
            // Fatal, because the next line dereferences the document. It also ends the loop, so
            // samples after an unreadable JSON one are not tried in that run.
            ASSERT_TRUE(document) << answer.name;
            EXPECT_TRUE(document->GetRoot().IsContainer()) << answer.name;
        } else {
            // The XML document is built directly, so bad input shows in IsValidXml and not as a
            // null pointer as it does with ReadJson.
            const SafeReferenceCountedPointer<XMLDocument> document(
                new XMLDocument(answer.body.data(), answer.body.size()));
            EXPECT_TRUE(document->IsValidXml()) << answer.name;
            EXPECT_TRUE(document->GetRootElement()) << answer.name;
        }
    }
}

TEST(OnlineAnswersReadTest, TimeboardRowsReadInAnswerOrder)
{
    const int rows = 100;
    // The second argument comes back as the EventId text: 77 here is the "77" checked after the
    // loop.
    const SafeReferenceCountedPointer<JsonDocument> document = ReadJson(OnlineAnswers::TimeboardJson(rows, 77));
    ASSERT_TRUE(document);
    const JsonNode& root = document->GetRoot();
    // The answer's root holds at least three elements, and the payload is the first of them. The
    // checks below read only that one.
    ASSERT_GE(root.GetSize(), 3u);
    const JsonNode* items = root.GetElement(0)->GetMember(L"Items");
    ASSERT_TRUE(items && items->IsContainer());
    // Fatal, so that the loop can index all hundred rows without running past the end.
    ASSERT_EQ(items->GetSize(), static_cast<uint32_t>(rows));
    for (int i = 0; i < rows; ++i) {
        const JsonNode* row = items->GetElement(static_cast<uint32_t>(i));
        ASSERT_TRUE(row) << i;
        EXPECT_EQ(row->GetMember(L"Gamertag")->GetText(), WideName(i)) << i;
        // Positions count from one while rows count from zero: row 0 has position 1 and row 99 has
        // position 100. Whole numbers this small are exact in a float, so plain equality holds.
        EXPECT_EQ(row->GetMember(L"Position")->GetNumber(), static_cast<float>(i + 1)) << i;
        // Just the third row, index 2, is expected to be marked. The comparison with i == 2 also
        // checks that the flag is false on the other rows.
        EXPECT_EQ(row->GetMember(L"IsPoster")->GetBoolean(), i == 2) << i;
        const JsonNode* comparison = row->GetMember(L"Comparison");
        ASSERT_TRUE(comparison && comparison->GetSize() == 1) << i;
        // The line break is one real newline character in the text that was read, not a backslash
        // followed by an n.
        EXPECT_EQ(comparison->GetElement(0)->GetMember(L"2LineHeading")->GetText(), qx::String(L"Best time\nof the week"));
        EXPECT_FALSE(comparison->GetElement(0)->GetMember(L"Value")->GetText().empty()) << i;
    }
    EXPECT_EQ(root.GetElement(0)->GetMember(L"EventId")->GetText(), qx::String(L"77"));
}

TEST(OnlineAnswersReadTest, FeedAndFriendsDataCarryTheirPayloadFirst)
{
    // Asks for three stories with two timeboard rows each, the sizes checked below.
    const SafeReferenceCountedPointer<JsonDocument> feed = ReadJson(OnlineAnswers::RecommendsJson(3, 2));
    ASSERT_TRUE(feed);
    const JsonNode* stories = feed->GetRoot().GetElement(0);
    ASSERT_TRUE(stories && stories->GetSize() == 3);
    for (uint32_t i = 0; i < 3; ++i) {
        const JsonNode* story = stories->GetElement(i);
        // Event ids run upward from 1001, so stories 0, 1 and 2 carry 1001, 1002 and 1003.
        EXPECT_EQ(story->GetMember(L"EventId")->GetNumber(), static_cast<float>(1001 + i)) << i;
        // This flag is text and not a boolean: stories 0 and 2 carry "0" and story 1 carries "1".
        EXPECT_EQ(story->GetMember(L"EventIsCop")->GetText(), qx::String(i % 2 ? L"1" : L"0")) << i;
        EXPECT_EQ(story->GetMember(L"Timeboard")->GetMember(L"Items")->GetSize(), 2u) << i;
    }

    const SafeReferenceCountedPointer<JsonDocument> friends = ReadJson(OnlineAnswers::FriendDataJson(6));
    ASSERT_TRUE(friends);
    const JsonNode* list = friends->GetRoot().GetElement(0);
    ASSERT_TRUE(list && list->GetSize() == 6);
    for (uint32_t i = 0; i < 6; ++i)
        EXPECT_EQ(list->GetElement(i)->GetMember(L"gamertag")->GetText(), WideName(static_cast<int>(i))) << i;
    // One node gives both forms of a number: the digits as written, "98000.7", and a float. The
    // cast to int drops the fraction, so the number reads as 98000 and is not rounded up to 98001.
    const JsonNode* fractional = list->GetElement(1)->GetMember(L"racerBounty");
    EXPECT_EQ(fractional->GetText(), qx::String(L"98000.7"));
    EXPECT_EQ(static_cast<int>(fractional->GetNumber()), 98000);
}

TEST(OnlineAnswersReadTest, FriendListMembersReadWithTheirIds)
{
    const int friends = 100;
    const std::string body = OnlineAnswers::FriendListXml(friends);
    const SafeReferenceCountedPointer<XMLDocument> document(new XMLDocument(body.data(), body.size()));
    ASSERT_TRUE(document->IsValidXml());
    // The path starts below the root element, so the root's own name is not part of it. Each slash
    // goes one level deeper.
    const SafeReferenceCountedPointer<XMLElement> members =
        document->GetRootElement()->FindChild("listmembersvector/listmembers/listmemberinfovector");
    ASSERT_TRUE(members);
    // The child count has to match before the loop, since the loop runs to the count it finds and
    // would pass over a short list without complaint.
    ASSERT_EQ(members->GetChildCount(), static_cast<unsigned>(friends));
    for (unsigned i = 0; i < members->GetChildCount(); ++i) {
        const SafeReferenceCountedPointer<XMLElement> member = members->GetChild(i);
        EXPECT_EQ(Value(member, "listmemberid/personaname"), OnlineAnswers::PlayerName(static_cast<int>(i))) << i;
        // Reset for each member, so a lookup that fails cannot pass on the id left by the member
        // before.
        long long id = 0;
        EXPECT_TRUE(member->FindValue("listmemberid/corvidid", id)) << i;
        EXPECT_EQ(id, OnlineAnswers::PlayerId(static_cast<int>(i))) << i;
    }
}

TEST(OnlineAnswersReadTest, AccountAnswersGiveWhatEachCommandLooksUp)
{
    // The value is a std::string because several rows take it from a temporary, such as
    // PlayerName(2) or to_string. A plain pointer into one of those would dangle once the table is
    // built.
    struct Lookup {
        const char* answer;
        const char* path;
        std::string value;
    };
    const std::string racer0 = OnlineAnswers::PlayerName(0);
    // Besides plain element paths, the rows cover the special forms: "@key" as the last step reads
    // an attribute, and an empty path reads the text of the root element itself, "accepted" for
    // the game report. The attribute map also has an entry with key 720897, yet the path through
    // entry is expected to give 720896.
    const Lookup lookups[] = {
        {"account.authentication/expressLogin", "pclogintoken", "LOGIN-TOKEN-0001"},
        {"account.authentication/expressLogin", "sessioninfo/sessionkey", "SESSION-KEY-0001"},
        {"account.authentication/expressLogin", "sessioninfo/email", "ann@example.com"},
        {"account.authentication/expressLogin", "sessioninfo/corviduserid", "2000000001"},
        {"account.authentication/expressLogin", "errorName", "<none>"},
        {"account.authentication/silentLogin", "sessioninfo/personadetails/displayname", racer0},
        {"account.authentication/loginPersona", "userid", "3000000001"},
        {"account.authentication/loginPersona", "personadetails/personaid", std::to_string(OnlineAnswers::PlayerId(0))},
        {"account.authentication/createPersona", "displayname", OnlineAnswers::PlayerName(2)},
        {"account.authentication/listPersonas", "list/persona/displayname", racer0},
        {"account.usersessions/lookupUser", "userinfo/name", OnlineAnswers::PlayerName(3)},
        {"account.associationlists/addUsersToList", "listmemberinfovector/listmemberinfo/listmemberid/corvidid",
         std::to_string(OnlineAnswers::PlayerId(3))},
        {"account.associationlists/removeUsersFromList", "removedlistmemberidvector/listmemberid/personaname",
         OnlineAnswers::PlayerName(3)},
        {"account.messaging/sendMessage", "messageid", "17"},
        {"account.messaging/getMessages", "messages/message/payload/attrmap/entry/@key", "720896"},
        {"account.messaging/purgeMessages", "count", "1"},
        {"account.gamereporting/submitOfflineGameReport", "", "accepted"},
        {"account.error", "errorName", "AUTH_ERR_INVALID_PASSWORD"},
    };
    // Kept in a local for the whole test, because Answer hands out references into it.
    const std::vector<OnlineAnswer> answers = OnlineAnswers::Xml();
    for (const Lookup& lookup : lookups) {
        const OnlineAnswer& answer = Answer(answers, lookup.answer);
        // The document is parsed afresh for each row, even where several rows look into the same
        // answer, so no row depends on an earlier lookup.
        const SafeReferenceCountedPointer<XMLDocument> document(new XMLDocument(answer.body.data(), answer.body.size()));
        ASSERT_TRUE(document->IsValidXml()) << lookup.answer;
        EXPECT_EQ(Value(document->GetRootElement(), lookup.path), lookup.value) << lookup.answer << " " << lookup.path;
    }

    // The friend request's sender, read from the attribute map by key.
    const OnlineAnswer& inbox = Answer(answers, "account.messaging/getMessages");
    const SafeReferenceCountedPointer<XMLDocument> document(new XMLDocument(inbox.body.data(), inbox.body.size()));
    const SafeReferenceCountedPointer<XMLElement> map =
        document->GetRootElement()->FindChild("messages/message/payload/attrmap");
    ASSERT_TRUE(map);
    std::string name;
    long long id = 0;
    // Entries are told apart by their key and not by their place in the map, so their order does
    // not matter to this part.
    for (const auto& entry : map->GetChildren()) {
        // An entry without the attribute may give a null key, hence the test before each
        // comparison.
        const auto key = entry->GetAttribute("key");
        if (key && key->Equals("720897"))
            name = entry->GetText()->ToUTF8();
        if (key && key->Equals("720896")) {
            // With an empty path, FindValue converts the entry's own text to a number.
            EXPECT_TRUE(entry->FindValue("", id));
        }
    }
    EXPECT_EQ(name, OnlineAnswers::PlayerName(1));
    EXPECT_EQ(id, OnlineAnswers::PlayerId(1));
}

}  // namespace
