#pragma once
// Description prefab files as the content loaders read them: one prefab
// "root" whose actor "root" carries structured component records, written
// over SbObjectBuilder as the prefab format lays them out:
//   root {"asset": PrefabAsset {"children": [Prefab {"name": "root",
//         "data": Actor {"name": "root", "components": [record...]}}]}}
// Component records are SceneRecords.
//
//   SceneRecord rank("RankDescriptionComponent");
//   rank.String("RankTitle", "RANK_1").Int("CareerPointsRequired", 500);
//   files.AddFile(L"/published/ranks/rank1.prefabs.sb", ContentPrefabBuilder::Prefab({rank}));

#include <string>
#include <vector>

#include "support/SceneRecord.h"

namespace support {

class ContentPrefabBuilder {
public:
    // The components on the root actor of prefab "root"; prefabName names
    // the prefab otherwise (a file without "root").
    static std::string Prefab(const std::vector<SceneRecord>& components, const std::string& prefabName = "root");
};

}  // namespace support
