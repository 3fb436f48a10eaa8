#pragma once
// Scene and prefab databases as the loaders read them, written record by
// record with SbObjectBuilder:
//   scene:   root {"asset": Asset {"data": {"actors": [actor...]}}}
//   prefabs: root {"asset": {"children": [prefab...]}}
//   actor:   {"name", "prefab", "children": [actor...], "components": [component...]}
//   prefab:  {"name", "data": actor, "children": [prefab...]}
// A component record's type is its component type name; an empty text or
// list is left out of its record, as data without the key would be.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "support/SbObjectBuilder.h"

namespace support {

struct ComponentRecord {
    std::string type;
    std::vector<std::pair<std::string, std::string>> strings;
    std::vector<std::pair<std::string, int32_t>> ints;
    // Key and actor path: each becomes a reference record {"path": path}.
    std::vector<std::pair<std::string, std::string>> references;
};

struct ActorRecord {
    std::string name;
    std::string prefab;
    std::vector<ComponentRecord> components;
    std::vector<ActorRecord> children;
};

struct PrefabRecord {
    std::string name;
    ActorRecord data;
    std::vector<PrefabRecord> children;
    // No "data" key at all.
    bool omitData = false;
};

class SceneFileBuilder {
public:
    static std::string Scene(const std::vector<ActorRecord>& actors, const std::string& assetType = "Asset");
    static std::string Prefabs(const std::vector<PrefabRecord>& prefabs, const std::string& assetType = "PrefabAsset");

    // The records alone, for files assembled by hand; each returns the
    // record's object index.
    static int WriteActor(SbObjectBuilder& db, const ActorRecord& actor);
    static int WriteComponent(SbObjectBuilder& db, const ComponentRecord& component);
    static int WritePrefab(SbObjectBuilder& db, const PrefabRecord& prefab);
};

}  // namespace support
