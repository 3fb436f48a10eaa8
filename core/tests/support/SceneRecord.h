#pragma once
// One record of a scene or prefab database, written over SbObjectBuilder:
// a structured record named by its component type, or (with an empty type)
// an unstructured bag, as nested objects and array elements are. Fields
// stay in the order given.
//
//   SceneRecord spline("TrackSplineComponent");
//   spline.Float("Length", 100).Objects("NodesStructs", {SceneRecord().Float("StartDistance", 0)});
//   const int index = spline.Write(db);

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
    // Also for flags and 8-bit channels: the typed reads convert an Int32.
    SceneRecord& Int(const std::string& key, int32_t value);
    SceneRecord& String(const std::string& key, const std::string& value);
    SceneRecord& Object(const std::string& key, const SceneRecord& value);
    SceneRecord& Objects(const std::string& key, const std::vector<SceneRecord>& values);
    // {"X", "Y", "Z"} floats.
    SceneRecord& Vector(const std::string& key, float x, float y, float z);
    // A component reference {"path": path}, and an array of them.
    SceneRecord& Reference(const std::string& key, const std::string& path);
    SceneRecord& References(const std::string& key, const std::vector<std::string>& paths);
    // A content list: an array of {"Filename": name}.
    SceneRecord& Filenames(const std::string& key, const std::vector<std::string>& names);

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

}  // namespace support
