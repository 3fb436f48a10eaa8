#pragma once
// Track scene files for the track components' tests, written record by
// record over SbObjectBuilder as the scene format lays them out:
//   root {"asset": Asset {"data": {"actors": [actor...]}}}
//   actor: Actor {"name", "children": [actor...], "components": [record...]}
// A component record is a structured record named by its component type;
// nested objects (nodes, vectors, references) are unstructured bags.
//
//   SceneRecord spline("TrackSplineComponent");
//   spline.Float("Length", 100).Objects("NodesStructs", {SceneRecord().Float("StartDistance", 0)});
//   const std::string file = TrackSceneBuilder::Scene({{"track", {spline}, {}}});

#include <cstdint>
#include <string>
#include <vector>

#include "support/SbObjectBuilder.h"

namespace support {

class SceneRecord {
public:
    // An empty type makes an unstructured bag.
    explicit SceneRecord(const std::string& type = std::string()) : m_Type(type) {}

    SceneRecord& Float(const std::string& key, float value);
    SceneRecord& Int(const std::string& key, int32_t value);
    SceneRecord& String(const std::string& key, const std::string& value);
    SceneRecord& Object(const std::string& key, const SceneRecord& value);
    SceneRecord& Objects(const std::string& key, const std::vector<SceneRecord>& values);
    // {"X", "Y", "Z"} floats.
    SceneRecord& Vector(const std::string& key, float x, float y, float z);
    // A component reference {"path": path}, and an array of them.
    SceneRecord& Reference(const std::string& key, const std::string& path);
    SceneRecord& References(const std::string& key, const std::vector<std::string>& paths);

    int Write(SbObjectBuilder& db) const;

private:
    enum Kind { kFloat, kInt, kString, kObjects, kSingleObject };
    struct Field {
        std::string key;
        Kind kind;
        float number;
        int32_t integer;
        std::string text;
        std::vector<SceneRecord> objects;
    };

    std::string m_Type;
    std::vector<Field> m_Fields;
};

struct SceneActor {
    std::string name;
    std::vector<SceneRecord> components;
    std::vector<SceneActor> children;
};

class TrackSceneBuilder {
public:
    static std::string Scene(const std::vector<SceneActor>& actors);

    // One element of a spline's "NodesStructs" at (x, 0, z), its tangent
    // along X.
    static SceneRecord SplineNode(float start, float length, float x, float z, float cornerRadius = 0.0f);
};

}  // namespace support
