/*
 * Walks a tree of m3g objects depth first and lets a visitor act on each object it meets. Apply
 * calls Visit on an object before going below it, and the verdict steers the walk: kContinue goes
 * down, kStop ends everything, and another verdict leaves out what lies below that object. The
 * visitors here set alpha factors, search by name, give meshes their own appearances, or record
 * which objects hold which animation track. Those that search or collect keep their result in the
 * visitor, where the caller reads it after the walk.
 */
#include "general/nodetree/M3GVisitor.h"

#include <algorithm>

#include "microedition/m3g/AnimationController.h"
#include "microedition/m3g/AnimationTrack.h"
#include "microedition/m3g/Appearance.h"
#include "microedition/m3g/Group.h"
#include "microedition/m3g/Mesh.h"
#include "microedition/m3g/Object3D.h"
#include "microedition/m3g/SkinnedMesh.h"

int M3GVisitor::Apply(M3GVisitor& visitor, m3g::Object3D& object, bool visitSkeletons, bool visitAppearances)
{
    const int verdict = visitor.Visit(object);
    // A skipped object loses its appearances and skeleton as well as its children. The loops below
    // test only for kStop, so its siblings are still walked.
    if (verdict != kContinue)
        return verdict;

    if (m3g::Group* group = dynamic_cast<m3g::Group*>(&object)) {
        // Counted while walked: a visitor may change the tree below it.
        for (int i = 0; i < group->GetChildCount(); ++i) {
            // Counted for the length of the visit, so that a visitor may take the child out of the
            // group without freeing it underway.
            midp::ReferenceCountedPointer<m3g::Node> child(group->GetChild(i));
            if (child && Apply(visitor, *child, visitSkeletons, visitAppearances) == kStop)
                return kStop;
        }
    }

    m3g::Mesh* mesh = dynamic_cast<m3g::Mesh*>(&object);
    if (visitAppearances && mesh) {
        for (int i = 0; i < mesh->GetSubmeshCount(); ++i) {
            midp::ReferenceCountedPointer<m3g::AppearanceBase> appearance(mesh->GetAppearance(i));
            if (appearance && Apply(visitor, *appearance, visitSkeletons, true) == kStop)
                return kStop;
        }
    }

    // A skeleton is reached through its skinned mesh and not as a group's child, so without this
    // flag bones stay unvisited.
    if (visitSkeletons) {
        if (m3g::SkinnedMesh* skinned = dynamic_cast<m3g::SkinnedMesh*>(&object)) {
            midp::ReferenceCountedPointer<m3g::Group> skeleton(skinned->GetSkeleton());
            // A skip verdict from the skeleton concerns the skeleton alone, so it is turned into
            // kContinue and not passed off as the mesh's own.
            if (skeleton)
                return Apply(visitor, *skeleton, true, visitAppearances) == kStop ? kStop : kContinue;
        }
    }
    return kContinue;
}

int M3GVisitorAlphaFactor::Visit(m3g::Object3D& object)
{
    m3g::Mesh* mesh = dynamic_cast<m3g::Mesh*>(&object);
    if (mesh && mesh->GetVertexBuffer())
        mesh->SetAlphaFactor(m_Factor);
    return kContinue;
}

int M3GVisitorCommit::Visit(m3g::Object3D&)
{
    return kContinue;
}

// Ends at the first match in walk order. The object the walk started from counts too, which is why
// CleanNode compares the result with its root.
int M3GVisitorFindNode::Visit(m3g::Object3D& object)
{
    if (object.GetName() != m_Name)
        return kContinue;
    m_Found = &object;
    return kStop;
}

int M3GVisitorFindAnimationController::Visit(m3g::Object3D& object)
{
    // An object with animation switched off hides its own tracks and everything below it from the
    // search.
    if (!object.m_AnimationEnabled)
        return kSkipChildren;
    for (int i = 0; i < object.GetAnimationTrackCount(); ++i) {
        m3g::AnimationTrack* track = object.GetAnimationTrack(i);
        m3g::AnimationController* controller = track ? track->GetController() : nullptr;
        if (controller && controller->GetName() == m_Name) {
            m_Found = controller;
            return kStop;
        }
    }
    return kContinue;
}

M3GVisitorDuplicateAppearances::M3GVisitorDuplicateAppearances() {}

M3GVisitorDuplicateAppearances::~M3GVisitorDuplicateAppearances() {}

int M3GVisitorDuplicateAppearances::Visit(m3g::Object3D& object)
{
    m3g::Mesh* mesh = dynamic_cast<m3g::Mesh*>(&object);
    if (!mesh)
        return kContinue;
    for (int i = 0; i < mesh->GetSubmeshCount(); ++i) {
        m3g::Appearance* original = dynamic_cast<m3g::Appearance*>(mesh->GetAppearance(i));
        if (!original)
            continue;
        // Submeshes that shared an appearance share its copy as well, across all meshes of one
        // walk, because the map lives as long as the visitor.
        auto found = m_Copies.find(original);
        if (found == m_Copies.end()) {
            // The original is held until the walk ends, so that its address
            // cannot come back as another appearance's while it is a key.
            m_Originals.push_back(midp::ReferenceCountedPointer<m3g::Appearance>(original));
            midp::ReferenceCountedPointer<m3g::Appearance> copy(
                static_cast<m3g::Appearance*>(original->Duplicate(nullptr)));
            found = m_Copies.emplace(original, copy).first;
        }
        mesh->SetAppearance(i, found->second.get());
    }
    return kContinue;
}

namespace {

void AddHolder(M3GVisitorCollectAnimationTrackReferences::HolderMap& holders, m3g::AnimationTrack* track,
               m3g::Object3D* holder)
{
    if (!track)
        return;
    orvostl::vector<m3g::Object3D*>& list = holders[track];
    // The same pair can turn up repeatedly, as when submeshes share an appearance, but each holder
    // is listed once per track.
    if (std::find(list.begin(), list.end(), holder) == list.end())
        list.push_back(holder);
}

void AddHolderOfEachTrack(M3GVisitorCollectAnimationTrackReferences::HolderMap& holders, m3g::Object3D& object)
{
    for (int i = 0; i < object.GetAnimationTrackCount(); ++i)
        AddHolder(holders, object.GetAnimationTrack(i), &object);
}

}  // namespace

// Takes in a mesh's appearances directly, so their tracks are found even when the walk leaves
// appearances out. When it does visit them, they come up twice and AddHolder drops the repeat.
// Holders are plain pointers, so the tree must outlive their use.
int M3GVisitorCollectAnimationTrackReferences::Visit(m3g::Object3D& object)
{
    AddHolderOfEachTrack(m_Holders, object);
    if (m3g::Mesh* mesh = dynamic_cast<m3g::Mesh*>(&object)) {
        for (int i = 0; i < mesh->GetSubmeshCount(); ++i) {
            if (m3g::AppearanceBase* appearance = mesh->GetAppearance(i))
                AddHolderOfEachTrack(m_Holders, *appearance);
        }
    }
    return kContinue;
}
