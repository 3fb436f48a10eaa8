#pragma once
// The headless script that logs in with the stand-in services' seeded
// account (fake-online --seeded), opens the friends list (the friend with
// his ranks, the waiting request with its accept and decline buttons),
// kept as the snapshot "friends", and then the recommendations feed with
// its stories, kept as "recommends".

#include <string>

namespace samplecontent {

extern const char kSampleFriendsListScriptPath[];

std::string MakeSampleFriendsListScript();

}  // namespace samplecontent
