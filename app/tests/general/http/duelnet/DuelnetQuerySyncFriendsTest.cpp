/*
 * Tests the upload of the friend list: the text of the body, the POST that carries it, and a body
 * too long to send. The body is built by a static function, so joining and encoding are checked
 * without a server. The other two tests run the query against the loopback rig.
 */
#include "general/http/duelnet/DuelnetQuerySyncFriends.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ComparisonQueryRig.h"

namespace {

using comparisontest::ComparisonQueryRig;
using comparisontest::Utf8;
using general::http::HTTPQuery;
using general::http::corvid::FriendDetails;
using general::http::corvid::PersonaDetails;
using general::http::duelnet::DuelnetQuerySyncFriends;
namespace HTTPRequestError = general::http::HTTPRequestError;

using FriendList = std::vector<boost::shared_ptr<FriendDetails>>;

// One friend per name, in order, with the index as the persona's number. An empty name still makes
// an entry, which the comma cases need.
FriendList Friends(const std::vector<qx::String>& names)
{
    FriendList list;
    for (size_t i = 0; i < names.size(); ++i)
        list.push_back(boost::shared_ptr<FriendDetails>(new FriendDetails(
            boost::shared_ptr<PersonaDetails>(new PersonaDetails(names[i], static_cast<int64_t>(i))),
            general::http::corvid::FRIEND_STATE_FRIEND)));
    return list;
}

TEST(DuelnetQuerySyncFriendsTest, NamesAreJoinedWithCommasAndEncodedOneByOne)
{
    struct Case {
        const char* name;
        FriendList friends;
        const char* list;
    };
    // The list becomes A, a null FriendDetails pointer, B; the hole must keep its place as an
    // empty name.
    FriendList withHoles = Friends({L"A", L"B"});
    withHoles.insert(withHoles.begin() + 1, boost::shared_ptr<FriendDetails>());
    // A comma goes in only once the list has text: an empty name in the middle gives A,,B%26C, but
    // one at the front leaves no mark. Commas inside names become %2C, so they cannot be taken for
    // separators. Characters beyond ASCII are encoded as their UTF-8 bytes: 0xEB gives %C3%AB.
    const Case cases[] = {
        {"no friends", Friends({}), ""},
        {"one", Friends({L"A"}), "A"},
        {"two", Friends({L"A", L"B"}), "A,B"},
        {"empty name in the middle", Friends({L"A", L"", L"B&C"}), "A,,B%26C"},
        {"empty name at the front", Friends({L"", L"A"}), "A"},
        {"separators inside names", Friends({L"a,b", L"c=d e"}), "a%2Cb,c%3Dd%20e"},
        {"beyond ASCII", Friends({qx::String{L'Z', L'o', wchar_t(0xEB)}}), "Zo%C3%AB"},
        {"an entry without a persona", withHoles, "A,,B"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(std::string("type=full_list&friends_list=") + c.list,
                  Utf8(DuelnetQuerySyncFriends::BuildFriendListBody(c.friends)))
            << c.name;
}

TEST(DuelnetQuerySyncFriendsTest, TheListIsPostedToTheUploadScript)
{
    ComparisonQueryRig rig;
    FriendList friends = Friends({L"A", L"", L"B&C"});
    auto query = std::make_shared<DuelnetQuerySyncFriends>(L"K", friends);
    // The query keeps its own copy of the list.
    friends.clear();
    ASSERT_TRUE(ComparisonQueryRig::Run(query));
    EXPECT_EQ(HTTPQuery::kSucceeded, query->GetResult());
    const auto requests = rig.Server().Requests();
    ASSERT_EQ(1u, requests.size());
    EXPECT_EQ("POST", requests[0].method);
    EXPECT_EQ("/game/friend_upload.php?language=en&platform=ios&version=051&session=K", requests[0].target);
    EXPECT_EQ("type=full_list&friends_list=A,,B%26C", requests[0].body);
    EXPECT_EQ(0u, rig.Stamps());
}

TEST(DuelnetQuerySyncFriendsTest, AListPastTheBodyLimitFailsUnsent)
{
    ComparisonQueryRig rig;
    // 400 names of 30 characters: about 12 KB of body.
    std::vector<qx::String> names(400, qx::String(30, L'n'));
    auto query = std::make_shared<DuelnetQuerySyncFriends>(L"K", Friends(names));
    ASSERT_TRUE(ComparisonQueryRig::Run(query));
    // Run returns true because the query starts and ends; the failure is in its result. A refused
    // transfer has the same code, so the empty request log is what shows that nothing was sent.
    EXPECT_EQ(HTTPQuery::kFailed, query->GetResult());
    EXPECT_EQ(HTTPRequestError::kRequestFailed, query->GetErrorCode());
    EXPECT_TRUE(rig.Server().Requests().empty());
}

}  // namespace
