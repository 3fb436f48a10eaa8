#pragma once
// The headless script that logs in with the stand-in services' seeded
// account (fake-online --seeded) and opens the Timeboard wall of the first
// police event, kept as the snapshot "timeboard".

#include <string>

namespace samplecontent {

extern const char kSampleFriendsTimeboardScriptPath[];

std::string MakeSampleFriendsTimeboardScript();
// The steps of those scripts from the start to the hub, logged in with the
// seeded account (frames 0 to 211).
std::string MakeSampleFriendsLoginSteps();

}  // namespace samplecontent
