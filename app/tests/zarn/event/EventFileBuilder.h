#pragma once
// The files an event is made of, written from the prefab format's record
// layout over SbObjectBuilder and ContentPrefabBuilder (never through our
// own writers), each the prefab "root" of its file:
//
//   event:         root  RaceDescriptionComponent {"TrackFilename",
//                        "EnvironmentVariantFilename", "RaceTypeFilename", ...},
//                        StartLineName, FinishLineName, <Mode>DescriptionComponent
//   race type:     root  <Mode>Component {"IntroState": ref, ...}, StartingGrid, Opponents
//                    intro   CinematicStateComponent
//                    outro   CinematicStateComponent, EscapeCarCinematicComponent
//   environment:   root  EnvironmentVariantComponent {"TextureReplacements": [...],
//                        "FogReplacement": ref, ...}, FogComponent
//
//   const std::string event = EventFileBuilder::Event(
//       EventFileBuilder::Description("RoadRace", {track, variant, raceType}));

#include <string>
#include <vector>

#include "support/SceneRecord.h"

namespace eventtest {

class EventFileBuilder {
public:
    // The file names an event description names.
    struct Files {
        std::string track;
        std::string variant;
        std::string raceType;
    };

    // The modes, each with a race component "<mode>Component" and, but for
    // "Eliminator", a description "<mode>DescriptionComponent" of its own.
    static const std::vector<std::string>& Modes();

    // The records of the mode's event: the race description with the
    // files, a race name, rewards, traffic and gadgets; the start and finish
    // line names; the mode's own description with its keys, for a mode
    // that has one.
    static std::vector<support::SceneRecord> Description(const std::string& mode, const Files& files);
    static std::string Event(const std::vector<support::SceneRecord>& records);
    // The race type of the mode: its race component on the root, referring
    // to its intro and outro states on the child actors.
    static std::string RaceType(const std::string& mode);
    // An environment variant with two texture replacements, its fog on the
    // root, both environment maps at envMapFile, lights and tags.
    static std::string Variant(const std::string& envMapFile);
};

}  // namespace eventtest
