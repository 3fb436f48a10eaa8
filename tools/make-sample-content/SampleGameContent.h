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
//
// Each career's first event is its tutorial race. Every event is driven on
// the sample oval ("/published/tracks/oval.scene.sb") in the dusk variant
// ("/published/environments/dusk.prefabs.sb"); its race type names the
// mode's prefab "/published/racetypes/<type word>.prefabs.sb".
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

}  // namespace samplecontent
