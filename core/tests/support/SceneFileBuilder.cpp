/*
 * Turns trees of actor, component and prefab structs into database records, depth first: a
 * parent's record is created before its children's, and the children's object indices are gathered
 * before the array that holds them is added. Scene and Prefabs each start a fresh builder, hang
 * the asset record under the root and return the finished bytes as text. The Write methods add to
 * the caller's builder, so the index they return has meaning only there.
 */
#include "support/SceneFileBuilder.h"

namespace support {

int SceneFileBuilder::WriteComponent(SbObjectBuilder& db, const ComponentRecord& component)
{
    const int record = db.Record(component.type);
    for (const auto& s : component.strings)
        db.String(record, s.first, s.second);
    for (const auto& i : component.ints)
        db.Int(record, i.first, i.second);
    // Each reference gets a bag of its own, even when two of them name the same path.
    for (const auto& r : component.references) {
        const int reference = db.Bag();
        db.String(reference, "path", r.second);
        db.Ref(record, r.first, reference);
    }
    return record;
}

int SceneFileBuilder::WriteActor(SbObjectBuilder& db, const ActorRecord& actor)
{
    const int record = db.Record("Actor");
    if (!actor.name.empty())
        db.String(record, "name", actor.name);
    if (!actor.prefab.empty())
        db.String(record, "prefab", actor.prefab);
    if (!actor.children.empty()) {
        std::vector<int> children;
        for (const ActorRecord& child : actor.children)
            children.push_back(WriteActor(db, child));
        db.Ref(record, "children", db.Array(children));
    }
    if (!actor.components.empty()) {
        std::vector<int> components;
        for (const ComponentRecord& component : actor.components)
            components.push_back(WriteComponent(db, component));
        db.Ref(record, "components", db.Array(components));
    }
    return record;
}

int SceneFileBuilder::WritePrefab(SbObjectBuilder& db, const PrefabRecord& prefab)
{
    const int record = db.Record("Prefab");
    // Written even when empty, unlike an actor's name.
    db.String(record, "name", prefab.name);
    // A default-constructed data still yields an "Actor" record without fields; only omitData
    // drops the key.
    if (!prefab.omitData)
        db.Ref(record, "data", WriteActor(db, prefab.data));
    if (!prefab.children.empty()) {
        std::vector<int> children;
        for (const PrefabRecord& child : prefab.children)
            children.push_back(WritePrefab(db, child));
        db.Ref(record, "children", db.Array(children));
    }
    return record;
}

std::string SceneFileBuilder::Scene(const std::vector<ActorRecord>& actors, const std::string& assetType)
{
    SbObjectBuilder db;
    const int asset = db.Record(assetType);
    db.Ref(SbObjectBuilder::kRoot, "asset", asset);
    const int data = db.Bag();
    db.Ref(asset, "data", data);
    std::vector<int> records;
    for (const ActorRecord& actor : actors)
        records.push_back(WriteActor(db, actor));
    // An empty scene still gets the key, with an array of no elements, whereas an actor's empty
    // child list gets no key.
    db.Ref(data, "actors", db.Array(records));
    return db.BuildString();
}

std::string SceneFileBuilder::Prefabs(const std::vector<PrefabRecord>& prefabs, const std::string& assetType)
{
    SbObjectBuilder db;
    const int asset = db.Record(assetType);
    db.Ref(SbObjectBuilder::kRoot, "asset", asset);
    std::vector<int> records;
    for (const PrefabRecord& prefab : prefabs)
        records.push_back(WritePrefab(db, prefab));
    db.Ref(asset, "children", db.Array(records));
    return db.BuildString();
}

}  // namespace support
