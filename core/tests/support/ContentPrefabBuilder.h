#pragma once
// Description prefab files as the content loaders read them: one prefab
// "root" whose actor "root" carries structured component records, written
// over SbObjectBuilder as the prefab format lays them out:
//   root {"asset": PrefabAsset {"children": [Prefab {"name": "root",
//         "data": Actor {"name": "root", "components": [record...]}}]}}
// A record is a structured record named by its component type; nested
// objects and the elements of object arrays are unstructured bags.
//
//   ContentRecord rank("RankDescriptionComponent");
//   rank.String("RankTitle", "RANK_1").Int("CareerPointsRequired", 500);
//   files.AddFile(L"/published/ranks/rank1.prefabs.sb", ContentPrefabBuilder::Prefab({rank}));

#include <cstdint>
#include <string>
#include <vector>

#include "support/SbObjectBuilder.h"

namespace support {

class ContentRecord {
public:
    // An empty type makes an unstructured bag.
    explicit ContentRecord(const std::string& type = std::string()) : m_Type(type) {}

    ContentRecord& Float(const std::string& key, float value);
    // Flags and 8-bit channels are stored as Int32, which the typed reads
    // convert.
    ContentRecord& Int(const std::string& key, int32_t value);
    ContentRecord& String(const std::string& key, const std::string& value);
    ContentRecord& Object(const std::string& key, const ContentRecord& value);
    ContentRecord& Objects(const std::string& key, const std::vector<ContentRecord>& values);
    // The content lists' form: an array of {"Filename": name}.
    ContentRecord& Filenames(const std::string& key, const std::vector<std::string>& names);

    int Write(SbObjectBuilder& db) const;

private:
    enum Kind { kFloat, kInt, kString, kObject, kObjects };
    struct Field {
        std::string key;
        Kind kind;
        float number;
        int32_t integer;
        std::string text;
        std::vector<ContentRecord> objects;
    };

    std::string m_Type;
    std::vector<Field> m_Fields;
};

class ContentPrefabBuilder {
public:
    // The components on the root actor of prefab "root"; prefabName names
    // the prefab otherwise (a file without "root").
    static std::string Prefab(const std::vector<ContentRecord>& components, const std::string& prefabName = "root");
};

}  // namespace support
