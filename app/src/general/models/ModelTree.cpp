// The operations of Model on node trees that need neither a loaded model
// nor its clip table: finding controllers and named nodes (through
// general/nodetree, which the animation player uses too), cleaning a tree,
// giving it its own appearances and animation tracks, and rewriting skinned
// meshes' positions.

#include "general/models/Model.h"

#include <algorithm>

#include "general/models/ModelInternal.h"
#include "general/nodetree/M3GVisitor.h"
#include "general/nodetree/NodeFinders.h"
#include "microedition/m3g/AnimationController.h"
#include "microedition/m3g/AnimationTrack.h"
#include "microedition/m3g/Group.h"
#include "microedition/m3g/SkinnedMesh.h"
#include "microedition/m3g/VertexArray.h"
#include "microedition/m3g/VertexBuffer.h"
#include "qx/log/Guard.h"

const wchar_t* const Model::kMergedMeshName = L"MESH_merged";

// The authoring tool's cameras and the parent of its joint hierarchy.
const wchar_t* const Model::garbageNodeNames[8] = {
    L"persp", L"persp1", L"persp2", L"persp3", L"top", L"front", L"side", L"Parent_Joints",
};

m3g::AnimationController* Model::FindAnimationController(const qx::String& name, m3g::Node& tree,
                                                         bool visitSkeletons)
{
    return general::nodetree::FindAnimationController(name, tree, visitSkeletons);
}

m3g::Object3D* Model::FindLocatorNode(const qx::String& name, m3g::Node& tree, bool visitSkeletons)
{
    return general::nodetree::FindLocatorNode(name, tree, visitSkeletons);
}

void Model::CleanNode(m3g::Node* node)
{
    if (!node)
        return;
    for (const wchar_t* name : garbageNodeNames) {
        M3GVisitorFindNode visitor(name);
        M3GVisitor::Apply(visitor, *node, true, false);
        // Appearances are not walked, so whatever is found is a node.
        m3g::Node* found = static_cast<m3g::Node*>(visitor.GetFound());
        if (!found || found == node)
            continue;
        // A skeleton's parent is its skinned mesh, not a group: it stays.
        if (m3g::Group* parent = dynamic_cast<m3g::Group*>(found->GetParent()))
            parent->RemoveChild(found);
    }
}

void Model::DuplicateAppearances(m3g::Node& node)
{
    M3GVisitorDuplicateAppearances visitor;
    M3GVisitor::Apply(visitor, node, true, true);
}

void Model::DuplicateAnimationTracks(m3g::Node& node)
{
    M3GVisitorCollectAnimationTrackReferences collect;
    M3GVisitor::Apply(collect, node, true, true);
    const M3GVisitorCollectAnimationTrackReferences::HolderMap& holders = collect.GetHolders();
    if (holders.empty())
        return;

    // Every original stays counted until each holder has its copies, since
    // a holder may have been the last to count one.
    orvostl::vector<midp::ReferenceCountedPointer<m3g::AnimationTrack>> originals;
    orvostl::map<m3g::AnimationTrack*, midp::ReferenceCountedPointer<m3g::AnimationTrack>> trackCopies;
    orvostl::map<m3g::AnimationController*, midp::ReferenceCountedPointer<m3g::AnimationController>>
        controllerCopies;
    orvostl::vector<m3g::Object3D*> holderOrder;
    for (const auto& entry : holders) {
        m3g::AnimationTrack* track = entry.first;
        originals.push_back(midp::ReferenceCountedPointer<m3g::AnimationTrack>(track));
        midp::ReferenceCountedPointer<m3g::AnimationTrack> copy(
            static_cast<m3g::AnimationTrack*>(track->Duplicate(nullptr)));
        m3g::AnimationController* controller = track->GetController();
        midp::ReferenceCountedPointer<m3g::AnimationController> controllerCopy;
        if (controller) {
            auto found = controllerCopies.find(controller);
            if (found == controllerCopies.end()) {
                found = controllerCopies
                            .emplace(controller, midp::ReferenceCountedPointer<m3g::AnimationController>(
                                                     controller->Duplicate(nullptr)))
                            .first;
            }
            controllerCopy = found->second;
        }
        copy->SetController(controllerCopy.get());
        trackCopies.emplace(track, copy);
        for (m3g::Object3D* holder : entry.second) {
            if (std::find(holderOrder.begin(), holderOrder.end(), holder) == holderOrder.end())
                holderOrder.push_back(holder);
        }
    }

    // Each holder's list is rebuilt in its own order, every track in the
    // place of its original: the tracks are walked in map order above,
    // and dropping and appending one at a time would leave a holder of
    // several tracks in that (address) order, which differs from run to run.
    for (m3g::Object3D* holder : holderOrder) {
        orvostl::vector<m3g::AnimationTrack*> tracks;
        for (int i = 0; i < holder->GetAnimationTrackCount(); ++i)
            tracks.push_back(holder->GetAnimationTrack(i));
        for (m3g::AnimationTrack* track : tracks)
            holder->RemoveAnimationTrack(track);
        for (m3g::AnimationTrack* track : tracks) {
            auto copy = trackCopies.find(track);
            holder->AddAnimationTrack(copy == trackCopies.end() ? track : copy->second.get());
        }
    }
}

int M3GVisitorOptimizeSkinnedMeshes::Visit(m3g::Object3D& object)
{
    if (m3g::SkinnedMesh* skinned = dynamic_cast<m3g::SkinnedMesh*>(&object))
        Model::OptimizeSkinnedMesh(*skinned);
    return kContinue;
}

void Model::OptimizeSkinnedMesh(m3g::SkinnedMesh& mesh)
{
    m3g::VertexBuffer* vertices = mesh.GetVertexBuffer();
    if (!vertices)
        return;
    float scaleBias[4] = {1.0f, 0.0f, 0.0f, 0.0f};
    m3g::VertexArray* positions = vertices->GetPositions(scaleBias);
    if (!positions || positions->GetComponentCount() != 3)
        return;
    const float scale = scaleBias[0];
    const float* bias = scaleBias + 1;
    if (positions->GetComponentType() == m3g::VertexArray::kFloat && scale == 1.0f && bias[0] == 0.0f &&
        bias[1] == 0.0f && bias[2] == 0.0f)
        return;
    const int count = positions->GetVertexCount();
    if (count <= 0)
        return;

    midp::array<float> values(count * 3);
    QX_FAIL_COND(!positions->Get(0, count, values), modellog::perfHi, "positions of " << mesh.GetName());
    for (int i = 0; i < count * 3; ++i)
        values[i] = bias[i % 3] + scale * values[i];
    midp::ReferenceCountedPointer<m3g::VertexArray> plain(new m3g::VertexArray(count, 3, m3g::VertexArray::kFloat));
    // Set refuses values that overflowed to an infinity; the mesh then keeps
    // its scaled positions, which still draw.
    QX_FAIL_COND(!plain->Set(0, count, values), modellog::perfHi, "rewritten positions of " << mesh.GetName());

    // The buffer is shared with the cached file and with every other copy
    // of the model, possibly on another thread: this copy gets a buffer of
    // its own (sharing every other array) instead of changing theirs.
    midp::ReferenceCountedPointer<m3g::VertexBuffer> own(static_cast<m3g::VertexBuffer*>(vertices->Duplicate(nullptr)));
    const float zero[3] = {0.0f, 0.0f, 0.0f};
    own->SetPositions(plain.get(), 1.0f, zero);
    mesh.SetVertexBuffer(own.get());
}
