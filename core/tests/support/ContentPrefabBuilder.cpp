/*
 * Builds a one-prefab file in a single SbObjectBuilder. The components write their own records
 * first, then the actor, prefab and asset are linked by the record indices the builder returns,
 * until the root reaches them all.
 */
#include "support/ContentPrefabBuilder.h"

namespace support {

std::string ContentPrefabBuilder::Prefab(const std::vector<SceneRecord>& components, const std::string& prefabName)
{
    SbObjectBuilder db;
    const int asset = db.Record("PrefabAsset");
    db.Ref(SbObjectBuilder::kRoot, "asset", asset);
    const int actor = db.Record("Actor");
    db.String(actor, "name", "root");
    std::vector<int> records;
    for (const SceneRecord& component : components)
        records.push_back(component.Write(db));
    db.Ref(actor, "components", db.Array(records));
    const int prefab = db.Record("Prefab");
    db.String(prefab, "name", prefabName);
    db.Ref(prefab, "data", actor);
    db.Ref(asset, "children", db.Array({prefab}));
    return db.BuildString();
}

}  // namespace support
