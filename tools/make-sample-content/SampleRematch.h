#pragma once
// A two-player race of two paced programs to its end and past it (the
// host's and the joiner's scripts, run side by side): the lobby's meeting,
// the tutorial marked done (as on a device played before), both ready, the
// race with the automatic driver at each wheel and every
// car's position traced ten times a second of the race clock, the results
// and the career results; both choose the rematch, race again, and after
// the second race the host goes back to the lobby, which the joiner is told
// of and follows.
//
// Snapshots: rematch_prompt_host, rematch_prompt_join (the post-race
// question), rematch_returned_join (the host went back to the lobby),
// rematch_lobby_host and rematch_lobby_join (both in the lobby again).

#include <string>

namespace samplecontent {

extern const char kSampleRematchHostScriptPath[];  // "scripts/multiplayer_rematch_host.script"
extern const char kSampleRematchJoinScriptPath[];  // "scripts/multiplayer_rematch_join.script"
std::string MakeSampleRematchHostScript();
std::string MakeSampleRematchJoinScript();

}  // namespace samplecontent
