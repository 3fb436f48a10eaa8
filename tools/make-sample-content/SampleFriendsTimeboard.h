#pragma once
// The headless script that logs in with the stand-in services' seeded
// account (fake-online --seeded) and opens the Timeboard wall of the first
// police event, kept as the snapshot "timeboard".

#include <string>

namespace samplecontent {

extern const char kSampleFriendsTimeboardScriptPath[];

std::string MakeSampleFriendsTimeboardScript();

}  // namespace samplecontent
