/*
 * Fills the friends' data through a FriendRoutes object that lives only for this call: Bo's
 * bounties, then two stories that share one wall, and Publish last, once everything is added.
 */
#include "SeededFriends.h"

#include <vector>

#include "support/AccountRoutes.h"
#include "support/ComparisonRoutes.h"
#include "support/FriendRoutes.h"

namespace fakeonline {

void SeedFriends(support::AccountRoutes& accounts, support::ComparisonRoutes& comparison)
{
    support::FriendRoutes friends(accounts, comparison);
    friends.SetBounties("Bo", kSeededBoCopBounty, kSeededBoRacerBounty);
    // The walls as the seeded timeboards hold them, best first.
    const std::vector<support::FriendRoutes::WallRow> wall = {
        {"Ann", 383627, 62350}, {"Bo", 172714, 64100}, {"Cy", 118530, 69870}};
    // 64100 - 62350 is 1750 ms, the 1.75 s of the headline, so the story's texts change together
    // with the wall's times.
    friends.AddStory({"Bo is 1.75 s behind you", "Friend activity", "1:02.35 vs 1:04.10", 2000001, true, wall});
    friends.AddStory({"Cy raced your event", "New time", "", 2000002, true, wall});
    friends.Publish();
}

}  // namespace fakeonline
