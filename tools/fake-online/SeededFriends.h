#pragma once
// The friends' side of the seeded stand-in services: the friends' bounties
// that the comparison service reports (Bo's) and the recommendations feed
// of the seeded player, two stories about the seeded events, each with the
// event's wall, so that the friends list shows its ranks and a story opens
// its wall in a headless run.
//
// Threads: before the server answers.

#include <cstdint>

namespace support {
class AccountRoutes;
class ComparisonRoutes;
}  // namespace support

namespace fakeonline {

// Bo's bounties in the friends' data.
constexpr int32_t kSeededBoCopBounty = 250000;
constexpr int32_t kSeededBoRacerBounty = 120000;

void SeedFriends(support::AccountRoutes& accounts, support::ComparisonRoutes& comparison);

}  // namespace fakeonline
