/*
 * Writes test scenes and prefabs by turning a tree of SceneActor values into records of an
 * SbObjectBuilder and returning the file as a string. Scene and Prefab set up their own outer
 * records and hand the actors to WriteActor, which recurses through the children; the remaining
 * helpers prepare component records to put into such a tree. Records are referred to by the number
 * the builder returns, so a child is written before the array that lists it.
 */
#include "TrackSceneBuilder.h"

namespace support {

namespace {

int WriteActor(SbObjectBuilder& db, const SceneActor& actor)
{
    const int record = db.Record("Actor");
    db.String(record, "name", actor.name);
    // The key is left out when the list is empty, so a reader finds no "children" rather than an
    // empty array.
    if (!actor.children.empty()) {
        std::vector<int> children;
        for (const SceneActor& child : actor.children)
            children.push_back(WriteActor(db, child));
        db.Ref(record, "children", db.Array(children));
    }
    if (!actor.components.empty()) {
        std::vector<int> components;
        for (const SceneRecord& component : actor.components)
            components.push_back(component.Write(db));
        db.Ref(record, "components", db.Array(components));
    }
    return record;
}

}  // namespace

std::string TrackSceneBuilder::Scene(const std::vector<SceneActor>& actors)
{
    SbObjectBuilder db;
    const int asset = db.Record("Asset");
    db.Ref(SbObjectBuilder::kRoot, "asset", asset);
    const int data = db.Bag();
    db.Ref(asset, "data", data);
    std::vector<int> records;
    for (const SceneActor& actor : actors)
        records.push_back(WriteActor(db, actor));
    db.Ref(data, "actors", db.Array(records));
    return db.BuildString();
}

std::string TrackSceneBuilder::Prefab(const SceneActor& root, const std::string& prefabName)
{
    SbObjectBuilder db;
    const int asset = db.Record("PrefabAsset");
    db.Ref(SbObjectBuilder::kRoot, "asset", asset);
    const int prefab = db.Record("Prefab");
    db.String(prefab, "name", prefabName);
    db.Ref(prefab, "data", WriteActor(db, root));
    db.Ref(asset, "children", db.Array({prefab}));
    return db.BuildString();
}

SceneRecord TrackSceneBuilder::SplineNode(float start, float length, float x, float z, float cornerRadius)
{
    return SceneRecord()
        .Float("StartDistance", start)
        .Float("Length", length)
        .Float("CornerRadius", cornerRadius)
        .Vector("Position", x, 0.0f, z)
        .Vector("Tangent", 1.0f, 0.0f, 0.0f);
}

SceneActor TrackSceneBuilder::StraightPathNode(const std::string& name, const std::string& path, float start,
                                               float length, const std::string& next, const std::string& previous)
{
    SceneRecord node("PathNodeComponent");
    node.Reference("ParentPath", "/" + path).Reference("ParentSpline", "/" + name);
    if (!next.empty())
        node.Reference("NextPathNodeInPath", next);
    if (!previous.empty())
        node.Reference("PreviousPathNodeInPath", previous);
    // Path distance doubles as the x coordinate: start 100 and length 50 give spline nodes at x =
    // 100 and 150, whose own start distances are 0 and 50.
    SceneRecord spline("TrackSplineComponent");
    spline
        .Objects("NodesStructs",
                 {SplineNode(0.0f, length, start, 0.0f), SplineNode(length, 0.0f, start + length, 0.0f)})
        .Float("Length", length)
        .Float("StartDistance", start);
    return SceneActor{name, {node, spline}, {}};
}

}  // namespace support
