#pragma once
// The friends' side of the stand-in online services, over the account and
// comparison routes of one loopback server: friends of each other, friend
// requests waiting, the friends' bounties (the comparison service's friends'
// data) and the stories of the recommendations feed, each story with the
// wall of its event. The data are added first; Publish makes the
// comparison routes answer the friends' data and the feed from them.
//
//     support::FriendRoutes friends(account, comparison);
//     friends.AddFriends(ann, cid);
//     friends.AddRequest(bob, ann);
//     friends.SetBounties("Cid", 250000, 1500);
//     friends.AddStory({"Cid beat your time", "Friend activity", "1:02.50 vs 1:03.10", 2000001, false,
//                       {{"Cid", 3, 62500}, {"Ann", 1, 63100}}});
//     friends.Publish();
//
// Names and texts are sent as JSON strings, escaped, whatever they hold.
// Threads: the adders and Publish on one thread; the routes answer on the
// server's threads under their own locks.

#include <cstdint>
#include <string>
#include <vector>

namespace support {

class AccountRoutes;
class ComparisonRoutes;

class FriendRoutes {
public:
    // A row of a story's wall: the player, the vehicle's service id and the
    // result in milliseconds (shown as the row's value).
    struct WallRow {
        std::string player;
        int vehicle = 0;
        int milliseconds = 0;
    };
    struct Story {
        std::string headline;
        std::string reason;
        std::string compare;
        int32_t eventID = 0;
        bool cop = false;
        std::vector<WallRow> wall;
    };

    // Both must outlive this object.
    FriendRoutes(AccountRoutes& account, ComparisonRoutes& comparison);

    void AddFriends(int64_t personaA, int64_t personaB);
    // A request from `fromPersona` waiting for `toPersona`.
    void AddRequest(int64_t fromPersona, int64_t toPersona);
    // The named friend's bounties in the friends' data.
    void SetBounties(const std::string& name, int32_t cop, int32_t racer);
    void AddStory(const Story& story);
    // The friends' data and the feed answered from what was added.
    void Publish();

    // The answers Publish gives, for tests of their shape.
    std::string FriendDataJson() const;
    std::string RecommendsJson() const;
    // A JSON string literal of the text (quotes included).
    static std::string Quote(const std::string& text);

private:
    struct Bounty {
        std::string name;
        int32_t cop;
        int32_t racer;
    };
    AccountRoutes& m_Account;
    ComparisonRoutes& m_Comparison;
    std::vector<Bounty> m_Bounties;
    std::vector<Story> m_Stories;
};

}  // namespace support
