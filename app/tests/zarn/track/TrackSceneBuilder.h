#pragma once
// Track scene files for the track components' tests, written record by
// record over SbObjectBuilder as the scene format lays them out:
//   root {"asset": Asset {"data": {"actors": [actor...]}}}
//   actor: Actor {"name", "children": [actor...], "components": [record...]}
// A component record is a SceneRecord: structured, named by its component
// type; nested objects (nodes, vectors, references) are unstructured bags.
//
//   SceneRecord spline("TrackSplineComponent");
//   spline.Float("Length", 100).Objects("NodesStructs", {SceneRecord().Float("StartDistance", 0)});
//   const std::string file = TrackSceneBuilder::Scene({{"track", {spline}, {}}});

#include <cstdint>
#include <string>
#include <vector>

#include "support/SbObjectBuilder.h"
#include "support/SceneRecord.h"

namespace support {

struct SceneActor {
    std::string name;
    std::vector<SceneRecord> components;
    std::vector<SceneActor> children;
};

class TrackSceneBuilder {
public:
    static std::string Scene(const std::vector<SceneActor>& actors);
    // A prefab file of one prefab whose actor tree is root, as environment
    // variants are stored:
    //   root {"asset": PrefabAsset {"children": [Prefab {"name", "data": actor}]}}
    static std::string Prefab(const SceneActor& root, const std::string& prefabName = "root");

    // One element of a spline's "NodesStructs" at (x, 0, z), its tangent
    // along X.
    static SceneRecord SplineNode(float start, float length, float x, float z, float cornerRadius = 0.0f);
    // A path-node actor "name" of the path at "/path" whose straight
    // spline (the actor's own) runs along +X from (start, 0, 0) over path
    // distances start .. start + length; next and previous are the paths of
    // the neighbouring nodes, or empty.
    static SceneActor StraightPathNode(const std::string& name, const std::string& path, float start, float length,
                                       const std::string& next, const std::string& previous);
};

}  // namespace support
