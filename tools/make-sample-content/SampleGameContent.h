#pragma once
// The sample game content that the program's start-up reads: the game
// description with both careers, their ranks, tiers, events and cars, and
// the quick-race and two-player event lists, each a prefab file
// (PrefabFile.h) below "published". A prefab's id is its file name.
//
//   published/game/game.prefabs.sb                GameDescriptionComponent
//   published/careers/career_cop.prefabs.sb       CareerDescriptionComponent
//   published/careers/career_racer.prefabs.sb     (cop ranks, tiers, cars)
//   published/ranks/<rank>.prefabs.sb             RankDescriptionComponent
//   published/tiers/<tier>.prefabs.sb             TierDescriptionComponent
//   published/event/<event>.prefabs.sb            RaceDescriptionComponent
//   published/cars/<car>.prefabs.sb               CarDescriptionComponent
//   published/quickrace/quickrace.prefabs.sb      QuickRaceEventsDescriptionComponent
//   published/multiplayer/multiplayer.prefabs.sb  MultiplayerEventsDescriptionComponent
//   published/racetypes/<type word>.prefabs.sb    the mode's race component
//
// Each career's first event is its tutorial race, on the track the loader
// races a pending tutorial on ("/published/tracks/mountain_07.scene.sb",
// from its "checkline0"); every other event is driven on the race kit's
// oval (SampleRaceKit.h) from its "start_finish". All are in the dusk
// variant ("/published/environments/dusk.prefabs.sb"); an event's race type
// names the prefab "/published/racetypes/<type word>.prefabs.sb" of its
// mode, and its file carries beside its RaceDescriptionComponent what that
// mode reads, built as the race kit's events of the mode build it: the
// start line's name and the chase's opponent ("interceptor"), the start
// and finish lines and the Sirenrun description ("sirenrun"), the road
// race's lines, laps, opponents and grid ("roadrace", "apb",
// "eliminator"), the multi-takedown's racers ("crackdown"), the time
// attack over "course4" ("timeattack") and the speed trap with its cop over
// "course3" ("speedtrap"); the last two are each about a lap long.
//
// Every text the content names (rank titles, tier names, race names, car
// makers and models) is an id of the sample string tables
// (SampleStringTable.h).

#include <string>
#include <vector>

namespace samplecontent {

struct SampleContentFile {
    // Below the resource folder ("published/game/game.prefabs.sb").
    std::string m_Path;
    std::string m_Bytes;
};

// Every prefab file of the content, in a fixed order; empty when one cannot
// be made.
std::vector<SampleContentFile> MakeSampleGameContent();

// Every event id of both careers, the police career's first, each in its
// tiers' order.
std::vector<std::wstring> GetSampleCareerEventIds();

}  // namespace samplecontent
